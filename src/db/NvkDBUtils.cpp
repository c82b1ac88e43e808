/*
 * Helpers above the connection and query classes: they open connections with retries, run
 * statements, load results into memory tables, look for databases and tables, and take SELECT
 * texts apart. Queries are created through NuevoQry(), which reports failure as null, and
 * requireQuery() turns that null into an exception. Failures therefore reach callers in different
 * forms (null, false with a text in Errores, or an exception), and a caller has to handle the one
 * its function uses. The functions that split SQL only scan strings and need no connection.
 */
#include "db/NvkDBUtils.h"

#include "core/NvkProgress.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/UserInterfaceThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <atomic>
#include <optional>

namespace {

// Not an owner: the QPointer turns null when the connection is destroyed, so DefaultConnection()
// then gives null and not a dangling pointer.
QPointer<NvkConnection> defaultConnection;

constexpr int kLastAttempt = 10;  // attempts are numbered 0..10 (connections) or 1..11 (queries)

const QString kMySqlProtocol = QStringLiteral("mysql-5");

void appendError(QString &Errores, const QString &text)
{
    if (!Errores.isEmpty())
        Errores += QStringLiteral("\n\r");
    Errores += text;
}

std::unique_ptr<TNVKZQuery> requireQuery(std::unique_ptr<TNVKZQuery> query)
{
    if (!query)
        throw EAssertionFailed(QStringLiteral("No fue posible crear el query"));
    return query;
}

// A database name goes into a statement between backticks and into a debug file name, so it must be a
// plain name: not empty, no backtick, no folder separator, no control character.
bool isPlainDatabaseName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('`') || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Collations are plain words (utf8mb4_general_ci).
bool isPlainCollation(const QString &name)
{
    // The collation goes into the statement without quotes, hence ASCII letters, digits and
    // underscore only; the test below 128 shuts out accented letters, which isLetterOrNumber()
    // accepts. An empty name passes and means that no COLLATE is written.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

// Adds to Destino a field for every field of Origen that it lacks and that Excluidos (upper-cased names) does
// not name: wide text becomes text, and text is 255 characters wide.
void addMissingFields(const QList<BufferedResult::Field> &Origen, MemTable &Destino, const QStringList &Excluidos)
{
    for (const BufferedResult::Field &field : Origen) {
        // Fields added in this loop are found as well, so a name that occurs twice in Origen is
        // added once.
        if (Destino.findField(field.name) >= 0 || Excluidos.contains(field.name.toUpper()))
            continue;
        DataSet::FieldType type = field.type;
        int size = field.size;
        if (type == DataSet::ftWideString)
            type = DataSet::ftString;
        if (type == DataSet::ftString)
            size = 255;
        Destino.addField(field.name, type, size);
    }
}

void writeTextFile(const QString &path, const QString &text, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode) || file.write(text.toUtf8()) < 0)
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString()));
}

}  // namespace

NvkConnection *DefaultConnection() { return defaultConnection; }

void SetDefaultConnection(NvkConnection *connection) { defaultConnection = connection; }

std::unique_ptr<NvkConnection> NuevaConeccion(const QString &Host, const QString &Database, const QString &User,
                                              const QString &Password)
{
    assertUserInterfaceThread();
    // The clock covers all attempts together. With a time-out of 10 s, refusals that come at once
    // can use up every attempt, while a first attempt that waits the full 10 s is also the last.
    QElapsedTimer elapsed;
    elapsed.start();
    // Numbered 0 to 10, so at most eleven attempts, with no pause between them. Each one builds a
    // new connection, so nothing is left over from the failed one.
    for (int attempt = 0;; ++attempt) {
        auto connection = std::make_unique<NvkConnection>();
        connection->setUser(User);
        connection->setPassword(Password);
        connection->setHostName(Host);
        connection->setDatabase(Database);
        connection->setProtocol(kMySqlProtocol);
        connection->setPort(Settings::mysqlPort());
        try {
            connection->connect();
            return connection;
        } catch (const Exception &error) {
            WriteLog(QStringLiteral("NvkDBUtils.NuevaConeccion: Error al conectarse(%1) -> %2")
                         .arg(attempt)
                         .arg(error.describe()));
            if (attempt >= kLastAttempt)
                return nullptr;
            // A server that let the attempts wait out the connect time-out will not answer the next one
            // sooner: the caller hears of it now rather than after every attempt has waited as long.
            if (elapsed.elapsed() >= qint64(Settings::mysqlConnectTimeout()) * 1000) {
                WriteLog(QStringLiteral("NvkDBUtils.NuevaConeccion: sin más intentos, el servidor %1 no respondió en "
                                        "%2 s")
                             .arg(Host)
                             .arg(elapsed.elapsed() / 1000));
                return nullptr;
            }
        }
    }
}

