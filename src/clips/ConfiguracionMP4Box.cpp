#include "clips/ConfiguracionMP4Box.h"

#include "core/nvkDebugUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QStringList>

ConfiguracionMP4Box LeeConfiguracionMP4Box()
{
    IniFile ini(AppContext::iniPath());
    const QString seccion = QStringLiteral("MP4BOX");
    const struct {
        const char *clave;
        QString omision;
    } claves[] = {
        {"CATPARAMS", QStringLiteral("-cat \"%ARCHIVO_FIN%\" \"%ARCHIVO_INICIO%\" -out \"%ARCHIVO_DESTINO%\"")},
        {"SPLITPARAMS",
         QStringLiteral("-splitx %TIEMPOS% \"%ARCHIVO_ORIGEN%\" -out \"%ARCHIVO_DESTINO%\" -tmp \"%RUTA_TEMP%\"")},
        {"EXEPATH", AppContext::toolDir() + QStringLiteral("mp4box")},
    };
    QStringList valores;
    for (const auto &clave : claves)
        valores << ini.readString(seccion, QString::fromLatin1(clave.clave), clave.omision);
    for (int i = 0; i < 3; ++i) {
        if (!ini.valueExists(seccion, QString::fromLatin1(claves[i].clave)))
            ini.writeString(seccion, QString::fromLatin1(claves[i].clave), valores[i]);
    }
    ConfiguracionMP4Box config{valores[0], valores[1], valores[2]};
    // Developers run the tool from their own build; the INI keeps its value.
    const QString depuracion = ini.readString(QStringLiteral("DEBUG"), QStringLiteral("MP4BoxPath"));
    if (IsDebugMode() && !depuracion.isEmpty())
        config.exePath = depuracion;
    return config;
}
