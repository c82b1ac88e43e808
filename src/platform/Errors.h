#pragma once
// The program's error classes. Messages and log lines show them as "class name: message", so every class
// answers its own name. `Exception` is the general error class that callers catch.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    virtual QString className() const { return QStringLiteral("Exception"); }
    const QString &message() const { return message_; }
    QString describe() const { return className() + QStringLiteral(": ") + message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

#define FIDELOS_ERROR_CLASS(Name, Base)                                      \
    class Name : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        QString className() const override { return QStringLiteral(#Name); } \
    };

// A broken precondition or a required value that is missing (programming or setup error).
FIDELOS_ERROR_CLASS(EAssertionFailed, Exception)
// A statement or connection failed on a database server or file.
FIDELOS_ERROR_CLASS(EDatabaseError, Exception)
// A file could not be read or written.
FIDELOS_ERROR_CLASS(EInOutError, Exception)
// A text could not be converted to the value asked for.
FIDELOS_ERROR_CLASS(EConvertError, Exception)
