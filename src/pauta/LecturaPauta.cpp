/*
 * Turns the text of an order file into a Pauta, or throws EPautaInvalida with messages for the
 * user. The bytes are decoded, the header line decides the separator, and the text is cut into
 * records; the first record maps column names to positions, and each later one becomes an order
 * line. A bad line does not stop the reading: its reasons are gathered with its line number and
 * thrown together at the end, so the caller gets a whole order or none. Columns are found by name,
 * so their order in the file is free.
 */
#include "pauta/LecturaPauta.h"

#include "platform/Windows1252.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// One record as cut from the text: the enclosing quotes are gone, but blanks are kept, so whoever
// reads a field must trim it. A quoted line break lets a record span several lines, which is why
// the starting line is stored instead of being counted from the record's index.
struct Registro {
    int linea = 0;  // where it starts in the file
    QStringList campos;
};

// The separator of the file: the one of comma and semicolon that the header uses more, outside quotes.
QChar Separador(const QString &Texto)
{
    int comas = 0, puntosYComas = 0;
    // A doubled quote flips this twice and leaves it as it was, so escaped quotes need no case of
    // their own here.
    bool entreComillas = false;
    for (const QChar c : Texto) {
        if (c == QLatin1Char('"'))
            entreComillas = !entreComillas;
        else if (!entreComillas && c == QLatin1Char('\n'))
            break;
        else if (!entreComillas && c == QLatin1Char(','))
            ++comas;
        else if (!entreComillas && c == QLatin1Char(';'))
            ++puntosYComas;
    }
    // A tie, including a header with neither character, gives the comma.
    return puntosYComas > comas ? QLatin1Char(';') : QLatin1Char(',');
}

// The records of the text as RFC 4180 reads them (a field between double quotes may hold the separator, a
// doubled quote or a line break), with CR LF or LF line ends; lines without any text are left out.
QList<Registro> Registros(const QString &Texto, QChar Sep)
{
    QList<Registro> registros;
    Registro actual{1, {}};
    QString campo;
    bool entreComillas = false;
    int linea = 1;
    // Ends the current record: the pending field is added first, then the record is kept unless
    // all its fields are blank, so a line such as ";;;" is dropped as well as an empty one.
    const auto cierra = [&] {
        actual.campos << campo;
        campo.clear();
        bool vacio = true;
        for (const QString &c : actual.campos)
            vacio = vacio && c.trimmed().isEmpty();
        if (!vacio)
            registros << actual;
        actual = Registro{linea, {}};
    };
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar c = Texto.at(i);
        if (entreComillas) {
            // This test must come before the one for a closing quote: inside quotes, "" stands for
            // one quote character, and the second of the pair is skipped so that it does not end
            // the field.
            if (c == QLatin1Char('"') && i + 1 < Texto.size() && Texto.at(i + 1) == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                entreComillas = false;
            } else {
                // Line breaks inside quotes still count, or the line numbers reported for later
                // records would fall behind the file.
                if (c == QLatin1Char('\n'))
                    ++linea;
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreComillas = true;
        } else if (c == Sep) {
            actual.campos << campo;
            campo.clear();
        } else if (c == QLatin1Char('\n')) {
            // Counted before closing, because cierra gives the next record the current value of
            // linea as its start.
            ++linea;
            cierra();
        } else if (c != QLatin1Char('\r')) {
            campo += c;
        }
    }
    // A last line without a line end still has to be closed; after a final line end both are empty
    // and nothing is added.
    if (!campo.isEmpty() || !actual.campos.isEmpty())
        cierra();
    return registros;
}

// A name as compared: without accents, case or surrounding blanks.
QString Normaliza(const QString &Texto)
{
    // Form D splits an accented letter into its base letter and a combining mark, and dropping the
    // marks leaves the base: "Duración" becomes "duracion". The names it is compared with must
    // therefore be written in lower case without accents.
    QString simple;
    for (const QChar c : Texto.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            simple += c;
    }
    return simple.trimmed().toCaseFolded();
}

