/*
 * Turns the command's arguments into one SolicitudVerificacion, has VerificadorAire check it and
 * prints the outcome as JSON or as a line of text. Arguments are tested one after another, and the
 * first bad one ends the run with a message on Err and code 2, so the check starts only with every
 * required value present and within range. Results go to Out and messages to Err, so a script can
 * read Out without filtering it.
 */
#include "cli/VerifyCommand.h"

#include "platform/AppContext.h"
#include "verify/VerificaAire.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>

namespace {

constexpr int kExitBadInput = 2;

// "YYYY-MM-DD HH:MM:SS" with optional milliseconds, as a zone-free wall-clock moment.
QDateTime LeeMomento(const QString &texto)
{
    // Each format has to match the whole text: one without milliseconds fails the first format and
    // is read by the second.
    for (const QString &formato : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime leido = QDateTime::fromString(texto.trimmed(), formato);
        if (leido.isValid())
            return AppContext::wallClock(leido.date(), leido.time());
    }
    // A text that fits neither format gives an invalid moment, which Run tests for before it uses
    // it.
    return {};
}

double Redondea(double valor, int decimales)
{
    // With 3 decimals, 0.98765 is scaled to 987.65, rounded to 988 and returned as 0.988.
    const double escala = std::pow(10.0, decimales);
    return std::round(valor * escala) / escala;
}

}  // namespace

namespace VerifyCommand {

int Run(const QStringList &Arguments, QTextStream &Out, QTextStream &Err)
{
    QCommandLineParser parser;
    // In this mode "-json" means the same as "--json"; by default Qt would read it as the separate
    // letters j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption recordings(QStringLiteral("recordings"), QStringLiteral("Root of the recording archive."),
                                        QStringLiteral("ROOT"));
    const QCommandLineOption reference(QStringLiteral("reference"), QStringLiteral("The spot's own audio file."),
                                       QStringLiteral("SPOT_FILE"));
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("Logged start, \"YYYY-MM-DD HH:MM:SS[.zzz]\"."),
                                QStringLiteral("MOMENT"));
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Logged length in seconds."),
                                      QStringLiteral("SECONDS"));
    const QCommandLineOption window(QStringLiteral("window"),
                                    QStringLiteral("Seconds searched before the start and after the end (30)."),
                                    QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the result as one JSON object."));
    parser.addOptions({recordings, reference, at, duration, window, json});

    // The parser wants a program name first.
    if (!parser.parse(QStringList{QString::fromLatin1(kName)} + Arguments)) {
        // parse() only reports a failure, where process() would end the program itself, so the
        // message and the exit code stay in the caller's hands.
        Err << "verify: " << parser.errorText() << Qt::endl;
        return kExitBadInput;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Err << "verify: unexpected argument " << parser.positionalArguments().first() << Qt::endl;
        return kExitBadInput;
    }
    // Neither --window nor --json is in this list: the first has a default of 30 and the second is
    // a plain switch.
    for (const QCommandLineOption *required : {&recordings, &reference, &at, &duration}) {
        if (!parser.isSet(*required)) {
            Err << "verify: --" << required->names().first() << " is required" << Qt::endl;
            return kExitBadInput;
        }
    }
    SolicitudVerificacion solicitud;
    solicitud.rutaGrabaciones = parser.value(recordings);
    solicitud.referencia = parser.value(reference);
    solicitud.momento = LeeMomento(parser.value(at));
    if (!solicitud.momento.isValid()) {
        Err << "verify: --at must be \"YYYY-MM-DD HH:MM:SS[.zzz]\", not \"" << parser.value(at) << '"' << Qt::endl;
        return kExitBadInput;
    }
    bool ok = false;
    const double segundos = parser.value(duration).toDouble(&ok);
    if (!ok || !std::isfinite(segundos) || segundos <= 0 || segundos > 24 * 3600) {
        Err << "verify: --duration must be a number of seconds above 0" << Qt::endl;
        return kExitBadInput;
    }
    // Part of a millisecond counts as a whole one: 20.0004 s is 20000.4 ms and becomes 20001. The
    // 1e-6 taken off first absorbs floating-point noise, so a product of 30000.0000000001 stays
    // 30000 instead of becoming 30001.
    solicitud.duracionMs = qint64(std::ceil(segundos * 1000 - 1e-6));
    const double ventana = parser.value(window).toDouble(&ok);
    if (!ok || !std::isfinite(ventana) || ventana < 0 || ventana > 3600) {
        Err << "verify: --window must be a number of seconds from 0 to 3600" << Qt::endl;
        return kExitBadInput;
    }
    // The window is kept in whole seconds, rounded to the nearest: 2.5 becomes 3 and 0.4 becomes
    // 0.
    solicitud.ventanaSegundos = int(std::lround(ventana));
    if (!QFileInfo(solicitud.rutaGrabaciones).isDir()) {
        Err << "verify: the recordings folder cannot be read: " << solicitud.rutaGrabaciones << Qt::endl;
        return kExitBadInput;
    }

    VerificadorAire verificador;
    const ResultadoVerificacion resultado = verificador.Verifica(solicitud);
    // Once the check has run, Error is the one state that gives code 2. With any other state a
    // message is only passed on to Err, and the result is still printed with code 0.
    if (resultado.estado == EstadoAire::Error) {
        Err << "verify: " << resultado.mensaje << Qt::endl;
        return kExitBadInput;
    }
    if (!resultado.mensaje.isEmpty())
        Err << "verify: " << resultado.mensaje << Qt::endl;
    QJsonObject objeto;
    objeto.insert(QStringLiteral("status"), NombreEstado(resultado.estado));
    // Without an offset the key is written as an explicit null, so a reader finds the same four
    // keys in each result.
    objeto.insert(QStringLiteral("offset"), resultado.desplazamiento ? QJsonValue(Redondea(*resultado.desplazamiento, 3))
                                                                     : QJsonValue(QJsonValue::Null));
    objeto.insert(QStringLiteral("coverage"), Redondea(resultado.cobertura, 3));
    objeto.insert(QStringLiteral("score"), Redondea(resultado.confianza, 3));
    if (parser.isSet(json)) {
        Out << QJsonDocument(objeto).toJson(QJsonDocument::Compact) << Qt::endl;
        return 0;
    }
    // The text line pads its numbers to three decimals, so a coverage of 0.95 reads 0.950 here and
    // 0.95 in the JSON.
    Out << objeto.value(QStringLiteral("status")).toString();
    if (resultado.desplazamiento)
        Out << " offset " << QString::number(*resultado.desplazamiento, 'f', 3) << " s";
    Out << " coverage " << QString::number(resultado.cobertura, 'f', 3) << " score "
        << QString::number(resultado.confianza, 'f', 3) << Qt::endl;
    return 0;
}

}  // namespace VerifyCommand
