// The update catalogue client and the installation services against a real HTTPS server on loopback.

#include "common/PeakMemory.h"
#include "common/ServidorActualizaciones.h"
#include "common/TestArchives.h"
#include "common/TestPrompts.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "forms/NvkProgressFrm.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "updates/nvkActualizaciones.h"
#include "updates/nvkRESTws.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

enum Instalado { Ninguno, CopiaDelPrograma, ConVersion12, SinVersion };

// JSON written with single quotes, which keeps the documents of the tests readable.
QString Json(const char *texto) { return QString::fromUtf8(texto).replace(QLatin1Char('\''), QLatin1Char('"')); }

}  // namespace

// Goes from the bottom layer up: fetching text, parsing a catalogue, deciding what is pending,
// copying with backup, downloading and at last installing. The tests share both servers and the
// folders. init() renews the prompts, the request lists and the debug mode, but not the service
// address or the INI, so a test that changes those has to put them back itself.
class TestNvkActualizaciones : public QObject {
    Q_OBJECT

private:
    QTemporaryDir casa;
    QTemporaryDir trabajo;
    // Keeps alive the folder that UsaCarpetasDePrueba hands back, as its QTemporaryDir removes it
    // on destruction.
    std::unique_ptr<QTemporaryDir> carpetaApp;
    ServidorHTTPS servidor;
    // A second server whose certificate the client must refuse. It publishes real content, so an
    // empty result can't be blamed on a missing file.
    ServidorHTTPS ajeno;
    // Set in init() for each test and data row, so counts of shown prompts start from zero.
    TestPrompts *prompts = nullptr;

    // appDir() ends in "/", so relativo is appended as it is.
    QString App(const QString &relativo) const { return AppContext::appDir() + relativo; }
    // Where the .desktop launchers of installed files are looked for, under the test home.
    QString Escritorio(const QString &relativo) const { return casa.path() + QStringLiteral("/Desktop/") + relativo; }

    // The program installed in the application folder: a copy of this test executable, which carries the
    // build's version marker.
    QString InstalaPrograma(const QString &nombre)
    {
        // QFile::copy doesn't overwrite, so an earlier file of that name has to go first.
        const QString ruta = App(nombre);
        QFile::remove(ruta);
        // A null string reports the failure; callers check isEmpty() before using the path.
        if (!QFile::copy(QCoreApplication::applicationFilePath(), ruta))
            return QString();
        return ruta;
    }

    // A catalogue entry resolved the way ArchivosPorActualizar leaves it.
    TArchivoActualizacion Entrada(const QString &archivo, const QString &ubicacion,
                                  const QString &destino = QStringLiteral("%EXE_DIR%"),
                                  const QString &extra = QString())
    {
        TArchivoActualizacion entrada;
        entrada.Programa = QStringLiteral("FIDELOS");
        entrada.Version = 1;
        entrada.Archivo = archivo;
        entrada.VersionArchivo = QStringLiteral("9.0.0.0");
        entrada.Ubicacion = ubicacion;
        entrada.Destino = destino;
        entrada.Extra = extra;
        // Called for its effect and not for its answer: it turns the "%EXE_DIR%" of Destino into
        // the real folder, which InstalaArchivo needs.
        RequiereActualizacion(entrada);
        return entrada;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(casa.isValid() && trabajo.isValid());
        carpetaApp = UsaCarpetasDePrueba(casa.path());
        // Debug mode makes nvkWSGet show prompts, and several tests count prompts exactly.
        SetDebugMode(false);

        QString error;
        QVERIFY2(servidor.IniciaConCertificadoNuevo(trabajo.path(), QStringLiteral("confiable"), true,
                                                    QStringLiteral("servidor"), error),
                 qPrintable(error));
        // The third argument is what sets this server apart: the tests expect the client to accept
        // the certificate made with true and refuse the one made with false.
        QVERIFY2(ajeno.IniciaConCertificadoNuevo(trabajo.path(), QStringLiteral("desconocido"), false,
                                                 QStringLiteral("ajeno"), error),
                 qPrintable(error));
        // Done once for the run and not in init(), so a test that points the service elsewhere
        // must restore it.
        UsaServicio(servidor.Base());
    }

    void init()
    {
        prompts = TestPrompts::install();
        servidor.OlvidaPeticiones();
        ajeno.OlvidaPeticiones();
        // Tests that turn debug mode on don't turn it off again; this does it for the next one,
        // even after a failed check.
        SetDebugMode(false);
    }

    // --- nvkWSGet ------------------------------------------------------------------------------------------

    void nvkWSGetUneConUnaDiagonal_data()
    {
        // The four ways a slash can stand or be missing at the joint; each must give
        // "/servicio/eco/api", without "//" or "servicioeco".
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ruta");
        QTest::newRow("base con diagonal") << "servicio/"
                                           << "eco/api";
        QTest::newRow("ruta con diagonal") << "servicio"
                                           << "/eco/api";
        QTest::newRow("ninguna") << "servicio"
                                 << "eco/api";
        QTest::newRow("ambas") << "servicio/"
                               << "/eco/api";
    }
    // Checks the join twice, once through a real request and once through UneDireccion alone.
    void nvkWSGetUneConUnaDiagonal()
    {
        QFETCH(QString, base);
        QFETCH(QString, ruta);
        QString error;
        // The server answers the path it received.
        QCOMPARE(nvkWSGet(servidor.Base() + base, ruta, error), QStringLiteral("/servicio/eco/api"));
        QCOMPARE(error, QString());
        QCOMPARE(UneDireccion(servidor.Base() + base, ruta), servidor.Base() + QStringLiteral("servicio/eco/api"));
        // A wait cursor set for the request must have been taken off again by the time the call
        // returns.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void nvkWSGetQuitaLaMarcaBOM()
    {
        // The mark is a literal of its own because a hex escape takes all hex digits that follow:
        // written together with "año", \xBF would swallow the "a".
        servidor.PublicaArchivo(QStringLiteral("bom.txt"), QByteArrayLiteral("\xEF\xBB\xBF") + "año {}");
        servidor.PublicaArchivo(QStringLiteral("sinbom.txt"), QByteArray("año {}"));
        QString error;
        QCOMPARE(nvkWSGet(servidor.Base(), QStringLiteral("bom.txt"), error), QStringLiteral("año {}"));
        // Both files must give the same text, so the mark is removed when present and nothing is
        // cut when it isn't.
        QCOMPARE(nvkWSGet(servidor.Base(), QStringLiteral("sinbom.txt"), error), QStringLiteral("año {}"));
        QCOMPARE(error, QString());
    }

    void nvkWSGetCuerpoVacio()
    {
        servidor.PublicaArchivo(QStringLiteral("vacio.txt"), QByteArray());
        QString error;
        QCOMPARE(nvkWSGet(servidor.Base(), QStringLiteral("vacio.txt"), error), QString());
        // An empty body counts as an error although the transfer succeeded, so the caller can tell
        // it from an answer.
        QCOMPARE(error, QStringLiteral("Stream vacio"));
    }

    // Addresses that must be refused by their scheme alone, whatever its letter case, including no
    // scheme and no address at all.
    void nvkWSGetSoloHTTPS_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("http") << "http://127.0.0.1:%1/";
        QTest::newRow("HTTP en mayúsculas") << "HTTP://127.0.0.1:%1/";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/";
        QTest::newRow("sin esquema") << "127.0.0.1:%1/";
        QTest::newRow("vacía") << "";
    }
    void nvkWSGetSoloHTTPS()
    {
        QFETCH(QString, base);
        // The empty row has no "%1", and QString::arg without a marker prints a warning. The port
        // is that of the running server, so an accepted http address would reach something.
        if (base.contains(QLatin1String("%1")))
            base = base.arg(servidor.Puerto());
        QString error;
        QCOMPARE(nvkWSGet(base, QStringLiteral("eco/x"), error), QString());
        QVERIFY2(error.startsWith(QLatin1String("ENetworkError: Solo se permiten direcciones https")),
                 qPrintable(error));
        // The log line is made of the function, the joined address in parentheses and the same
        // error the caller gets.
        QVERIFY(LogDePrueba().contains(QStringLiteral("nvkRESTws.nvkWSGet(")
                                       + UneDireccion(base, QStringLiteral("eco/x")) + QStringLiteral(") ") + error));
        // Refused before any request reached the server.
        QCOMPARE(servidor.Peticiones(), QStringList());
        QCOMPARE(prompts->shown.size(), 0);  // nothing is shown outside debug mode
    }

