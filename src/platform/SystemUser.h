#pragma once
// The login name of the user running the program, as records of who did what name it.

#include <QString>

// The account's name from the system's user database; the USER variable when the database has none.
QString systemUserName();
