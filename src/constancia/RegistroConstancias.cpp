/*
 * Leaves two independent traces of an issued Constancia, both built from the same pair of
 * structures. AnotaEnDiario takes its path from Diario and its text from Linea, adding the system
 * user's name, while RegistraActividad composes a sentence and hands it to the global function of
 * the same name. Neither calls the other and no state is kept between calls, so a caller that
 * wants both traces makes both calls.
 */
#include "constancia/RegistroConstancias.h"

#include "constancia/Constancia.h"
#include "constancia/Csv.h"
#include "db/ActivityLog.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/SystemUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace RegistroConstancias {

QString Diario() { return AppContext::recordsDir() + QStringLiteral("constancias.jsonl"); }

QString Linea(const DatosConstancia &Datos, const ConstanciaEscrita &Escrita, const QString &Usuario)
{
    // QJsonObject keeps its members sorted by key, so the written line does not follow the order
    // given here.
    const QJsonObject linea{
        {QStringLiteral("emitida"), Csv::FechaIso(Datos.generada)},
        {QStringLiteral("usuario"), Usuario},
        {QStringLiteral("estacion"), Datos.estacion},
        {QStringLiteral("desde"), Datos.desde.toString(Qt::ISODate)},
        {QStringLiteral("hasta"), Datos.hasta.toString(Qt::ISODate)},
        {QStringLiteral("clave"), Datos.clave},
        {QStringLiteral("anunciante"), Datos.emision.anunciante},
        {QStringLiteral("orden"), Datos.emision.orden},
        {QStringLiteral("transmisiones"), int(Datos.renglones.size())},
        {QStringLiteral("carpeta"), Escrita.carpeta},
        {QStringLiteral("huella"), Escrita.huella},
        {QStringLiteral("sha256_pdf"), Escrita.huellaPdf},
        {QStringLiteral("version"), Datos.version},
    };
    // Compact output holds no line breaks, and those inside a value are escaped, which keeps the
    // journal at one object per line.
    return QString::fromUtf8(QJsonDocument(linea).toJson(QJsonDocument::Compact));
}

void AnotaEnDiario(const DatosConstancia &Datos, const ConstanciaEscrita &Escrita)
{
    const QString ruta = Diario();
    // The result is not looked at: without the folder, the open below fails and raises the error.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile diario(ruta);
    // Appending only: each line goes to the end in one write, whatever else writes there meanwhile.
    const QByteArray linea = (Linea(Datos, Escrita, systemUserName()) + QLatin1Char('\n')).toUtf8();
    // The order matters: permissions are narrowed before the line is written. The write may stop
    // at QFile's buffer, so the flush is checked too.
    if (!diario.open(QIODevice::WriteOnly | QIODevice::Append)
        || !diario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || diario.write(linea) != linea.size() || !diario.flush())
        throw EInOutError(QStringLiteral("No se pudo anotar la constancia en %1: %2").arg(ruta, diario.errorString()));
}

void RegistraActividad(NvkConnection *Conexion, const DatosConstancia &Datos, const ConstanciaEscrita &Escrita,
                       int IDEstacion)
{
    // The advertiser and order bring their own comma: with no key, advertiser "X" and no order,
    // %4%5%6 read "todas, anunciante X".
    const QString accion =
        QStringLiteral(
            "Constancia de transmisión emitida: Estación %1, del %2 al %3, clave %4%5%6, %7 "
            "transmisiones, huella %8")
            .arg(Datos.estacion, Datos.desde.toString(Qt::ISODate), Datos.hasta.toString(Qt::ISODate),
                 Datos.clave.isEmpty() ? QStringLiteral("todas") : Datos.clave,
                 Datos.emision.anunciante.isEmpty() ? QString()
                                                    : QStringLiteral(", anunciante ") + Datos.emision.anunciante,
                 Datos.emision.orden.isEmpty() ? QString() : QStringLiteral(", orden ") + Datos.emision.orden)
            .arg(Datos.renglones.size())
            .arg(Escrita.huella);
    ::RegistraActividad(Conexion, accion, systemUserName(), IDEstacion, Datos.estacion.left(200));
}

}  // namespace RegistroConstancias
