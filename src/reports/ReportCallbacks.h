#pragma once
// What the report window may ask of its owner about an Estación (by ID). The report window never opens
// the configuration database itself; the shell hands these over when it creates the window.

#include <QString>
#include <functional>

class TfrmFidelos;

struct ReportCallbacks {
    std::function<void()> MuestraEstaciones;                   // may be empty: no "Manejo de estaciones"
    // May be empty. Closes the shell; false when the shell stays open, and the report window with it.
    std::function<bool(TfrmFidelos *)> CierraReporte;
    std::function<QString(int)> LeeRutaGrabex;                 // may be empty: no folder is shown
    std::function<QString(int)> LeeCabinaIP;
    std::function<QString(int)> LeeRutaGuardar;
    std::function<QString(int)> LeeRutaAudios;                 // may be empty: spots found by hand only
    std::function<void(int, const QString &)> GuardaRutaGuardar;
};
