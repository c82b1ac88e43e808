#pragma once
// A MariaDB server of one test's own, for tests that stop a server in the middle of its work: the shared
// server of the run must stay up for the others. Started with scripts/mariadb-private.sh in a folder of the
// build tree (FIDELOS_MARIADB_PRIVATE names the script); stopped when the object goes.

#include "common/TestEnvironment.h"

#include <QString>

class StoppableServer {
public:
    explicit StoppableServer(const QString &Folder);
    ~StoppableServer();
    StoppableServer(const StoppableServer &) = delete;
    StoppableServer &operator=(const StoppableServer &) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString failure() const { return failure_; }
    const TestEnvironment::MySqlServer &account() const { return account_; }
    // Kills the server's process at once, as a crash or a power cut would stop it.
    void kill();

private:
    QString folder_;
    QString script_;
    QString failure_;
    TestEnvironment::MySqlServer account_;
};
