#include "constancia/Constancia.h"

#include "clips/DestinoFidelos.h"
#include "clips/GeneracionFidelos.h"
#include "constancia/ConstanciaPdf.h"
#include "constancia/Csv.h"
#include "constancia/EscrituraAtomica.h"
#include "constancia/Sha256Sums.h"
#include "core/FormatSettings.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// A part of a file name taken from a name or key: no folder separator, no leading dot.
QString ParteDeNombre(QString texto)
{
    texto.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    while (texto.startsWith(QLatin1Char('.')))
        texto.remove(0, 1);
    return texto.trimmed();
}

QByteArray TablaCsv(const DatosConstancia &Datos)
{
    QString texto = Csv::Registro({QStringLiteral("Fecha"), QStringLiteral("Duracion"), QStringLiteral("Clave"),
                                   QStringLiteral("Titulo"), QStringLiteral("Verificacion"), QStringLiteral("Fidelo"),
                                   QStringLiteral("SHA256")});
    for (const RenglonConstancia &renglon : Datos.renglones) {
        texto += Csv::Registro({Csv::FechaIso(renglon.fecha),
                                renglon.duracionMs ? Csv::Segundos(*renglon.duracionMs) : QString(), renglon.clave,
                                renglon.titulo, renglon.verificacion, renglon.fidelo, renglon.sha256});
    }
    return texto.toUtf8();
}

void Guarda(QFile &Archivo, const QByteArray &Contenido)
{
    if (Archivo.write(Contenido) != Contenido.size())
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Archivo.fileName(), Archivo.errorString()));
}

}  // namespace

namespace Constancia {

void AsignaFidelos(QList<RenglonConstancia> &Renglones, const QString &Carpeta, const QString &Estacion)
{
    // Named as the batch names them: only a row with an aired length has a clip, and the second spot of
    // one second has "... (2)".
    QList<RenglonConstancia *> conFidelo;
    QStringList nombres;
    for (RenglonConstancia &renglon : Renglones) {
        if (renglon.duracionMs.value_or(0) > 0) {
            conFidelo << &renglon;
            nombres << NombreFidelo(Carpeta, Estacion, renglon.fecha);
        }
    }
    const QStringList propios = DestinoFidelos::NombresPropios(nombres);
    for (qsizetype i = 0; i < conFidelo.size(); ++i) {
        RenglonConstancia &renglon = *conFidelo.at(i);
        const QFileInfo fidelo(propios.at(i));
        if (fidelo.exists()) {
            renglon.fidelo = fidelo.fileName();
        } else {
            // The cut gives the clip the recording's extension, which may be another one.
            const QStringList otros =
                QDir(fidelo.absolutePath())
                    .entryList({fidelo.completeBaseName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
            if (otros.isEmpty())
                continue;
            renglon.fidelo = otros.constFirst();
        }
        renglon.sha256 = Sha256Sums::DeArchivo(fidelo.absolutePath() + QLatin1Char('/') + renglon.fidelo);
    }
}

DatosConstancia Prepara(const QString &Estacion, const QDate &Desde, const QDate &Hasta, const QString &Clave,
                        QList<RenglonConstancia> Renglones, const QString &Carpeta)
{
    AsignaFidelos(Renglones, Carpeta, Estacion);
    return {Estacion, Desde, Hasta, Clave, AppContext::now(), VersionPrograma(), std::move(Renglones), std::nullopt};
}

ArchivosConstancia Nombres(const DatosConstancia &Datos, const QString &Carpeta)
{
    QString base = QDir(Carpeta).absolutePath() + QStringLiteral("/Constancia_") + ParteDeNombre(Datos.estacion)
                   + QLatin1Char('_') + Datos.desde.toString(Qt::ISODate) + QLatin1Char('_')
                   + Datos.hasta.toString(Qt::ISODate);
    if (!Datos.clave.isEmpty())
        base += QLatin1Char('_') + ParteDeNombre(Datos.clave);
    return {base + QStringLiteral(".pdf"), base + QStringLiteral(".csv"),
            QDir(Carpeta).absolutePath() + QStringLiteral("/SHA256SUMS")};
}

bool Escribe(const DatosConstancia &Datos, const QString &Carpeta, const std::function<bool()> &Cancelado)
{
    const ArchivosConstancia nombres = Nombres(Datos, Carpeta);
    const QByteArray csv = TablaCsv(Datos);
    const QByteArray pdf = ConstanciaPdf::Genera(Datos);

    QString sumas;
    QStringList listados;
    for (const RenglonConstancia &renglon : Datos.renglones) {
        if (!renglon.fidelo.isEmpty() && !listados.contains(renglon.fidelo)) {
            listados << renglon.fidelo;
            sumas += Sha256Sums::Linea(renglon.sha256, renglon.fidelo);
        }
    }
    const auto hash = [](const QByteArray &contenido) {
        return QString::fromLatin1(QCryptographicHash::hash(contenido, QCryptographicHash::Sha256).toHex());
    };
    sumas += Sha256Sums::Linea(hash(csv), QFileInfo(nombres.csv).fileName());
    sumas += Sha256Sums::Linea(hash(pdf), QFileInfo(nombres.pdf).fileName());

    EscrituraAtomica escritura;
    Guarda(escritura.Archivo(nombres.pdf), pdf);
    Guarda(escritura.Archivo(nombres.csv), csv);
    Guarda(escritura.Archivo(nombres.sumas), sumas.toUtf8());
    if (Cancelado && Cancelado())
        return false;
    escritura.Confirma();
    return true;
}

QString TextoDuracion(const std::optional<qint64> &Ms) { return Ms ? FormatSettings::TextoDuracion(*Ms) : QString(); }

}  // namespace Constancia
