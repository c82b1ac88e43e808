#pragma once
// Alt keys for the buttons of a question whose answers are only known when it is asked ("Omitir",
// "Conservar ambos", "Reemplazar" beside "Cancelar"): each label that has none gets the first letter not yet
// taken, preferring the first letter of a word, so every answer can be given from the keyboard.

#include <QStringList>

// The labels in the same order, each with one "&"; a label that already has one keeps it. A label with no
// free letter stays as it is.
QStringList WithMnemonics(const QStringList &Labels);
