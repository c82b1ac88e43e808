#pragma once
// A month's work split into units for a batch scheduler: the work list (plan.json in the plan's folder),
// what each unit runs, and where each unit's result lies. A unit is one command (verify, constancia,
// ...) run for one Estación over one day, or over the month when the command makes one result per
// Estación (a Constancia). Its result file (or folder) appears whole or not at all under unidades/, so a
// unit found done is never run again; "fidelos-cli unir" merges the results into resultados/.
//
// The folder of a plan:
//   plan.json                 the work list
//   fidelos.sbatch            the Slurm batch script (GuionesPlan)
//   fidelos-job.yaml          the Kubernetes Indexed Job (GuionesPlan)
//   unidades/0007.jsonl       the result of unit 7 (a folder for a Constancia); 0007.falla, why it failed
//   registro/                 the scheduler's log of every task
//   resultados/               the merged results, one per Estación, as the one-machine run names them

#include "cli/ComandoCli.h"

#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct PlanMensual {
    struct Unidad {
        QString estacion;
        QDate desde;
        QDate hasta;
        QString opcionSinCierre;  // given to a day's unit but the month's last (ComandoCli::PorEstacion)
    };

    QString tarea;         // the command each unit runs ("verify")
    bool porMes = false;   // it takes its range as --mes (ComandoCli::PorEstacion)
    QString mes;           // "AAAA-MM"
    QStringList opciones;  // the options every unit gives the command, after its Estación and days
    QString programa;      // the fidelos-cli that runs the units
    QString config;        // the configuration folder the units read
    QList<Unidad> unidades;

    // The plan of the folder Carpeta. EArgumentoInvalido when it has none or it cannot be read.
    static PlanMensual Lee(const QString &Carpeta);
    // Writes plan.json into Carpeta and makes unidades/ and registro/. EInOutError when it cannot.
    void Escribe(const QString &Carpeta) const;

    // The command line (program's name first) that unit Indice runs.
    QStringList Argumentos(int Indice) const;

    // The task's command with unit Indice's options parsed. EArgumentoInvalido when the task is not a
    // command that runs per Estación or its options are not valid.
    struct Tarea {
        ComandoCli comando;
        std::unique_ptr<QCommandLineParser> opciones;
        QString extension;  // of each result file; empty when the result is a folder
    };
    Tarea AnalizaUnidad(int Indice) const;

    // Where unit Indice's result lies in the plan's folder Carpeta, and the note of its failure.
    static QString Resultado(const QString &Carpeta, int Indice, const QString &Extension);
    static QString Falla(const QString &Carpeta, int Indice);
    // "unidad 7 (Radio Uno, 2026-01-08)"
    QString Describe(int Indice) const;
};
