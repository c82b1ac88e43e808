// The update window: its list, Aceptar and Cancelar, and the check the shell runs at close, against a real
// HTTPS server on loopback.

#include "common/ModalWindows.h"
#include "common/ServidorActualizaciones.h"
#include "common/ShortcutCheck.h"
#include "common/TestInstallation.h"
#include "common/TestPrompts.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/MemTable.h"
#include "forms/NvkDBGrid.h"
#include "platform/AppContext.h"
#include "updates/ActualizacionesFrm.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

namespace {

// Answers every modal update window shown while it exists (the test's driver of modal windows), keeping
// the caption and row count of the last; any other modal window is left alone.
class Respondedor {
public:
    // The callback captures this, so a Respondedor must stay where it was built; a copy would
    // write its caption and row count into the original object. Caption and rows are stored before
    // accion runs, because accion closes the window in the tests here.
    explicit Respondedor(std::function<void(TFrmActualizaciones *)> accion)
        : modales_([this, accion = std::move(accion)](TFrmActualizaciones *ventana) {
              titulo = ventana->windowTitle();
              filas = ventana->memActualizaciones()->recordCount();
              accion(ventana);
          })
    {}

    // Zero is how a test shows that no update window came up, and 1 that one window was enough.
    int mostradas() const { return modales_.count; }
    QString titulo;
    // Stays 0 when no window appears; revisaAlCerrar compares that value in its row without
    // pending files.
    int filas = 0;

private:
    // Declared last on purpose: it is built after titulo and filas and destroyed before them, so
    // the callback can't touch members that don't exist yet or are already gone.
    EveryModal<TFrmActualizaciones> modales_;
};

// Clicking the real button runs the same path as the user, so the installation happens inside the
// modal call, before MuestraActualizaciones or RevisaActualizacionesAlCerrar returns.
void Acepta(TFrmActualizaciones *ventana) { ventana->btnAceptar()->click(); }
void Cancela(TFrmActualizaciones *ventana) { ventana->btnCancelar()->click(); }

}  // namespace

class TestActualizacionesFrm : public QObject {
    Q_OBJECT

private:
    // Becomes the root of the test folders through UsaCarpetasDePrueba, which keeps the tests off
    // the real home.
    QTemporaryDir casa;
    // Holds the server's certificate files and the packages built by the tests, apart from the
    // application folder, so they never count as installed files.
    QTemporaryDir trabajo;
    // Owns the folder UsaCarpetasDePrueba hands back. A QTemporaryDir deletes its folder when
    // destroyed, so this has to live as long as the tests.
    std::unique_ptr<QTemporaryDir> carpetaApp;
    ServidorHTTPS servidor;
    // Set by init(), so shown starts empty in each test and its size can be compared with an exact
    // number.
    TestPrompts *prompts = nullptr;

    // Joins without a separator: appDir() already ends in "/", so relativo must not begin with
    // one.
    QString App(const QString &relativo) const { return AppContext::appDir() + relativo; }

    // The path and query the server records for one catalogue request. Catalogo("norvik", 0) gives
    // "/api/actualizaciones/actualizaciones.php?programa=norvik&version=0&archivo="; archivo stays
    // empty because the whole catalogue is asked for.
    QString Catalogo(const QString &programa, int version) const
    {
        return QStringLiteral("/api/actualizaciones/actualizaciones.php?programa=%1&version=%2&archivo=")
            .arg(programa)
            .arg(version);
    }

    // This test program, which carries the build's version marker, installed as the program.
    bool InstalaPrograma()
    {
        // QFile::copy refuses to overwrite, so without this removal the second call would fail and
        // an updated Programa.bin from an earlier test would stay.
        QFile::remove(App(QStringLiteral("Programa.bin")));
        return QFile::copy(QCoreApplication::applicationFilePath(), App(QStringLiteral("Programa.bin")));
    }

