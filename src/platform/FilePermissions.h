#pragma once
// POSIX mode bits (0755, the permissions stored in an archive) as Qt's file permissions.

#include <QFileDevice>

// The owner bits also give the matching "user" flags, as Qt reports them for the file's owner.
QFileDevice::Permissions permissionsOf(unsigned mode);
