#include "store/uatomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The path with a symbolic link as its last part replaced by what it points
// to, link after link; a link to nowhere gives the path it names. Links among
// the folders are left to the system: a rename goes through them.
bool FollowLinks(QString path, QString* target, QString* reason) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return true;
    }
    QByteArray buffer(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
    const ssize_t n = ::readlink(Native(path).constData(), buffer.data(), buffer.size());
    if (n < 0 || n >= buffer.size()) {
      *reason = SystemReason(n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    const QString next = QFile::decodeName(buffer.left(n));
    path = QDir::cleanPath(QFileInfo(next).isAbsolute()
                               ? next
                               : QFileInfo(path).absolutePath() + QLatin1Char('/') + next);
  }
  *reason = SystemReason(ELOOP);
  return false;
}

// Marked read-only (the owner's write bit clear, which binds even the
// super-user here) or not writable for the running user.
bool ReadOnlyPath(const QString& path, const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0 || ::access(Native(path).constData(), W_OK) != 0;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const char* data, qint64 size, off_t offset = -1) {
  while (size > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, data, static_cast<size_t>(size))
                                 : ::pwrite(fd, data, static_cast<size_t>(size), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
    if (offset >= 0) offset += n;
  }
  return true;
}

// A folder's own entries reach the disk too (best effort: some file systems
// cannot sync a folder).
void SyncFolder(const QString& folder) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

TAtomicFile::TAtomicFile(const QString& path, TFallback fallback)
    : m_path(path), m_fallback(fallback) {}

TAtomicFile::~TAtomicFile() { Discard(); }

bool TAtomicFile::Fail(const QString& reason) {
  if (m_error.isEmpty()) m_error = reason;
  return false;
}

bool TAtomicFile::FailErrno(int err) { return Fail(SystemReason(err)); }

bool TAtomicFile::Open() {
  if (isOpen() || m_fd >= 0) return Fail(QStringLiteral("The file is already open."));
  m_error.clear();
  if (m_path.isEmpty()) return Fail(QStringLiteral("No file name was given."));
  QString reason;
  if (!FollowLinks(QFileInfo(m_path).absoluteFilePath(), &m_target, &reason)) return Fail(reason);

  struct stat st {};
  const bool exists = ::stat(Native(m_target).constData(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return FailErrno(EISDIR);
    if (!S_ISREG(st.st_mode)) return Fail(QStringLiteral("It is not a plain file."));
    if (ReadOnlyPath(m_target, st)) return Fail(QStringLiteral("The file is read-only."));
    m_mode = st.st_mode & 07777;
    m_hasOwner = true;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
  } else {
    m_mode = NewFileMode();
  }

  const QFileInfo info(m_target);
  const QString folder = info.absolutePath();
  struct stat fst {};
  if (::stat(Native(folder).constData(), &fst) != 0) return FailErrno(errno);
  if (!S_ISDIR(fst.st_mode)) return FailErrno(ENOTDIR);
  const bool inPlaceAllowed = m_fallback == TFallback::RewriteInPlace && exists;
  bool takesNewFiles = !ReadOnlyPath(folder, fst);
  if (takesNewFiles) {
    // ".NAME.tw-XXXXXX", the work-file naming of Tillwick's backups; a very
    // long NAME is shortened so the temporary name stays within the limit.
    QByteArray name = Native(info.fileName());
    if (name.size() > 200) name = Native(info.fileName().left(60));
    QByteArray pattern = Native(folder) + "/." + name + ".tw-XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd >= 0) {
      m_temp = QFile::decodeName(pattern);
    } else {
      const int err = errno;
      takesNewFiles = false;
      if (!inPlaceAllowed || (err != EACCES && err != EPERM && err != EROFS)) return FailErrno(err);
    }
  }
  if (!takesNewFiles && !inPlaceAllowed) return Fail(QStringLiteral("The folder is read-only."));

  if (m_fd >= 0) {
    // The old file's permissions (and, where allowed, its owner) carry over.
    if (m_hasOwner && (m_uid != ::geteuid() || m_gid != ::getegid()) &&
        ::fchown(m_fd, m_uid, m_gid) != 0) {
      // Only the super-user may give a file away: the new file stays ours.
    }
    if (::fchmod(m_fd, m_mode) != 0) {
      const int err = errno;
      Discard();
      return FailErrno(err);
    }
  }
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TAtomicFile::readData(char*, qint64) { return -1; }

qint64 TAtomicFile::writeData(const char* data, qint64 size) {
  if (!m_error.isEmpty()) return -1;
  if (m_fd < 0) {  // in place: the whole text is written at the commit
    m_inPlace.append(data, size);
    return size;
  }
  if (!WriteAll(m_fd, data, size)) {
    FailErrno(errno);
    return -1;
  }
  return size;
}

bool TAtomicFile::Commit() {
  if (!isOpen()) return Fail(QStringLiteral("The file is not open."));
  QIODevice::close();
  if (!m_error.isEmpty()) {
    Discard();
    return false;
  }

  if (m_fd < 0) {
    // In place: claim the new size first, so that a full disk fails before a
    // byte changes (and the file is cut back to its old size).
    const int fd = ::open(Native(m_target).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FailErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return FailErrno(err);
    }
    const off_t oldSize = st.st_size;
    const off_t newSize = m_inPlace.size();
    if (newSize > oldSize) {
      const int err = ::posix_fallocate(fd, 0, newSize);
      if (err != 0) {
        if (::ftruncate(fd, oldSize) != 0) {
          // The claim did not grow the file, or it cannot be undone: either
          // way not a byte of the old text was touched.
        }
        ::close(fd);
        return FailErrno(err);
      }
    }
    const bool ok = WriteAll(fd, m_inPlace.constData(), newSize, 0) &&
                    ::ftruncate(fd, newSize) == 0 && ::fsync(fd) == 0;
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    m_inPlace.clear();
    if (!ok) return FailErrno(err);
    if (!closed) return FailErrno(errno);
    return true;
  }

  const bool synced = ::fsync(m_fd) == 0;
  int err = errno;
  const bool closed = ::close(m_fd) == 0;
  if (synced && !closed) err = errno;
  m_fd = -1;
  if (!synced || !closed) {
    Discard();
    return FailErrno(err);
  }
  if (::rename(Native(m_temp).constData(), Native(m_target).constData()) != 0) {
    err = errno;
    Discard();
    return FailErrno(err);
  }
  m_temp.clear();
  SyncFolder(QFileInfo(m_target).absolutePath());
  return true;
}

void TAtomicFile::Discard() {
  if (isOpen()) QIODevice::close();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.isEmpty()) ::unlink(Native(m_temp).constData());
  m_temp.clear();
  m_inPlace.clear();
}

bool WriteFully(int fd, const char* data, qint64 size) { return WriteAll(fd, data, size); }

TWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                 TAtomicFile::TFallback fallback) {
  TAtomicFile file(path, fallback);
  if (!file.Open()) return {file.Error()};
  file.write(bytes);
  file.Commit();
  return {file.Error()};
}
