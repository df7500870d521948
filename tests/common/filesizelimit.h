#pragma once
// A full disk, made real: while a TFileSizeLimit lives, this process may not
// write past `bytes` in any file (RLIMIT_FSIZE), and such a write fails with
// EFBIG ("File too large") instead of raising SIGXFSZ. The limit and the
// signal's handling are put back when the object ends. Header-only.
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    if (m_ok) ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  bool Ok() const { return m_ok; }

 private:
  rlimit m_old{};
  void (*m_handler)(int) = SIG_DFL;
  bool m_ok = false;
};