// Indexes both NombresColumnas and Encabezado::indice, so its order must match the names below.
// Duracion has to stay last before the count, since the header check treats the columns ahead of
// it as required.
enum Columna { Anunciante, Orden, Clave, Desde, Hasta, Dias, Franja, Cantidad, Duracion, Columnas };

const char *const NombresColumnas[Columnas] = {"anunciante", "orden",  "clave",    "desde",   "hasta",
                                               "dias",       "franja", "cantidad", "duracion"};

// Accepts year-month-day or day/month/year, with the day first: "03/04/2025" is 3 April. A text of
// the right form that names no real day, such as "2025-02-30", gives an invalid QDate and so
// nullopt.
std::optional<QDate> LeeFecha(const QString &Texto)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    QDate fecha;
    if (const QRegularExpressionMatch m = iso.match(Texto.trimmed()); m.hasMatch())
        fecha = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const QRegularExpressionMatch m = dma.match(Texto.trimmed()); m.hasMatch())
        fecha = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return fecha.isValid() ? std::optional<QDate>(fecha) : std::nullopt;
}

// 0 for Monday ... 6 for Sunday; -1 for a text that names no day.
int Dia(const QString &Texto)
{
    static const QHash<QString, int> dias = {
        {QStringLiteral("l"), 0},         {QStringLiteral("lunes"), 0},   {QStringLiteral("m"), 1},
        {QStringLiteral("martes"), 1},    {QStringLiteral("x"), 2},       {QStringLiteral("mi"), 2},
        {QStringLiteral("miercoles"), 2}, {QStringLiteral("j"), 3},       {QStringLiteral("jueves"), 3},
        {QStringLiteral("v"), 4},         {QStringLiteral("viernes"), 4}, {QStringLiteral("s"), 5},
        {QStringLiteral("sabado"), 5},    {QStringLiteral("d"), 6},       {QStringLiteral("domingo"), 6},
    };
    return dias.value(Normaliza(Texto), -1);
}

// "L-V", "L,M,X,J,V,S,D", "S-D", "L-V,D": days and ranges separated by commas; a range runs forward through
// the week and may wrap round it ("V-L" is Friday to Monday).
std::optional<std::array<bool, 7>> LeeDias(const QString &Texto)
{
    std::array<bool, 7> dias{};
    bool alguno = false;
    for (const QString &parte : Texto.split(QLatin1Char(','))) {
        const QStringList extremos = parte.split(QLatin1Char('-'));
        if (extremos.size() > 2)
            return std::nullopt;
        // A part without a hyphen splits into a single piece, so first and last are the same day
        // and the loop below marks just that one. An empty part, as in "L,,V", names no day and
        // rejects the whole text.
        const int primero = Dia(extremos.constFirst());
        const int ultimo = Dia(extremos.constLast());
        if (primero < 0 || ultimo < 0)
            return std::nullopt;
        // The end is tested after marking, so both ends are included and the walk can pass Sunday:
        // "V-L" marks 4, 5, 6 and 0, then stops.
        for (int d = primero;; d = (d + 1) % 7) {
            dias[d] = alguno = true;
            if (d == ultimo)
                break;
        }
    }
    return alguno ? std::optional(dias) : std::nullopt;
}

// "06:00-09:00|12:00-14:30": bands separated by "|", each from HH:MM to HH:MM (seconds optional), ending
// after it starts and no later than 24:00. Motivo says what is wrong otherwise.
QList<FranjaPauta> LeeFranjas(const QString &Texto, QString &Motivo)
{
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*-\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    QList<FranjaPauta> franjas;
    for (const QString &parte : Texto.split(QLatin1Char('|'))) {
        const QRegularExpressionMatch m = forma.match(parte.trimmed());
        // Milliseconds since midnight of the time whose hour is capture i, or -1 when minutes or
        // seconds reach 60. Omitted seconds are an empty capture, which toInt reads as 0: "06:30"
        // gives 23400000.
        const auto ms = [&](int i) {
            const int h = m.captured(i).toInt(), min = m.captured(i + 1).toInt(), s = m.captured(i + 2).toInt();
            return min < 60 && s < 60 ? (h * 3600 + min * 60 + s) * 1000 : -1;
        };
        if (!m.hasMatch() || ms(1) < 0 || ms(4) < 0 || ms(4) > 24 * 3600000) {
            Motivo = QStringLiteral("la franja \"%1\" no es válida (se espera HH:MM-HH:MM, varias separadas por |)")
                         .arg(parte.trimmed());
            return {};
        }
        // With the end already held to 24:00, this also bounds the start. "22:00-02:00" compares
        // 7200000 with 79200000 and is refused.
        if (ms(4) <= ms(1)) {
            Motivo = QStringLiteral(
                         "la franja \"%1\" no termina después de empezar (una franja que pasa de la "
                         "medianoche se escribe como dos: 22:00-24:00 y 00:00-02:00 de otra línea)")
                         .arg(parte.trimmed());
            return {};
        }
        franjas << FranjaPauta{ms(1), ms(4)};
    }
    return franjas;
}

