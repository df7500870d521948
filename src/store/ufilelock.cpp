#include "store/ufilelock.h"

#include <QFileInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TProbe { Free, Locked, NotDatabase };

// Takes SQLite's exclusive lock the way a second Tillwick would, without
// waiting. SQLite keeps this process's own locks intact when this connection
// closes, which a plain open/close of the file would not.
TProbe ProbeSqlite(const QByteArray& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return TProbe::Locked;
  }
  sqlite3_busy_timeout(db, 0);
  rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  TProbe result = TProbe::Free;
  if (rc == SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    switch (rc & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_PERM:
        result = TProbe::Locked;
        break;
      default:  // not a database, damaged: not a lock; the OS check decides
        result = TProbe::NotDatabase;
    }
  }
  sqlite3_close(db);
  return result;
}

// Other programs: a read-write open must succeed and no lock of another
// program (flock, or a record lock of any kind) may stand on the file.
bool OsLocked(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  bool locked = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    locked = true;
  } else {
    ::flock(fd, LOCK_UN);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file and beyond, SQLite's lock bytes included
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) locked = true;
  }
  ::close(fd);
  return locked;
}

}  // namespace

bool IsReadOnlyFile(const QString& path) {
  const QByteArray p = path.toLocal8Bit();
  struct stat st {};
  if (::stat(p.constData(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0 || ::access(p.constData(), W_OK) != 0;
}

bool IsFileLocked(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  if (!info.isFile() || IsReadOnlyFile(path)) return true;
  const QByteArray p = path.toLocal8Bit();
  if (ProbeSqlite(p) == TProbe::Locked) return true;
  return OsLocked(p);
}