    // Publishes two readable catalogues that leave nothing to install: one lists Programa.bin at
    // exactly the installed version, the other has no records. It counts on init() having put the
    // build's own copy in place.
    void SinPendientes()
    {
        servidor.PublicaCatalogo(QStringLiteral("FIDELOS"), 1,
                                 {Registro(QStringLiteral("Programa.bin"), VersionPrograma(),
                                           servidor.Direccion(QStringLiteral("Programa.bin")))});
        servidor.PublicaCatalogo(QStringLiteral("norvik"), 0, {});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(casa.isValid() && trabajo.isValid());
        carpetaApp = UsaCarpetasDePrueba(casa.path());
        // In debug mode nvkWSGet shows its answers in prompts, which would upset the counts of
        // prompts->shown below.
        SetDebugMode(false);
        QString error;
        // The call fills error on failure, so a server that can't start ends the run here with its
        // reason instead of as a chain of failed requests.
        QVERIFY2(servidor.IniciaConCertificadoNuevo(trabajo.path(), QStringLiteral("servidor"), true,
                                                    QStringLiteral("servidor"), error),
                 qPrintable(error));
    }

    void init()
    {
        prompts = TestPrompts::install();
        // Set for each test because revisaAlCerrarSinDireccionNoConsulta leaves the address empty.
        UsaServicio(servidor.Base());
        QVERIFY(InstalaPrograma());
        // Lets the tests compare the whole request list, order included, and not just look for one
        // request in it.
        servidor.OlvidaPeticiones();
    }