// Position of each column in a record, by Columna; -1 when the header lacks it.
struct Encabezado {
    int indice[Columnas];
};

Encabezado LeeEncabezado(const Registro &Registro, const QString &Archivo)
{
    Encabezado encabezado;
    std::fill(std::begin(encabezado.indice), std::end(encabezado.indice), -1);
    for (qsizetype i = 0; i < Registro.campos.size(); ++i) {
        const QString nombre = Normaliza(Registro.campos[i]);
        // The first column of a given name wins, and names not in the table are ignored, so a file
        // may carry extra columns.
        for (int c = 0; c < Columnas; ++c) {
            if (nombre == QLatin1String(NombresColumnas[c]) && encabezado.indice[c] < 0)
                encabezado.indice[c] = int(i);
        }
    }
    QStringList faltan;
    // Stops short of Duracion, the one column a file may leave out.
    for (int c = 0; c < Duracion; ++c) {
        if (encabezado.indice[c] < 0)
            faltan << QLatin1String(NombresColumnas[c]);
    }
    if (!faltan.isEmpty())
        throw EPautaInvalida(QStringLiteral("La pauta %1 no tiene en su encabezado (línea %2) la columna: %3.")
                                 .arg(Archivo)
                                 .arg(Registro.linea)
                                 .arg(faltan.join(QStringLiteral(", "))));
    return encabezado;
}

// Adds a reason to Motivos for each fault found instead of stopping at the first. When it adds
// any, the returned line is only partly filled and must not be used; DeBytes throws in that case.
LineaPauta LeeLinea(const Registro &Registro, const Encabezado &Encabezado, QStringList &Motivos)
{
    // An absent column reads as an empty text, just like a blank field.
    const auto campo = [&](Columna c) {
        const int i = Encabezado.indice[c];
        return i >= 0 && i < Registro.campos.size() ? Registro.campos[i].trimmed() : QString();
    };
    LineaPauta linea;
    linea.numero = Registro.linea;
    linea.anunciante = campo(Anunciante);
    linea.orden = campo(Orden);
    linea.clave = campo(Clave);
    for (const Columna c : {Anunciante, Orden, Clave}) {
        if (campo(c).isEmpty())
            Motivos << QStringLiteral("falta %1").arg(QLatin1String(NombresColumnas[c]));
    }
    const std::optional<QDate> desde = LeeFecha(campo(Desde));
    const std::optional<QDate> hasta = LeeFecha(campo(Hasta));
    for (const auto &[c, fecha] : {std::pair{Desde, desde}, std::pair{Hasta, hasta}}) {
        if (!fecha)
            Motivos << QStringLiteral("la fecha de %1 no es válida: \"%2\" (se espera AAAA-MM-DD o DD/MM/AAAA)")
                           .arg(QLatin1String(NombresColumnas[c]), campo(c));
    }
    if (desde && hasta && *hasta < *desde)
        Motivos << QStringLiteral("la fecha de hasta es anterior a la de desde");
    linea.desde = desde.value_or(QDate());
    linea.hasta = hasta.value_or(QDate());
    if (const auto dias = LeeDias(campo(Dias)))
        linea.dias = *dias;
    else
        Motivos << QStringLiteral(
                       "los días no son válidos: \"%1\" (se esperan L, M, X, J, V, S y D, separados por "
                       "comas o en rangos como L-V)")
                       .arg(campo(Dias));
    QString motivo;
    linea.franjas = LeeFranjas(campo(Franja), motivo);
    if (!motivo.isEmpty())
        Motivos << motivo;
    // The limit of six digits keeps toInt from overflowing; signs and decimals do not match. A
    // mismatch becomes 0, so it shares the message for a zero quantity.
    static const QRegularExpression entero(QStringLiteral("^\\d{1,6}$"));
    linea.cantidad = entero.match(campo(Cantidad)).hasMatch() ? campo(Cantidad).toInt() : 0;
    if (linea.cantidad <= 0)
        Motivos << QStringLiteral("la cantidad no es un entero mayor que cero: \"%1\"").arg(campo(Cantidad));
    if (const QString duracion = campo(Duracion); !duracion.isEmpty()) {
        static const QRegularExpression segundos(QStringLiteral("^\\d{1,6}([.,]\\d{1,3})?$"));
        const double valor = QString(duracion).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (segundos.match(duracion).hasMatch() && valor > 0)
            linea.duracionMs = qint64(std::llround(valor * 1000));
        else
            Motivos << QStringLiteral("la duración no es un número de segundos mayor que cero: \"%1\"").arg(duracion);
    }
    return linea;
}

}  // namespace

