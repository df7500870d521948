#pragma once
// Backups and restores of a data file with the progress window: the lock
// wait, compaction, the zip archive, and the messages of each outcome.
#include <QString>

// Compacts `dataFile` and writes it into the zip `archive` under its bare
// name (an existing entry of that name is freshened, other entries stay).
// True when the archive was written. Closes the connection for the duration
// and opens it again at the end, whatever the outcome. Does nothing and
// returns false for an empty `dataFile`.
// A file that fails PRAGMA integrity_check, or is not a Tillwick file, is
// not archived: the archive (perhaps the last good copy) stays as it was and
// the reason is shown.
bool BackupDataFile(const QString& dataFile, const QString& archive);

// Extracts every entry of `archive` into `folder`, asking before each file
// it would overwrite. A file the user agrees to overwrite becomes
// `currentDataFile`. Closes the connection for the duration and opens it
// again at the end, unless the restore replaced the connection's own file
// (that file must be opened again with its password check). A damaged or
// hostile archive writes nothing over an existing file and is reported.
// Every extracted file must be a sound Tillwick book before any file is
// replaced; nothing is created without the question either.
// True when a file the user agreed to overwrite was written: that file is to
// be opened now. False when the file in use is still as it was (nothing
// confirmed, declined, refused or failed); its connection is open again.
bool RestoreBackup(const QString& archive, const QString& folder, QString& currentDataFile);

// The lock wait: up to ten one-second waits (events processed), each followed
// by a test of `path`; true at the first test that finds it free.
bool WaitUntilUnlocked(const QString& path);

// The line added to every report of a damaged book: where to find the way back.
QString DamagedBookAdvice();
