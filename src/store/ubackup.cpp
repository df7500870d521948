#include "store/ubackup.h"

#include "store/uatomicfile.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// lstat: a dangling symbolic link still counts as present.
bool PathPresent(const QString& path, struct stat* st = nullptr) {
  struct stat tmp {};
  return ::lstat(Native(path).c_str(), st ? st : &tmp) == 0;
}

// The path with every symbolic link resolved; empty when it leads nowhere.
QString RealFilePath(const QString& path) {
  char* real = ::realpath(Native(path).c_str(), nullptr);
  if (!real) return QString();
  const QString result = QFile::decodeName(real);
  std::free(real);
  return result;
}

mode_t DefaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Flushes a file or folder to the disk. Never used on a data file that a
// connection of this process may hold: closing any descriptor of a file drops
// every POSIX lock this process has on it.
bool SyncPath(const QString& path) {
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void SyncFolderOf(const QString& path) { SyncPath(QFileInfo(path).absolutePath()); }

// A file made with a fresh unique name beside `near` (same folder, so a rename
// onto the real name is atomic). Removed when the object ends unless Keep().
class TTempFile {
 public:
  explicit TTempFile(const QString& near) {
    const QFileInfo info(near);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) +
        ".tw-XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
      Fail(QStringLiteral("Cannot create a file in the folder %1: %2")
               .arg(QDir::toNativeSeparators(info.absolutePath()), SystemError(errno)));
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    m_path = QFile::decodeName(pattern);
    // Held for the file's whole life (also while no descriptor of ours is
    // open on it), so that no sweep of leftovers takes it for one.
    m_lockFd = ::open(pattern.constData(), O_RDONLY | O_CLOEXEC);
    if (m_lockFd >= 0) ::flock(m_lockFd, LOCK_EX | LOCK_NB);
  }
  ~TTempFile() {
    CloseFd();
    if (!m_kept) ::unlink(Native(m_path).c_str());
    ReleaseLock();
  }
  void ReleaseLock() {
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const QString& Path() const { return m_path; }
  int Fd() const { return m_fd; }
  void CloseFd() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  void Keep() { m_kept = true; }

 private:
  QString m_path;
  int m_fd = -1;
  int m_lockFd = -1;
  bool m_kept = false;
};

// Gives the finished temporary file its final mode, flushes it and renames it
// over `target`.
void CommitTempFile(TTempFile& tmp, const QString& target, mode_t mode) {
  const int fd = ::open(Native(tmp.Path()).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) Fail(QStringLiteral("Cannot reopen %1: %2").arg(tmp.Path(), SystemError(errno)));
  const bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok) Fail(QStringLiteral("Cannot write %1: %2").arg(tmp.Path(), SystemError(err)));
  if (::rename(Native(tmp.Path()).c_str(), Native(target).c_str()) != 0)
    Fail(QStringLiteral("Cannot replace %1: %2")
             .arg(QDir::toNativeSeparators(target), SystemError(errno)));
  tmp.Keep();
  tmp.ReleaseLock();  // the file is the target now: nobody's work file
}

// ------------------------------------------------------------------ libzip

// Deflate packs a SQLite file a few times over; a hundredfold is a bomb.
constexpr zip_uint64_t kMaxPackRatio = 100;
// Entries this small are never a danger, whatever their ratio (an empty book).
constexpr zip_uint64_t kSmallEntry = 1024 * 1024;
// Left free on the disk after a restore.
constexpr unsigned long long kFreeSpaceMargin = 16ull * 1024 * 1024;

struct TZipDiscard {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

TZipPtr OpenZip(const QString& path, int flags, const QString& shownName) {
  int code = 0;
  zip_t* za = zip_open(Native(path).c_str(), flags, &code);
  if (!za) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&err));
    zip_error_fini(&err);
    Fail(QStringLiteral("The archive %1 cannot be read: %2")
             .arg(QDir::toNativeSeparators(shownName), text));
  }
  return TZipPtr(za);
}

QString ZipError(zip_t* za) { return QString::fromLocal8Bit(zip_strerror(za)); }

