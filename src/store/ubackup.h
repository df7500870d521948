#pragma once
// Compaction and the zip layer behind backups and restores.
#include <QString>
#include <QStringList>
#include <functional>

// Rewrites the database at `path` into path + "x" with VACUUM INTO, then
// renames that file over `path` atomically. False on any failure; the data
// file is then exactly as it was. The caller has closed its connection.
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

// Extracts every entry of `archive` into `folder`. Entries whose name would
// leave the folder (absolute paths, "..") are refused before anything is
// written. For an entry whose target exists, `askOverwrite(targetPath)` is
// asked; each file is written to a temporary file in the folder and renamed
// over the target, so a failure never leaves a half-written file. Throws
// std::runtime_error on a damaged or hostile archive.
TExtractResult ZipExtractAll(const QString& archive, const QString& folder,
                             const std::function<bool(const QString&)>& askOverwrite);