    void ventanaMuestraLosArchivosPendientes()
    {
        // Programa.bin is published at the installed version and must drop out of the list. The
        // other entry names a subfolder, and its date carries a time, to see what the window keeps
        // of both.
        servidor.PublicaCatalogo(QStringLiteral("FIDELOS"), 1,
                                 {Registro(QStringLiteral("sub/zeta.bin"), QStringLiteral("9.0.0.0"),
                                           servidor.Direccion(QStringLiteral("zeta.bin")), QStringLiteral("%EXE_DIR%"),
                                           QStringLiteral("2024-05-15 10:03:25")),
                                  Registro(QStringLiteral("Programa.bin"), VersionPrograma(),
                                           servidor.Direccion(QStringLiteral("Programa.bin")))});
        // No version and a date only: with no installed copy the file is still pending, and its
        // version cell must come out empty. It is published in the second catalogue but sorts
        // first in the list.
        servidor.PublicaCatalogo(
            QStringLiteral("norvik"), 0,
            {Registro(QStringLiteral("alfa.dll"), QString(), servidor.Direccion(QStringLiteral("alfa.dll")), QString(),
                      QStringLiteral("2021-03-15"), QString(), QStringLiteral("norvik"), 0)});
        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        // An empty name with version -1 stands for the program itself: it is stored as given but
        // asked for as FIDELOS, version 1, as the request list below shows.
        ventana->AgregaPrograma(QString(), -1);
        ventana->AgregaPrograma(QStringLiteral("norvik"), 0);
        QCOMPARE(ventana->Programas(),
                 TFrmActualizaciones::TProgramasVersiones({{QString(), -1}, {QStringLiteral("norvik"), 0}}));
        // Three records were published; Programa.bin is left out because its version is already
        // installed.
        QCOMPARE(ventana->Pendientes().size(), 2);
        // One request per program, in the order they were added, made before the window is shown.
        QCOMPARE(servidor.Peticiones(),
                 QStringList({Catalogo(QStringLiteral("FIDELOS"), 1), Catalogo(QStringLiteral("norvik"), 0)}));

        // What the user sees, read while the window is up (checked after it closed, so that a failed
        // check can never leave it open): titles, labels, the list sorted by file name with dates only.
        QStringList titulos;
        QList<QStringList> celdas;
        QStringList textos;
        bool pintada = false;
        // Runs while MuestraActualizaciones is blocked in the modal window, and writes to the
        // locals above by reference, which therefore must be declared before it.
        Respondedor respondedor([&](TFrmActualizaciones *mostrada) {
            const TNvkDBGrid *rejilla = mostrada->cxgActualizaciones();
            const QAbstractItemModel *encabezado = rejilla->horizontalHeader()->model();
            for (int columna = 0; columna < encabezado->columnCount(); ++columna)
                titulos << encabezado->headerData(columna, Qt::Horizontal).toString();
            const QAbstractItemModel *modelo = rejilla->model();
            for (int fila = 0; fila < modelo->rowCount(); ++fila) {
                QStringList fila_;
                for (int columna = 0; columna < modelo->columnCount(); ++columna) {
                    const QModelIndex indice = modelo->index(fila, columna);
                    // The text is taken through the cell's delegate, since that is what gets
                    // painted: the model's dates only become "15/03/2021" there. A cell without a
                    // styled delegate yields "?", which makes the comparison fail rather than
                    // dereference a null pointer.
                    const auto *delegado = qobject_cast<QStyledItemDelegate *>(rejilla->itemDelegateForIndex(indice));
                    fila_ << (delegado ? delegado->displayText(indice.data(), QLocale()) : QStringLiteral("?"));
                }
                celdas << fila_;
            }
            textos << mostrada->lblArchivos()->text() << mostrada->lblPregunta()->text()
                   << mostrada->btnAceptar()->text() << mostrada->btnCancelar()->text();
            // grab() forces a full paint, so drawing code runs even where no screen shows the
            // window.
            const QPixmap imagen = mostrada->grab();
            pintada = !imagen.toImage().isNull();
            // Setting FIDELOS_GRAB_DIR to an existing folder keeps a picture of the window for a
            // person to look at; the result of the test doesn't depend on it.
            if (const QString carpeta = qEnvironmentVariable("FIDELOS_GRAB_DIR"); !carpeta.isEmpty())
                imagen.save(carpeta + QStringLiteral("/Actualizaciones.png"));
            // Ends the modal window. Without it MuestraActualizaciones would not return and the
            // test would hang.
            QTest::keyClick(mostrada, Qt::Key_Escape);
        });
        ventana->MuestraActualizaciones(false);
        QCOMPARE(titulos, QStringList({QStringLiteral("Archivo"), QStringLiteral("Versión"), QStringLiteral("Fecha"),
                                       QStringLiteral("Versión actual"), QStringLiteral("Fecha actual")}));
        // Has to come before the at(0) and at(1) below: a failed QCOMPARE leaves the test, so a
        // short list can't be indexed past its end.
        QCOMPARE(celdas.size(), 2);
        QCOMPARE(celdas.at(0), QStringList({QStringLiteral("alfa.dll"), QString(), QStringLiteral("15/03/2021"),
                                            QString(), QString()}));
        // The folder of "sub/zeta.bin" and the time 10:03:25 are gone from the cells. The two last
        // columns are empty because nothing is installed under that name.
        QCOMPARE(celdas.at(1), QStringList({QStringLiteral("zeta.bin"), QStringLiteral("9.0.0.0"),
                                            QStringLiteral("15/05/2024"), QString(), QString()}));
        // The "&" in "a&rchivos" gives the list its Alt+R, which everyButtonHasItsOwnAltKey
        // presses.
        QCOMPARE(textos, QStringList({QStringLiteral("Los siguientes a&rchivos  tienen actualizaciones disponibles:"),
                                      QStringLiteral("¿Desea actualizarlos?"), QStringLiteral("&Aceptar"),
                                      QStringLiteral("&Cancelar")}));
        QVERIFY(pintada);
        QCOMPARE(respondedor.mostradas(), 1);
        QCOMPARE(respondedor.titulo, QStringLiteral("Actualizaciones disponibles"));
        QCOMPARE(ventana->result(), int(Prompts::mrCancel));
        // Escape cancelled: nothing was fetched or installed.
        QCOMPARE(servidor.Peticiones().size(), 2);
        // zeta.bin would have landed in the subfolder its name carries, so that is the place to
        // look.
        QVERIFY(!QFileInfo::exists(App(QStringLiteral("sub/zeta.bin"))));
        QCOMPARE(prompts->shown.size(), 0);
    }

