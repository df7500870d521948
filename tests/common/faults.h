#pragma once
// Real faults for tests: books that must be refused, made from a good one,
// and a full disk.
#include "store/udatamodule.h"

#include <QByteArray>
#include <QString>
#include <csignal>
#include <sys/resource.h>
#include <vector>

// Adds `rows` transactions to the closed book at `path` with plain SQL and
// compacts it, so that every page in its middle holds rows or index entries.
void FillBook(const QString& path, int rows);
// The number of transactions in the book at `path` (a connection of its own).
int TransactionsIn(const QString& path);

struct TDamagedBook {
  const char* what;
  TDataFileFault fault;  // what Tillwick must call it
  QByteArray bytes;
};
// From the bytes of a good book (of a few hundred KiB): 16 KiB of random
// bytes in the middle, truncated to half, zero bytes, a text file, and an
// SQLite file of another program.
std::vector<TDamagedBook> DamagedBooks(const QByteArray& good);

// A file-size limit for this process, as on a full disk: writes past it fail
// with EFBIG instead of raising SIGXFSZ. Both are restored at the end.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  struct rlimit m_old {};
  void (*m_oldHandler)(int) = nullptr;
};
