/*
 * Writes UTF-8 text to stdout or stderr, flushing after each piece, saves result files in one
 * step, and keeps the interruption flag. InstalaInterrupcion must run before Interrumpido can ever
 * report true.
 */
#include "cli/SalidaCli.h"

#include "platform/Errors.h"

#include <QSaveFile>
#include <csignal>
#include <cstdio>

namespace {

// A signal handler may interrupt any instruction, so the flag has the type that the language
// guarantees can be written there in one piece.
volatile std::sig_atomic_t interrumpido = 0;

void AlInterrumpir(int senal)
{
    interrumpido = 1;
    std::signal(senal, SIG_DFL);  // a second Ctrl+C ends the process at once
}

void Escribe(std::FILE *destino, const QString &Texto)
{
    const QByteArray utf8 = Texto.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), destino);
    std::fflush(destino);
}

}  // namespace

namespace SalidaCli {

void Resultado(const QString &Texto) { Escribe(stdout, Texto); }

void Error(const QString &Texto) { Escribe(stderr, QStringLiteral("fidelos-cli: ") + Texto + QLatin1Char('\n')); }

void Linea(const QString &Texto) { Escribe(stderr, Texto + QLatin1Char('\n')); }

void GuardaResultado(const QString &Archivo, const QString &Texto)
{
    if (Archivo.isEmpty())
        Resultado(Texto);
    else
        GuardaBytes(Archivo, Texto.toUtf8());
}

void GuardaBytes(const QString &Archivo, const QByteArray &Bytes)
{
    QSaveFile archivo(Archivo);
    // QSaveFile writes to a temporary file and commit() renames it into place; if an earlier step
    // fails, commit() is not reached and any existing file stays untouched.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Bytes) < 0 || !archivo.commit())
        throw EInOutError(QStringLiteral("No se pudo escribir %1: %2").arg(Archivo, archivo.errorString()));
}

void InstalaInterrupcion()
{
    std::signal(SIGINT, AlInterrumpir);
    std::signal(SIGTERM, AlInterrumpir);
}

bool Interrumpido() { return interrumpido != 0; }

}  // namespace SalidaCli
