#pragma once
// Permission bits, tested as a user who is bound by them. Root is not (CI runs
// as root): while a TPlainUser lives, a root process runs as "nobody" (real and
// effective ids 65534, no supplementary groups) and keeps the saved id 0, so
// the object's end returns it to root. Another user is bound already and
// stays as it is. Header-only, for every test binary.
#include <QFile>
#include <QString>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class TPlainUser {
 public:
  static constexpr uid_t kNobody = 65534;

  TPlainUser() {
    if (::geteuid() != 0) {
      m_ok = true;
      return;
    }
    const int n = ::getgroups(0, nullptr);
    m_groups.resize(n > 0 ? n : 0);
    if (n > 0) ::getgroups(n, m_groups.data());
    // glibc applies these to every thread of the process.
    m_switched = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, 0) == 0 &&
                 ::setresuid(kNobody, kNobody, 0) == 0;
    if (!m_switched) Restore();
    m_ok = m_switched;
  }
  ~TPlainUser() {
    if (m_switched) Restore();
  }
  TPlainUser(const TPlainUser&) = delete;
  TPlainUser& operator=(const TPlainUser&) = delete;

  // False when root could not give up its rights (the test then skips).
  bool Ok() const { return m_ok; }

  // Run before the switch: a folder the plain user may read but not change
  // (root's 0755, or the user's own 0555), and the folders above it open to
  // reading, as an installation folder is.
  static bool MakeReadOnlyFolder(const QString& folder) {
    return ::chmod(QFile::encodeName(folder).constData(), ::geteuid() == 0 ? 0755 : 0555) == 0;
  }
  // Run before the switch: a file the plain user may write.
  static bool MakeWritableFile(const QString& file) {
    const QByteArray f = QFile::encodeName(file);
    if (::geteuid() == 0 && ::chown(f.constData(), kNobody, kNobody) != 0) return false;
    return ::chmod(f.constData(), 0644) == 0;
  }
  // Run before the switch: a file the plain user may read but not write.
  static bool MakeReadOnlyFile(const QString& file) {
    return ::chmod(QFile::encodeName(file).constData(), 0444) == 0;
  }
  // Gives a folder back its writable mode (for removal), as root or the user.
  static void MakeWritableFolder(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0700);
  }

 private:
  void Restore() {
    ::setresuid(0, 0, 0);
    ::setresgid(0, 0, 0);
    ::setgroups(m_groups.size(), m_groups.data());
  }

  std::vector<gid_t> m_groups;
  bool m_switched = false;
  bool m_ok = false;
};
