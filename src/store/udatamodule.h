#pragma once
// The data module: the one SQLite connection on the open data file, its
// prepared-statement cache, the store bracket, the amount format and the two
// switches that come from the file's settings row.
#include <QObject>
#include <QString>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Current schema version, kept in PRAGMA user_version. Files of earlier
// versions are upgraded when opened (store/uschema.h).
inline constexpr int kSchemaVersion = 3;

// Why a data file cannot be used; each is reported with its own text.
enum class TDataFileFault {
  Other,
  Missing,      // no file at the path
  Held,         // another program (or connection) holds it, or it is read-only
  NotTillwick,  // not an SQLite file, or another program's database
  Damaged,      // SQLite finds it damaged (header, quick_check, integrity_check)
  Newer,        // written by a newer version of Tillwick
  DiskError,    // the disk is full, a file-size limit, an input/output error
  WrongPassword,
};

// Raised for a data file Tillwick must not open (not ours, damaged, newer).
class EDataFileError : public std::runtime_error {
 public:
  explicit EDataFileError(const std::string& text, TDataFileFault fault = TDataFileFault::Other)
      : std::runtime_error(text), m_fault(fault) {}
  explicit EDataFileError(const char* text, TDataFileFault fault = TDataFileFault::Other)
      : std::runtime_error(text), m_fault(fault) {}
  TDataFileFault Fault() const { return m_fault; }

 private:
  TDataFileFault m_fault;
};

// The whole refusal an open shows for a fault that has words of its own
// (Newer); empty for the others, whose refusals carry the reason.
QString OpenRefusalText(TDataFileFault fault);

// The fault behind any error a data file operation raised (an SQLite error's
// code decides for errors that are not EDataFileError).
TDataFileFault FaultOf(const std::exception& e);
// The reason to show for that error: EDataFileError's own text, SQLite's
// words for others, led by what they mean ("The data file is damaged: ...").
QString FaultText(const std::exception& e);

class TMyDataModule;

// A prepared statement borrowed from the cache; reset and unbound when the
// lease ends. A statement still in use (a lookup inside a read loop) is never
// handed out twice: a second one is prepared instead.
struct TCachedStatement {
  std::unique_ptr<SQLite::Statement> stmt;  // null once its connection has closed
  bool inUse = false;
};

class TQuery {
 public:
  TQuery(TQuery&& other) noexcept = default;
  TQuery& operator=(TQuery&&) = delete;
  ~TQuery();
  SQLite::Statement& operator*() { return *m_entry->stmt; }
  SQLite::Statement* operator->() { return m_entry->stmt.get(); }

 private:
  friend class TMyDataModule;
  explicit TQuery(std::shared_ptr<TCachedStatement> entry) : m_entry(std::move(entry)) {}
  std::shared_ptr<TCachedStatement> m_entry;
};

class TMyDataModule : public QObject {
  Q_OBJECT
 public:
  explicit TMyDataModule(QObject* parent = nullptr);
  ~TMyDataModule() override;

  // The live data module (the last one created that still exists).
  static TMyDataModule* Instance();

  // --- The connection ---------------------------------------------------
  // The file the connection names. Until a file is opened it is the default
  // data file in the installation folder.
  QString ConnectionPath() const { return m_path; }
  void SetConnectionPath(const QString& path);
  // Opens the connection on ConnectionPath(): upgrades a version-1 file
  // (EUpgradeError when that fails, the file unchanged), takes the exclusive
  // lock, checks the schema, repairs stale name keys. Throws EDataFileError or
  // SQLite::Exception; the connection stays closed on failure. With `check`
  // the file must first pass PRAGMA quick_check (a damaged file is refused
  // before anything, an upgrade included, writes to it).
  void OpenConnection(bool check = false);
  void CloseConnection();  // rolls back an open store transaction first
  bool Connected() const { return m_db != nullptr; }
  // The open connection. A statement run while the connection is closed opens
  // it again, but only on a file that was opened successfully before (a file
  // refused at the password is never read).
  SQLite::Database& Db();
  // Marks ConnectionPath() as verified, so Db() may reopen it.
  void TrustConnectionPath() { m_trustedPath = m_path; }
  void ForgetTrustedPath() { m_trustedPath.clear(); }
  QString TrustedPath() const { return m_trustedPath; }

