#include "constancia/Constancia.h"

#include "clips/DestinoFidelos.h"
#include "clips/GeneracionFidelos.h"
#include "constancia/CarpetaNueva.h"
#include "constancia/ConstanciaPdf.h"
#include "constancia/Csv.h"
#include "constancia/FirmaDigital.h"
#include "constancia/Sha256Sums.h"
#include "core/FormatSettings.h"
#include "core/NvkProgress.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Prompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kCarpetaFidelos = QStringLiteral("fidelos/");

// A part of a file name taken from a name or key: no folder separator, no leading dot.
QString ParteDeNombre(QString texto)
{
    texto.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    while (texto.startsWith(QLatin1Char('.')))
        texto.remove(0, 1);
    return texto.trimmed();
}

QString Hash(const QByteArray &Contenido)
{
    return QString::fromLatin1(QCryptographicHash::hash(Contenido, QCryptographicHash::Sha256).toHex());
}

QString Momento(const QDateTime &Valor) { return Valor.isValid() ? Csv::FechaIso(Valor) : QString(); }

QByteArray TablaCsv(const DatosConstancia &Datos)
{
    QString texto = Csv::Registro({QStringLiteral("Fecha"), QStringLiteral("Duracion"), QStringLiteral("Clave"),
                                   QStringLiteral("Titulo"), QStringLiteral("Verificacion"), QStringLiteral("Estado"),
                                   QStringLiteral("Fidelo"), QStringLiteral("Entrada"), QStringLiteral("Salida"),
                                   QStringLiteral("SHA256"), QStringLiteral("SinFidelo")});
    for (const RenglonConstancia &renglon : Datos.renglones) {
        texto += Csv::Registro(
            {Csv::FechaIso(renglon.fecha), renglon.duracionMs ? Csv::Segundos(*renglon.duracionMs) : QString(),
             renglon.clave, renglon.titulo, renglon.verificacion,
             renglon.estado ? NombreEstado(*renglon.estado) : QStringLiteral("unverified"), renglon.fidelo,
             Momento(renglon.entrada), Momento(renglon.salida), renglon.sha256, renglon.sinFidelo});
    }
    return texto.toUtf8();
}

// "Nombre (2)", "(3)", ...: the first that Destino does not hold.
QString CarpetaLibre(const QString &Destino, const QString &Nombre)
{
    for (int numero = 2;; ++numero) {
        const QString ruta = Destino + QLatin1Char('/') + Nombre + QStringLiteral(" (%1)").arg(numero);
        if (!QFileInfo::exists(ruta) && !QFileInfo(ruta).isSymLink())
            return ruta;
    }
}

}  // namespace

GrupoConstancia RenglonConstancia::Grupo() const
{
    if (!estado)
        return GrupoConstancia::Registrada;
    return *estado == EstadoAire::Verified ? GrupoConstancia::Verificada : GrupoConstancia::Observacion;
}

bool DatosConstancia::PeriodoAbierto() const { return generada < QDateTime(hasta.addDays(1), QTime(0, 0), Qt::UTC); }