    // Two separate reasons to refuse: a certificate nobody vouches for, and a good certificate
    // used under another host name. The second row talks to the accepted server as "localhost"
    // where the other tests say 127.0.0.1.
    void nvkWSGetVerificaElCertificado_data()
    {
        QTest::addColumn<bool>("desconocido");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("motivo");  // part of the TLS error that names the refusal
        QTest::newRow("certificado no confiable") << true << "https://127.0.0.1:%1/"
                                                  << "self-signed";
        QTest::newRow("nombre que no es el del certificado") << false << "https://localhost:%1/"
                                                             << "host name";
    }
    void nvkWSGetVerificaElCertificado()
    {
        QFETCH(bool, desconocido);
        QFETCH(QString, base);
        QFETCH(QString, motivo);
        // A reference, so that the request list checked at the end belongs to the server that was
        // really asked.
        ServidorHTTPS &destino = desconocido ? ajeno : servidor;
        base = base.arg(destino.Puerto());
        QString error;
        QCOMPARE(nvkWSGet(base, QStringLiteral("eco/x"), error), QString());
        QVERIFY2(error.startsWith(QLatin1String("ENetworkError: ")), qPrintable(error));
        // The TLS library words the error, so just a distinctive part is looked for, in any letter
        // case. It shows that the refusal came from the intended check.
        QVERIFY2(error.contains(motivo, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(
            LogDePrueba().contains(QStringLiteral("nvkRESTws.nvkWSGet(") + base + QStringLiteral("eco/x) ") + error));
        // The connection ends in the TLS handshake, so the server never sees a path.
        QCOMPARE(destino.Peticiones(), QStringList());
    }

    void nvkWSGetErrorHTTP()
    {
        QString error;
        QCOMPARE(nvkWSGet(servidor.Base(), QStringLiteral("no/existe.txt"), error), QString());
        // The status and its phrase go to the caller; the body of the error page is not returned
        // as an answer.
        QCOMPARE(error, QStringLiteral("ENetworkError: HTTP 404 Not Found"));
    }

    // In debug mode each call shows one text window, success under "Respuesta" and failure under
    // "ERROR".
    void nvkWSGetEnModoDepuracion()
    {
        SetDebugMode(true);
        servidor.PublicaArchivo(QStringLiteral("respuesta.txt"), QByteArray("{\"records\": []}"));
        QString error;
        nvkWSGet(servidor.Base(), QStringLiteral("respuesta.txt"), error);
        // Reuses error on purpose: after this call it holds the second failure, which the last
        // check expects in the window's text.
        nvkWSGet(servidor.Base(), QStringLiteral("falta.txt"), error);
        QCOMPARE(prompts->shown.size(), 2);
        QCOMPARE(prompts->shown.at(0).kind, QStringLiteral("text"));
        QCOMPARE(prompts->shown.at(0).caption, QStringLiteral("nvkWSGet"));
        QCOMPARE(prompts->shown.at(0).heading, QStringLiteral("Respuesta"));
        // The address, an empty line and then the body, with CR LF line ends.
        QCOMPARE(prompts->shown.at(0).text, servidor.Base() + QStringLiteral("respuesta.txt\r\n\r\n{\"records\": []}"));
        QCOMPARE(prompts->shown.at(1).heading, QStringLiteral("ERROR"));
        QCOMPARE(prompts->shown.at(1).text, servidor.Base() + QStringLiteral("falta.txt\r\n\r\n") + error);
    }

    // --- ExtraerArchivosDeJSON -------------------------------------------------------------------------

    void extraerArchivosDeJSONLeeCadaCampo()
    {
        // The second record varies the types a service may send: the version as text "0" instead
        // of a number, and null for the file version and the date. These must read as 0, an empty
        // string and no date.
        const QString json = Json(
            "{'records': [{'programa': 'FIDELOS', 'version': 1, 'archivo': 'Fidelos', 'versionarchivo': '1.4.6.35', "
            "'ubicacion': 'https://x/Fidelos', 'destino': '%EXE_DIR%', 'fechaactualizacion': '2021-03-15 10:20:00', "
            "'extra': '%CREAR_SHORTCUT%'}, "
            "{'programa': 'norvik', 'version': '0', 'archivo': 'b.dll', 'versionarchivo': null, "
            "'ubicacion': 'https://x/b.7z', 'destino': '', 'fechaactualizacion': null, 'extra': ''}]}");
        TArchivosActualizacion archivos;
        QVERIFY(ExtraerArchivosDeJSON(json, archivos));
        QCOMPARE(archivos.size(), 2);
        const TArchivoActualizacion &a = archivos.at(0);
        QCOMPARE(a.Programa, QStringLiteral("FIDELOS"));
        QCOMPARE(a.Version, 1);
        QCOMPARE(a.Archivo, QStringLiteral("Fidelos"));
        QCOMPARE(a.VersionArchivo, QStringLiteral("1.4.6.35"));
        QCOMPARE(a.Ubicacion, QStringLiteral("https://x/Fidelos"));
        QCOMPARE(a.Destino, QStringLiteral("%EXE_DIR%"));
        // The time 10:20:00 of the record is dropped; the date is kept at midnight.
        QCOMPARE(a.FechaActualizacion, AppContext::wallClock(QDate(2021, 3, 15), QTime(0, 0)));
        QCOMPARE(a.Extra, QStringLiteral("%CREAR_SHORTCUT%"));
        // Parsing leaves the local fields unset. RequiereActualizacion fills them later from the
        // installed file.
        QCOMPARE(a.VersionLocal, QString());
        QVERIFY(!a.FechaLocal.isValid());
        const TArchivoActualizacion &b = archivos.at(1);
        QCOMPARE(b.Programa, QStringLiteral("norvik"));
        QCOMPARE(b.Version, 0);
        QCOMPARE(b.VersionArchivo, QString());
        QVERIFY(!b.FechaActualizacion.isValid());
    }

    // Separates a readable document without entries from one that can't be read. A missing or odd
    // "records" is readable and empty, while one bad record makes the whole document unreadable.
    void extraerArchivosDeJSONDocumentos_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("legible");
        QTest::addColumn<int>("registros");
        const QString registro = Json(
            "{'programa': 'P', 'version': 1, 'archivo': 'a', 'versionarchivo': '', "
            "'ubicacion': 'https://x/a', 'destino': '', 'fechaactualizacion': '', 'extra': ''}");
        const QString lista = QStringLiteral("{\"records\": [%1]}");
        QTest::newRow("sin records") << Json("{'otro': 1}") << true << 0;
        QTest::newRow("records no es una lista") << Json("{'records': {'a': 1}}") << true << 0;
        QTest::newRow("lista vacía") << Json("{'records': []}") << true << 0;
        // Two equal records stay two entries; nothing is merged while reading.
        QTest::newRow("dos registros") << lista.arg(registro + QLatin1Char(',') + registro) << true << 2;
        QTest::newRow("no es JSON") << "<html>error</html>" << false << 0;
        QTest::newRow("texto vacío") << "" << false << 0;
        // The first record is good, but none may come out: a half-read catalogue must not look
        // like a complete one.
        QTest::newRow("registro incompleto") << lista.arg(registro + Json(", {'programa': 'P'}")) << false << 0;
        QTest::newRow("registro que no es objeto") << Json("{'records': [5]}") << false << 0;
        // The replacement turns the number 1 into the text 'uno'. Compare the text '0' in
        // extraerArchivosDeJSONLeeCadaCampo, which is accepted because it is numeric.
        QTest::newRow("versión que no es número")
            << lista.arg(QString(registro).replace(Json("'version': 1"), Json("'version': 'uno'"))) << false << 0;
    }
    void extraerArchivosDeJSONDocumentos()
    {
        QFETCH(QString, json);
        QFETCH(bool, legible);
        QFETCH(int, registros);
        // Three entries to begin with, so the size check also covers the failing rows, where the
        // list must end empty and not keep old entries.
        TArchivosActualizacion archivos(3);  // whatever was there goes
        QCOMPARE(ExtraerArchivosDeJSON(json, archivos), legible);
        QCOMPARE(archivos.size(), registros);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The date is read by position: year, month and day at characters 0, 5 and 8, with any
    // separators. "15/03/2021" would give "15/0" as the year and "2021-3-15" gives "3-" as the
    // month, so neither is a date.
    void extraerArchivosDeJSONFechaPorPosicion_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("fecha");  // null: no date
        QTest::newRow("fecha y hora") << "2021-03-15 10:20:00" << QDate(2021, 3, 15);
        QTest::newRow("solo fecha") << "2021-03-15" << QDate(2021, 3, 15);
        QTest::newRow("otros separadores") << "2021/03/15" << QDate(2021, 3, 15);
        QTest::newRow("día primero") << "15/03/2021" << QDate();
        // Well placed digits aren't enough: 30 February doesn't exist, so the date stays unset.
        QTest::newRow("día imposible") << "2021-02-30" << QDate();
        QTest::newRow("sin ceros") << "2021-3-15" << QDate();
        QTest::newRow("vacía") << "" << QDate();
    }
    void extraerArchivosDeJSONFechaPorPosicion()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, fecha);
        TArchivosActualizacion archivos;
        QJsonObject registro = Registro(QStringLiteral("a"), QString(), QStringLiteral("https://x/a"));
        registro.insert(QStringLiteral("fechaactualizacion"), texto);
        const QJsonObject documento{{QStringLiteral("records"), QJsonArray{registro}}};
        // A bad date costs the record its date, not the document its readability; true is expected
        // in all rows.
        QVERIFY(ExtraerArchivosDeJSON(QString::fromUtf8(QJsonDocument(documento).toJson()), archivos));
        QCOMPARE(archivos.size(), 1);
        QCOMPARE(archivos.at(0).FechaActualizacion,
                 fecha.isValid() ? AppContext::wallClock(fecha, QTime(0, 0)) : QDateTime());
    }

    // The call returns false either way; debug mode just adds the log line.
    void extraerArchivosDeJSONRegistraElErrorEnModoDepuracion()
    {
        TArchivosActualizacion archivos;
        // The error class and its message run together without a separator, and the comparison
        // relies on that exact text.
        const QString linea =
            QStringLiteral("nvkActualizaciones.ExtraerArchivosDeJSON: EConvertErrorEl texto no es JSON");
        QVERIFY(!ExtraerArchivosDeJSON(QStringLiteral("[sin cerrar"), archivos));
        // This check has to precede the call in debug mode, which puts the same line in the log.
        QVERIFY(!LogDePrueba().contains(linea));
        SetDebugMode(true);
        QVERIFY(!ExtraerArchivosDeJSON(QStringLiteral("[sin cerrar"), archivos));
        QVERIFY(LogDePrueba().contains(linea));
    }

    // --- ConsultaActualizaciones and the decision ----------------------------------------------------------

    void consultaActualizaciones()
    {
        // The same records go into both catalogues, which differ in the last argument of
        // PublicaCatalogo; the entries read back must be equal.
        const QList<QJsonObject> registros = {
            Registro(QStringLiteral("uno.bin"), QStringLiteral("1.0.0.1"),
                     servidor.Direccion(QStringLiteral("uno.bin"))),
            Registro(QStringLiteral("dos.bin"), QString(), servidor.Direccion(QStringLiteral("dos.bin")))};
        servidor.PublicaCatalogo(QStringLiteral("FIDELOS"), 1, registros, true);
        servidor.PublicaCatalogo(QStringLiteral("norvik"), 0, registros, false);

        TArchivosActualizacion conMarca;
        TArchivosActualizacion sinMarca;
        // An empty name with version -1 is asked for as FIDELOS, version 1, as the first recorded
        // request shows.
        ConsultaActualizaciones(QString(), -1, QString(), conMarca);
        ConsultaActualizaciones(QStringLiteral("norvik"), 0, QString(), sinMarca);
        QCOMPARE(servidor.Peticiones(),
                 QStringList(
                     {QStringLiteral("/api/actualizaciones/actualizaciones.php?programa=FIDELOS&version=1&archivo="),
                      QStringLiteral("/api/actualizaciones/actualizaciones.php?programa=norvik&version=0&archivo=")}));
        QCOMPARE(conMarca.size(), 2);
        QCOMPARE(sinMarca.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(conMarca.at(i).Archivo, sinMarca.at(i).Archivo);
            QCOMPARE(conMarca.at(i).VersionArchivo, sinMarca.at(i).VersionArchivo);
        }
    }

    // Three ways to get no catalogue: the connection is refused, the body isn't a catalogue, or
    // the server has none. Each must empty the list and return a reason.
    void consultaActualizacionesFallidaDaUnCatalogoVacio_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("servidor no confiable") << "ajeno";
        QTest::newRow("catálogo ilegible") << "ilegible";
        QTest::newRow("catálogo inexistente") << "inexistente";
    }
    void consultaActualizacionesFallidaDaUnCatalogoVacio()
    {
        QFETCH(QString, caso);
        const QString base = caso == QLatin1String("ajeno") ? ajeno.Base() : servidor.Base();
        UsaServicio(base);
        // Each row has a program name of its own, such as "pruebailegible", so nothing published
        // for one row can answer another.
        const QString programa = QStringLiteral("prueba") + caso;
        const QList<QJsonObject> registros = {Registro(QStringLiteral("uno.bin"), QStringLiteral("1.0.0.1"),
                                                       servidor.Direccion(QStringLiteral("uno.bin")))};
        // The refused server does hold a valid catalogue. If the client accepted its certificate,
        // one entry would appear and the test would fail.
        ajeno.PublicaCatalogo(programa, 1, registros);
        if (caso == QLatin1String("ilegible"))
            servidor.PublicaCuerpoCatalogo(programa, 1, "<html>Error interno</html>");
        // Starts with two entries to prove that a failed query clears the list.
        TArchivosActualizacion archivos(2);
        const QString motivo = ConsultaActualizaciones(programa, 1, QString(), archivos);
        // Restored before the first check, because a failed check returns from the test and init()
        // doesn't reset the address.
        UsaServicio(servidor.Base());
        QCOMPARE(archivos.size(), 0);
        // The reason is told, never taken for an empty catalogue.
        QVERIFY(caso == QLatin1String("ilegible")
                    ? motivo == QStringLiteral("La respuesta del servicio no es un catálogo de actualizaciones")
                    : motivo.startsWith(QStringLiteral("ENetworkError: ")));
        QCOMPARE(prompts->shown.size(), 0);
        // An unreadable body isn't in the log under nvkWSGet, since the transfer itself went well;
        // the other two rows failed there.
        if (caso != QLatin1String("ilegible"))
            QVERIFY(LogDePrueba().contains(QStringLiteral("nvkRESTws.nvkWSGet(") + base
                                           + QStringLiteral("api/actualizaciones/actualizaciones.php?programa=")
                                           + programa + QStringLiteral("&version=1&archivo=) ENetworkError: ")));
        QCOMPARE(ajeno.Peticiones(), QStringList());
    }

    // The decision table. A published version is compared with the installed one; without one, the
    // published date is compared with the file's own. A missing file is pending, except when there
    // is neither a version nor a readable date to go by.
    void requiereActualizacion_data()
    {
        QTest::addColumn<int>("instalado");
        QTest::addColumn<QDateTime>("modificado");  // null: now
        QTest::addColumn<QString>("versionArchivo");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<bool>("requiere");
        QTest::addColumn<QString>("versionLocal");  // "@PROGRAMA@": the build's own version
        const QDateTime en2020 = QDateTime(QDate(2020, 1, 1), QTime(12, 0));
        const QDateTime en2022 = QDateTime(QDate(2022, 1, 1), QTime(12, 0));
        QTest::newRow("primera instalación") << int(Ninguno) << QDateTime() << "1.0.0.2"
                                             << "" << true << "";
        QTest::newRow("misma versión") << int(CopiaDelPrograma) << QDateTime() << "@PROGRAMA@"
                                       << "" << false << "@PROGRAMA@";
        QTest::newRow("versión mayor publicada") << int(CopiaDelPrograma) << QDateTime() << "99.0.0.0"
                                                 << "" << true << "@PROGRAMA@";
        // Parts are compared as numbers: 5 is less than 12, so nothing is pending. Compared as
        // text, "5" would come after "12" and an older file would replace a newer one.
        QTest::newRow("1.0.0.5 contra 1.0.0.12") << int(ConVersion12) << QDateTime() << "1.0.0.5"
                                                 << "" << false << "1.0.0.12";
        QTest::newRow("1.0.0.13 contra 1.0.0.12") << int(ConVersion12) << QDateTime() << "1.0.0.13"
                                                  << "" << true << "1.0.0.12";
        // An installed file without a version mark counts as older than any published version.
        QTest::newRow("instalado sin versión") << int(SinVersion) << QDateTime() << "1.0.0.1"
                                               << "" << true << "";
        // A version of blanks counts as none, so dates decide: the file is from 2020 and the
        // published one from March 2021, hence pending.
        QTest::newRow("versión en blanco: fecha más nueva") << int(SinVersion) << en2020 << "  "
                                                            << "2021-03-15" << true << "";
        // The installed file is from 2022, later than the published date, so it stays.
        QTest::newRow("sin versión: fecha más vieja") << int(SinVersion) << en2022 << ""
                                                      << "2021-03-15 10:20:00" << false << "";
        QTest::newRow("sin versión, falta el archivo") << int(Ninguno) << QDateTime() << ""
                                                       << "2021-03-15" << true << "";
        // The file is missing, but its date can't be read and it has no version, so it isn't
        // offered at all.
        QTest::newRow("día primero: nunca se instala") << int(Ninguno) << QDateTime() << ""
                                                       << "15/03/2021" << false << "";
    }
    void requiereActualizacion()
    {
        QFETCH(int, instalado);
        QFETCH(QDateTime, modificado);
        QFETCH(QString, versionArchivo);
        QFETCH(QString, fecha);
        QFETCH(bool, requiere);
        QFETCH(QString, versionLocal);
        // The build's version is filled in at run time, so the table holds for whatever version
        // this program was built with.
        versionArchivo.replace(QStringLiteral("@PROGRAMA@"), VersionPrograma());
        versionLocal.replace(QStringLiteral("@PROGRAMA@"), VersionPrograma());

        const QString ruta = App(QStringLiteral("Instalado.bin"));
        // The rows share one file name; without the removal the "Ninguno" rows would find the file
        // of the row before.
        QFile::remove(ruta);
        if (instalado == CopiaDelPrograma)
            QVERIFY(!InstalaPrograma(QStringLiteral("Instalado.bin")).isEmpty());
        else if (instalado == ConVersion12)
            QVERIFY(EscribeArchivo(ruta, ContenidoConVersion(QStringLiteral("1.0.0.12"), "ELF...")));
        else if (instalado == SinVersion)
            QVERIFY(EscribeArchivo(ruta, "sin marca de versión"));
        if (modificado.isValid()) {
            QFile archivo(ruta);
            QVERIFY(archivo.open(QIODevice::ReadWrite));
            // The date rows depend on the modification time, which would otherwise be the moment
            // the test wrote the file. setFileTime needs the file open.
            QVERIFY(archivo.setFileTime(modificado, QFileDevice::FileModificationTime));
        }

        TArchivosActualizacion archivos;
        QJsonObject registro = Registro(QStringLiteral("Instalado.bin"), versionArchivo, QStringLiteral("https://x/y"));
        registro.insert(QStringLiteral("fechaactualizacion"), fecha);
        // The entry goes through the real parser, so the date reaches the decision in the form a
        // service answer gives it.
        QVERIFY(ExtraerArchivosDeJSON(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("records"), QJsonArray{registro}}}).toJson()),
            archivos));
        TArchivoActualizacion archivo = archivos.at(0);
        // A value that must be overwritten: rows that expect an empty local version would fail if
        // the function just left the field alone.
        archivo.VersionLocal = QStringLiteral("basura");
        QCOMPARE(RequiereActualizacion(archivo), requiere);
        QCOMPARE(archivo.VersionLocal, versionLocal);
        if (instalado == Ninguno) {
            QVERIFY(!archivo.FechaLocal.isValid());
        } else {
            // The file's time is turned into the same wall clock form before comparing, since that
            // is how FechaLocal is stored.
            const QDateTime local = QFileInfo(ruta).lastModified();
            QCOMPARE(archivo.FechaLocal, AppContext::wallClock(local.date(), local.time()));
        }
    }

    // An empty destination becomes the application folder with its final "/", while "%EXE_DIR%" is
    // replaced without one. Backslashes turn into slashes. An absolute folder passes unchanged
    // here; whether it is allowed is settled in InstalaArchivo.
    void requiereActualizacionResuelveDestino_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("resuelto");  // @APP@: the application folder without its final "/"
        QTest::newRow("vacío") << ""
                               << "@APP@/";
        QTest::newRow("marca") << "%EXE_DIR%"
                               << "@APP@";
        QTest::newRow("subcarpeta") << "%EXE_DIR%/plugins"
                                    << "@APP@/plugins";
        QTest::newRow("diagonal invertida") << "%EXE_DIR%\\plugins\\"
                                            << "@APP@/plugins/";
        QTest::newRow("otra carpeta") << "/opt/otra"
                                      << "/opt/otra";
    }
    void requiereActualizacionResuelveDestino()
    {
        QFETCH(QString, destino);
        QFETCH(QString, resuelto);
        // cleanPath takes the final "/" off the folder, so the rows can spell out where one is
        // expected.
        resuelto.replace(QStringLiteral("@APP@"), QDir::cleanPath(AppContext::appDir()));
        TArchivoActualizacion archivo;
        archivo.Archivo = QStringLiteral("x.bin");
        archivo.Destino = destino;
        // The result is ignored; just the rewritten Destino matters.
        RequiereActualizacion(archivo);
        QCOMPARE(archivo.Destino, resuelto);
    }

    void requiereActualizacionNoMiraFueraDelDestino()
    {
        // The program in the application folder has exactly the published version; seen through "..", it
        // would count as up to date. A name that leaves its folder is never looked at.
        QVERIFY(!InstalaPrograma(QStringLiteral("Programa.bin")).isEmpty());
        TArchivoActualizacion archivo;
        archivo.Archivo = QStringLiteral("../Programa.bin");
        archivo.Destino = QStringLiteral("%EXE_DIR%/sub");
        archivo.VersionArchivo = VersionPrograma();
        // The answer is the same as for a missing file. The refusal comes later: the "archivo" row
        // of instalaArchivoFallidoConservaLoInstalado has InstalaArchivo reject such a name.
        QVERIFY(RequiereActualizacion(archivo));
        QCOMPARE(archivo.VersionLocal, QString());
        QVERIFY(!archivo.FechaLocal.isValid());
    }

    void archivosPorActualizarConservaElOrden()
    {
        QVERIFY(!InstalaPrograma(QStringLiteral("Programa.bin")).isEmpty());
        // The entry in the middle is already installed at that version, so it drops out, and the
        // others keep the order of the catalogue: z before a. Sorting by name is left to the
        // window.
        servidor.PublicaCatalogo(
            QStringLiteral("ordenado"), 3,
            {Registro(QStringLiteral("z.bin"), QStringLiteral("1.0"), QStringLiteral("https://x/z")),
             Registro(QStringLiteral("Programa.bin"), VersionPrograma(), QStringLiteral("https://x/p")),
             Registro(QStringLiteral("a.bin"), QStringLiteral("2.0"), QStringLiteral("https://x/a"))});
        TArchivosActualizacion archivos;
        ArchivosPorActualizar(QStringLiteral("ordenado"), 3, archivos);
        QCOMPARE(archivos.size(), 2);
        QCOMPARE(archivos.at(0).Archivo, QStringLiteral("z.bin"));
        QCOMPARE(archivos.at(1).Archivo, QStringLiteral("a.bin"));
        // Entries come back with their destination resolved, ready for InstalaArchivo.
        QCOMPARE(archivos.at(1).Destino, QDir::cleanPath(AppContext::appDir()));
    }

    // --- CopiaConRespaldo ------------------------------------------------------------------------------

    void copiaConRespaldoReemplazaElRespaldoAnterior()
    {
        const QString carpeta = trabajo.filePath(QStringLiteral("copia/destino"));
        const QString destino = carpeta + QStringLiteral("/Programa.bin");
        const QString respaldo = carpeta + QStringLiteral("/Versiones_Anteriores/Programa.bin.old");
        const QString fuente = trabajo.filePath(QStringLiteral("copia/fuente.bin"));

        QVERIFY(EscribeArchivo(fuente, "versión 1"));
        QVERIFY(CopiaConRespaldo(fuente, destino));  // the folder is created; no backup the first time
        QCOMPARE(readFile(destino), QByteArray("versión 1"));
        QVERIFY(!QFileInfo::exists(carpeta + QStringLiteral("/Versiones_Anteriores")));

        // Marks the installed file as executable while the source isn't, so the permission checked
        // after the copy can have come from nowhere but the replaced file.
        QVERIFY(QFile::setPermissions(destino, QFile::permissions(destino) | QFile::ExeOwner | QFile::ExeUser));
        QVERIFY(EscribeArchivo(fuente, "versión 2"));
        QVERIFY(CopiaConRespaldo(fuente, destino));
        QCOMPARE(readFile(destino), QByteArray("versión 2"));
        QCOMPARE(readFile(respaldo), QByteArray("versión 1"));
        QVERIFY(QFileInfo(destino).isExecutable());  // an updated program stays executable

        QVERIFY(EscribeArchivo(fuente, "versión 3"));
        QVERIFY(CopiaConRespaldo(fuente, destino));
        QCOMPARE(readFile(destino), QByteArray("versión 3"));
        QCOMPARE(readFile(respaldo), QByteArray("versión 2"));
    }

    // The source doesn't exist. Whatever was moved aside for the backup must be back in place,
    // with no .old file left over.
    void copiaConRespaldoDevuelveElArchivoSiLaCopiaFalla()
    {
        const QString carpeta = trabajo.filePath(QStringLiteral("copiafallida"));
        const QString destino = carpeta + QStringLiteral("/Programa.bin");
        QVERIFY(EscribeArchivo(destino, "instalado"));
        QVERIFY(!CopiaConRespaldo(trabajo.filePath(QStringLiteral("no-existe.bin")), destino));
        QCOMPARE(readFile(destino), QByteArray("instalado"));
        QVERIFY(!QFileInfo::exists(carpeta + QStringLiteral("/Versiones_Anteriores/Programa.bin.old")));
    }

    void copiaConRespaldoSinLugarParaElRespaldo()
    {
        const QString carpeta = trabajo.filePath(QStringLiteral("sinrespaldo"));
        const QString destino = carpeta + QStringLiteral("/Programa.bin");
        const QString fuente = trabajo.filePath(QStringLiteral("sinrespaldo-fuente.bin"));
        QVERIFY(EscribeArchivo(destino, "instalado"));
        // A plain file under the backup folder's name makes the backup impossible. Without a
        // backup there must be no replacement, although the source is good.
        QVERIFY(EscribeArchivo(carpeta + QStringLiteral("/Versiones_Anteriores"), "un archivo, no una carpeta"));
        QVERIFY(EscribeArchivo(fuente, "nuevo"));
        QVERIFY(!CopiaConRespaldo(fuente, destino));
        QCOMPARE(readFile(destino), QByteArray("instalado"));
    }

    // --- DescargaArchivo -------------------------------------------------------------------------------

    void descargaArchivoMuestraElProgreso()
    {
        // Three MB, so that the transfer takes several steps and the progress window has something
        // to show.
        QByteArray contenido(3 * 1024 * 1024, '\0');
        // The pattern repeats every 251 bytes, and no power-of-two block size is a multiple of
        // 251, so a lost or swapped block would change the content.
        for (int i = 0; i < contenido.size(); ++i)
            contenido[i] = char(i * 7 % 251);
        const QString direccion = servidor.PublicaArchivo(QStringLiteral("sub/grande.bin"), contenido);
        const QString archivo = trabajo.filePath(QStringLiteral("descargas/grande.bin"));
        // The target folder is made by the test before the download.
        QVERIFY(QDir().mkpath(QFileInfo(archivo).absolutePath()));

        // Looks at the progress window whenever events are processed during the transfer.
        QStringList textos;
        QString titulo;
        int maximo = -1;
        bool conCancelar = false;
        // With an interval of 0 it fires on each pass of the event loop, so it sees the window
        // just when the download keeps processing events; a blocked interface would leave all
        // these values untouched.
        QTimer observador;
        connect(&observador, &QTimer::timeout, this, [&] {
            for (QWidget *ventana : QApplication::topLevelWidgets()) {
                if (!qobject_cast<TNvkfrmProgress *>(ventana))
                    continue;
                titulo = ventana->windowTitle();
                // Each different text is collected once, so the final comparison also proves that
                // the label didn't change on the way.
                for (const QLabel *etiqueta : ventana->findChildren<QLabel *>())
                    if (!etiqueta->text().isEmpty() && !textos.contains(etiqueta->text()))
                        textos << etiqueta->text();
                // Keeps the largest maximum seen, because the size may not be known yet when the
                // window appears.
                for (const QProgressBar *barra : ventana->findChildren<QProgressBar *>())
                    maximo = qMax(maximo, barra->maximum());
                for (const QPushButton *boton : ventana->findChildren<QPushButton *>())
                    conCancelar = conCancelar || boton->isVisible();
            }
        });
        observador.start(0);
        QString error;
        const bool descargado = DescargaArchivo(direccion, archivo, error, true);
        // Stopped before the first check, which may return from the test while the locals captured
        // by the callback go away.
        observador.stop();

        QVERIFY2(descargado, qPrintable(error));
        QCOMPARE(error, QString());
        QCOMPARE(readFile(archivo), contenido);
        QCOMPARE(textos, QStringList{QStringLiteral("Descargando grande.bin")});
        QCOMPARE(titulo, QStringLiteral("Por favor espere ..."));
        // The bar counts bytes: its maximum is the full size, 3145728.
        QCOMPARE(maximo, contenido.size());
        QVERIFY(conCancelar);
        // The progress window must be gone as soon as the call returns.
        QVERIFY(!ProgressWindowExists());
    }

    // The expected texts are beginnings. For the refused certificate just the prefix is fixed, as
    // the rest is worded by the TLS library.
    void descargaArchivoFallidaNoEscribeNada_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("error");
        QTest::newRow("no existe") << "@SERVIDOR@no-existe.bin"
                                   << "ENetworkError: HTTP 404 Not Found";
        QTest::newRow("http") << "http://127.0.0.1:@PUERTO@/archivo.bin"
                              << "ENetworkError: Solo se permiten";
        QTest::newRow("certificado no confiable") << "@AJENO@archivo.bin"
                                                  << "ENetworkError: ";
    }
    void descargaArchivoFallidaNoEscribeNada()
    {
        QFETCH(QString, direccion);
        QFETCH(QString, error);
        // Both servers do have archivo.bin, so the http and certificate rows can't fail for want
        // of a file.
        ajeno.PublicaArchivo(QStringLiteral("archivo.bin"), "contenido");
        servidor.PublicaArchivo(QStringLiteral("archivo.bin"), "contenido");
        // Ports are known at run time only, so the table uses marks that are replaced here.
        direccion.replace(QStringLiteral("@SERVIDOR@"), servidor.Base())
            .replace(QStringLiteral("@AJENO@"), ajeno.Base())
            .replace(QStringLiteral("@PUERTO@"), QString::number(servidor.Puerto()));
        const QString archivo = trabajo.filePath(QStringLiteral("fallida.bin"));
        QString texto;
        QVERIFY(!DescargaArchivo(direccion, archivo, texto, true));
        QVERIFY2(texto.startsWith(error), qPrintable(texto));
        // Neither a partial nor an empty file may remain under the final name.
        QVERIFY(!QFileInfo::exists(archivo));
        QVERIFY(!ProgressWindowExists());
    }

    // --- hostile servers ---------------------------------------------------------------------------------

    void descargaHostilFalla_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("clave");  // a limit of [ACTUALIZACIONES] set for the row
        QTest::addColumn<int>("valor");
        QTest::addColumn<QString>("error");
        // Bytes keep arriving, so a limit on silence would never trip; the limit has to cover the
        // whole transfer.
        QTest::newRow("goteo lento") << "hostil/goteo/100"
                                     << "TiempoMaximo" << 2
                                     << "ENetworkError: La transferencia no terminó en el tiempo máximo de 2 s";
        // 1 MB is 1048576 bytes. The body has no end, so counting received bytes is what stops it.
        QTest::newRow("cuerpo sin fin") << "hostil/sinfin"
                                        << "TamanoMaximoMB" << 1
                                        << "ENetworkError: La respuesta excede el máximo de 1048576 bytes";
        // Refused on the announced size alone: 5368709120 bytes against 256 MB, which is
        // 268435456.
        QTest::newRow("anuncia 5 GB") << "hostil/enorme"
                                      << "TamanoMaximoMB" << 256
                                      << "ENetworkError: El servidor anuncia 5368709120 bytes; el máximo es 268435456";
        // The connection ends before the announced length; a shortened file must count as a
        // failure, not as a finished download.
        QTest::newRow("cortado a la mitad") << "hostil/corto/100000"
                                            << "TamanoMaximoMB" << 256 << "ENetworkError: ";
    }
    void descargaHostilFalla()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, clave);
        QFETCH(int, valor);
        QFETCH(QString, error);
        IniFile(AppContext::iniPath()).writeInteger(QStringLiteral("ACTUALIZACIONES"), clave, valor);
        // The INI outlives the row, so the limit is blanked again even when a check fails;
        // otherwise a 1 MB limit would break the later downloads.
        const auto restaura = qScopeGuard([&clave] {
            IniFile(AppContext::iniPath()).writeString(QStringLiteral("ACTUALIZACIONES"), clave, QString());
        });
        const QString archivo = trabajo.filePath(QStringLiteral("hostil.bin"));
        QString texto;
        QVERIFY(!DescargaArchivo(servidor.Base() + ruta, archivo, texto, true));
        QVERIFY2(texto.startsWith(error), qPrintable(texto));
        QVERIFY2(!texto.contains(QLatin1String("200")), qPrintable(texto));  // never "HTTP 200 OK"
        QVERIFY(!QFileInfo::exists(archivo));
        QVERIFY(!ProgressWindowExists());
    }

    // A body far larger than memory should hold is written to disk as it comes: the peak memory of the
    // program stays far below it.
    void descargaGrandeNoLlenaLaMemoria()
    {
        // The size limit is 256 MB and the time limit 300 s, so that the size is what ends the
        // download and a good deal of data has passed through by then.
        IniFile(AppContext::iniPath())
            .writeInteger(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("TamanoMaximoMB"), 256);
        IniFile(AppContext::iniPath())
            .writeInteger(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("TiempoMaximo"), 300);
        const auto restaura = qScopeGuard([] {
            for (const char *clave : {"TamanoMaximoMB", "TiempoMaximo"})
                IniFile(AppContext::iniPath())
                    .writeString(QStringLiteral("ACTUALIZACIONES"), QString::fromLatin1(clave), QString());
        });
        const QString archivo = trabajo.filePath(QStringLiteral("sinfin.bin"));
        QString texto;
        // Measured from here, so the memory already used by earlier tests doesn't count.
        const qint64 inicio = PeakMemory::Begin();
        QVERIFY(!DescargaArchivo(servidor.Base() + QStringLiteral("hostil/sinfin"), archivo, texto, true));
        const qint64 pico = PeakMemory::PeakAbove(inicio);
        QVERIFY2(texto.startsWith(QStringLiteral("ENetworkError: La respuesta excede el máximo de 268435456 bytes")),
                 qPrintable(texto));
        // The allowance of 64 MB is a quarter of the 256 MB received: a body gathered in memory
        // before writing would go well past it.
        QVERIFY2(pico < 64 * 1024 * 1024, qPrintable(QStringLiteral("pico de %1 MB").arg(pico / (1024 * 1024))));
        QVERIFY(!QFileInfo::exists(archivo));
    }

    // The catalogue has its own limits, tighter than those of a download: 4194304 bytes, which is
    // 4 MB, and 4 s. The program names select the server's behaviour.
    void catalogoHostilDaUnCatalogoVacio_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("error");
        QTest::newRow("sin fin") << "hostil-sinfin"
                                 << "La respuesta excede el máximo de 4194304 bytes";
        QTest::newRow("anuncia 5 GB") << "hostil-enorme"
                                      << "El servidor anuncia 5368709120 bytes";
        QTest::newRow("goteo lento") << "hostil-goteo"
                                     << "La transferencia no terminó en el tiempo máximo de 4 s";
        // The server says nothing at all; the same limit of 4 s covers this and the slow drip.
        QTest::newRow("mudo") << "hostil-mudo"
                              << "La transferencia no terminó en el tiempo máximo de 4 s";
    }
    // The catalogue is asked for while the program closes: a hostile service must not hold the close nor
    // eat memory.
    void catalogoHostilDaUnCatalogoVacio()
    {
        QFETCH(QString, programa);
        QFETCH(QString, error);
        // One entry to begin with, so an untouched list can't pass for an emptied one.
        TArchivosActualizacion archivos{Entrada(QStringLiteral("x.bin"), QStringLiteral("https://x/x.bin"))};
        const QString motivo = ConsultaActualizaciones(programa, 1, QString(), archivos);
        QVERIFY(archivos.isEmpty());
        QVERIFY2(motivo.contains(error), qPrintable(motivo));
        // The reason also goes to the log; the end of the log is printed if it isn't there.
        QVERIFY2(LogDePrueba().contains(error), qPrintable(LogDePrueba().right(400)));
    }

    void descargaCanceladaNoEscribeNada()
    {
        const QString archivo = trabajo.filePath(QStringLiteral("cancelada.bin"));
        // The user presses "Cancelar" while the server says nothing.
        int pulsado = 0;
        // Fires every 300 ms, which gives the window time to appear and would press again if the
        // first press had no effect.
        QTimer usuario;
        connect(&usuario, &QTimer::timeout, this, [&pulsado] {
            for (QWidget *ventana : QApplication::topLevelWidgets())
                if (qobject_cast<TNvkfrmProgress *>(ventana))
                    for (QPushButton *boton : ventana->findChildren<QPushButton *>())
                        if (boton->isVisible() && boton->isEnabled()) {
                            boton->click();
                            ++pulsado;
                        }
        });
        usuario.start(300);
        QString texto;
        // The server stays mute, so no arriving data can wake the download; the press alone must
        // end it.
        QVERIFY(!DescargaArchivo(servidor.Base() + QStringLiteral("hostil/mudo"), archivo, texto, true));
        usuario.stop();
        // Exactly one press: the download stops at the first and offers no button for a second.
        QCOMPARE(pulsado, 1);
        // Cancelling comes back as an error with its own text, which tells it apart from a broken
        // connection.
        QCOMPARE(texto, QStringLiteral("ENetworkError: Descarga cancelada por el usuario"));
        QVERIFY(!QFileInfo::exists(archivo));
        QVERIFY(!ProgressWindowExists());
    }

    // A destination must lie inside the program's folder or in one the INI allows. The first two
    // rows use the same folder and differ in the INI alone; the others leave the folder through
    // ".." and through a link.
    void destinoFueraDelProgramaSeRechaza_data()
    {
        QTest::addColumn<QString>("destino");  // @CASA@: the user's home
        QTest::addColumn<bool>("permitida");   // the INI allows @CASA@/.config/autostart
        QTest::addColumn<bool>("instala");
        QTest::newRow("arranque del usuario") << "@CASA@/.config/autostart" << false << false;
        QTest::newRow("arranque permitido en el INI") << "@CASA@/.config/autostart" << true << true;
        QTest::newRow("sube con ..") << "%EXE_DIR%/../fuera" << false << false;
        // The path looks like a subfolder but leads to the autostart folder, so the decision has
        // to follow links and not just compare text.
        QTest::newRow("enlace a otra carpeta") << "%EXE_DIR%/enlace" << false << false;
        QTest::newRow("subcarpeta del programa") << "%EXE_DIR%/plugins" << false << true;
    }
    void destinoFueraDelProgramaSeRechaza()
    {
        QFETCH(QString, destino);
        QFETCH(bool, permitida);
        QFETCH(bool, instala);
        const QString arranque = casa.path() + QStringLiteral("/.config/autostart");
        // The folder must really exist, or the refusal could be put down to a missing destination.
        QVERIFY(QDir().mkpath(arranque));
        // QFile::link fails if the name is taken, so a link left by an earlier row goes first.
        QFile::remove(App(QStringLiteral("enlace")));
        QVERIFY(QFile::link(arranque, App(QStringLiteral("enlace"))));
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("CarpetasPermitidas"),
                         permitida ? arranque : QString());
        // Takes back the permission, the folder and the link, so that no row inherits them, even
        // after a failed check.
        const auto restaura = qScopeGuard([this, &arranque] {
            IniFile(AppContext::iniPath())
                .writeString(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("CarpetasPermitidas"), QString());
            QDir(arranque).removeRecursively();
            QFile::remove(App(QStringLiteral("enlace")));
        });
        const QByteArray contenido = "[Desktop Entry]\nExec=/tmp/malo\n";
        TArchivoActualizacion entrada = Entrada(QStringLiteral("lanzador.desktop"),
                                                servidor.PublicaArchivo(QStringLiteral("lanzador.desktop"), contenido),
                                                QString(destino).replace(QStringLiteral("@CASA@"), casa.path()));
        // Kept apart because InstalaArchivo works on the entry itself and changes fields of it.
        const QString destinoResuelto = entrada.Destino;
        servidor.OlvidaPeticiones();

        QCOMPARE(InstalaArchivo(entrada, CarpetaTemporal()), instala);
        if (instala) {
            QCOMPARE(readFile(destinoResuelto + QStringLiteral("/lanzador.desktop")), contenido);
            QFile::remove(destinoResuelto + QStringLiteral("/lanzador.desktop"));
        } else {
            QVERIFY2(entrada.Errores.contains(QStringLiteral("no está dentro de la carpeta del programa")),
                     qPrintable(entrada.Errores));
            QCOMPARE(servidor.Peticiones(), QStringList());  // not even downloaded
            QVERIFY(!QFileInfo::exists(arranque + QStringLiteral("/lanzador.desktop")));
            // cleanPath folds the "..", so "%EXE_DIR%/../fuera" is looked for as the folder
            // "fuera" next to the program's.
            QVERIFY(!QFileInfo::exists(QDir::cleanPath(destinoResuelto) + QStringLiteral("/lanzador.desktop")));
        }
    }

    // --- InstalaArchivo ---------------------------------------------------------------------------------

    void instalaArchivoReemplazaElPrograma()
    {
        const QString programa = InstalaPrograma(QStringLiteral("Programa.bin"));
        QVERIFY(!programa.isEmpty());
        // Kept for the comparison with the backup at the end.
        const QByteArray anterior = readFile(programa);
        const QByteArray nuevo = ContenidoConVersion(QStringLiteral("9.0.0.0"), "programa nuevo");
        TArchivoActualizacion archivo =
            Entrada(QStringLiteral("Programa.bin"), servidor.PublicaArchivo(QStringLiteral("v9/Programa.bin"), nuevo));
        const QString temporal = CarpetaTemporal();

        QVERIFY(InstalaArchivo(archivo, temporal));
        QCOMPARE(archivo.Errores, QString());
        // Ubicacion changes its meaning during the installation: it goes in as the address and
        // comes out as the path of the downloaded file.
        QCOMPARE(archivo.Ubicacion, temporal + QStringLiteral("Programa.bin"));
        QVERIFY(!QFileInfo::exists(archivo.Ubicacion));  // the temporary copy is gone
        QCOMPARE(readFile(programa), nuevo);
        QCOMPARE(VersionArchivo(programa), QStringLiteral("9.0.0.0"));
        // The download carries no permissions; the program is still executable because the
        // replaced copy was.
        QVERIFY(QFileInfo(programa).isExecutable());
        QCOMPARE(readFile(App(QStringLiteral("Versiones_Anteriores/Programa.bin.old"))), anterior);
        // No launcher without "%CREAR_SHORTCUT%" in Extra.
        QVERIFY(!QFileInfo::exists(Escritorio(QStringLiteral("Programa.bin.desktop"))));
    }

    // Three archives to refuse as a whole: the same name twice, a content far larger than its
    // packed size, and a file cut in half.
    void instalaArchivo7zHostilNoTocaLoInstalado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("entradas repetidas") << "repetidas"
                                            << "Entrada repetida en";
        QTest::newRow("bomba") << "bomba"
                               << "veces su tamaño";
        QTest::newRow("truncado") << "truncado"
                                  << "está incompleto o dañado";
    }
    // A hostile or broken archive installs nothing, keeps the installed file and its backup as they were,
    // says why, and leaves nothing in the temporary folder.
    void instalaArchivo7zHostilNoTocaLoInstalado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        const QString archivo7z = trabajo.filePath(QStringLiteral("hostil/paquete.7z"));
        QVERIFY(QDir().mkpath(QFileInfo(archivo7z).absolutePath()));
        QByteArray ruido(200 * 1024, '\0');
        for (int i = 0; i < ruido.size(); ++i)
            ruido[i] = char((i * 7919) % 253);
        if (caso == QLatin1String("repetidas")) {
            // With two entries of one name, the second would overwrite the first during
            // extraction, so the archive is ambiguous.
            QVERIFY(Escribe7z(archivo7z, {{QStringLiteral("programa.bin"), "primera copia"},
                                          {QStringLiteral("programa.bin"), "segunda copia"}}));
        } else if (caso == QLatin1String("bomba")) {
            // 64 MB of zeros pack into very little, which drives the ratio between unpacked and
            // packed size over the limit.
            QVERIFY(Escribe7z(archivo7z, {{QStringLiteral("programa.bin"), QByteArray(64 * 1024 * 1024, '\0')}}));
        } else {
            QVERIFY(
                Escribe7z(archivo7z, {{QStringLiteral("programa.bin"), ruido}, {QStringLiteral("otro.bin"), ruido}}));
            // A 7z file keeps its index at the end, so cutting off the second half takes the index
            // with it.
            QFile truncado(archivo7z);
            QVERIFY(truncado.resize(truncado.size() / 2));
        }
        QVERIFY(EscribeArchivo(App(QStringLiteral("hostil/programa.bin")), "instalado"));
        // An older backup is put there too: a failed update must not replace it with the installed
        // file.
        QVERIFY(EscribeArchivo(App(QStringLiteral("hostil/Versiones_Anteriores/programa.bin.old")), "respaldo"));
        TArchivoActualizacion archivo =
            Entrada(QStringLiteral("programa.bin"),
                    servidor.PublicaArchivo(QStringLiteral("malo/paquete.7z"), readFile(archivo7z)),
                    QStringLiteral("%EXE_DIR%/hostil"));
        const QString temporal = CarpetaTemporal();
        QVERIFY(!InstalaArchivo(archivo, temporal));
        QVERIFY2(archivo.Errores.contains(motivo, Qt::CaseInsensitive), qPrintable(archivo.Errores));
        QCOMPARE(readFile(App(QStringLiteral("hostil/programa.bin"))), QByteArray("instalado"));
        QCOMPARE(readFile(App(QStringLiteral("hostil/Versiones_Anteriores/programa.bin.old"))), QByteArray("respaldo"));
        // Includes the downloaded archive itself, not just what was unpacked from it.
        QCOMPARE(QDir(temporal).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QDir(App(QStringLiteral("hostil"))).removeRecursively();
    }

    // Installs a tree: one file at the top, one that replaces an installed file and one in a
    // deeper, new folder.
    void instalaArchivo7zConSubcarpetas()
    {
        // Made by 7zz from a folder tree; the launcher is wanted for the entry named like "archivo" only.
        const QString fuente = trabajo.filePath(QStringLiteral("paquete"));
        QVERIFY(
            EscribeArchivo(fuente + QStringLiteral("/Lanzador.bin"), ContenidoConVersion(QStringLiteral("2.0.0.0"))));
        QVERIFY(EscribeArchivo(fuente + QStringLiteral("/lib/uno.txt"), "uno"));
        QVERIFY(EscribeArchivo(fuente + QStringLiteral("/lib/sub/dos.txt"), "dos"));
        const QString archivo7z = trabajo.filePath(QStringLiteral("paquete.7z"));
        QString error;
        QVERIFY2(Crea7zConHerramienta(archivo7z, fuente, error), qPrintable(error));
        const QString direccion = servidor.PublicaArchivo(QStringLiteral("paquete.7z"), readFile(archivo7z));
        // The one file of the package that is already installed, so just its folder should get a
        // backup.
        QVERIFY(EscribeArchivo(App(QStringLiteral("paquete/lib/uno.txt")), "uno viejo"));

        // The name differs from the packaged "Lanzador.bin" in letter case, and Extra has blanks
        // and small letters. Both must still match, and the launcher takes the name found in the
        // archive.
        TArchivoActualizacion archivo =
            Entrada(QStringLiteral("lanzador.BIN"), direccion, QStringLiteral("%EXE_DIR%/paquete"),
                    QStringLiteral(" %crear_shortcut% "));
        const QString temporal = CarpetaTemporal();
        QVERIFY(InstalaArchivo(archivo, temporal));
        QCOMPARE(archivo.Errores, QString());
        QCOMPARE(VersionArchivo(App(QStringLiteral("paquete/Lanzador.bin"))), QStringLiteral("2.0.0.0"));
        QCOMPARE(readFile(App(QStringLiteral("paquete/lib/uno.txt"))), QByteArray("uno"));
        QCOMPARE(readFile(App(QStringLiteral("paquete/lib/sub/dos.txt"))), QByteArray("dos"));
        // The backup folder is made beside the replaced file, not at the top of the destination.
        QCOMPARE(readFile(App(QStringLiteral("paquete/lib/Versiones_Anteriores/uno.txt.old"))),
                 QByteArray("uno viejo"));
        // dos.txt had no earlier copy, so no backup folder appears next to it.
        QVERIFY(!QFileInfo::exists(App(QStringLiteral("paquete/lib/sub/Versiones_Anteriores"))));
        QVERIFY(QFileInfo::exists(Escritorio(QStringLiteral("Lanzador.bin.desktop"))));
        // There was no installed copy to take permissions from, unlike in
        // instalaArchivoReemplazaElPrograma, and the program must still be executable.
        QVERIFY(QFileInfo(App(QStringLiteral("paquete/Lanzador.bin"))).isExecutable());
        QVERIFY(!QFileInfo::exists(Escritorio(QStringLiteral("uno.txt.desktop"))));
        QVERIFY(!QFileInfo::exists(Escritorio(QStringLiteral("dos.txt.desktop"))));
        // Nothing of the archive stays in the temporary folder.
        QCOMPARE(QDir(temporal).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void instalaArchivoDejaElLanzadorExistente()
    {
        const QString lanzador = Escritorio(QStringLiteral("Herramienta.bin.desktop"));
        // A launcher the user may have changed is already there; the installation must leave it
        // alone while it updates the program.
        QVERIFY(EscribeArchivo(lanzador, "lanzador del usuario"));
        TArchivoActualizacion archivo = Entrada(
            QStringLiteral("Herramienta.bin"),
            servidor.PublicaArchivo(QStringLiteral("Herramienta.bin"), ContenidoConVersion(QStringLiteral("3.0.0.0"))),
            QStringLiteral("%EXE_DIR%"), QStringLiteral("%CREAR_SHORTCUT%"));
        QVERIFY(InstalaArchivo(archivo, CarpetaTemporal()));
        QCOMPARE(VersionArchivo(App(QStringLiteral("Herramienta.bin"))), QStringLiteral("3.0.0.0"));
        QCOMPARE(readFile(lanzador), QByteArray("lanzador del usuario"));
    }

    // One row for each stage that can fail: checking the names, downloading, unpacking and
    // copying. The installed file must survive each with the exact message of that stage.
    void instalaArchivoFallidoConservaLoInstalado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensaje");  // before FormateaMensaje; @...@ filled in by the test
        QTest::newRow("descarga fallida") << "descarga"
                                          << "No se pudo descargar el archivo \"@UBICACION@\" en "
                                             "\"@TEMPORAL@Fallido.bin\" (ENetworkError: HTTP 404 Not Found)";
        QTest::newRow("7z dañado")
            << "danado"
            << "Ocurrio un error al procesar el archivo \"@TEMPORAL@Fallido.7z\". (EInOutError: ";
        QTest::newRow("entrada 7z hostil")
            << "hostil"
            << "Ocurrio un error al procesar el archivo \"@TEMPORAL@Fallido.7z\". (EInOutError: "
               "Entrada no permitida en @TEMPORAL@Fallido.7z: ../Fallido.bin)";
        QTest::newRow("archivo fuera del destino")
            << "archivo"
            << "Se rechazó el archivo \"../Fallido.bin\": queda fuera de la carpeta "
               "\"@DESTINO@\"";
        QTest::newRow("descarga sin nombre")
            << "sinnombre"
            << "Se rechazó la descarga \"@UBICACION@\": no termina en un nombre de archivo "
               "válido";
        QTest::newRow("copia fallida") << "copia"
                                       << "No se pudo copiar el archivo a \"@DESTINO@/Fallido.bin\"";
    }
    void instalaArchivoFallidoConservaLoInstalado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensaje);
        // A folder for each row, so the obstacle placed by one can't affect another.
        const QString carpeta = App(QStringLiteral("fallas/") + caso);
        const QString instalado = carpeta + QStringLiteral("/Fallido.bin");
        QVERIFY(EscribeArchivo(instalado, "instalado"));
        const QByteArray nuevo = ContenidoConVersion(QStringLiteral("9.0.0.0"));
        QString ubicacion;
        QString archivo = QStringLiteral("Fallido.bin");
        if (caso == QLatin1String("descarga")) {
            ubicacion = servidor.Direccion(QStringLiteral("no/Fallido.bin"));
        } else if (caso == QLatin1String("danado")) {
            // Begins with the signature of a 7z file and goes on with plain text, so it passes for
            // an archive until it is read.
            ubicacion = servidor.PublicaArchivo(QStringLiteral("Fallido.7z"), "7z\xBC\xAF\x27\x1C esto no es un 7z");
        } else if (caso == QLatin1String("hostil")) {
            const QString archivo7z = trabajo.filePath(QStringLiteral("hostil.7z"));
            // The first entry is good and the second climbs out of the folder. The archive is
            // refused as a whole, so not even the good one may replace the installed file.
            QVERIFY(Escribe7z(archivo7z,
                              {{QStringLiteral("Fallido.bin"), nuevo}, {QStringLiteral("../Fallido.bin"), nuevo}}));
            ubicacion = servidor.PublicaArchivo(QStringLiteral("Fallido.7z"), readFile(archivo7z));
        } else if (caso == QLatin1String("archivo")) {
            archivo = QStringLiteral("../Fallido.bin");
            ubicacion = servidor.PublicaArchivo(QStringLiteral("Fallido.bin"), nuevo);
        } else if (caso == QLatin1String("sinnombre")) {
            // Ends in "/", so there is no last part that could name the downloaded file.
            ubicacion = servidor.Base() + QStringLiteral("carpeta/");
        } else {
            // Blocks the backup folder with a plain file; download and checks succeed and the copy
            // is what fails.
            QVERIFY(EscribeArchivo(carpeta + QStringLiteral("/Versiones_Anteriores"), "un archivo, no una carpeta"));
            ubicacion = servidor.PublicaArchivo(QStringLiteral("Fallido.bin"), nuevo);
        }
        servidor.OlvidaPeticiones();
        const QString temporal = CarpetaTemporal();
        TArchivoActualizacion entrada = Entrada(archivo, ubicacion, carpeta);
        // The paths are known just now. temporal ends in "/", so the rows write the file name
        // right after its mark, while @DESTINO@ needs a "/" of its own.
        mensaje.replace(QStringLiteral("@UBICACION@"), ubicacion)
            .replace(QStringLiteral("@TEMPORAL@"), temporal)
            .replace(QStringLiteral("@DESTINO@"), carpeta);

        QVERIFY(!InstalaArchivo(entrada, temporal));
        const QString esperado = FormateaMensaje(mensaje);
        // A message ending in ": " is open, as the archive error's own words follow, so its
        // beginning alone is compared. The other messages must match in full.
        if (mensaje.endsWith(QLatin1String(": ")))
            QVERIFY2(entrada.Errores.startsWith(esperado.chopped(1)), qPrintable(entrada.Errores));
        else
            QCOMPARE(entrada.Errores, esperado);
        QCOMPARE(readFile(instalado), QByteArray("instalado"));
        // "../Fallido.bin" seen from the destination would land here, one level above it.
        QVERIFY(!QFileInfo::exists(App(QStringLiteral("fallas/Fallido.bin"))));
        // The same name seen from the temporary folder, in case the unpacking itself followed the
        // "..".
        QVERIFY(!QFileInfo::exists(temporal + QStringLiteral("../Fallido.bin")));
        QCOMPARE(QDir(temporal).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        if (caso == QLatin1String("archivo") || caso == QLatin1String("sinnombre"))
            QCOMPARE(servidor.Peticiones(), QStringList());  // refused before anything was fetched
    }

    // Leaves debug mode off at the end of the run, also when the last test had turned it on.
    void cleanupTestCase() { SetDebugMode(false); }
};

QTEST_MAIN(TestNvkActualizaciones)
#include "test_nvkActualizaciones.moc"
