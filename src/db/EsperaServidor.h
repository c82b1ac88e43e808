#pragma once
// A wait on a MySQL server that the user can end. The call runs on a worker thread; after a moment the
// calling thread shows what is awaited and for how long, with Cancelar (through the progress functions:
// the progress window, or the terminal, where Ctrl+C cancels). Cancelling ends the wait within about two
// seconds: the statement is killed on the server from a second connection (so the server stops working on
// it), and a server that does not answer that has the connection cut.

#include "platform/Errors.h"

#include <QString>
#include <functional>

class NvkConnection;

// The user ended a wait on the server; the message says after how long.
FIDELOS_ERROR_CLASS(EEsperaCancelada, EDatabaseError)

// Runs Trabajo, a call that waits on Conexion's open connection, and returns when it has finished; an
// exception it throws reaches the caller. Estado, when given, tells what is going on (a count of rows read)
// and is asked from the calling thread while Trabajo runs. On any thread but the user-interface one, or
// without an application, Trabajo simply runs. Throws EEsperaCancelada when the user cancelled: the
// connection is closed then, and opens again on its next use.
void EsperaServidor(NvkConnection &Conexion, const std::function<void()> &Trabajo,
                    const std::function<QString()> &Estado = {});
