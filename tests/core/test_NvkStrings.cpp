// SQL literals, error-list entries, version comparison and the text tests.

#include "common/TestPrompts.h"
#include "core/NvkStrings.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reduces a comparison result to -1, 0 or 1: for 7 it gives 1 - 0 = 1, for -3 it gives 0 - 1 = -1.
// The version rows can then state an order without fixing its magnitude.
int sign(int value) { return (value > 0) - (value < 0); }
}  // namespace

// QtTest pairs each slot with the slot of the same name plus _data. The _data slot fills a table,
// and the test slot runs once for each row, fetching the columns by name and type. A renamed
// column or slot must therefore be changed on both sides.
class TestNvkStrings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and again before each data row, so the
    // installation is repeated for each row.
    void init() { prompts = TestPrompts::install(); }

    void escapaMySQL_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // Source literals double each backslash. The text here is three characters and the
        // expected result four.
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
        // The NUL is a real character inside the string, so the b after it must survive. The
        // expected result holds a backslash and the digit zero in its place.
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("a\\0b");
        // In the expected text the first b is the escape letter and the second is the b of the
        // input.
        QTest::newRow("backspace") << QStringLiteral("a\bb") << QStringLiteral("a\\bb");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        // The literal is split because \x takes every hexadecimal digit that follows, and b is
        // one: unsplit, it would read as 0x1AB.
        QTest::newRow("Ctrl+Z") << QStringLiteral(
            "a\x1A"
            "b") << QStringLiteral("a\\Zb");
        QTest::newRow("double quote") << QStringLiteral("a\"b") << QStringLiteral("a\\\"b");
        QTest::newRow("single quote") << QStringLiteral("a'b") << QStringLiteral("a\\'b");
        // The backslashes added for later characters are not doubled again.
        QTest::newRow("backslash before quote") << QStringLiteral("\\'") << QStringLiteral("\\\\\\'");
        // A typed backslash and zero must give two backslashes and a zero, so that it stays
        // distinct from the escape of a real NUL.
        QTest::newRow("backslash and zero digit") << QStringLiteral("\\0") << QStringLiteral("\\\\0");
        QTest::newRow("every occurrence") << QStringLiteral("''\n\n") << QStringLiteral("\\'\\'\\n\\n");
        // The LIKE wildcards % and _ pass unchanged, so escaped text used in a LIKE pattern still
        // matches as a pattern.
        QTest::newRow("accents untouched") << QStringLiteral("Estación Ñ %_") << QStringLiteral("Estación Ñ %_");
    }
    void escapaMySQL()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(EscapaMySQL(texto), esperado);
    }

    // Both functions add the enclosing quotes but escape differently: CadenaMySQL puts a backslash
    // before quotes and backslashes, while CadenaSQL only doubles the single quote. Their results
    // are not interchangeable between databases.
    void cadenas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mysql");
        QTest::addColumn<QString>("sql");
        QTest::newRow("O'Brien") << QStringLiteral("O'Brien") << QStringLiteral("'O\\'Brien'")
                                 << QStringLiteral("'O''Brien'");
        QTest::newRow("C:\\Temp") << QStringLiteral("C:\\Temp") << QStringLiteral("'C:\\\\Temp'")
                                  << QStringLiteral("'C:\\Temp'");
        // A null QString gives an empty literal, not the SQL keyword NULL.
        QTest::newRow("empty") << QString() << QStringLiteral("''") << QStringLiteral("''");
    }
    void cadenas()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mysql);
        QFETCH(QString, sql);
        QCOMPARE(CadenaMySQL(texto), mysql);
        QCOMPARE(CadenaSQL(texto), sql);
    }

    // The SQLite literal stores the text character for character.
    void cadenaSQLRoundTripOnSQLite()
    {
        // Declared outside the inner block so that the folder is deleted only after the database
        // objects in the block are gone.
        QTemporaryDir folder;
        // Mixes the characters most likely to break a literal and ends in two single quotes.
        // Doubled and followed by the closing quote, they become five in a row.
        const QString texto = QStringLiteral("C:\\Ruta de O'Brien\\\"x\"\n%_ 'fin''");
        {
            // The inner block ends the life of db and query before removeDatabase, which warns
            // about a connection still in use if either remains.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("roundtrip"));
            db.setDatabaseName(folder.filePath(QStringLiteral("t.db")));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE T (Valor TEXT)")));
            // The value is concatenated rather than bound because the literal itself is under
            // test; a bound value would bypass CadenaSQL.
            QVERIFY2(query.exec(QStringLiteral("INSERT INTO T (Valor) VALUES (") + CadenaSQL(texto) + QLatin1Char(')')),
                     qPrintable(query.lastError().text()));
            // Using the literal in the condition also tests it in a comparison. Reading the value
            // back then catches a distortion that both statements might share.
            QVERIFY(query.exec(QStringLiteral("SELECT Valor FROM T WHERE Valor = ") + CadenaSQL(texto)));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), texto);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("roundtrip"));
    }

    // The moments are in UTC, so the expected hours do not depend on the time zone of the machine.
    void fechas_data()
    {
        QTest::addColumn<QDateTime>("momento");
        QTest::addColumn<QString>("fechaHora");
        QTest::addColumn<QString>("fecha");
        QTest::newRow("15 May 2024") << QDateTime(QDate(2024, 5, 15), QTime(10, 3, 25), Qt::UTC)
                                     << QStringLiteral("'2024-05-15 10:03:25'") << QStringLiteral("'2024-05-15'");
        QTest::newRow("afternoon, 24 hours")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 5, 9), Qt::UTC) << QStringLiteral("'2023-12-31 23:05:09'")
            << QStringLiteral("'2023-12-31'");
        // A zero time is still written in full, and one-digit months and days are padded: 2
        // January becomes 01-02.
        QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC)
                                  << QStringLiteral("'2024-01-02 00:00:00'") << QStringLiteral("'2024-01-02'");
    }
    void fechas()
    {
        QFETCH(QDateTime, momento);
        QFETCH(QString, fechaHora);
        QFETCH(QString, fecha);
        // The separators and digits do not follow the locale.
        const QLocale previous;
        // This locale normally writes Arabic-Indic digits, so formatting that followed the default
        // locale would give different text.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QString textoFechaHora = FechaHoraSQL(momento);
        const QString textoFecha = FechaSQL(momento.date());
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the Arabic locale set for the tests that follow. That is why the results are kept
        // in variables first.
        QLocale::setDefault(previous);
        QCOMPARE(textoFechaHora, fechaHora);
        QCOMPARE(textoFecha, fecha);
    }

    // The first line gets a dash and later ones two blanks, lines are joined with CR LF, and a
    // period is added unless the line ends in a period or colon. The rows below fix the
    // exceptions.
    void formateaMensaje_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral(" \r\n  ") << QString();
        QTest::newRow("one line") << QStringLiteral("no se encontró el archivo")
                                  << QStringLiteral("- No se encontró el archivo.");
        QTest::newRow("sentence case") << QStringLiteral("  ERROR al CONECTAR  ")
                                       << QStringLiteral("- Error al conectar.");
        // A line that already has the dash keeps its capitals; only the period is added. This lets
        // formatted text pass through again unharmed.
        QTest::newRow("prefix kept") << QStringLiteral("- Ya Formateado") << QStringLiteral("- Ya Formateado.");
        QTest::newRow("period kept") << QStringLiteral("terminado.") << QStringLiteral("- Terminado.");
        QTest::newRow("colon kept") << QStringLiteral("ocurrieron estos errores:")
                                    << QStringLiteral("- Ocurrieron estos errores:");
        // Only unaccented letters are lowered: ÉXITO becomes Éxito because É stays as it was while
        // X, I, T and O change.
        QTest::newRow("accented letters keep case")
            << QStringLiteral("ÁRBOL Ñandú ÉXITO") << QStringLiteral("- Árbol Ñandú Éxito.");
        // Sentence case applies to paths too, so Grabex becomes grabex and M4A becomes m4a. The
        // message is for reading, not for recovering the path.
        QTest::newRow("second line with path")
            << QStringLiteral("No se encontró el archivo\r\nC:/Grabex/2024 05/X_20240515 100000.M4A")
            << QStringLiteral("- No se encontró el archivo.\r\n  C:/grabex/2024 05/x_20240515 100000.m4a.");
        // A later line that already starts with blanks keeps its indentation and capitals, and
        // gains only the period.
        QTest::newRow("indented line kept")
            << QStringLiteral("uno\n   Dos TRES") << QStringLiteral("- Uno.\r\n   Dos TRES.");
        QTest::newRow("empty line stays empty")
            << QStringLiteral("uno\r\n\r\ndos") << QStringLiteral("- Uno.\r\n\r\n  Dos.");
        QTest::newRow("line of blanks stays empty")
            << QStringLiteral("uno\n    \ndos") << QStringLiteral("- Uno.\r\n\r\n  Dos.");
        // Trailing blanks are dropped before the ending is examined; otherwise the colon would be
        // missed and a period added.
        QTest::newRow("colon before trailing blanks")
            << QStringLiteral("errores:   \nuno") << QStringLiteral("- Errores:\r\n  Uno.");
        QTest::newRow("lone line feeds and CR") << QStringLiteral("a\rb\nc") << QStringLiteral("- A.\r\n  B.\r\n  C.");
    }
    void formateaMensaje()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(FormateaMensaje(texto), esperado);
    }

    // The second argument is both input and output. An empty text receives the entry alone;
    // otherwise a CR LF goes before it, and each call starts its own dash.
    void agregaMensaje()
    {
        QString texto;
        AgregaMensaje(QStringLiteral("primero"), texto);
        QCOMPARE(texto, QStringLiteral("- Primero."));
        AgregaMensaje(QStringLiteral("segundo:\nC:/X"), texto);
        QCOMPARE(texto, QStringLiteral("- Primero.\r\n- Segundo:\r\n  C:/x."));
    }

    void formatErrorList()
    {
        // A leading \* is a marker: it is removed and the rest copied as is, including its two
        // blanks and without a period. A lone backslash is not the marker and is formatted as an
        // ordinary entry.
        const QStringList lista{QStringLiteral("falta el nombre"), QStringLiteral("\\*  Tal cual, sin punto"),
                                QStringLiteral("\\"), QStringLiteral("fin:")};
        QCOMPARE(FormatErrorList(lista),
                 QStringLiteral("- Falta el nombre.\r\n  Tal cual, sin punto\r\n- \\.\r\n- Fin:"));
        QCOMPARE(FormatErrorList({}), QString());
    }

    // Parts are split at periods and n limits how many are compared. With n = 0, 1.2 equals 1.2.3
    // because the extra part is ignored, yet a difference in the fourth part still counts when
    // both have one.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("signo");
        QTest::newRow("numeric parts") << "1.10"
                                       << "1.9" << 0 << 1;
        // As text, "2" would sort after "10"; as numbers, 2 is below 10.
        QTest::newRow("numeric, not textual") << "2.0"
                                              << "10.0" << 0 << -1;
        QTest::newRow("text parts") << "1.2a"
                                    << "1.2b" << 0 << -1;
        // With n = 3 the missing third part of 1.2 ranks below the 3 of 1.2.3.
        QTest::newRow("more parts, N=3") << "1.2"
                                         << "1.2.3" << 3 << -1;
        QTest::newRow("more parts on A, N=3") << "1.2.3"
                                              << "1.2" << 3 << 1;
        QTest::newRow("more parts, N=0") << "1.2"
                                         << "1.2.3" << 0 << 0;
        QTest::newRow("equal after trim and case") << " 1.4.6.a "
                                                   << "1.4.6.A" << 0 << 0;
        QTest::newRow("last part") << "1.4.6.35"
                                   << "1.4.6.36" << 0 << -1;
        QTest::newRow("beyond N parts") << "1.4.6.36"
                                        << "1.4.6.35" << 3 << 0;
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.2" << 0 << 0;
        QTest::newRow("blanks around parts") << "1 . 10"
                                             << "1.9" << 0 << 1;
        QTest::newRow("empty against version") << ""
                                               << "1" << 0 << -1;
        // Both first parts exceed 64 bits, so converting them to an integer would overflow. Plain
        // text order would also fail, since 9 sorts after 1; the 20-digit number must rank below
        // the 21-digit one.
        QTest::newRow("huge numbers") << "99999999999999999999.1"
                                      << "100000000000000000000.1" << 0 << -1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, n);
        QFETCH(int, signo);
        QCOMPARE(sign(CompareVersions(a, b, n)), signo);
    }

    void sentenceCase_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("editor caption") << "nuevo Estación"
                                        << "Nuevo estación";
        QTest::newRow("all capitals") << "ESTACIONES"
                                      << "Estaciones";
        QTest::newRow("accented first letter") << "ÉXITO TOTAL"
                                               << "Éxito total";
        // Neither ñ is raised nor Ú lowered: only unaccented letters change case.
        QTest::newRow("ñ not raised") << "ñANDÚ"
                                      << "ñandÚ";
        // The capital belongs to the first character, not the first letter, so after a digit
        // everything is lowered.
        QTest::newRow("digit first") << "3 ABC"
                                     << "3 abc";
        QTest::newRow("empty") << ""
                               << "";
    }
    void sentenceCase()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(SentenceCase(texto), esperado);
    }

    void soloDigitos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("digits") << "0123456789" << true;
        // Empty text is rejected, although it contains no character other than digits.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("blank") << "1 2" << false;
        // U+0662 is a digit to QChar::isDigit, so only 0 to 9 may be accepted.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("1\u0662") << false;
    }
    void soloDigitos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, esperado);
        QCOMPARE(SoloDigitos(texto), esperado);
    }

    void parentesisBalanceados_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("none") << "abc" << true;
        QTest::newRow("balanced") << "f(a, (b))" << true;
        QTest::newRow("missing close") << "f(a, (b)" << false;
        // Order is not checked: one opening and one closing parenthesis balance even when the
        // closing one comes first.
        QTest::newRow("counts only") << ")(" << true;
    }
    void parentesisBalanceados()
    {
        QFETCH(QString, texto);
        QFETCH(bool, esperado);
        QCOMPARE(ParentesisBalanceados(texto), esperado);
    }

    void enLista_data()
    {
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<bool>("recortar");
        QTest::addColumn<bool>("distingue");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("item") << "b"
                              << ","
                              << "a,b,c" << false << false << true;
        QTest::newRow("case ignored") << "B"
                                      << ","
                                      << "a,b,c" << false << false << true;
        QTest::newRow("case told apart") << "B"
                                         << ","
                                         << "a,b,c" << false << true << false;
        // Trimming applies to both sides: " b" and the item " b " both become "b".
        QTest::newRow("trimmed") << " b"
                                 << ","
                                 << "a, b ,c" << true << false << true;
        QTest::newRow("not trimmed") << " b"
                                     << ","
                                     << "a, b ,c" << false << false << false;
        // An empty list has no items, so even an empty element is not found. A plain split would
        // yield one empty piece and match it.
        QTest::newRow("empty list") << ""
                                    << ","
                                    << "" << true << false << false;
        QTest::newRow("whole list without separator") << "abc"
                                                      << ","
                                                      << "ABC" << false << false << true;
        QTest::newRow("part is not an item") << "ab"
                                             << ","
                                             << "abc" << false << false << false;
        QTest::newRow("extensions") << ".m4a"
                                    << ";"
                                    << ".MP3; .M4A" << true << false << true;
        // Ignoring case here covers accented letters, unlike SentenceCase, which leaves them
        // alone.
        QTest::newRow("accented letters any case") << "estación"
                                                   << ";"
                                                   << "ESTACIÓN;X" << false << false << true;
        QTest::newRow("longer separator") << "b"
                                          << "::"
                                          << "a::b" << false << false << true;
    }
    void enLista()
    {
        QFETCH(QString, elemento);
        QFETCH(QString, separador);
        QFETCH(QString, lista);
        QFETCH(bool, recortar);
        QFETCH(bool, distingue);
        QFETCH(bool, esperado);
        QCOMPARE(EnLista(elemento, separador, lista, recortar, distingue), esperado);
    }

    void nombres()
    {
        QCOMPARE(DespuesDeDiagonal(QStringLiteral("a/b/c.txt")), QStringLiteral("c.txt"));
        QCOMPARE(DespuesDeDiagonal(QStringLiteral("sin diagonal")), QStringLiteral("sin diagonal"));
        QCOMPARE(DespuesDeDiagonal(QStringLiteral("carpeta/")), QString());
        QCOMPARE(NombreSinExtension(QStringLiteral("/x/y/respaldo.tar.gz")), QStringLiteral("respaldo.tar"));
        // The dot in the folder name must not count as the start of an extension, so the folder
        // has to be discarded first. Only the last extension is removed, as respaldo.tar.gz shows.
        QCOMPARE(NombreSinExtension(QStringLiteral("/x.d/y/archivo")), QStringLiteral("archivo"));
        QCOMPARE(NombreSinExtension(QStringLiteral("Grabación 20240515.m4a")), QStringLiteral("Grabación 20240515"));
    }

    // The expected codes are 0 for a vowel, 1 for a consonant and 2 for anything else. Each
    // character becomes its own row, so a failure names the character.
    void tipoLetra_data()
    {
        QTest::addColumn<QChar>("letra");
        QTest::addColumn<int>("tipo");
        const QString vocales = QStringLiteral("AEIOUaeiouÁÉÍÓÚáéíóú");
        for (const QChar c : vocales)
            QTest::newRow(qPrintable(QStringLiteral("vowel ") + c)) << c << 0;
        const QString consonantes = QStringLiteral("BbHhZzYyÑñ");
        for (const QChar c : consonantes)
            QTest::newRow(qPrintable(QStringLiteral("consonant ") + c)) << c << 1;
        // Several of these, such as ü, ç and U+00AA, are letters in Unicode but must give 2, so
        // QChar::isLetter cannot replace the function.
        const QString otros = QStringLiteral("üÜàçÇ19 -_.\u00AA");
        for (const QChar c : otros)
            QTest::newRow(qPrintable(QStringLiteral("not a letter ") + c)) << c << 2;
    }
    void tipoLetra()
    {
        QFETCH(QChar, letra);
        QFETCH(int, tipo);
        QCOMPARE(TipoLetra(letra), tipo);
    }

    // The search goes from the given position to the next separator and returns the word after it.
    // In the sample, position 8 is the blank before union and gives union; position 9 is its u, so
    // that word is skipped and all is returned.
    void palabraDesde_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("desde");
        QTest::addColumn<QString>("esperado");
        const QString sql = QStringLiteral("select a union all b");
        QTest::newRow("blank before union") << sql << 8 << "union";
        QTest::newRow("at union") << sql << 9 << "all";
        QTest::newRow("inside a word") << sql << 11 << "all";
        QTest::newRow("from the start") << sql << 0 << "a";
        QTest::newRow("capitals separate") << "x UNION ALL y" << 1 << "y";
        // The h ends the word a, so ora counts as the next word; capitals and accented vowels
        // separate in the same way.
        QTest::newRow("h separates") << "ahora" << 0 << "ora";
        QTest::newRow("ñ is a letter") << "la niña" << 2 << "niña";
        QTest::newRow("accented letters separate") << "él dijo" << 0 << "l";
        QTest::newRow("no word after") << "uno" << 0 << "";
        QTest::newRow("beyond the end") << "uno" << 7 << "";
        // A negative start acts like 0: the word uno is skipped and dos returned.
        QTest::newRow("negative start") << "uno dos" << -1 << "dos";
    }
    void palabraDesde()
    {
        QFETCH(QString, texto);
        QFETCH(int, desde);
        QFETCH(QString, esperado);
        QCOMPARE(PalabraDesde(texto, desde), esperado);
    }

private:
    TestPrompts *prompts = nullptr;
};

// Creates the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestNvkStrings)
#include "test_NvkStrings.moc"