// An entry's path below the target folder ("sub/name", or "sub/" for a
// folder), or a throw when the name could reach outside it.
QString SafeEntryPath(const QByteArray& raw, const QString& name) {
  auto refuse = [&](const char* why) {
    Fail(QStringLiteral("The archive is refused: its entry \"%1\" %2.")
             .arg(name, QLatin1String(why)));
  };
  if (raw.isEmpty()) refuse("has no name");
  // '/', '\\', '.' and ':' are the same bytes in UTF-8 and in the old DOS code page.
  if (raw.contains('\\')) refuse("holds a backslash");
  if (raw.startsWith('/')) refuse("is an absolute path");
  if (raw.size() >= 2 && raw[1] == ':' && std::isalpha(static_cast<unsigned char>(raw[0])))
    refuse("names a drive");
  for (const char c : raw)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) refuse("holds a control character");
  const bool isFolder = name.endsWith(QLatin1Char('/'));
  QStringList parts;
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..")) refuse("leads out of the folder");
    if (part == QLatin1String(".")) continue;
    parts << part;
  }
  if (parts.isEmpty()) {
    if (isFolder) return QString();  // "./": the folder itself
    refuse("has no file name");
  }
  return parts.join(QLatin1Char('/')) + (isFolder ? QStringLiteral("/") : QString());
}

struct TPlannedEntry {
  zip_uint64_t index = 0;
  QString relative;  // below the folder, "sub/" for a folder entry
  QString target;    // full path as the caller names the folder
  QString writeTo;   // the file replaced: target, or the real file a link there leads to
  bool isFolder = false;
  zip_uint64_t size = 0;
  zip_uint64_t packed = 0;
  time_t mtime = 0;
  bool hasTime = false;
};

// Copies one entry into `tmp`, reading to the end so that libzip checks the
// CRC, and refusing data whose length differs from the directory's.
void ExtractEntry(zip_t* za, const TPlannedEntry& e, TTempFile& tmp) {
  zip_file_t* zf = zip_fopen_index(za, e.index, 0);
  if (!zf)
    Fail(QStringLiteral("The archive entry for %1 cannot be read: %2").arg(e.target, ZipError(za)));
  std::vector<char> buf(256 * 1024);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
    if (n < 0) {
      const QString text = QString::fromLocal8Bit(zip_file_strerror(zf));
      zip_fclose(zf);
      Fail(QStringLiteral("The archive is damaged: %1 cannot be read: %2").arg(e.target, text));
    }
    if (n == 0) break;
    total += static_cast<zip_uint64_t>(n);
    // More than its directory declared (and was allowed for): not written on.
    if (total > e.size) {
      zip_fclose(zf);
      Fail(QStringLiteral("The archive is damaged: %1 is longer than the archive says.")
               .arg(e.target));
    }
    if (!WriteFully(tmp.Fd(), buf.data(), n)) {
      const int err = errno;
      zip_fclose(zf);
      Fail(QStringLiteral("Cannot write %1: %2").arg(e.target, SystemError(err)));
    }
  }
  const int rc = zip_fclose(zf);
  if (rc != 0 || total != e.size)
    Fail(QStringLiteral("The archive is damaged: %1 is incomplete.").arg(e.target));
  if (e.hasTime) {
    struct timespec times[2];
    times[0].tv_sec = e.mtime;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::futimens(tmp.Fd(), times);
  }
}

// Creates the folders of `relative` (a path below `root`), refusing any
// existing part that is not a plain folder: a link there could lead outside.
void MakeFolders(const QString& root, const QString& relativeFolder) {
  QString path = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
  for (const QString& part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + part;
    struct stat st {};
    if (::lstat(Native(path).c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode))
        Fail(QStringLiteral("The archive is refused: %1 is not a plain folder.")
                 .arg(QDir::toNativeSeparators(path)));
      continue;
    }
    if (::mkdir(Native(path).c_str(), 0777) != 0 && errno != EEXIST)
      Fail(QStringLiteral("Cannot create the folder %1: %2")
               .arg(QDir::toNativeSeparators(path), SystemError(errno)));
  }
}

