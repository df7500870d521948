/*
 * Opens, checks and serves the one SQLite connection behind the program's data. OpenConnection
 * runs from the header check through the schema check and any upgrade to the exclusive lock, and
 * hands the connection to m_db only at the end. Query, Exec and the start of a transaction reach
 * it through Db(), which may reopen a trusted path. Cached statements and the nesting depth belong
 * to that connection, so CloseConnection discards them with it. FaultOf sorts errors into
 * TDataFileFault, and the free functions also serve files that are checked or created outside the
 * module.
 */
#include "store/udatamodule.h"

#include "schema_embed.h"
#include "store/uschema.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <array>
#include <cstring>

namespace {

TMyDataModule* g_instance = nullptr;

bool IsAscii(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

// Case-insensitive order over the whole of Unicode's simple case folding, so
// "Café" and "CAFÉ" are the same name. ASCII pairs take a byte fast path that
// orders exactly as the general path does.
int UnicaseCompare(void*, int n1, const void* v1, int n2, const void* v2) {
  const auto* a = static_cast<const unsigned char*>(v1);
  const auto* b = static_cast<const unsigned char*>(v2);
  if (IsAscii(a, n1) && IsAscii(b, n2)) {
    const int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; ++i) {
      unsigned char ca = a[i], cb = b[i];
      if (ca >= 'A' && ca <= 'Z') ca += 32;
      if (cb >= 'A' && cb <= 'Z') cb += 32;
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter name sorts first: "Cash" before "Cashier".
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
  }
  const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
  const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
  const int c = sa.compare(sb, Qt::CaseInsensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const char* const kRequiredTables[] = {"tbTransactions", "tbAccount",  "tbCurrency",   "tbPayee",
                                       "tbCategory",     "MySettings", "tbMonthTotals"};

}  // namespace

// ---------------------------------------------------------------- TQuery

TQuery::~TQuery() {
  // A moved-from query holds no entry and has nothing to give back.
  if (!m_entry) return;
  // The statement is null when the connection closed during the lease; the shared entry itself is
  // still alive.
  if (m_entry->stmt) {
    try {
      m_entry->stmt->reset();
    } catch (...) {
      // reset reports the last step's error again; the statement is reusable anyway
    }
    m_entry->stmt->clearBindings();
  }
  // Cleared last, because from here on Query may lend the entry again, and the next borrower must
  // find it reset and without old parameter values.
  m_entry->inUse = false;
}

// ---------------------------------------------------------------- helpers

void RegisterCollations(SQLite::Database& db) {
  // SQLite keeps collations per connection, so each new connection needs this before it compares
  // or sorts by UNICASE.
  const int rc = sqlite3_create_collation_v2(db.getHandle(), "UNICASE", SQLITE_UTF8, nullptr,
                                             &UnicaseCompare, nullptr);
  if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
}

std::unique_ptr<SQLite::Database> OpenRawDatabase(const QString& path, bool readWrite) {
  const int flags = readWrite ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY;
  auto db = std::make_unique<SQLite::Database>(path.toStdString(), flags);
  RegisterCollations(*db);
  RegisterNameKeyFunction(*db);
  db->exec("PRAGMA cache_size=-65536");  // about 64 MiB
  db->exec("PRAGMA temp_store=MEMORY");
  return db;
}

void CheckFileHeader(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EDataFileError("The file cannot be read.");
  const qint64 size = f.size();
  const QByteArray h = f.read(100);
  // The 16 bytes compared include the zero that ends the signature. The length test comes first so
  // that the fields decoded below lie inside the buffer.
  if (size == 0 || h.size() < 100 || std::memcmp(h.constData(), "SQLite format 3\0", 16) != 0)
    throw EDataFileError("The file is not a Tillwick data file.", TDataFileFault::NotTillwick);
  // Header numbers are stored high byte first: the bytes 0x10 0x00 read as 4096.
  auto be = [&](int at, int n) {
    quint64 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(h[at + i]);
    return v;
  };
  // A hot journal left by a crash is rolled back by SQLite itself; until then
  // the header may not match the file's size.
  if (QFile::exists(path + QStringLiteral("-journal")) ||
      QFile::exists(path + QStringLiteral("-wal")))
    return;
  quint64 pageSize = be(16, 2);
  // A two-byte field cannot hold 65536, so the format writes 1 for that page size.
  if (pageSize == 1) pageSize = 65536;
  const quint64 pages = be(28, 4);
  // The page count counts only if the change counter at 24 equals the copy at 92 saved along with
  // it; a writer that does not maintain the count leaves them different. With 4096-byte pages and
  // a count of 10, a file under 40960 bytes is refused, while a longer one passes this test.
  const bool sizeValid = pages != 0 && be(24, 4) == be(92, 4);
  if (sizeValid && static_cast<quint64>(size) < pageSize * pages)
    throw EDataFileError("The data file is damaged: it is shorter than its header says.",
                         TDataFileFault::Damaged);
  if (static_cast<quint64>(size) % pageSize != 0)
    throw EDataFileError("The data file is damaged: its size is not a whole number of pages.",
                         TDataFileFault::Damaged);
}

void CheckSchema(SQLite::Database& db) {
  // The version is tested before the tables, so a newer file is reported as Newer even if its
  // tables have changed.
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  if (version > kSchemaVersion)
    throw EDataFileError("The data file was written by a newer version of Tillwick.",
                         TDataFileFault::Newer);
  // Another program's file (version-1 files and dumps read back carry none).
  const int application = db.execAndGet("PRAGMA application_id").getInt();
  if (application != 0 && application != kApplicationId)
    throw EDataFileError("The file is not a Tillwick data file.", TDataFileFault::NotTillwick);
  SQLite::Statement q(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
  for (const char* table : kRequiredTables) {
    q.bind(1, table);
    q.executeStep();
    const bool present = q.getColumn(0).getInt() > 0;
    // The statement is reused for the next name, and SQLite refuses to bind to one that has not
    // been reset.
    q.reset();
    if (!present)
      throw EDataFileError("The file is not a Tillwick data file.", TDataFileFault::NotTillwick);
  }
}

TDataFileFault FaultOf(const std::exception& e) {
  if (const auto* d = dynamic_cast<const EDataFileError*>(&e)) return d->Fault();
  const auto* s = dynamic_cast<const SQLite::Exception*>(&e);
  if (!s) return TDataFileFault::Other;
  // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ is 266, and 266 &
  // 0xff is 10, SQLITE_IOERR.
  switch (s->getErrorCode() & 0xff) {
    case SQLITE_CORRUPT:
      return TDataFileFault::Damaged;
    case SQLITE_NOTADB:
      return TDataFileFault::NotTillwick;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return TDataFileFault::Held;
    case SQLITE_FULL:
    case SQLITE_IOERR:
      return TDataFileFault::DiskError;
    default:
      return TDataFileFault::Other;
  }
}

QString FaultText(const std::exception& e) {
  const QString text = QString::fromUtf8(e.what());
  // These texts are already worded for the user; a prefix would say "damaged" twice.
  if (dynamic_cast<const EDataFileError*>(&e)) return text;
  switch (FaultOf(e)) {
    case TDataFileFault::Damaged:
      return QStringLiteral("The data file is damaged: ") + text;
    case TDataFileFault::NotTillwick:
      return QStringLiteral("The file is not a Tillwick data file.");
    default:
      return text;
  }
}

QString CheckIntegrity(SQLite::Database& db, bool full) {
  try {
    // Either check stops after 20 problems. The quick one skips comparing index contents with
    // their tables, which makes it cheaper on large files.
    SQLite::Statement q(db, full ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(20)");
    QStringList lines;
    while (q.executeStep()) lines << ColumnText(q.getColumn(0));
    // An intact file answers with exactly one row, "ok". Otherwise at most three of the rows are
    // shown.
    if (lines == QStringList{QStringLiteral("ok")}) return lines.first();
    return lines.isEmpty() ? QStringLiteral("no answer")
                           : lines.mid(0, 3).join(QStringLiteral("; "));
  } catch (const SQLite::Exception& e) {
    // Only corruption turns into an answer. A locked file or a read error is thrown on, so it is
    // not mistaken for damage.
    if (FaultOf(e) != TDataFileFault::Damaged) throw;
    return QString::fromUtf8(e.what());
  }
}

void RequireIntact(SQLite::Database& db, bool full) {
  const QString answer = CheckIntegrity(db, full);
  if (answer != QLatin1String("ok"))
    throw EDataFileError(("The data file is damaged: " + answer).toStdString(),
                         TDataFileFault::Damaged);
}

void CheckCandidateDataFile(const QString& path) {
  CheckFileHeader(path);
  try {
    auto db = OpenRawDatabase(path, false);
    const int application = db->execAndGet("PRAGMA application_id").getInt();
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    // Files older than the current schema may carry none; the upgrade stamps it.
    if (application != kApplicationId && !(application == 0 && version < kSchemaVersion))
      throw EDataFileError("The file is not a Tillwick data file.", TDataFileFault::NotTillwick);
    CheckSchema(*db);
    RequireIntact(*db, false);
  } catch (const EDataFileError&) {
    throw;
  } catch (const std::exception& e) {
    // SQLite and other standard errors leave as EDataFileError too, so the caller finds the fault
    // in one type.
    throw EDataFileError(FaultText(e).toStdString(), FaultOf(e));
  }
}

QString OpenRefusalText(TDataFileFault fault) {
  if (fault == TDataFileFault::Newer)
    return QStringLiteral("File cannot be opened: it was written by a newer version of Tillwick.");
  return QString();
}

void CreateDatabaseFromSchema(const QString& path) {
  // The flags below would open an existing file and run the schema script on it, so the path must
  // be unused.
  if (QFileInfo::exists(path)) throw EDataFileError("The file exists already.");
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  RegisterNameKeyFunction(db);
  // Tables and both version stamps are written together; if a step throws, the destructor rolls
  // them all back.
  SQLite::Transaction tx(db);
  db.exec(kSchemaSql);
  RepairNameKeys(db);
  db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
  db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
  tx.commit();
}

// ---------------------------------------------------------------- TMyDataModule

TMyDataModule::TMyDataModule(QObject* parent) : QObject(parent) { g_instance = this; }

TMyDataModule::~TMyDataModule() {
  CloseConnection();
  // Destroying an older module must not unregister a newer one.
  if (g_instance == this) g_instance = nullptr;
}

TMyDataModule* TMyDataModule::Instance() { return g_instance; }

TMyDataModule& DM() {
  if (!g_instance) throw std::logic_error("No data module exists.");
  return *g_instance;
}

int TMyDataModule::CurrentDigits() {
  const TMyDataModule* dm = Instance();
  return dm ? dm->Digits() : 2;
}

void TMyDataModule::SetConnectionPath(const QString& path) {
  // Closing here keeps m_path and m_db on the same file. Setting the same path again leaves the
  // connection and its transaction alone.
  if (path != m_path) CloseConnection();
  m_path = path;
}

void TMyDataModule::OpenConnection(bool check) {
  CloseConnection();
  if (m_path.isEmpty()) throw EDataFileError("No data file is named.");
  if (!QFileInfo::exists(m_path))
    throw EDataFileError("The data file does not exist.", TDataFileFault::Missing);
  CheckFileHeader(m_path);
  // Held in a local until every step has passed: an exception closes it and Connected() stays
  // false.
  auto db = OpenRawDatabase(m_path, true);
  // SQLite may quietly open a write-protected file read-only although read-write was asked for, so
  // the result is tested here rather than at the first write.
  if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
    throw EDataFileError("The data file is read-only.", TDataFileFault::Held);
  CheckSchema(*db);
  if (check) RequireIntact(*db, false);
  if (SchemaVersionOf(*db) < kSchemaVersion) {
    db.reset();  // the upgrade backs the closed file up first
    UpgradeDataFile(m_path);
    db = OpenRawDatabase(m_path, true);
    CheckSchema(*db);
    if (SchemaVersionOf(*db) < kSchemaVersion)
      throw EDataFileError("The data file was not upgraded.");
  }
  // Held for as long as the file is open: another Tillwick, or a compaction,
  // sees the file as locked.
  db->exec("PRAGMA locking_mode=EXCLUSIVE");
  db->exec("PRAGMA synchronous=FULL");
  // The locking mode alone takes no lock; this transaction does. In exclusive mode the COMMIT
  // below does not release it.
  db->exec("BEGIN EXCLUSIVE");
  RepairNameKeys(*db);  // rows written by another program since the last open
  db->exec("COMMIT");
  InstallNameKeyTriggers(*db);
  InstallMonthTotalGuard(*db);
  m_db = std::move(db);
}

void TMyDataModule::CloseConnection() {
  if (!m_db) return;
  // Autocommit is off while a transaction is open, including one begun through Exec that m_txDepth
  // does not count.
  if (!sqlite3_get_autocommit(m_db->getHandle())) {
    try {
      m_db->exec("ROLLBACK");
    } catch (...) {
    }
  }
  m_txDepth = 0;
  ClearStatements();
  m_db.reset();
}

SQLite::Database& TMyDataModule::Db() {
  if (!m_db) {
    // Only a path marked by TrustConnectionPath is reopened; OpenConnection does not mark it. The
    // reopening runs without the quick check.
    if (m_path.isEmpty() || m_path != m_trustedPath) throw EDataFileError("No data file is open.");
    OpenConnection();
  }
  return *m_db;
}

void TMyDataModule::ClearStatements() {
  // Statements must be finalized before their connection closes; a lease that
  // outlives the connection finds its statement gone.
  for (auto& [sql, entries] : m_cache)
    for (auto& e : entries) e->stmt.reset();
  m_cache.clear();
}

TQuery TMyDataModule::Query(const std::string& sql) {
  SQLite::Database& db = Db();
  // The key is the exact SQL text, so a difference in spacing alone makes a separate entry.
  auto& entries = m_cache[sql];
  for (auto& e : entries) {
    if (!e->inUse) {
      e->inUse = true;
      return TQuery(e);
    }
  }
  auto entry = std::make_shared<TCachedStatement>();
  entry->stmt = std::make_unique<SQLite::Statement>(db, sql);
  entry->inUse = true;
  // Stored only after preparing succeeded; SQL that does not compile throws above and adds no
  // statement to the cache.
  entries.push_back(entry);
  return TQuery(entry);
}

void TMyDataModule::Exec(const std::string& sql) { Db().exec(sql); }

void TMyDataModule::BeginStoreTransaction() {
  SQLite::Database& db = Db();
  if (m_txDepth > 0 && sqlite3_get_autocommit(db.getHandle())) m_txDepth = 0;  // engine ended it
  // The outermost level takes the write lock at once, not at its first write. Two nested calls run
  // BEGIN IMMEDIATE and SAVEPOINT tw_sp1, leaving the depth at 2; the matching commits run RELEASE
  // tw_sp1 and then COMMIT.
  if (m_txDepth == 0)
    db.exec("BEGIN IMMEDIATE");
  else
    db.exec("SAVEPOINT tw_sp" + std::to_string(m_txDepth));
  // Raised only after the statement succeeded, so a failed begin needs no matching rollback.
  ++m_txDepth;
}

void TMyDataModule::CommitStoreTransaction() {
  if (m_txDepth == 0 || !m_db) return;
  --m_txDepth;
  if (m_txDepth > 0) {
    m_db->exec("RELEASE tw_sp" + std::to_string(m_txDepth));
    return;
  }
  try {
    m_db->exec("COMMIT");
  } catch (...) {
    // A failed COMMIT can leave the transaction open while the depth is already 0. Without this
    // rollback the next BEGIN would fail inside it.
    if (!sqlite3_get_autocommit(m_db->getHandle())) {
      try {
        m_db->exec("ROLLBACK");
      } catch (...) {
      }
    }
    throw;
  }
}

void TMyDataModule::RollbackStoreTransaction() {
  if (m_txDepth == 0 || !m_db) return;
  --m_txDepth;
  if (sqlite3_get_autocommit(m_db->getHandle())) {  // already ended by the engine
    // The engine's rollback ended every level at once, so the rollbacks of outer levels then
    // return at the first test.
    m_txDepth = 0;
    return;
  }
  if (m_txDepth > 0) {
    const std::string sp = "tw_sp" + std::to_string(m_txDepth);
    m_db->exec("ROLLBACK TO " + sp);
    // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE removes
    // it.
    m_db->exec("RELEASE " + sp);
  } else {
    m_db->exec("ROLLBACK");
  }
}

QString TMyDataModule::Mask() const {
  return QStringLiteral("0.") + QString(m_digits, QLatin1Char('0'));
}

void TMyDataModule::SetDigits(int digits) {
  // The mask needs at least one decimal; four is all an amount holds.
  m_digits = digits < 0 ? 0 : (digits > 4 ? 4 : digits);
}

// ---------------------------------------------------------------- bracket

void BeginStoreTransaction() { DM().BeginStoreTransaction(); }
void CommitStoreTransaction() { DM().CommitStoreTransaction(); }
void RollbackStoreTransaction() { DM().RollbackStoreTransaction(); }

TStoreTransaction::TStoreTransaction() { DM().BeginStoreTransaction(); }

TStoreTransaction::~TStoreTransaction() {
  if (m_done) return;
  try {
    // Uses Instance() because DM() throws when the module is gone. Other errors are swallowed,
    // since an exception leaving a destructor ends the program.
    if (TMyDataModule* dm = TMyDataModule::Instance()) dm->RollbackStoreTransaction();
  } catch (...) {
  }
}

void TStoreTransaction::Commit() {
  // Set before the commit: CommitStoreTransaction lowers the depth even when it throws, so a
  // rollback from the destructor would then hit the enclosing level.
  m_done = true;
  DM().CommitStoreTransaction();
}