TNVKZQuery *NuevoQry(NvkConnection *Conexion, QObject *Owner)
{
    assertUserInterfaceThread();
    for (int attempt = 1;; ++attempt) {
        auto query = std::make_unique<TNVKZQuery>(Owner);
        try {
            // Thrown inside the try, so a null Conexion takes the same path as other failures: it
            // is logged at each of the eleven attempts and ends in a null result.
            if (!Conexion)
                throw EAssertionFailed(QStringLiteral("No hay una conexión para el query"));
            query->setConnection(Conexion);
            // From here Owner deletes the query; with a null Owner that duty falls to the caller.
            return query.release();
        } catch (const Exception &error) {
            query.reset();
            WriteLog(QStringLiteral("NvkDBUtils.NuevoQry: Error al crear TNVKZQuery (%1) -> %2")
                         .arg(attempt)
                         .arg(error.describe()));
            if (attempt > kLastAttempt)
                return nullptr;
        }
    }
}

std::unique_ptr<TNVKZQuery> NuevoQry(NvkConnection *Conexion)
{
    // Created without an Owner, so the unique_ptr is the only one to delete it.
    return std::unique_ptr<TNVKZQuery>(NuevoQry(Conexion, nullptr));
}

std::unique_ptr<TNVKZQuery> AbreQry(NvkConnection *Conexion, const QString &SQL)
{
    std::unique_ptr<TNVKZQuery> query = requireQuery(NuevoQry(Conexion));
    query->setSQL(SQL);
    query->open();
    return query;
}

TNVKZQuery *AbreQry(NvkConnection *Conexion, const QString &SQL, QObject *Owner)
{
    std::unique_ptr<TNVKZQuery> query = AbreQry(Conexion, SQL);
    // The parent is set only once the query is open. If opening throws, the unique_ptr deletes the
    // query and Owner never sees it.
    query->setParent(Owner);
    return query.release();
}

qint64 EjecutaSQL(NvkConnection *Conexion, const QString &SQL)
{
    assertUserInterfaceThread();
    std::unique_ptr<TNVKZQuery> query = requireQuery(NuevoQry(Conexion));
    query->setSQL(SQL);
    query->execSQL();
    // The id and the row count come from MySQL functions, so other databases get -1 even though
    // the statement has run.
    if (!Conexion->isMySql())
        return -1;
    query->setSQL(QString());
    // Only the first six characters decide, after trimming and in any case. A REPLACE, or an
    // INSERT behind a comment, is executed but gives -1.
    const QString verb = SQL.trimmed().left(6).toUpper();
    if (verb == QLatin1String("INSERT")) {
        // The id is kept per server session, so it must be read on the same connection. For an
        // INSERT of several rows MySQL gives the id of the first.
        query->setSQL(QStringLiteral("select last_insert_id() as id"));
        query->open();
        return query->value(QStringLiteral("ID")).toLongLong();
    }
    if (verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")) {
        // ROW_COUNT() speaks of the statement just before it, so no other statement may run on
        // this connection in between.
        query->setSQL(QStringLiteral("select ROW_COUNT() as Cuenta"));
        query->open();
        return query->value(QStringLiteral("Cuenta")).toLongLong();
    }
    return -1;
}

