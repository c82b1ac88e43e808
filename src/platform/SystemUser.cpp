/*
 * Looks up the account of the effective user id, with the environment as fallback.
 */
#include "platform/SystemUser.h"

#include <pwd.h>
#include <unistd.h>

QString systemUserName()
{
    if (const passwd *cuenta = ::getpwuid(::geteuid()); cuenta && cuenta->pw_name)
        return QString::fromLocal8Bit(cuenta->pw_name);
    return qEnvironmentVariable("USER");
}
