#pragma once
#include <QString>

// True when the file exists and cannot be opened for reading and writing with
// no sharing: held by another Tillwick connection (in this or another
// process), locked by another program, or read-only. False when it can be, or
// when it does not exist. Never disturbs locks held by this process.
bool IsFileLocked(const QString& path);

// True when the file carries no write permission (the owner's write bit is
// clear), which counts as read-only even for the super-user.
bool IsReadOnlyFile(const QString& path);
