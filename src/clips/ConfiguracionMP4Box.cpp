#include "clips/ConfiguracionMP4Box.h"

#include "core/nvkDebugUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QStringList>

ConfiguracionMP4Box LeeConfiguracionMP4Box()
{
    IniFile ini(AppContext::iniPath());
    const QString seccion = QStringLiteral("MP4BOX");
    const QString herramientaPropia = AppContext::toolDir() + QStringLiteral("mp4box");
    const struct {
        const char *clave;
        QString omision;
        bool seEscribe;  // written when missing, for the user to see and edit
    } claves[] = {
        {"CATPARAMS", QStringLiteral("-cat \"%ARCHIVO_FIN%\" \"%ARCHIVO_INICIO%\" -out \"%ARCHIVO_DESTINO%\""), true},
        {"SPLITPARAMS",
         QStringLiteral("-splitx %TIEMPOS% \"%ARCHIVO_ORIGEN%\" -out \"%ARCHIVO_DESTINO%\" -tmp \"%RUTA_TEMP%\""),
         true},
        // The tool's place is never written: a stored absolute path would pin this folder, and a moved
        // portable folder or a copied INI file could no longer cut.
        {"EXEPATH", herramientaPropia, false},
    };
    QStringList valores;
    for (const auto &clave : claves) {
        const QString nombre = QString::fromLatin1(clave.clave);
        valores << ini.readString(seccion, nombre, clave.omision);
        if (clave.seEscribe && !ini.valueExists(seccion, nombre))
            ini.writeString(seccion, nombre, valores.constLast());
    }
    ConfiguracionMP4Box config{valores[0], valores[1], valores[2]};
    if (!QFileInfo::exists(config.exePath) && QFileInfo::exists(herramientaPropia)) {
        WriteLog(QStringLiteral("LeeConfiguracionMP4Box: no existe ") + config.exePath
                     + QStringLiteral(" (EXEPATH); se usa ") + herramientaPropia,
                 0);
        config.exePath = herramientaPropia;
    }
    // Developers run the tool from their own build; the INI keeps its value.
    const QString depuracion = ini.readString(QStringLiteral("DEBUG"), QStringLiteral("MP4BoxPath"));
    if (IsDebugMode() && !depuracion.isEmpty())
        config.exePath = depuracion;
    return config;
}
