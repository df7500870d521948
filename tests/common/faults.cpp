/*
 * Produces the raw material for fault tests: a well-filled book, spoiled copies of its bytes and a
 * cap on file size. DamagedBooks works on bytes in memory and leaves the book they came from
 * alone. The cap covers the whole process while its object lives.
 */
#include "common/faults.h"

#include "common/tempfolder.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

void FillBook(const QString& path, int rows) {
  auto db = OpenRawDatabase(path, true);
  // Row 3 gets 2024-01-04, -300 and "note 3"; row 365 wraps to 2024-01-01. The first row has no
  // condition, so even `rows` of 0 adds one.
  SQLite::Statement q(*db,
                      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                      "INSERT INTO tbTransactions (TransactionDate, Amount, strNote, AccountId) "
                      "SELECT date('2024-01-01', '+' || (x % 365) || ' days'), -x * 100, "
                      "'note ' || x, 1 FROM n");
  q.bind(1, rows);
  db->exec("BEGIN");
  q.exec();
  db->exec("COMMIT");
  // SQLite refuses VACUUM inside a transaction, so it follows the COMMIT.
  db->exec("VACUUM");
}

int TransactionsIn(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet("SELECT count(*) FROM tbTransactions").getInt();
}

std::vector<TDamagedBook> DamagedBooks(const QByteArray& good) {
  std::vector<TDamagedBook> out;
  QByteArray noise = good;
  // Rounds the middle down to a multiple of 4096: 300000 bytes give 36 * 4096 = 147456. The fixed
  // seed below repeats the same noise on every run.
  const int at = (good.size() / 2) / 4096 * 4096;
  QRandomGenerator random(7);
  for (int i = 0; i < 16384 && at + i < noise.size(); ++i)
    noise[at + i] = static_cast<char>(random.bounded(256));
  out.push_back({"random bytes in the middle", TDataFileFault::Damaged, noise});
  out.push_back({"truncated to half", TDataFileFault::Damaged, good.left(good.size() / 2)});
  out.push_back({"zero bytes", TDataFileFault::NotTillwick, QByteArray()});
  out.push_back({"a text file", TDataFileFault::NotTillwick, "Dear diary,\nnot a book.\n"});
  TTempFolder place;
  const QString other = place.File(QStringLiteral("notes.db"));
  {
    // The inner block closes the database before ReadAll takes its bytes.
    SQLite::Database db(other.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('hello')");
  }
  out.push_back({"another program's SQLite file", TDataFileFault::NotTillwick, ReadAll(other)});
  return out;
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
  // Ignored before the limit drops, and put back after it rises.
  m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &m_old);
  struct rlimit lim = m_old;
  lim.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &lim);
}

TFileSizeLimit::~TFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &m_old);
  std::signal(SIGXFSZ, m_oldHandler);
}
