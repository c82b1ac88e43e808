#pragma once
// What hands a plan's units to a batch scheduler, written into the plan's folder beside plan.json: a
// Slurm batch script, one array task per unit ("sbatch fidelos.sbatch"), and a Kubernetes Indexed Job
// doing the same ("kubectl apply -f fidelos-job.yaml"). Every task runs "fidelos-cli ejecutar" on its unit
// and reads the plan's folder, the configuration folder and the Estaciones' recordings at the same paths
// as this machine, so they must sit on storage every node shares.

#include <QString>

struct PlanMensual;

namespace GuionesPlan {

// The Slurm batch script: the array 0..N-1, each task on one CPU, requeued when its node fails, its log in
// registro/ (a requeued task adds to it).
QString Slurm(const PlanMensual &Plan, const QString &Carpeta);

// The Kubernetes Indexed Job: one completion per unit, Paralelas at a time; the image and the shared
// volume are to be filled in by whoever runs it (marked CAMBIAR).
QString Kubernetes(const PlanMensual &Plan, const QString &Carpeta, int Paralelas);

}  // namespace GuionesPlan
