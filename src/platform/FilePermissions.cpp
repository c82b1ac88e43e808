/*
 * Translates through a table with one row per mode bit, collecting the flags of those set.
 */
#include "platform/FilePermissions.h"

#include <utility>

QFileDevice::Permissions permissionsOf(unsigned mode)
{
    QFileDevice::Permissions permissions;
    const std::pair<unsigned, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {040, QFileDevice::ReadGroup},
        {020, QFileDevice::WriteGroup},
        {010, QFileDevice::ExeGroup},
        {04, QFileDevice::ReadOther},
        {02, QFileDevice::WriteOther},
        {01, QFileDevice::ExeOther},
    };
    for (const auto &[bit, permission] : bits) {
        // 0640 matches 0400, 0200 and 040: read and write for owner and user, read for group. Bits
        // above 0777 match no row and are dropped.
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}
