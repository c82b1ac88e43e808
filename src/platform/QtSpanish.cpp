#include "platform/QtSpanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtSpanish {

bool Install(QCoreApplication &application)
{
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