    // Every button and the list have an Alt key of their own; the list is one Tab stop before the buttons.
    void everyButtonHasItsOwnAltKey()
    {
        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        ventana->show();
        // Key events and focusWidget() depend on an active window, so the test waits for
        // activation before it presses anything.
        QApplication::setActiveWindow(ventana.get());
        QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
        const QStringList fallas = ShortcutCheck::Faults(ventana.get());
        QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
        TNvkDBGrid *rejilla = ventana->cxgActualizaciones();
        // Alt+R belongs to the label above the list; focus must pass from the label to the grid
        // itself.
        QTest::keyClick(ventana.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), rejilla);
        // One Tab has to leave the grid. If the grid used Tab to walk through its cells, a
        // keyboard user could not reach the buttons this way.
        QTest::keyClick(rejilla, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ventana->btnAceptar());
        QTest::keyClick(ventana->btnAceptar(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), rejilla);
    }

    // The argument of MuestraActualizaciones decides whether "nothing new" is said aloud: false
    // keeps quiet, true tells the user.
    void sinActualizaciones_data()
    {
        QTest::addColumn<bool>("avisar");
        QTest::newRow("al cerrar") << false;
        QTest::newRow("con aviso") << true;
    }
    void sinActualizaciones()
    {
        QFETCH(bool, avisar);
        SinPendientes();
        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        ventana->AgregaPrograma(QString(), -1);
        ventana->AgregaPrograma(QStringLiteral("norvik"), 0);
        // No window is expected. Should one appear by mistake, Cancela closes it and the count
        // fails the test, where otherwise it would block the run.
        Respondedor respondedor(Cancela);
        ventana->MuestraActualizaciones(avisar);
        QCOMPARE(respondedor.mostradas(), 0);
        if (avisar) {
            QCOMPARE(prompts->shown.size(), 1);
            QCOMPARE(prompts->shown.at(0).text, QStringLiteral("No hay actualizaciones disponibles."));
            QCOMPARE(prompts->shown.at(0).icon, int(Prompts::Icon::Information));
            QCOMPARE(prompts->shown.at(0).buttons, int(Prompts::Ok));
        } else {
            QCOMPARE(prompts->shown.size(), 0);
        }
    }

    // An unreadable catalogue is never told as "no updates": the user sees why nothing is known.
    void catalogoIlegibleNoSeDaPorAlDia()
    {
        SinPendientes();
        // Replaces just the norvik catalogue of SinPendientes. FIDELOS stays readable and up to
        // date, so one bad answer out of two is enough to forbid the "no updates" message.
        servidor.PublicaCuerpoCatalogo(QStringLiteral("norvik"), 0, "<html>Error interno</html>");
        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        ventana->AgregaPrograma(QString(), -1);
        ventana->AgregaPrograma(QStringLiteral("norvik"), 0);
        Respondedor respondedor(Cancela);
        ventana->MuestraActualizaciones(true);
        QCOMPARE(respondedor.mostradas(), 0);
        QCOMPARE(prompts->shown.size(), 1);
        // The second line is the reason ConsultaActualizaciones returns for a body it can't read,
        // joined to the heading with CR LF.
        QCOMPARE(prompts->shown.at(0).text,
                 QStringLiteral("No se pudo saber si hay actualizaciones:\r\nLa respuesta del servicio no es un "
                                "catálogo de actualizaciones"));
        QCOMPARE(prompts->shown.at(0).icon, int(Prompts::Icon::Warning));
    }

    // Runs Aceptar over six entries that mix plain files, an archive and three kinds of failure.
    // Failing entries sit between good ones, so the test shows that an error doesn't stop the rest
    // and that errors are gathered in installation order.
    void aceptarInstalaYMuestraLosErroresAlFinal()
    {
        const QString temporal = CarpetaTemporal();
        // Read before the update, because afterwards these bytes are expected in the .old backup.
        const QByteArray programaAnterior = readFile(App(QStringLiteral("Programa.bin")));
        const QByteArray programaNuevo = ContenidoConVersion(QStringLiteral("9.0.0.0"), "programa nuevo");
        const QString paquete = trabajo.filePath(QStringLiteral("paquete"));
        // The package holds a folder tree. The catalogue names just uno.so, yet dos.so must be
        // unpacked with it.
        QVERIFY(EscribeArchivo(paquete + QStringLiteral("/plugins/uno.so"), "uno"));
        QVERIFY(EscribeArchivo(paquete + QStringLiteral("/plugins/sub/dos.so"), "dos"));
        QString error;
        QVERIFY2(Crea7zConHerramienta(trabajo.filePath(QStringLiteral("paquete.7z")), paquete, error),
                 qPrintable(error));

        // The address is never published, so the server answers 404 for it.
        const QString faltante = servidor.Direccion(QStringLiteral("no/faltante.bin"));
        // An installed file whose backup cannot be made: its copy fails and it stays as it is.
        QVERIFY(EscribeArchivo(App(QStringLiteral("bloqueado/bloqueado.bin")), "instalado"));
        // A plain file occupies the name of the backup folder, so that folder can't be created and
        // the copy has to be given up.
        QVERIFY(EscribeArchivo(App(QStringLiteral("bloqueado/Versiones_Anteriores")), "un archivo, no una carpeta"));
        // The order of the entries is the expected order of the error lines: faltante.bin first,
        // then bloqueado.bin, then roto.dll from the second catalogue.
        servidor.PublicaCatalogo(
            QStringLiteral("FIDELOS"), 1,
            {Registro(QStringLiteral("Programa.bin"), QStringLiteral("9.0.0.0"),
                      servidor.PublicaArchivo(QStringLiteral("v9/Programa.bin"), programaNuevo)),
             Registro(QStringLiteral("faltante.bin"), QStringLiteral("1.0"), faltante),
             Registro(QStringLiteral("bloqueado.bin"), QStringLiteral("1.0"),
                      servidor.PublicaArchivo(QStringLiteral("bloqueado.bin"), "nuevo"),
                      QStringLiteral("%EXE_DIR%/bloqueado")),
             Registro(QStringLiteral("uno.so"), QStringLiteral("2.0"),
                      servidor.PublicaArchivo(QStringLiteral("paquete.7z"),
                                              readFile(trabajo.filePath(QStringLiteral("paquete.7z")))))});
        // roto.7z is no archive despite its ending, so its download succeeds and its extraction
        // fails. compartido.dll comes after it to show that installing goes on; it has no version
        // and is judged by its date.
        servidor.PublicaCatalogo(
            QStringLiteral("norvik"), 0,
            {Registro(QStringLiteral("roto.dll"), QStringLiteral("1.0"),
                      servidor.PublicaArchivo(QStringLiteral("roto.7z"), "esto no es un archivo 7z"), QString(),
                      QString(), QString(), QStringLiteral("norvik"), 0),
             Registro(QStringLiteral("compartido.dll"), QString(),
                      servidor.PublicaArchivo(QStringLiteral("compartido.dll"), "biblioteca"), QString(),
                      QStringLiteral("2099-01-01"), QString(), QStringLiteral("norvik"), 0)});

        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        ventana->AgregaPrograma(QString(), -1);
        ventana->AgregaPrograma(QStringLiteral("norvik"), 0);
        Respondedor respondedor(Acepta);
        ventana->MuestraActualizaciones(false);
        QCOMPARE(respondedor.mostradas(), 1);
        // Four entries of FIDELOS and two of norvik, all pending.
        QCOMPARE(respondedor.filas, 6);

        // Every file that could be installed was, whatever failed before or after it.
        QCOMPARE(readFile(App(QStringLiteral("Programa.bin"))), programaNuevo);
        // The replaced program is kept beside it in Versiones_Anteriores, with ".old" added to its
        // full name.
        QCOMPARE(readFile(App(QStringLiteral("Versiones_Anteriores/Programa.bin.old"))), programaAnterior);
        QCOMPARE(readFile(App(QStringLiteral("plugins/uno.so"))), QByteArray("uno"));
        QCOMPARE(readFile(App(QStringLiteral("plugins/sub/dos.so"))), QByteArray("dos"));
        QCOMPARE(readFile(App(QStringLiteral("compartido.dll"))), QByteArray("biblioteca"));
        QVERIFY(!QFileInfo::exists(App(QStringLiteral("faltante.bin"))));
        QVERIFY(!QFileInfo::exists(App(QStringLiteral("roto.dll"))));
        QCOMPARE(readFile(App(QStringLiteral("bloqueado/bloqueado.bin"))), QByteArray("instalado"));
        // The installation asked for a fresh catalogue of each program.
        QCOMPARE(servidor.Peticiones().count(Catalogo(QStringLiteral("FIDELOS"), 1)), 2);
        QCOMPARE(servidor.Peticiones().count(Catalogo(QStringLiteral("norvik"), 0)), 2);

        // One list at the end with the line of each failed file, in order.
        QCOMPARE(prompts->shown.size(), 1);
        const TestPrompts::Shown &lista = prompts->shown.at(0);
        QCOMPARE(lista.kind, QStringLiteral("text"));
        QCOMPARE(lista.caption, QStringLiteral("Ver errores..."));
        QCOMPARE(lista.heading, QStringLiteral("Se produjeron los siguientes errores:"));
        // Downloads went to a private folder of the installation (random name), removed at its end.
        const QStringList lineas = QString(lista.text)
                                       .replace(QRegularExpression(QStringLiteral("actualizacion-[a-z0-9]{6}/")),
                                                QStringLiteral("actualizacion-@/"))
                                       .split(QStringLiteral("\r\n"));
        // The expected folder, written with the same "@" that replaced the six random characters
        // in the shown text.
        const QString privada = temporal + QStringLiteral("actualizacion-@/");
        QCOMPARE(lineas.size(), 3);
        QCOMPARE(lineas.at(0),
                 FormateaMensaje(QStringLiteral("No se pudo descargar el archivo \"%1\" en \"%2faltante.bin\" "
                                                "(ENetworkError: HTTP 404 Not Found)")
                                     .arg(faltante, privada)));
        // Just the beginning of this line is compared, less its last character, because the
        // archive error's own text follows it.
        const QString roto = FormateaMensaje(
            QStringLiteral("Ocurrio un error al procesar el archivo \"%1roto.7z\". (EInOutError:").arg(privada));
        // Asking for hidden entries too shows that neither the private folder nor a dot file is
        // left behind.
        QCOMPARE(QDir(temporal).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(lineas.at(1), FormateaMensaje(QStringLiteral("No se pudo copiar el archivo a \"%1\"")
                                                   .arg(App(QStringLiteral("bloqueado/bloqueado.bin")))));
        QVERIFY2(lineas.at(2).startsWith(roto.chopped(1)), qPrintable(lineas.at(2)));
    }

    // A second local user made a folder at the fixed name the program's temporary folder once had: the
    // update neither uses it nor is stopped by it.
    void carpetaTemporalAjenaNoEstorba()
    {
        // The name is built from the same product name and major version, so the foreign folder
        // sits exactly where a fixed name would point.
        const QString carpeta = QDir::tempPath() + QLatin1Char('/') + NombreProducto() + VersionMayor();
        // mkdir fails if the folder is there already, so remains of an interrupted run go first.
        QDir(carpeta).removeRecursively();
        const QByteArray ruta = QFile::encodeName(carpeta);
        QVERIFY(::mkdir(ruta.constData(), 0777) == 0);
        // Giving a folder to another user needs root; run as an ordinary user the test fails here
        // with that message.
        QVERIFY2(::chown(ruta.constData(), 65534, 65534) == 0, "the test must run as root to give a folder away");
        // A guard, because a failed check returns early and the foreign folder would otherwise
        // outlive the test.
        const auto limpia = qScopeGuard([&carpeta] { QDir(carpeta).removeRecursively(); });
        servidor.PublicaCatalogo(
            QStringLiteral("FIDELOS"), 1,
            {Registro(QStringLiteral("nuevo.bin"), QStringLiteral("9.0.0.0"),
                      servidor.PublicaArchivo(QStringLiteral("nuevo.bin"), "de la actualización"))});
        servidor.PublicaCatalogo(QStringLiteral("norvik"), 0, {});

        Respondedor respondedor(Acepta);
        RevisaActualizacionesAlCerrar();
        QCOMPARE(respondedor.mostradas(), 1);

        QVERIFY(QFileInfo::exists(App(QStringLiteral("nuevo.bin"))));
        // Still empty after a finished installation, so the downloads went elsewhere.
        QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(prompts->shown.size(), 0);
        // The application folder is shared by the tests, so the file installed here is taken out
        // again.
        QFile::remove(App(QStringLiteral("nuevo.bin")));
    }

    // Installed from the system's packages, the program's files belong to the package manager: the check
    // at close asks the service nothing and writes nothing; a check asked for says where updates come from.
    void instaladoSeActualizaConElSistema()
    {
        TestInstallation instalacion;
        instalacion.useInThisProcess();
        QVERIFY(QDir().mkpath(instalacion.userConfigDir()));  // as the first start leaves it
        // The address is set again under the new installation and a pending file is published, so
        // the silence checked below can't come from a missing address or an empty catalogue.
        UsaServicio(servidor.Base());
        servidor.PublicaCatalogo(
            QStringLiteral("FIDELOS"), 1,
            {Registro(QStringLiteral("nuevo.bin"), QStringLiteral("9.0.0.0"),
                      servidor.PublicaArchivo(QStringLiteral("nuevo.bin"), "de la actualización"))});
        servidor.PublicaCatalogo(QStringLiteral("norvik"), 0, {});
        servidor.OlvidaPeticiones();

        // Covers both the check at close and the check asked for; its count must still be 0 after
        // the second.
        Respondedor respondedor(Acepta);
        RevisaActualizacionesAlCerrar();
        QCOMPARE(respondedor.mostradas(), 0);
        QCOMPARE(prompts->shown.size(), 0);

        const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
        ventana->AgregaPrograma(QString(), -1);
        ventana->MuestraActualizaciones(true);
        QCOMPARE(respondedor.mostradas(), 0);
        QCOMPARE(
            prompts->texts(),
            QStringList{QStringLiteral("Este programa se actualiza con el administrador de paquetes del sistema.")});
        QCOMPARE(servidor.Peticiones(), QStringList());
        QVERIFY(!QFileInfo::exists(instalacion.binDir() + QStringLiteral("nuevo.bin")));
    }

    // The close of the program waits a few seconds at most on a service that stalls or drips.
    void revisaAlCerrarConServicioHostil()
    {
        // The server reads the behaviour of a catalogue from a file named program-version.hostil:
        // "mudo" for FIDELOS 1 and "goteo" for norvik 0.
        const QString catalogos = servidor.Raiz() + QStringLiteral("/catalogos/");
        QVERIFY(EscribeArchivo(catalogos + QStringLiteral("FIDELOS-1.hostil"), "mudo"));
        QVERIFY(EscribeArchivo(catalogos + QStringLiteral("norvik-0.hostil"), "goteo"));
        // While these files exist the two catalogues stay hostile, so they must go even if a check
        // below fails, or the following tests would time out.
        const auto limpia = qScopeGuard([&catalogos] {
            QFile::remove(catalogos + QStringLiteral("FIDELOS-1.hostil"));
            QFile::remove(catalogos + QStringLiteral("norvik-0.hostil"));
        });
        Respondedor respondedor(Cancela);
        RevisaActualizacionesAlCerrar();
        QCOMPARE(respondedor.mostradas(), 0);
        QCOMPARE(prompts->shown.size(), 0);
        // One line for each of the two catalogues: the first one running out of time must not keep
        // the second from being asked.
        QCOMPARE(LogDePrueba().count(QStringLiteral("La transferencia no terminó en el tiempo máximo de 4 s")), 2);
    }

    void revisaAlCerrarSinDireccionNoConsulta()
    {
        // With no service address the close must be quiet: no request, no window and no message.
        UsaServicio(QString());
        Respondedor respondedor(Cancela);
        RevisaActualizacionesAlCerrar();
        QCOMPARE(respondedor.mostradas(), 0);
        QCOMPARE(servidor.Peticiones(), QStringList());
        QCOMPARE(prompts->shown.size(), 0);
    }

    void revisaAlCerrar_data()
    {
        QTest::addColumn<bool>("pendientes");
        QTest::newRow("nada nuevo") << false;
        QTest::newRow("un archivo nuevo") << true;
    }
    // Checks the close of the program with Cancelar as the answer, which must leave the request
    // list at one per catalogue.
    void revisaAlCerrar()
    {
        QFETCH(bool, pendientes);
        SinPendientes();
        // Overrides the empty norvik catalogue of SinPendientes with a file that isn't installed;
        // FIDELOS still has nothing new, so the window lists one row.
        if (pendientes)
            servidor.PublicaCatalogo(QStringLiteral("norvik"), 0,
                                     {Registro(QStringLiteral("nuevo.dll"), QStringLiteral("1.0"),
                                               servidor.Direccion(QStringLiteral("nuevo.dll")), QString(), QString(),
                                               QString(), QStringLiteral("norvik"), 0)});
        Respondedor respondedor(Cancela);
        RevisaActualizacionesAlCerrar();
        QCOMPARE(respondedor.mostradas(), pendientes ? 1 : 0);
        QCOMPARE(respondedor.filas, pendientes ? 1 : 0);
        // Contrast with Aceptar, where each catalogue is asked for twice: cancelling makes no
        // second request.
        QCOMPARE(servidor.Peticiones(),
                 QStringList({Catalogo(QStringLiteral("FIDELOS"), 1), Catalogo(QStringLiteral("norvik"), 0)}));
        QCOMPARE(prompts->shown.size(), 0);
    }
};

// The moc file is included after it because a class with Q_OBJECT defined in a .cpp needs its
// generated code in the same translation unit.
QTEST_MAIN(TestActualizacionesFrm)
#include "test_ActualizacionesFrm.moc"
