#include "shell/FidelosMainFrm.h"

#include "core/ActionHandler.h"
#include "core/ConfigLocation.h"
#include "core/GeneralErrorHandler.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "reports/FidelosFrm.h"
#include "updates/ActualizacionesFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>

TFrmFidelosMain::TFrmFidelosMain(QWidget *parent)
    : QMainWindow(parent),
      dbConfig_(new NvkConnection(this)),
      qryEstaciones_(new TNVKZQuery(this))
{
    setObjectName(QStringLiteral("FrmFidelosMain"));
    dbConfig_->setObjectName(QStringLiteral("dbConfig"));
    dbConfig_->setProtocol(QStringLiteral("sqlite-3"));
    qryEstaciones_->setObjectName(QStringLiteral("qryEstaciones"));
    qryEstaciones_->setConnection(dbConfig_);
    qryEstaciones_->setSQL(ConfigEstaciones::SQLLista());

    QAction *salir = menuBar()->addAction(QStringLiteral("Salir"));
    salir->setObjectName(QStringLiteral("Salir1"));
    // Every letter of "Salir" is already an Alt key of the report window this window holds.
    salir->setShortcut(QKeySequence::Quit);
    connectAction(salir, &QAction::triggered, this, [this] { close(); });

    resize(1009, 592 + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    try {
        Create();
    } catch (const std::exception &error) {
        // The shell stays open without the report window.
        ShowException(error);
    }
}

TFrmFidelosMain::~TFrmFidelosMain()
{
    if (DefaultConnection() == dbConfig_)
        SetDefaultConnection(nullptr);
}

void TFrmFidelosMain::Create()
{
    ConfigEstaciones::Conecta(*dbConfig_, ConfigLocation::preparedConfigDbPath());
    ActualizaConfig();
    qryEstaciones_->open();
    SetDefaultConnection(dbConfig_);
    setWindowTitle(QStringLiteral("Fidelos de transmisión v") + VersionPrograma());

    reportWindow_ = new TfrmFidelos(this, dbConfig_, qryEstaciones_, LeeSegundos());
    setCentralWidget(reportWindow_);
    menuBar()->addAction(reportWindow_->actConciliar());
    menuBar()->addAction(reportWindow_->actArchivo());
    menuBar()->addAction(reportWindow_->actBiblioteca());
    menuBar()->addAction(reportWindow_->actPaqueteAnunciante());
    reportWindow_->show();
}

int TFrmFidelosMain::LeeSegundos()
{
    try {
        return Settings::marginSeconds();
    } catch (const EInOutError &error) {
        // The user learns that the settings file is unreadable; the reports still work with the default.
        ShowException(error);
        return 40;
    }
}

bool TFrmFidelosMain::GuardaSegundos()
{
    try {
        Settings::setMarginSeconds(reportWindow_->Segundos());
        return true;
    } catch (const EInOutError &error) {
        // Staying lets the user free the file and leave again, which tries once more.
        return Prompts::messageBox(Prompts::Icon::Warning, QStringLiteral("Guardar los segundos"),
                                   error.message() + QStringLiteral("\n\n¿Desea salir sin guardar los segundos?"),
                                   Prompts::Yes | Prompts::No)
               == Prompts::mrYes;
    }
}

void TFrmFidelosMain::ActualizaConfig()
{
    try {
        ConfigEstaciones::ActualizaEsquema(dbConfig_);
    } catch (const Exception &error) {
        // A read-only Config.db keeps working: the airing check then has no spot folder nor library, and the
        // Constancia names the Estación without its legal identity.
        WriteLog(QStringLiteral("Config.db sin actualizar -> ") + error.describe(), 0);
    }
}

void TFrmFidelosMain::closeEvent(QCloseEvent *event)
{
    if (reportWindow_ && reportWindow_->Ocupado()) {
        event->ignore();
        return;
    }
    // Whichever way the program is left, the margin in use is stored (a value already in the file is
    // not written again).
    if (reportWindow_ && !GuardaSegundos()) {
        event->ignore();
        return;
    }
    event->accept();
    RevisaActualizacionesAlCerrar();
}
