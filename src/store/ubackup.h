#pragma once
// Compaction and the zip layer behind backups and restores.
#include "store/udatamodule.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Rewrites the database at `path` into a work file with VACUUM INTO, then
// renames that file over the data file atomically (the old file is never
// deleted first). A symbolic link is followed: the real file is rewritten,
// its work file (real path + "x") lies beside it, and the link stays a link.
// A work file left by an earlier failure that no process holds is set aside
// as "<work file>.leftover-<yyyyMMdd-HHmmss>" (never deleted) and the
// compaction goes on. False on any failure: a held leftover work file, a file
// that is not a Tillwick data file, a read-only file, or a file held by any
// connection, this process' own included. The data file is then exactly as it
// was. Never throws. The caller has closed its connection.
// A file that fails PRAGMA quick_check is not rewritten (fault Damaged).
bool CompactDataFile(const QString& path);

struct TCompactResult {
  bool ok = false;
  TDataFileFault fault = TDataFileFault::Other;  // when !ok
  QString reason;                                // when !ok: what to show
};
// The same, saying why it failed; `fullCheck` runs PRAGMA integrity_check
// instead of quick_check first.
TCompactResult CompactDataFileChecked(const QString& path, bool fullCheck);

// Adds `file` to the zip `archive` as one entry under its bare file name,
// creating the archive when missing. An existing entry of that name is
// replaced unless it has the same size and modification time (two-second
// resolution); other entries stay. The archive is rewritten through a
// temporary file, so a failure leaves the old archive intact. Throws
// std::runtime_error with a readable message on failure. Returns false, with
// the archive as it was, when `cancelled` (read from any thread) is set before
// the new archive replaces the old one; true otherwise.
bool ZipAddFile(const QString& archive, const QString& file,
                const std::atomic<bool>* cancelled = nullptr);

// Names of the entries in `archive`. Throws on a damaged archive.
QStringList ZipEntryNames(const QString& archive);

struct TExtractResult {
  QStringList written;   // full paths written, as named in the folder
  QStringList declined;  // files the user chose to keep (as asked about)
  QStringList held;      // files held by another program: not asked about, not written
};

// Extracts every entry of `archive` into `folder` (which must exist). The
// whole archive is refused, with nothing asked or written, when it is damaged
// or any entry could land outside the folder: an absolute name, a drive, a
// ".." part, a backslash, a link or file in place of a folder on the way, or
// two entries for one target. A target that is a symbolic link to a file
// stands for that file: it is asked about and replaced, and the link stays
// (a link that leads to no plain file refuses the archive). A target that
// exists and IsFileLocked is held: it is neither asked about nor written. For
// any other existing target `askOverwrite(path of the file replaced)` is
// asked. Every accepted file is first extracted beside the file it replaces
// and checked (length and CRC); only when all are complete are they renamed
// over their targets (a target taken by another program meanwhile is held
// and kept), so a failure changes no existing file and leaves no temporary
// file. Folder entries ("sub/") create the folder.
// `askOverwrite` is asked for new files as well: nothing is created unasked.
// A zip bomb is refused before anything is asked: an entry larger than 100
// times its packed size (entries under 1 MiB aside), or entries that together
// would leave less than 16 MiB of the disk free.
// With `dataFilesOnly` every extracted file must pass CheckCandidateDataFile
// before any file is replaced; a bad one refuses the archive with the entry's
// name (EDataFileError with the fault).
// Throws std::runtime_error with a readable message on any failure; when
// `partial` is given it holds what was done also when an error ends the work
// (a failure while renaming may leave files already replaced).
TExtractResult ZipExtractAll(const QString& archive, const QString& folder,
                             const std::function<bool(const QString&)>& askOverwrite,
                             bool dataFilesOnly = false, TExtractResult* partial = nullptr);

// Removes Tillwick's hidden work files that a killed backup, restore or
// upgrade left beside `dataFile` (in its folder, and in the folder of the
// file a link there leads to): ".NAME.tw-XXXXXX" and libzip's
// ".NAME.tw-XXXXXX.XXXXXX", for any NAME, and the compaction's work file
// (the data file's real path + "x"), that no process holds open or locked. Returns those it could
// not remove; each is also logged.
QStringList RemoveWorkFiles(const QString& dataFile);
