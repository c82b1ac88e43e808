#pragma once
// Keeps the MySQL objects the program writes to in the shape the program expects. Each object (table,
// view, stored function, procedure, trigger or index) is described by a definition: the text of its
// CREATE statement, one item per line. RevisaElemento creates a missing object, or compares a live table
// with its definition column by column and key by key and issues the ALTER statements that close the gap.
// User-interface thread only; each call opens and frees its own connection.
//
// Table definitions are compared line by line, so they hold exactly one item per line: the CREATE line,
// column lines, key lines (PRIMARY KEY, [UNIQUE|FULLTEXT|SPATIAL] INDEX, [CONSTRAINT name] FOREIGN KEY),
// the closing ")" and the table options "COLLATE=..." and "ENGINE=...;". A line that, upper-cased,
// contains CREATE, COLLATE=, ENGINE=, KEY, TYPE= or FOREIGN KEY, begins with INDEX or UNIQUE, or is ")"
// or ");" is not a column line: column names holding KEY or CREATE cannot be used.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class NvkConnection;

// Kinds of object a definition describes.
enum TDBObjectType : quint8 {
    otTabla = 0,
    otFuncion = 1,
    otProcedimiento = 2,
    otVista = 3,
    otSentencia = 4,
    otTrigger = 5,
    otIndice = 6,
};

// Bits of the standard columns of IniciaTabla / AgregaCamposEstandar, added in this order.
enum TStandardColumn : quint8 {
    scID = 1,          // ID int(11) NOT NULL auto_increment,
    scPrimaryKey = 2,  // PRIMARY KEY  (ID),
    scTS = 4,          // TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    scBorrado = 8,     // Borrado TINYINT(1) UNSIGNED DEFAULT 0,
    scExtra = 16,      // Extra BLOB NULL,
};

// One SQL text line per item, plus what RevisaElemento needs to know about the object.
class TDBObjectDefinition : public QStringList {
public:
    quint8 ObjectType = otTabla;
    QString Name;                             // object name, shown in the progress text
    QString Delimiter = QStringLiteral("|");  // statement delimiter of function, procedure and trigger scripts
    QString TableName;                        // for an index: the table that holds it

    // The lines as one text, each followed by a line break (the statement that runs).
    QString Text() const;
};

// One live column, as "SHOW FULL COLUMNS" reports it.
struct TFieldDef {
    QString Name;       // trimmed, upper-cased
    QString FieldType;  // trimmed
    bool AllowNull = false;
    QString Key;           // trimmed
    QString DefaultValue;  // trimmed; "NULL" when the column has no default
    QString Comment;       // trimmed
    QString Extra;         // trimmed, upper-cased
};
using TFieldDefArray = QList<TFieldDef>;

// One foreign key. Texts keep their case as written; comparisons ignore it.
struct TForeignKey {
    QString Name;     // constraint name (live keys only)
    QString Columns;  // between the parentheses after FOREIGN KEY
    QString ReferencedTable;
    QString ReferencedColumns;
    QString OnUpdate;  // RESTRICT, CASCADE, SET NULL, NO ACTION or empty
    QString OnDelete;
};
using TForeignKeyArray = QList<TForeignKey>;

// Parses a FOREIGN KEY line of a definition or a CONSTRAINT clause of a live CREATE text.
TForeignKey LeeLlaveForanea(const QString &Texto);
// Equal columns, referenced table, referenced columns and actions (trimmed, any case); the name is not
// compared.
bool LlavesIguales(const TForeignKey &A, const TForeignKey &B);

// Builders.
void IniciaDefinicion(TDBObjectDefinition &Definition);
// IniciaDefinicion, a table named TableName (CREATE line), then AgregaCamposEstandar.
void IniciaTabla(TDBObjectDefinition &Definition, const QString &TableName, quint8 StandardColumns);
// Adds the standard lines whose bits are set, each only when no line equals it (trimmed, any case).
void AgregaCamposEstandar(TDBObjectDefinition &Definition, quint8 StandardColumns);
// Adds "name rest," and the index line kind + "INDEX IDX" + name + "(" + name + ")," (kind: 0 none,
// 1 UNIQUE, 2 FULLTEXT, 3 SPATIAL). Returns the position of the index line, or -1 (nothing added) when
// ColumnLine has no blank.
int AgregaCampoConIndice(TDBObjectDefinition &Definition, const QString &ColumnLine, int IndexKind);
// Closes a table definition: commas after column and key lines (none after the last), the closing ")",
// and COLLATE='utf8_general_ci' and ENGINE=MyISAM; when the definition names no collation or engine.
void TerminaTabla(TDBObjectDefinition &Definition);

// Raises EAssertionFailed "UNION sin validar en definición SQL: " + text when the definition uses UNION
// without DISTINCT or ALL (words are read as by PalabraDesde: runs of small letters).
void ValidaUniones(const TDBObjectDefinition &Definition);

// What the table pass works with.
struct TRevisionTabla {
    NvkConnection *Conexion = nullptr;
    QStringList Tablas;  // the database's tables
    int Nivel = 0;       // progress level
    bool DropExtraColumns = false;
};

// The table pass: creates the table when it is not in Context.Tablas (a failure is saved as
// DEBUG/CreateTable_<table>.sql, shown, and not passed on), otherwise brings columns, primary key,
// indexes, engine and foreign keys to the definition and, with DropExtraColumns, drops the columns it does
// not name that hold no value in any row (a column with data stays and is logged). Sets Definition.Name
// to the table name.
void RevisaTabla(TDBObjectDefinition &Definition, const TRevisionTabla &Context);

// Runs one definition against one database (connecting as User), showing its work in the progress window.
// Its statements run in strict mode (STRICT_ALL_TABLES added to the session's sql_mode), so a change that
// would truncate stored data fails. Errors it does not handle itself reach the caller.
void RevisaElemento(const QString &Host, const QString &Database, const QString &User, const QString &Password,
                    TDBObjectDefinition &Definition, bool DropExtraColumns);

// Every statement that RevisaElemento runs to change a database (not its SHOW reads) is written to the
// debug log in debug mode and handed to this observer, when one is set (the developer tools and tests
// watch it). An empty function removes it.
void SetRevisaObserver(std::function<void(const QString &Sentencia)> Observer);
