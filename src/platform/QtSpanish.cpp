#include "platform/QtSpanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts Qt's Spanish catalogue does not hold: the file dialogs' name for the kind of a folder.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0 || qstrcmp(sourceText, "File Folder") == 0)
            return QStringLiteral("Carpeta");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("Unidad");
        return {};
    }
};

const char *const kCategories[] = {"LC_CTYPE",     "LC_NUMERIC",     "LC_COLLATE",       "LC_MONETARY",
                                   "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                                   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

}  // namespace

namespace QtSpanish {

void UseSpanishDates()
{
    // LC_ALL would override the category of dates: each other category keeps its value instead.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char *category : kCategories) {
            if (!qEnvironmentVariableIsSet(category))
                qputenv(category, all);
        }
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "es_MX.UTF-8");
}

bool Install(QCoreApplication &application)
{
    // Installed first, so searched last: it only answers what the catalogue lacks.
    QCoreApplication::installTranslator(new MissingTexts(&application));
    // "qt_es" gathers the modules' catalogues (qtbase_es, qtmultimedia_es, ...).
    auto *translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace QtSpanish