namespace LecturaPauta {

Pauta Lee(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EPautaInvalida(QStringLiteral("No se puede leer la pauta %1: %2").arg(Ruta, archivo.errorString()));
    return DeBytes(archivo.readAll(), Ruta);
}

// Archivo serves as the order's file name and in the messages; nothing is opened here.
Pauta DeBytes(const QByteArray &Contenido, const QString &Archivo)
{
    QByteArrayView bytes(Contenido);
    // The UTF-8 byte order mark is taken off so that it cannot cling to the first header name,
    // which is matched whole.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString texto = Windows1252::DecodeText(bytes);
    const QList<Registro> registros = Registros(texto, Separador(texto));
    if (registros.isEmpty())
        throw EPautaInvalida(QStringLiteral("La pauta %1 está vacía.").arg(Archivo));
    const Encabezado encabezado = LeeEncabezado(registros.constFirst(), Archivo);
    const int columnas = int(registros.constFirst().campos.size());

    Pauta pauta;
    pauta.archivo = Archivo;
    QStringList errores;
    for (qsizetype i = 1; i < registros.size(); ++i) {
        const Registro &registro = registros[i];
        QStringList motivos;
        // Spreadsheets add empty fields at the end of a line; a field missing, or one with text beyond the
        // header's, means the line was cut or its separators are wrong.
        const QStringList sobran = registro.campos.mid(columnas);
        // With a header of 9 fields, a line of 11 passes if its last two are blank, and a line of
        // 8 fails even when the missing field is the optional duration. The fields of a failing
        // line are not read, as they may have shifted under the wrong columns.
        if (registro.campos.size() < columnas || !sobran.join(QString()).trimmed().isEmpty())
            motivos << QStringLiteral("tiene %1 campos y el encabezado %2").arg(registro.campos.size()).arg(columnas);
        else
            pauta.lineas << LeeLinea(registro, encabezado, motivos);
        if (!motivos.isEmpty())
            errores << QStringLiteral("Línea %1: %2.").arg(registro.linea).arg(motivos.join(QStringLiteral("; ")));
    }
    // One faulty line rejects the whole order. This comes before the check for no lines, so a file
    // whose lines all have the wrong number of fields reports those errors instead.
    if (!errores.isEmpty())
        throw EPautaInvalida(QStringLiteral("La pauta %1 tiene errores; no se concilió nada:\n%2")
                                 .arg(Archivo, errores.join(QLatin1Char('\n'))));
    if (pauta.lineas.isEmpty())
        throw EPautaInvalida(QStringLiteral("La pauta %1 no tiene líneas después del encabezado.").arg(Archivo));
    return pauta;
}

}  // namespace LecturaPauta