  TQuery Query(const std::string& sql);
  void Exec(const std::string& sql);  // statements without parameters or rows

  // --- Store bracket (nested calls become savepoints) -----------------------
  void BeginStoreTransaction();
  void CommitStoreTransaction();
  void RollbackStoreTransaction();
  bool InStoreTransaction() const { return m_txDepth > 0; }

  // --- Amount format and switches ---------------------------------------
  int Digits() const { return m_digits; }
  // The digits of the live data module, 2 when there is none.
  static int CurrentDigits();
  QString Mask() const;  // "0." followed by Digits() zeros
  void SetDigits(int digits);
  bool AutoBackup() const { return m_autoBackup; }
  bool AutoTransaction() const { return m_autoTransaction; }
  void SetAutoBackup(bool on) { m_autoBackup = on; }
  void SetAutoTransaction(bool on) { m_autoTransaction = on; }

  // --- Hooks for the windows layer --------------------------------------
  // Shown after a new file is made and opened (the new-file wizard).
  std::function<void()> ShowNewFileWizard;

 Q_SIGNALS:
  // "Tillwick - " + path, to be shown in the main window's title bar.
  void CaptionChanged(const QString& caption);

 public:
  void EmitCaption(const QString& caption) { Q_EMIT CaptionChanged(caption); }

 private:
  void ClearStatements();

  QString m_path;
  QString m_trustedPath;
  std::unique_ptr<SQLite::Database> m_db;
  std::unordered_map<std::string, std::vector<std::shared_ptr<TCachedStatement>>> m_cache;
  int m_txDepth = 0;
  int m_digits = 2;
  bool m_autoBackup = true;
  bool m_autoTransaction = true;
};

// Shorthand for the live module; throws when none exists.
TMyDataModule& DM();

// Registers the UNICASE collation that version-1 files declare (so they can
// still be compacted, backed up and upgraded). Version-2 files need nothing.
void RegisterCollations(SQLite::Database& db);
// Opens a file with Tillwick's connection settings (the UNICASE collation and
// the tw_namekey function registered), without the schema check and without
// the exclusive lock (tools, tests, compaction).
std::unique_ptr<SQLite::Database> OpenRawDatabase(const QString& path, bool readWrite);
// Creates a fresh data file at `path` from the schema script (template maker).
void CreateDatabaseFromSchema(const QString& path);
// Throws EDataFileError unless `db` holds Tillwick's tables at a version this
// build can read.
void CheckSchema(SQLite::Database& db);
// "ok", or what SQLite's PRAGMA quick_check (full: integrity_check) says,
// its first lines joined. Errors while checking count as damage.
QString CheckIntegrity(SQLite::Database& db, bool full);
// Throws EDataFileError(Damaged) with SQLite's words unless the file passes.
void RequireIntact(SQLite::Database& db, bool full);
// A file that may become the data file (an extracted backup): an SQLite file
// of Tillwick (its application_id, or none on a file older than the current
// schema), a schema this build reads, and quick_check. Read only; throws
// EDataFileError with the fault.
void CheckCandidateDataFile(const QString& path);

// Cheap check of the file header: an SQLite file of the size its header says.
// Throws EDataFileError for anything else.
void CheckFileHeader(const QString& path);

// A text column as a QString; Null reads as empty.
inline QString ColumnText(const SQLite::Column& c) {
  return c.isNull() ? QString() : QString::fromUtf8(c.getText());
}

// RAII store transaction: rolls back unless Commit() was called.
class TStoreTransaction {
 public:
  TStoreTransaction();
  ~TStoreTransaction();
  void Commit();
  TStoreTransaction(const TStoreTransaction&) = delete;
  TStoreTransaction& operator=(const TStoreTransaction&) = delete;

 private:
  bool m_done = false;
};

// Free-function form of the bracket.
void BeginStoreTransaction();
void CommitStoreTransaction();
void RollbackStoreTransaction();