void CargaMemoria(MemTable &Destino, NvkConnection *Conexion, const QString &SQL, const QString &Texto,
                  bool ConProgreso, bool LimpiaCampos, bool CreaCampos)
{
    UpdateSuspension suspended(Destino);
    std::unique_ptr<TNVKZQuery> query = requireQuery(NuevoQry(Conexion));
    query->setSQL(SQL);
    // The rows go into a table of their own first: a load that fails halfway leaves Destino as it was.
    MemTable loaded;
    loaded.setObjectName(Destino.objectName());
    // Unless the fields are rebuilt from scratch, the working table starts with those of Destino,
    // so the rows are stored in the types that Destino already has.
    if (!(CreaCampos && LimpiaCampos))
        for (const MemTable::FieldDef &field : Destino.fieldDefs())
            loaded.addField(field.name, field.type, field.size);
    QList<int> destination;
    // The rows arrive on a worker thread; the wait's announcement asks how far the load has come.
    std::optional<ProgressScope> progress;
    if (ConProgreso)
        progress.emplace(0, Texto);
    // Written by the row callback and read by the progress text on another thread, hence atomic.
    // Relaxed order is enough, since the number is only shown and guards no other data.
    std::atomic<int> leidos = 0;
    // The first callback prepares the working table from the result's fields, the second adds one
    // row, and the third builds the progress text. None of them touches Destino, so an error
    // thrown here leaves it unchanged.
    query->stream(
        [&](const QList<BufferedResult::Field> &fields) {
            if (CreaCampos)
                addMissingFields(fields, loaded, {});
            loaded.open();
            // Maps each result column to its place in the working table: columns (id, nombre)
            // against fields (nombre, id) give 1, 0. A column without a field gives a negative
            // index, which can happen when CreaCampos is false.
            for (const BufferedResult::Field &field : fields)
                destination.append(loaded.findField(field.name));
        },
        [&](const FetchedValue *row) {
            loaded.appendFetched(row, destination);
            leidos.store(loaded.recordCount(), std::memory_order_relaxed);
        },
        [&] { return QStringLiteral("%1 %2 registros").arg(Texto).arg(leidos.load(std::memory_order_relaxed)); });
    // Reached only when every row has been read. Destino is closed while its fields change and
    // reopened below.
    if (CreaCampos) {
        Destino.close();
        if (LimpiaCampos)
            Destino.clearFields();
        // Fields that Destino kept are skipped, so only the new ones from the result are added.
        for (const MemTable::FieldDef &field : loaded.fieldDefs())
            if (Destino.findField(field.name) < 0)
                Destino.addField(field.name, field.type, field.size);
    }
    if (!Destino.isActive())
        Destino.open();
    Destino.appendRowsOf(loaded);
    Destino.first();
}

void PreparaCampos(const DataSet &Origen, MemTable &Destino, const QString &Excluidos, bool LimpiaCampos)
{
    Destino.close();
    if (LimpiaCampos)
        Destino.clearFields();
    QList<BufferedResult::Field> fields;
    // Only the field definitions are taken from Origen; no rows are copied.
    for (int i = 0; i < Origen.fieldCount(); ++i)
        fields.append({Origen.fieldName(i), Origen.fieldType(i), Origen.fieldSize(i)});
    // The names are split at commas without trimming, so they must be written as "ID,FECHA" with
    // no blanks; case does not matter.
    addMissingFields(fields, Destino, Excluidos.toUpper().split(QLatin1Char(',')));
    Destino.open();
}

bool ConectaBD(NvkConnection *Conexion, const QString &Host, const QString &Database, QString &Errores,
               const QString &Password, const QString &User)
{
    assertUserInterfaceThread();
    if (!Conexion)
        throw EAssertionFailed(QStringLiteral("ConectaBD: no hay conexión"));
    bool changed = false;
    if (Conexion->hostName().toUpper() != Host.toUpper()) {
        Conexion->setHostName(Host);
        changed = true;
    }
    if (Conexion->database().toUpper() != Database.toUpper()) {
        Conexion->setDatabase(Database);
        changed = true;
    }
    if (Conexion->user().toUpper() != User.toUpper()) {
        Conexion->setUser(User);
        changed = true;
    }
    // Compared exactly, since passwords that differ only in case are different passwords.
    if (Conexion->password() != Password) {
        Conexion->setPassword(Password);
        changed = true;
    }
    if (Conexion->protocol().toUpper() != kMySqlProtocol.toUpper()) {
        Conexion->setProtocol(kMySqlProtocol);
        changed = true;
    }
    // An open connection that already has these parameters is kept, which makes repeated calls
    // cheap.
    if (!changed && Conexion->connected())
        return true;
    try {
        // connect() does nothing while connected, so without this step the changed parameters
        // would not take effect.
        Conexion->disconnect();
        Conexion->connect();
        return true;
    } catch (const Exception &error) {
        // Added to what Errores already holds, so a caller can gather the errors of several calls;
        // CreaBaseDatos() clears it first.
        appendError(Errores, error.message());
        return false;
    }
}