namespace Constancia {

void AsignaFidelos(QList<RenglonConstancia> &Renglones, const QString &Carpeta, const QString &Estacion,
                   int MargenSegundos)
{
    // Named as the batch names them: only a row with an aired length has a clip, and the second spot of
    // one second has "... (2)".
    QList<RenglonConstancia *> conFidelo;
    QStringList nombres;
    for (RenglonConstancia &renglon : Renglones) {
        if (renglon.duracionMs.value_or(0) > 0) {
            conFidelo << &renglon;
            nombres << NombreFidelo(Carpeta, Estacion, renglon.fecha);
        } else {
            renglon.sinFidelo = QStringLiteral("El registro no indica la duración al aire");
        }
    }
    const QStringList propios = DestinoFidelos::NombresPropios(nombres);
    for (qsizetype i = 0; i < conFidelo.size(); ++i) {
        RenglonConstancia &renglon = *conFidelo.at(i);
        const QFileInfo fidelo(propios.at(i));
        QString nombre = fidelo.fileName();
        if (!fidelo.exists()) {
            // The cut gives the clip the recording's extension, which may be another one.
            const QStringList otros =
                QDir(fidelo.absolutePath())
                    .entryList({fidelo.completeBaseName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
            if (otros.isEmpty()) {
                renglon.sinFidelo = QStringLiteral("No se generó el fidelo");
                continue;
            }
            nombre = otros.constFirst();
        }
        renglon.origen = fidelo.absolutePath() + QLatin1Char('/') + nombre;
        renglon.fidelo = kCarpetaFidelos + nombre;
        renglon.sha256 = Sha256Sums::DeArchivo(renglon.origen);
        renglon.entrada = renglon.fecha.addSecs(-MargenSegundos);
        renglon.salida = renglon.fecha.addMSecs(*renglon.duracionMs).addSecs(MargenSegundos);
    }
}

DatosConstancia Prepara(const IdentidadEstacion &Identidad, const EmisionConstancia &Emision, const QDate &Desde,
                        const QDate &Hasta, const QString &Clave, QList<RenglonConstancia> Renglones,
                        int TransmisionesPeriodo, const QString &Carpeta)
{
    AsignaFidelos(Renglones, Carpeta, Identidad.nombre, Emision.margenSegundos);
    DatosConstancia datos;
    datos.estacion = Identidad.nombre;
    datos.identidad = Identidad;
    datos.emision = Emision;
    datos.desde = Desde;
    datos.hasta = Hasta;
    datos.clave = Clave;
    datos.generada = AppContext::now();
    datos.version = VersionPrograma();
    datos.renglones = std::move(Renglones);
    datos.transmisionesPeriodo = TransmisionesPeriodo;
    return datos;
}

QString NombreCarpeta(const QString &Estacion, const QString &Clave, const QDate &Desde, const QDate &Hasta)
{
    return QStringLiteral("Constancia_") + ParteDeNombre(Estacion) + QLatin1Char('_')
           + (Clave.isEmpty() ? QStringLiteral("todas") : ParteDeNombre(Clave)) + QLatin1Char('_')
           + Desde.toString(Qt::ISODate) + QLatin1Char('_') + Hasta.toString(Qt::ISODate);
}

QString NombreCarpeta(const DatosConstancia &Datos)
{
    return NombreCarpeta(Datos.estacion, Datos.clave, Datos.desde, Datos.hasta);
}

bool Existe(const DatosConstancia &Datos, const QString &Destino)
{
    const QFileInfo carpeta(QDir(Destino).absoluteFilePath(NombreCarpeta(Datos)));
    return carpeta.exists() || carpeta.isSymLink();
}

std::optional<SiExisteConstancia> PreguntaSiExiste(const DatosConstancia &Datos, const QString &Destino)
{
    if (!Existe(Datos, Destino))
        return SiExisteConstancia::Falla;
    const int eleccion = Prompts::handler().askChoice(
        Prompts::Icon::Question, QStringLiteral("Constancia de transmisión"),
        QStringLiteral("Ya existe la constancia %1 en la carpeta %2.\n\n¿Desea reemplazarla o conservar ambas?")
            .arg(NombreCarpeta(Datos), QDir::toNativeSeparators(QDir(Destino).absolutePath())),
        {QStringLiteral("Reemplazar"), QStringLiteral("Conservar ambos")});
    if (eleccion == 0)
        return SiExisteConstancia::Reemplaza;
    if (eleccion == 1)
        return SiExisteConstancia::ConservaAmbas;
    return std::nullopt;
}

std::optional<ConstanciaEscrita> Escribe(const DatosConstancia &Datos, const QString &Destino,
                                         SiExisteConstancia SiExiste, const std::function<bool()> &Cancelado,
                                         const CertificadoEstacion *Certificado)
{
    const QString destino = QDir(Destino).absolutePath();
    const QString nombre = NombreCarpeta(Datos);
    QString final = destino + QLatin1Char('/') + nombre;
    if (Existe(Datos, destino)) {
        if (SiExiste == SiExisteConstancia::Falla)
            throw EConstanciaExistente(
                QStringLiteral("Ya existe la constancia %1; indique si se reemplaza o se conservan ambas.").arg(final));
        if (SiExiste == SiExisteConstancia::ConservaAmbas)
            final = CarpetaLibre(destino, nombre);
    }

    // 1. The clips, copied into the folder: the package holds its own, so no other Constancia and no later
    //    batch can change what this one lists. Each copy is hashed as it is made and must be the clip listed.
    CarpetaNueva carpeta(destino);
    DatosConstancia datos = Datos;
    QStringList copiados;
    {
        const ProgressScope progreso(int(datos.renglones.size()), QStringLiteral("Copiando los fidelos..."));
        for (RenglonConstancia &renglon : datos.renglones) {
            StepProgress(progreso.level());
            if (renglon.fidelo.isEmpty() || copiados.contains(renglon.fidelo))
                continue;
            if (carpeta.Copia(renglon.origen, renglon.fidelo) != renglon.sha256)
                throw EInOutError(
                    QStringLiteral("El fidelo %1 cambió mientras se escribía la constancia").arg(renglon.origen));
            copiados << renglon.fidelo;
        }
    }

    // 2. The CSV, then the manifest of the clips and the CSV. The manifest cannot list the PDF: the PDF prints
    //    the manifest's own hash (the package's fingerprint) on every page, so it is written after it. The PDF
    //    is bound to the package by that fingerprint, and its own bytes by its signature where the station
    //    signs; its SHA-256 goes into the record of issuing.
    const QByteArray csv = TablaCsv(datos);
    carpeta.Escribe(nombre + QStringLiteral(".csv"), csv);
    QString sumas;
    for (const RenglonConstancia &renglon : datos.renglones) {
        if (copiados.removeOne(renglon.fidelo))
            sumas += Sha256Sums::Linea(renglon.sha256, renglon.fidelo);
    }
    sumas += Sha256Sums::Linea(Hash(csv), nombre + QStringLiteral(".csv"));
    const QByteArray manifiesto = sumas.toUtf8();
    carpeta.Escribe(QStringLiteral("SHA256SUMS"), manifiesto);
    const QString huella = Hash(manifiesto);

    // 3. The PDF, with the fingerprint in every page's footer; signed, with the manifest, when the station
    //    signs. The signature is appended to the PDF as drawn, so the footers stay as they are.
    QByteArray pdf = ConstanciaPdf::Genera(datos, huella);
    if (Certificado) {
        FirmaDigital::Firmados firmados = FirmaDigital::Firma(*Certificado, pdf, manifiesto);
        pdf = std::move(firmados.pdf);
        carpeta.Escribe(FirmaDigital::kFirmaManifiesto, firmados.p7s);
    }
    carpeta.Escribe(nombre + QStringLiteral(".pdf"), pdf);

    if (Cancelado && Cancelado())
        return std::nullopt;
    carpeta.Confirma(final, SiExiste == SiExisteConstancia::Reemplaza);
    ConstanciaEscrita escrita;
    escrita.carpeta = final;
    escrita.pdf = final + QLatin1Char('/') + nombre + QStringLiteral(".pdf");
    escrita.csv = final + QLatin1Char('/') + nombre + QStringLiteral(".csv");
    escrita.sumas = final + QStringLiteral("/SHA256SUMS");
    escrita.huella = huella;
    escrita.huellaPdf = Hash(pdf);
    return escrita;
}

QString TextoDuracion(const std::optional<qint64> &Ms) { return Ms ? FormatSettings::TextoDuracion(*Ms) : QString(); }

}  // namespace Constancia