// Folder part of an entry path ("a/b/c" -> "a/b", "a/b/" -> "a/b").
QString FolderPart(const QString& relative) {
  QString r = relative;
  if (r.endsWith(QLatin1Char('/'))) return r.chopped(1);
  const int slash = r.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : r.left(slash);
}

}  // namespace

// ------------------------------------------------------------------ compaction

static QString SetAsideLeftover(const QString& leftover) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 0; n < 1000; ++n) {
    const QString aside = leftover + QStringLiteral(".leftover-") + stamp +
                          (n ? QStringLiteral("-%1").arg(n) : QString());
    // Never over an existing file: nothing is lost, not even an older leftover.
    if (::renameat2(AT_FDCWD, Native(leftover).c_str(), AT_FDCWD, Native(aside).c_str(),
                    RENAME_NOREPLACE) == 0)
      return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return QString();
    // A file system without the no-replace rename: link, then drop the old name.
    if (::link(Native(leftover).c_str(), Native(aside).c_str()) != 0) {
      if (errno == EEXIST) continue;
      return QString();
    }
    ::unlink(Native(leftover).c_str());
    return aside;
  }
  return QString();
}

bool CompactDataFile(const QString& path) { return CompactDataFileChecked(path, false).ok; }

TCompactResult CompactDataFileChecked(const QString& path, bool fullCheck) {
  TCompactResult result;
  auto fail = [&](TDataFileFault fault, const QString& reason) {
    result.fault = fault;
    result.reason = reason;
    return result;
  };
  // A link (into a synced folder, say) stays a link: the work is done on the
  // real file, with the work file beside it.
  const QString real = RealFilePath(path);
  if (real.isEmpty())
    return fail(TDataFileFault::Missing, QStringLiteral("The data file does not exist."));
  const QString work = real + QLatin1Char('x');
  bool workMade = false;
  try {
    struct stat st {};
    if (::stat(Native(real).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return fail(TDataFileFault::Missing, QStringLiteral("The data file does not exist."));
    // Also read-only files and files held by this process' own connection.
    // Checked before anything here opens the file, as any raw open and close
    // would drop that connection's locks.
    if (IsFileLocked(real))
      return fail(TDataFileFault::Held,
                  QStringLiteral("The data file is read-only, or another program holds it."));
    CheckFileHeader(real);

    auto db = OpenRawDatabase(real, true);
    // Held until the new file has replaced this one: nobody writes in between.
    db->exec("PRAGMA locking_mode=EXCLUSIVE");
    db->exec("BEGIN EXCLUSIVE");
    CheckSchema(*db);
    // A damaged file is never rewritten: its copy would hide the damage.
    RequireIntact(*db, fullCheck);
    db->exec("COMMIT");

    // A work file left by a crash is set aside, never deleted; one that a
    // process holds may be another compaction's and stops this one.
    if (PathPresent(work)) {
      if (IsFileLocked(work) || SetAsideLeftover(work).isEmpty())
        return fail(TDataFileFault::Held,
                    QStringLiteral("The work file %1 is in use or cannot be set aside.")
                        .arg(QDir::toNativeSeparators(work)));
    }

    // Claims the work name; VACUUM INTO accepts an empty file as its target.
    const int fd = ::open(Native(work).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      return fail(TDataFileFault::DiskError,
                  QStringLiteral("Cannot create the work file %1: %2")
                      .arg(QDir::toNativeSeparators(work), SystemError(errno)));
    ::close(fd);
    workMade = true;

    {
      SQLite::Statement vacuum(*db, "VACUUM INTO ?");
      vacuum.bind(1, Native(work));
      vacuum.exec();
    }
    {
      CheckFileHeader(work);
      auto check = OpenRawDatabase(work, false);
      CheckSchema(*check);
    }
    const int wfd = ::open(Native(work).c_str(), O_RDWR | O_CLOEXEC);
    if (wfd < 0) throw std::runtime_error("cannot reopen the work file");
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
      (void)::fchown(wfd, st.st_uid, st.st_gid);  // best effort: only the super-user may
    const bool synced = ::fchmod(wfd, st.st_mode & 07777) == 0 && ::fsync(wfd) == 0;
    const int err = errno;
    ::close(wfd);
    if (!synced)
      throw EDataFileError("Cannot write the work file: " + SystemError(err).toStdString(),
                           TDataFileFault::DiskError);

    if (::rename(Native(work).c_str(), Native(real).c_str()) != 0)
      throw std::runtime_error("Cannot rename the work file: " + SystemError(errno).toStdString());
    workMade = false;
    SyncFolderOf(real);
    db.reset();  // releases the lock on the old file, which is gone now
    result.ok = true;
    return result;
  } catch (const std::exception& e) {
    if (workMade) ::unlink(Native(work).c_str());
    return fail(FaultOf(e), FaultText(e));
  } catch (...) {
    if (workMade) ::unlink(Native(work).c_str());
    return fail(TDataFileFault::Other, QStringLiteral("Unknown error."));
  }
}

// ------------------------------------------------------------------ zip

namespace {
// CRC-32 of a whole file, as zip stores it; 0 when it cannot be read (then
// the entry is simply written again).
zip_uint32_t FileCrc32(const QString& file) {
  const int fd = ::open(Native(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<char> buf(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(n));
  }
  ::close(fd);
  return static_cast<zip_uint32_t>(crc);
}
}  // namespace

bool ZipAddFile(const QString& shownArchive, const QString& file,
                const std::atomic<bool>* cancelled) {
  struct stat fst {};
  if (::stat(Native(file).c_str(), &fst) != 0 || !S_ISREG(fst.st_mode))
    Fail(QStringLiteral("The file %1 cannot be found.").arg(QDir::toNativeSeparators(file)));
  const QString name = QFileInfo(file).fileName();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    Fail(QStringLiteral("The file %1 has no name to store.").arg(QDir::toNativeSeparators(file)));

  // An archive reached through a link stays a link: the file it leads to is
  // rewritten, or made where the link points when there is none yet.
  QString archive = RealFilePath(shownArchive);
  if (archive.isEmpty()) {
    archive = shownArchive;
    for (int hops = 0; hops < 40 && QFileInfo(archive).isSymLink(); ++hops)
      archive = QFileInfo(archive).symLinkTarget();
  }
  struct stat ast {};
  const bool exists = ::stat(Native(archive).c_str(), &ast) == 0;
  if (exists && !S_ISREG(ast.st_mode))
    Fail(QStringLiteral("The archive %1 is not a file.").arg(QDir::toNativeSeparators(archive)));

  // The archive is rebuilt in a copy; the original is replaced only once the
  // copy is complete and on the disk.
  TTempFile tmp(archive);
  if (exists) {
    const int in = ::open(Native(archive).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
      Fail(QStringLiteral("The archive %1 cannot be read: %2")
               .arg(QDir::toNativeSeparators(archive), SystemError(errno)));
    std::vector<char> buf(256 * 1024);
    int err = 0;
    for (;;) {
      const ssize_t n = ::read(in, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) break;
      if (n < 0 || !WriteFully(tmp.Fd(), buf.data(), n)) {
        err = errno;
        break;
      }
    }
    ::close(in);
    if (err != 0)
      Fail(QStringLiteral("The archive %1 cannot be copied: %2")
               .arg(QDir::toNativeSeparators(archive), SystemError(err)));
  }
  tmp.CloseFd();

  TZipPtr za = OpenZip(tmp.Path(), exists ? ZIP_CHECKCONS : (ZIP_CREATE | ZIP_TRUNCATE), archive);
  const QByteArray entryName = name.toUtf8();
  const zip_int64_t found = zip_name_locate(za.get(), entryName.constData(), 0);
  if (found >= 0) {
    zip_stat_t zs;
    zip_stat_init(&zs);
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(found), 0, &zs) == 0 &&
        (zs.valid & ZIP_STAT_SIZE) && (zs.valid & ZIP_STAT_MTIME) &&
        zs.size == static_cast<zip_uint64_t>(fst.st_size) && zs.mtime <= fst.st_mtime &&
        fst.st_mtime - zs.mtime < 2 && (zs.valid & ZIP_STAT_CRC) && FileCrc32(file) == zs.crc)
      return true;  // fresh already; archive untouched. The content check matters:
                    // zip keeps times to two seconds, and a file changed within
                    // them at the same size must not leave a stale copy behind.
  }

  zip_source_t* source = zip_source_file(za.get(), Native(file).c_str(), 0, -1);
  if (!source)
    Fail(QStringLiteral("The file %1 cannot be read: %2")
             .arg(QDir::toNativeSeparators(file), ZipError(za.get())));
  if (zip_file_add(za.get(), entryName.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) <
      0) {
    zip_source_free(source);
    Fail(QStringLiteral("The file %1 cannot be added to the archive: %2")
             .arg(QDir::toNativeSeparators(file), ZipError(za.get())));
  }
  auto isCancelled = [&] { return cancelled && cancelled->load(); };
  if (isCancelled()) return false;
  // libzip writes a further temporary file and renames it over tmp.
  if (zip_close(za.get()) != 0)
    Fail(QStringLiteral("The archive %1 cannot be written: %2")
             .arg(QDir::toNativeSeparators(archive), ZipError(za.get())));
  (void)za.release();
  if (isCancelled()) return false;
  CommitTempFile(tmp, archive, exists ? (ast.st_mode & 07777) : DefaultFileMode());
  SyncFolderOf(archive);
  return true;
}

QStringList ZipEntryNames(const QString& archive) {
  TZipPtr za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, archive);
  QStringList names;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* n = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
    if (!n)
      Fail(QStringLiteral("The archive %1 is damaged.").arg(QDir::toNativeSeparators(archive)));
    names << QString::fromUtf8(n);
  }
  return names;
}

TExtractResult ZipExtractAll(const QString& archive, const QString& folder,
                             const std::function<bool(const QString&)>& askOverwrite,
                             bool dataFilesOnly, TExtractResult* partial) {
  if (!QFileInfo(folder).isDir())
    Fail(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
  // cleanPath keeps no trailing '/' except for the file system's root.
  const QString root = QDir::cleanPath(folder);
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  TZipPtr za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, archive);

  // 1. Every entry is checked before anything is asked or written.
  std::vector<TPlannedEntry> plan;
  QSet<QString> targets;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
    const char* guessed = zip_get_name(za.get(), index, 0);
    if (!raw || !guessed)
      Fail(QStringLiteral("The archive %1 is damaged.").arg(QDir::toNativeSeparators(archive)));
    const QString relative = SafeEntryPath(QByteArray(raw), QString::fromUtf8(guessed));
    zip_stat_t zs;
    zip_stat_init(&zs);
    if (zip_stat_index(za.get(), index, 0, &zs) != 0)
      Fail(QStringLiteral("The archive %1 is damaged: %2")
               .arg(QDir::toNativeSeparators(archive), ZipError(za.get())));
    if ((zs.valid & ZIP_STAT_ENCRYPTION_METHOD) && zs.encryption_method != ZIP_EM_NONE)
      Fail(
          QStringLiteral("The archive entry \"%1\" is encrypted.").arg(QString::fromUtf8(guessed)));
    if ((zs.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(zs.comp_method, 0))
      Fail(QStringLiteral("The archive entry \"%1\" uses an unknown compression.")
               .arg(QString::fromUtf8(guessed)));
    TPlannedEntry e;
    e.index = index;
    e.isFolder = relative.isEmpty() || relative.endsWith(QLatin1Char('/'));
    e.target = relative.isEmpty() ? root : prefix + (e.isFolder ? relative.chopped(1) : relative);
    e.relative = relative;
    e.size = (zs.valid & ZIP_STAT_SIZE) ? zs.size : 0;
    e.packed = (zs.valid & ZIP_STAT_COMP_SIZE) ? zs.comp_size : 0;
    e.hasTime = (zs.valid & ZIP_STAT_MTIME) != 0;
    e.mtime = zs.mtime;
    // Existing parts of the way must be plain folders (a link could lead out).
    const QStringList parts = FolderPart(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walk = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
    for (const QString& part : parts) {
      walk += QLatin1Char('/') + part;
      struct stat st {};
      if (::lstat(Native(walk).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        Fail(QStringLiteral("The archive is refused: %1 is not a plain folder.")
                 .arg(QDir::toNativeSeparators(walk)));
    }
    struct stat tst {};
    if (!e.isFolder && ::lstat(Native(e.target).c_str(), &tst) == 0 && S_ISDIR(tst.st_mode))
      Fail(QStringLiteral("The archive is refused: %1 is a folder.")
               .arg(QDir::toNativeSeparators(e.target)));
    e.writeTo = e.target;
    if (!e.isFolder && S_ISLNK(tst.st_mode) && PathPresent(e.target)) {
      // A link to the user's file (into a synced folder, say) stays a link:
      // the file it leads to is the one restored.
      e.writeTo = RealFilePath(e.target);
      struct stat rst {};
      if (e.writeTo.isEmpty() || ::stat(Native(e.writeTo).c_str(), &rst) != 0)
        Fail(QStringLiteral("The archive is refused: the link %1 leads to no file.")
                 .arg(QDir::toNativeSeparators(e.target)));
      if (!S_ISREG(rst.st_mode))
        Fail(QStringLiteral("The archive is refused: the link %1 does not lead to a plain file.")
                 .arg(QDir::toNativeSeparators(e.target)));
    }
    if (!e.isFolder) {
      if (targets.contains(e.writeTo))
        Fail(QStringLiteral("The archive is refused: it holds %1 twice.")
                 .arg(QDir::toNativeSeparators(e.writeTo)));
      targets.insert(e.writeTo);
    }
    plan.push_back(e);
  }

  // A zip bomb is refused before anything is asked or written: no entry may
  // unpack to more than kMaxPackRatio times its packed size, and all of them
  // together must leave kFreeSpaceMargin of the disk free.
  zip_uint64_t needed = 0;
  for (const TPlannedEntry& e : plan) {
    if (e.isFolder) continue;
    const zip_uint64_t bound = std::max<zip_uint64_t>(e.packed * kMaxPackRatio, kSmallEntry);
    if (e.size > bound)
      Fail(QStringLiteral(
               "The archive is refused: its entry \"%1\" would unpack to %2 bytes from %3, "
               "more than %4 times its packed size.")
               .arg(e.relative)
               .arg(e.size)
               .arg(e.packed)
               .arg(kMaxPackRatio));
    needed += e.size;
  }
  struct statvfs vfs {};
  if (::statvfs(Native(root).c_str(), &vfs) == 0) {
    const unsigned long long freeBytes = static_cast<unsigned long long>(vfs.f_bavail) *
                                         static_cast<unsigned long long>(vfs.f_frsize);
    if (needed + kFreeSpaceMargin > freeBytes)
      Fail(QStringLiteral(
               "The archive is refused: it would unpack to %1 bytes, and the disk holding "
               "%2 has %3 bytes free.")
               .arg(needed)
               .arg(QDir::toNativeSeparators(root))
               .arg(freeBytes));
  }

  // 2. Questions about every file, new or existing.
  TExtractResult local;
  TExtractResult& result = partial ? *partial : local;
  std::vector<TPlannedEntry> toWrite;
  for (const TPlannedEntry& e : plan) {
    if (e.isFolder) {
      toWrite.push_back(e);
      continue;
    }
    struct stat st {};
    // A file another program holds is neither asked about nor written: its
    // later saves would be lost.
    if (::lstat(Native(e.target).c_str(), &st) == 0 && IsFileLocked(e.writeTo)) {
      result.held << e.writeTo;
      continue;
    }
    if (!askOverwrite(e.writeTo)) {
      result.declined << e.writeTo;
      continue;
    }
    toWrite.push_back(e);
  }

  // 3. Every file is extracted beside its target and checked; only when all
  // are complete do they replace the targets, so a damaged entry changes no
  // existing file.
  struct TDone {
    const TPlannedEntry* entry;
    std::unique_ptr<TTempFile> tmp;
    mode_t mode;
  };
  std::vector<TDone> done;
  for (const TPlannedEntry& e : toWrite) {
    if (e.isFolder) {
      MakeFolders(root, e.relative);
      continue;
    }
    MakeFolders(root, FolderPart(e.relative));
    auto tmp = std::make_unique<TTempFile>(e.writeTo);
    ExtractEntry(za.get(), e, *tmp);
    tmp->CloseFd();
    if (dataFilesOnly) {
      try {
        CheckCandidateDataFile(tmp->Path());
      } catch (const EDataFileError& bad) {
        throw EDataFileError(
            QStringLiteral("The archive entry \"%1\" is refused: %2 Nothing has been "
                           "restored.")
                .arg(e.relative, QString::fromUtf8(bad.what()))
                .toStdString(),
            bad.Fault());
      }
    }
    struct stat st {};
    const mode_t mode =
        ::stat(Native(e.writeTo).c_str(), &st) == 0 ? (st.st_mode & 07777) : DefaultFileMode();
    done.push_back({&e, std::move(tmp), mode});
  }
  QSet<QString> folders;
  for (TDone& d : done) {
    // Taken by another program while the user was being asked: left alone.
    if (PathPresent(d.entry->writeTo) && IsFileLocked(d.entry->writeTo)) {
      result.held << d.entry->writeTo;
      continue;
    }
    CommitTempFile(*d.tmp, d.entry->writeTo, d.mode);
    result.written << d.entry->target;
    folders.insert(QFileInfo(d.entry->writeTo).absolutePath());
  }
  for (const QString& f : folders) SyncPath(f);
  return result;
}

// ------------------------------------------------------------------ leftovers

namespace {

// True when any process we can see has `st`'s file open. Our own work files
// also carry an flock for their whole life; libzip's hold only a descriptor.
bool AnyProcessHasOpen(const struct stat& st, int ownFd) {
  const QString self = QString::number(::getpid());
  QDir proc(QStringLiteral("/proc"));
  const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    bool numeric = false;
    pid.toInt(&numeric);
    if (!numeric) continue;
    const QString fdDir = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
    const QStringList fds =
        QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
      if (pid == self && fd.toInt() == ownFd) continue;  // the one asking
      struct stat other {};
      if (::stat(Native(fdDir + QLatin1Char('/') + fd).c_str(), &other) == 0 &&
          other.st_dev == st.st_dev && other.st_ino == st.st_ino)
        return true;
    }
  }
  return false;
}

// Removes `path` unless it is held; false when it is still there.
bool RemoveUnheldWorkFile(const QString& path, QString* why) {
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *why = SystemError(errno);
    return false;
  }
  struct stat st {};
  bool held = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
  if (!held && ::flock(fd, LOCK_EX | LOCK_NB) != 0) held = true;
  if (!held) held = AnyProcessHasOpen(st, fd);
  if (!held && ::unlink(Native(path).c_str()) != 0 && errno != ENOENT) {
    *why = SystemError(errno);
    ::close(fd);
    return false;
  }
  ::close(fd);
  if (held) *why = QStringLiteral("in use by a running program");
  return !held;
}

}  // namespace

QStringList RemoveWorkFiles(const QString& dataFile) {
  QStringList folders{QFileInfo(dataFile).absolutePath()};
  const QString real = RealFilePath(dataFile);
  if (!real.isEmpty() && !folders.contains(QFileInfo(real).absolutePath()))
    folders << QFileInfo(real).absolutePath();
  // TTempFile's names (mkstemp's six characters), and libzip's own
  // temporaries made beside them.
  static const QRegularExpression workName(
      QStringLiteral("^\\..+\\.tw-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
  QStringList kept;
  auto removeOrKeep = [&](const QString& path) {
    QString why;
    if (RemoveUnheldWorkFile(path, &why)) return;
    kept << path;
    qWarning("Tillwick: the work file %s was not removed: %s", qPrintable(path), qPrintable(why));
  };
  // A compaction's work file exists only while one runs; the data file beside
  // it is whole either way (the work file replaces it in one rename).
  const QString work = (real.isEmpty() ? dataFile : real) + QLatin1Char('x');
  if (PathPresent(work)) removeOrKeep(work);
  for (const QString& folder : folders) {
    const QStringList names = QDir(folder).entryList({QStringLiteral(".*.tw-*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
      if (!workName.match(name).hasMatch()) continue;
      removeOrKeep(QDir(folder).filePath(name));
    }
  }
  return kept;
}