bool CreaBaseDatos(NvkConnection *Conexion, const QString &Database, QString &Errores, const QString &Collation)
{
    Errores.clear();
    if (!isPlainDatabaseName(Database) || !isPlainCollation(Collation)) {
        // Built but not thrown: it only gives the refusal the same describe() form as the errors
        // caught below.
        const EDatabaseError refused(
            QStringLiteral("Nombre de base de datos o collation no válido: \"%1\" \"%2\"").arg(Database, Collation));
        appendError(Errores, refused.describe());
        return false;
    }
    // For ventas with utf8mb4_general_ci this gives CREATE DATABASE IF NOT EXISTS `ventas` COLLATE
    // utf8mb4_general_ci. A database that already exists counts as success and keeps its own
    // collation.
    QString sql = QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + IdentificadorMySQL(Database);
    if (!Collation.isEmpty())
        sql += QStringLiteral(" COLLATE ") + Collation;

    const bool debug = IsDebugMode();
    const QString debugFolder = AppContext::recordsDir() + QStringLiteral("DEBUG/");
    const QString debugFile = debugFolder + QStringLiteral("CreateDatabase_") + Database + QStringLiteral(".sql");
    try {
        // Written before the statement runs, so the text is on disk even if the statement fails.
        // It stands inside the try: in debug mode a file that cannot be written ends the call with
        // false before anything is created.
        if (debug) {
            QDir().mkpath(debugFolder);
            writeTextFile(debugFile, sql + QStringLiteral("\r\n"), QIODevice::WriteOnly | QIODevice::Truncate);
        }
        std::unique_ptr<TNVKZQuery> query = requireQuery(NuevoQry(Conexion));
        query->setSQL(sql);
        query->execSQL();
        return true;
    } catch (const Exception &error) {
        if (debug) {
            try {
                writeTextFile(debugFile, QStringLiteral("\r\n%1\r\n%2\r\n").arg(error.className(), error.message()),
                              QIODevice::WriteOnly | QIODevice::Append);
            } catch (const Exception &) {
                // The developer's copy is a help only; the statement's own error is what the caller gets.
            }
        }
        appendError(Errores, error.describe());
        return false;
    }
}

