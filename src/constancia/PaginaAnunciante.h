#pragma once
// The page of the advertiser's package, index.html: every airing of the Constancia (date, time, length,
// status, clip) with a player for its clip. It names only files beside it, so it works offline from the
// unzipped folder, and it prints as a plain table. Once a player has read its clip, the page writes the
// clip's length beside it (data-segundos on the element of class "largo-fidelo"), or says it could not.

#include <QByteArray>
#include <QString>

namespace PaginaAnunciante {

struct Documentos {
    QString titulo;  // the Constancia's name
    QString pdf;     // file names beside the page
    QString csv;
    QString huella;  // the package's fingerprint
};

// The page of the airings the Constancia's CSV (its text) lists. EInOutError when the CSV lacks a column
// the page shows.
QByteArray Genera(const Documentos &Documentos, const QString &Csv);

}  // namespace PaginaAnunciante
