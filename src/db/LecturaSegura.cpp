#include "db/LecturaSegura.h"

#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"

#include <QHash>
#include <QSet>

namespace {

struct Pieza {
    enum Tipo { Palabra, Nombre, Literal, Numero, Signo } tipo;
    QString texto;  // a word upper-cased; a quoted name without its quotes; a sign as written
};

bool EsControlOBlanco(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

bool EsDePalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// How a comment that names a server version (/*!50000 ... */, /*M!100000 ... */) is read: its text is
// code on a server of that version or newer, and a plain comment on an older one. The gate reads a text
// both ways and must accept both.
enum class ComentarioConVersion { Codigo, Comentario };

// Where the number that starts at Inicio ends, as the server's lexer ends it: digits with a fraction or an
// exponent end at the first character that cannot continue them, even a letter ("1.1INTO" is 1.1 and
// INTO). Digits followed by letters without either are a name ("1abc"): -1 then.
qsizetype FinDeNumero(const QString &texto, qsizetype inicio)
{
    const qsizetype n = texto.size();
    const auto digitos = [&](qsizetype k) {
        while (k < n && texto[k].isDigit())
            ++k;
        return k;
    };
    qsizetype i = digitos(inicio);
    bool real = false;
    if (i < n && texto[i] == QLatin1Char('.')) {
        i = digitos(i + 1);
        real = true;
    }
    if (i < n && (texto[i] == QLatin1Char('e') || texto[i] == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (texto[k] == QLatin1Char('+') || texto[k] == QLatin1Char('-')))
            ++k;
        if (k < n && texto[k].isDigit()) {
            i = digitos(k);
            real = true;
        }
    }
    return real || i >= n || !EsDePalabra(texto[i]) ? i : -1;
}

// The text cut into the pieces the server sees. Throws ELecturaRechazada for an unterminated literal,
// quoted name or comment.
QList<Pieza> Piezas(const QString &texto, bool barraEscapa, ComentarioConVersion conVersion)
{
    QList<Pieza> piezas;
    const qsizetype n = texto.size();
    const auto en = [&](qsizetype k) { return k < n ? texto[k] : QChar(); };
    int comentariosEjecutables = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = texto[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('#')
                   || (c == QLatin1Char('-') && en(i + 1) == QLatin1Char('-')
                       && (i + 2 >= n || EsControlOBlanco(en(i + 2))))) {
            while (i < n && texto[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && en(i + 1) == QLatin1Char('*')) {
            qsizetype k = i + 2;
            if (en(k) == QLatin1Char('M') && en(k + 1) == QLatin1Char('!'))
                k += 2;
            else if (en(k) == QLatin1Char('!'))
                k += 1;
            else {
                const qsizetype fin = texto.indexOf(QLatin1String("*/"), i + 2);
                if (fin < 0)
                    throw ELecturaRechazada(QStringLiteral("Un comentario no está cerrado"));
                i = fin + 2;
                continue;
            }
            // An executable comment: the server runs what follows its version number, unless it is older
            // than that version.
            const qsizetype version = k;
            while (k < n && texto[k].isDigit())
                ++k;
            if (k > version && conVersion == ComentarioConVersion::Comentario) {
                const qsizetype fin = texto.indexOf(QLatin1String("*/"), k);
                if (fin < 0)
                    throw ELecturaRechazada(QStringLiteral("Un comentario no está cerrado"));
                i = fin + 2;
                continue;
            }
            ++comentariosEjecutables;
            i = k;
        } else if (c == QLatin1Char('*') && en(i + 1) == QLatin1Char('/') && comentariosEjecutables > 0) {
            --comentariosEjecutables;
            i += 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            QString contenido;
            bool cerrado = false;
            for (++i; i < n; ++i) {
                if (c != QLatin1Char('`') && barraEscapa && texto[i] == QLatin1Char('\\') && i + 1 < n) {
                    contenido += texto[++i];
                } else if (texto[i] == c) {
                    if (en(i + 1) == c) {
                        contenido += texto[++i];
                    } else {
                        cerrado = true;
                        ++i;
                        break;
                    }
                } else {
                    contenido += texto[i];
                }
            }
            if (!cerrado)
                throw ELecturaRechazada(QStringLiteral("Un texto o nombre entre comillas no está cerrado"));
            // A double-quoted text is a name on a server in ANSI_QUOTES mode.
            piezas.append({c == QLatin1Char('\'') ? Pieza::Literal : Pieza::Nombre, contenido});
        } else if ((c.isDigit()
                    || (c == QLatin1Char('.') && en(i + 1).isDigit()
                        && (i == 0 || !(EsDePalabra(texto[i - 1]) || texto[i - 1] == QLatin1Char('`')))))
                   && FinDeNumero(texto, i) >= 0) {
            const qsizetype fin = FinDeNumero(texto, i);
            piezas.append({Pieza::Numero, texto.mid(i, fin - i)});
            i = fin;
        } else if (EsDePalabra(c)) {
            const qsizetype inicio = i;
            while (i < n && EsDePalabra(texto[i]))
                ++i;
            piezas.append({Pieza::Palabra, texto.mid(inicio, i - inicio).toUpper()});
        } else {
            piezas.append({Pieza::Signo, QString(c)});
            ++i;
        }
    }
    if (comentariosEjecutables > 0)
        throw ELecturaRechazada(QStringLiteral("Un comentario no está cerrado"));
    return piezas;
}

bool EsSigno(const Pieza &pieza, char signo) { return pieza.tipo == Pieza::Signo && pieza.texto == QLatin1Char(signo); }

bool EsPalabra(const Pieza &pieza, const char *palabra)
{
    return pieza.tipo == Pieza::Palabra && pieza.texto == QLatin1String(palabra);
}

QString Motivo(const QList<Pieza> &todas)
{
    QList<Pieza> piezas = todas;
    while (!piezas.isEmpty() && EsSigno(piezas.last(), ';'))
        piezas.removeLast();
    if (piezas.isEmpty())
        return QStringLiteral("No hay ninguna sentencia");
    if (!EsPalabra(piezas.first(), "SELECT") && !EsPalabra(piezas.first(), "SHOW"))
        return QStringLiteral("Solo se permiten consultas SELECT o SHOW");
    // Words that write, lock or reserve something even inside a SELECT.
    static const QSet<QString> prohibidas{QStringLiteral("INTO"),   QStringLiteral("NEXTVAL"),
                                          QStringLiteral("SETVAL"), QStringLiteral("UPDATE"),
                                          QStringLiteral("LOCK"),   QStringLiteral("GET_LOCK")};
    for (qsizetype k = 0; k < piezas.size(); ++k) {
        const Pieza &pieza = piezas[k];
        if (EsSigno(pieza, ';'))
            return QStringLiteral("Solo se permite una sentencia");
        if (pieza.tipo != Pieza::Palabra)
            continue;
        if (prohibidas.contains(pieza.texto))
            return QStringLiteral("La consulta contiene %1, que escribe o bloquea").arg(pieza.texto);
        if (pieza.texto == QLatin1String("NEXT") && k + 1 < piezas.size() && EsPalabra(piezas[k + 1], "VALUE"))
            return QStringLiteral("La consulta contiene NEXT VALUE, que avanza una secuencia");
    }
    return {};
}

// Runs Sentencia and returns the first column of every row.
QStringList Columna(NvkConnection *conexion, const QString &sentencia)
{
    const std::unique_ptr<TNVKZQuery> consulta = AbreQry(conexion, sentencia);
    QStringList valores;
    for (int fila = 0; fila < consulta->recordCount(); ++fila)
        valores << consulta->value(fila, 0).toString();
    return valores;
}

// Runs Consulta, then Cierre on every path; when Consulta failed, a failing Cierre (a lost connection,
// say) does not hide Consulta's error.
void Envuelve(NvkConnection *conexion, const std::function<void()> &consulta, const QString &cierre)
{
    try {
        consulta();
    } catch (...) {
        try {
            EjecutaSQL(conexion, cierre);
        } catch (const Exception &) {
            // The first error is the one to report.
        }
        throw;
    }
    EjecutaSQL(conexion, cierre);
}

// Hands the definition of every view among Nombres, and of the views those name in turn, to Revisa. A
// view whose definition cannot be read is refused: what it calls cannot be known.
void RevisaVistas(NvkConnection *conexion, QStringList nombres, bool barraEscapa,
                  const std::function<void(const QString &, const QString &)> &revisa)
{
    const std::unique_ptr<TNVKZQuery> vistas =
        AbreQry(conexion, QStringLiteral("SELECT UPPER(TABLE_NAME), VIEW_DEFINITION FROM information_schema.VIEWS"));
    QHash<QString, QString> definiciones;
    for (int fila = 0; fila < vistas->recordCount(); ++fila)
        definiciones.insert(vistas->value(fila, 0).toString(), vistas->value(fila, 1).toString());
    QSet<QString> revisadas;
    while (!nombres.isEmpty()) {
        const QString nombre = nombres.takeFirst();
        if (!definiciones.contains(nombre) || revisadas.contains(nombre))
            continue;
        revisadas.insert(nombre);
        const QString definicion = definiciones.value(nombre);
        const QString vista = QStringLiteral("La vista %1").arg(nombre);
        if (definicion.trimmed().isEmpty())
            throw ELecturaRechazada(vista + QStringLiteral(" no deja leer su definición"));
        revisa(definicion, vista);
        nombres << NombresMencionados(definicion, barraEscapa);
    }
}

// Which calls a text may make on this server. A stored function or a loadable (UDF) one may write files
// (SELECT ... INTO OUTFILE), which no transaction prevents; so only what the server lists as its own
// passes: its built-in functions (information_schema.SQL_FUNCTIONS), and its keywords
// (information_schema.KEYWORDS), which stand before "(" as syntax (IN, EXISTS) or as functions the grammar
// defines (IF, LEFT, DATE). An unreserved keyword without such a function (ACTION) reaches a stored or
// loaded function of that name, so a keyword that names one is refused. A qualified call (db.f()) or a
// quoted name always reaches a stored function. A server without those lists (MySQL, MariaDB before 10.6)
// is held to the narrower rule: no call of a function it stores or has loaded.
class LlamadasPermitidas {
public:
    explicit LlamadasPermitidas(NvkConnection *conexion)
    {
        noIntegradas_ = ComoConjunto(Columna(
            conexion,
            QStringLiteral(
                "SELECT UPPER(ROUTINE_NAME) FROM information_schema.ROUTINES WHERE ROUTINE_TYPE = 'FUNCTION'")));
        try {
            noIntegradas_ += ComoConjunto(Columna(conexion, QStringLiteral("SELECT UPPER(name) FROM mysql.func")));
        } catch (const EDatabaseError &) {
            // The loaded functions are not readable for this user: those it could call are stored ones.
        }
        try {
            integradas_ = ComoConjunto(
                Columna(conexion, QStringLiteral("SELECT UPPER(FUNCTION) FROM information_schema.SQL_FUNCTIONS")));
            palabrasClave_ =
                ComoConjunto(Columna(conexion, QStringLiteral("SELECT UPPER(WORD) FROM information_schema.KEYWORDS")));
            palabrasClave_ -= noIntegradas_;
        } catch (const EDatabaseError &) {
            integradas_.clear();  // no list of its own on this server
        }
    }

    // Why Llamada (as FuncionesLlamadas writes it) may not run on this server; empty when it may.
    QString Motivo(const QString &llamada, const QString &donde) const
    {
        const bool simple = !llamada.contains(QLatin1Char('.')) && !llamada.startsWith(QLatin1Char('`'));
        const bool permitida = integradas_.isEmpty()
                                   ? simple && !noIntegradas_.contains(llamada)
                                   : simple && (integradas_.contains(llamada) || palabrasClave_.contains(llamada));
        if (permitida)
            return {};
        return QStringLiteral("%1 llama a %2, que no es una función integrada del servidor y podría escribir")
            .arg(donde, llamada);
    }

private:
    static QSet<QString> ComoConjunto(const QStringList &lista) { return {lista.cbegin(), lista.cend()}; }

    QSet<QString> integradas_;     // the server's built-in functions; empty when it does not list them
    QSet<QString> palabrasClave_;  // its keywords that name no stored or loaded function
    QSet<QString> noIntegradas_;   // the functions it stores or has loaded
};

void EjecutaMySql(NvkConnection *conexion, const QString &texto, const std::function<void()> &consulta)
{
    conexion->connect();
    const QStringList modo = Columna(conexion, QStringLiteral("SELECT @@SESSION.sql_mode"));
    const bool barraEscapa = !modo.value(0).toUpper().contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
    const QString motivo = MotivoNoLectura(texto, barraEscapa);
    if (!motivo.isEmpty())
        throw ELecturaRechazada(motivo);

    // Only built-in functions, in the text and in the definition of every view it reads, however deep.
    const LlamadasPermitidas permitidas(conexion);
    const auto rehusaLlamadas = [&](const QString &sentencia, const QString &donde) {
        for (const QString &llamada : FuncionesLlamadas(sentencia, barraEscapa)) {
            if (const QString porQue = permitidas.Motivo(llamada, donde); !porQue.isEmpty())
                throw ELecturaRechazada(porQue);
        }
    };
    rehusaLlamadas(texto, QStringLiteral("La consulta"));
    RevisaVistas(conexion, NombresMencionados(texto, barraEscapa), barraEscapa, rehusaLlamadas);
    // Starting a transaction would commit one that is open: refuse instead of touching it.
    const std::unique_ptr<TNVKZQuery> transaccion =
        AbreQry(conexion, QStringLiteral("SHOW SESSION VARIABLES LIKE 'in_transaction'"));
    if (transaccion->recordCount() > 0 && transaccion->value(0, 1).toString() != QLatin1String("0"))
        throw ELecturaRechazada(QStringLiteral("La conexión tiene una transacción abierta"));

    EjecutaSQL(conexion, QStringLiteral("START TRANSACTION READ ONLY"));
    Envuelve(conexion, consulta, QStringLiteral("ROLLBACK"));
}

void EjecutaSQLite(NvkConnection *conexion, const QString &texto, const std::function<void()> &consulta)
{
    const QString motivo = MotivoNoLectura(texto, false);
    if (!motivo.isEmpty())
        throw ELecturaRechazada(motivo);
    EjecutaSQL(conexion, QStringLiteral("PRAGMA query_only = ON"));
    Envuelve(conexion, consulta, QStringLiteral("PRAGMA query_only = OFF"));
}

}  // namespace

QString MotivoNoLectura(const QString &Texto, bool BarraEscapa)
{
    try {
        for (const ComentarioConVersion lectura : {ComentarioConVersion::Codigo, ComentarioConVersion::Comentario}) {
            const QString motivo = Motivo(Piezas(Texto, BarraEscapa, lectura));
            if (!motivo.isEmpty())
                return motivo;
        }
        return {};
    } catch (const ELecturaRechazada &error) {
        return error.message();
    }
}

QStringList FuncionesLlamadas(const QString &Texto, bool BarraEscapa)
{
    QStringList nombres;
    for (const ComentarioConVersion lectura : {ComentarioConVersion::Codigo, ComentarioConVersion::Comentario}) {
        const QList<Pieza> piezas = Piezas(Texto, BarraEscapa, lectura);
        for (qsizetype k = 0; k + 1 < piezas.size(); ++k) {
            const Pieza &pieza = piezas[k];
            if ((pieza.tipo != Pieza::Palabra && pieza.tipo != Pieza::Nombre) || !EsSigno(piezas[k + 1], '('))
                continue;
            QString nombre = pieza.tipo == Pieza::Nombre ? QLatin1Char('`') + pieza.texto.toUpper() + QLatin1Char('`')
                                                         : pieza.texto.toUpper();
            if (k >= 2 && EsSigno(piezas[k - 1], '.'))
                nombre.prepend(piezas[k - 2].texto.toUpper() + QLatin1Char('.'));
            nombres << nombre;
        }
    }
    nombres.removeDuplicates();
    return nombres;
}

QStringList NombresMencionados(const QString &Texto, bool BarraEscapa)
{
    QStringList nombres;
    for (const ComentarioConVersion lectura : {ComentarioConVersion::Codigo, ComentarioConVersion::Comentario}) {
        for (const Pieza &pieza : Piezas(Texto, BarraEscapa, lectura)) {
            if (pieza.tipo == Pieza::Palabra || pieza.tipo == Pieza::Nombre)
                nombres << pieza.texto.toUpper();
        }
    }
    nombres.removeDuplicates();
    return nombres;
}

void EjecutaSoloLectura(NvkConnection *Conexion, const QString &Texto, const std::function<void()> &Consulta)
{
    if (!Conexion)
        throw EAssertionFailed(QStringLiteral("No se ha asignado la Conección"));
    if (Conexion->isMySql())
        EjecutaMySql(Conexion, Texto, Consulta);
    else
        EjecutaSQLite(Conexion, Texto, Consulta);
}
