#pragma once
// How clips are cut: the cutting tool and the argument templates of its two steps, from the [MP4BOX]
// section of the INI file. A batch reads them once, before its first clip.

#include <QString>

struct ConfiguracionMP4Box {
    QString catParams;    // CATPARAMS: joins %ARCHIVO_INICIO% and %ARCHIVO_FIN% into %ARCHIVO_DESTINO%
    QString splitParams;  // SPLITPARAMS: cuts %TIEMPOS% of %ARCHIVO_ORIGEN% into %ARCHIVO_DESTINO%
    QString exePath;      // EXEPATH: the tool, beside the program by default
};

// Reads the three settings, writing a missing template with its default (the tool's place is never
// written). A tool named by EXEPATH that does not exist gives way to the one beside the program, when that
// one exists, and the debug log says so. In debug mode a tool named in [DEBUG] MP4BoxPath is used instead,
// and the INI keeps its value.
ConfiguracionMP4Box LeeConfiguracionMP4Box();