bool ExisteBD(NvkConnection *Conexion, const QString &Database)
{
    std::unique_ptr<TNVKZQuery> query = AbreQry(Conexion, QStringLiteral("SHOW DATABASES"));
    const int column = query->fieldIndex(QStringLiteral("Database"));
    // The names are compared here and not in SQL, so Database needs no quoting. The server lists
    // only the databases this user may see.
    for (int row = 0; row < query->recordCount(); ++row)
        if (query->value(row, column).toString().compare(Database, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ExisteTabla(NvkConnection *Conexion, const QString &Database, const QString &Table)
{
    // SHOW TABLES on a database that does not exist is a server error; checking first turns that
    // case into a plain false.
    if (!ExisteBD(Conexion, Database))
        return false;
    std::unique_ptr<TNVKZQuery> query =
        AbreQry(Conexion, QStringLiteral("SHOW TABLES FROM ") + IdentificadorMySQL(Database));
    // Read by position, because the column's heading contains the name of the database.
    for (int row = 0; row < query->recordCount(); ++row)
        if (query->value(row, 0).toString().compare(Table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ExisteBDEnServidor(const QString &Host, const QString &User, const QString &Password, const QString &Database)
{
    // False means either that the database is absent or that the server could not be asked; the
    // caller cannot tell which.
    try {
        std::unique_ptr<NvkConnection> connection = NuevaConeccion(Host, QStringLiteral("MySQL"), User, Password);
        return connection && ExisteBD(connection.get(), Database);
    } catch (...) {
        return false;
    }
}

QString ColumnAlias(const QString &Item)
{
    // The last " AS " is taken because an expression may hold one of its own: "CAST(x AS CHAR) AS
    // nombre" gives "nombre".
    const qsizetype at = Item.lastIndexOf(QLatin1String(" AS "), -1, Qt::CaseInsensitive);
    return at < 0 ? Item.trimmed() : Item.mid(at + 4).trimmed();
}

QString SelectInterno(const QString &SQL)
{
    const QString text = SQL.trimmed();
    // Searching from position 1 passes over the outer SELECT at position 0.
    const qsizetype start = text.indexOf(QLatin1String("SELECT"), 1, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    int depth = 0;
    // Finds the parenthesis that closes the inner query. In "SELECT * FROM (SELECT a, (b+1) FROM
    // t) x" the pair around b+1 raises and lowers depth, and the next ")" at depth 0 ends the
    // result "SELECT a, (b+1) FROM t". If none closes it, the result is empty.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('(')) {
            ++depth;
        } else if (text[i] == QLatin1Char(')')) {
            if (depth == 0)
                return text.mid(start, i - start).trimmed();
            --depth;
        }
    }
    return QString();
}

QStringList PartesSelect(const QString &SQL)
{
    QString text = SQL;
    if (text.left(15).toUpper() == QLatin1String("SELECT * FROM ("))
        text = SelectInterno(text);
    const qsizetype select = text.indexOf(QLatin1String("SELECT "), 0, Qt::CaseInsensitive);
    if (select < 0)
        return {};
    const qsizetype begin = select + 7;
    // With no columns, as in "SELECT FROM t", from equals begin and the length below would be -1,
    // which mid() takes as "up to the end"; qMax makes it 0, so the list comes out empty.
    const qsizetype from = text.indexOf(QLatin1String("FROM "), begin, Qt::CaseInsensitive);
    if (from < 0)
        return {};
    // The character before FROM is its separating blank.
    QString columns = text.mid(begin, qMax<qsizetype>(0, from - 1 - begin)).trimmed();
    if (columns.startsWith(QLatin1String("DISTINCT"), Qt::CaseInsensitive))
        columns = columns.mid(8).trimmed();

    QStringList parts;
    // A comma separates columns only outside quotes and parentheses: "a, CONCAT(b, ',') AS x, c"
    // gives "a", "CONCAT(b, ',') AS x" and "c".
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    qsizetype pieceStart = 0;
    const auto addPiece = [&](qsizetype end) {
        const QString piece = columns.mid(pieceStart, end - pieceStart).trimmed();
        if (!piece.isEmpty())
            parts.append(piece);
    };
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QChar c = columns[i];
        // A quote of one kind inside the other is ordinary text. A doubled quote inside a literal
        // toggles the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\'') && !inDouble)
            inSingle = !inSingle;
        else if (c == QLatin1Char('"') && !inSingle)
            inDouble = !inDouble;
        else if (inSingle || inDouble)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            addPiece(i);
            pieceStart = i + 1;
        }
    }
    // When a quote or parenthesis is left open, the last piece is dropped, while the pieces
    // already split off stay in the list.
    if (depth == 0 && !inSingle && !inDouble)
        addPiece(columns.size());
    return parts;
}

QStringList ColumnasSelect(const QString &SQL, bool SinTabla)
{
    QStringList columns;
    for (const QString &item : PartesSelect(SQL)) {
        QString name = ColumnAlias(item);
        if (SinTabla) {
            // Removes a table prefix: "c.nombre" becomes "nombre", and a name without a dot stays
            // as it is.
            const qsizetype dot = name.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                name = name.mid(dot + 1).trimmed();
        }
        columns.append(name);
    }
    return columns;
}

QString IdentificadorMySQL(const QString &Name)
{
    QString quoted = Name;
    // MySQL reads a doubled backtick inside a quoted name as one literal backtick, so a`b becomes
    // `a``b` and cannot end the quoting early.
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}
