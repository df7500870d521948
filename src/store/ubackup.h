#pragma once
// Compaction and the zip layer behind backups and restores.
#include <QString>
#include <QStringList>
#include <functional>

// Rewrites the database at `path` into path + "x" with VACUUM INTO, then
// renames that file over `path` atomically (the old file is never deleted
// first). False on any failure: a work file already present (left by an
// earlier failure; it is kept), a file that is not a Tillwick data file, a
// read-only file, or a file held by any connection, this process' own
// included. The data file is then exactly as it was. Never throws. The caller
// has closed its connection.
bool CompactDataFile(const QString& path);

// Adds `file` to the zip `archive` as one entry under its bare file name,
// creating the archive when missing. An existing entry of that name is
// replaced unless it has the same size and modification time (two-second
// resolution); other entries stay. The archive is rewritten through a
// temporary file, so a failure leaves the old archive intact. Throws
// std::runtime_error with a readable message on failure.
void ZipAddFile(const QString& archive, const QString& file);

// Names of the entries in `archive`. Throws on a damaged archive.
QStringList ZipEntryNames(const QString& archive);

struct TExtractResult {
  QStringList written;    // full paths written
  QStringList declined;   // full paths the user chose to keep
};

// Extracts every entry of `archive` into `folder` (which must exist). The
// whole archive is refused, with nothing asked or written, when it is damaged
// or any entry could land outside the folder: an absolute name, a drive, a
// ".." part, a backslash, a link or file in place of a folder on the way, or
// two entries for one target. For an entry whose target exists,
// `askOverwrite(targetPath)` is asked. Every accepted file is first extracted
// beside its target and checked (length and CRC); only when all are complete
// are they renamed over their targets, so a failure changes no existing file
// and leaves no temporary file. Folder entries ("sub/") create the folder.
// Throws std::runtime_error with a readable message on any failure.
TExtractResult ZipExtractAll(const QString& archive, const QString& folder,
                             const std::function<bool(const QString&)>& askOverwrite);
