#pragma once
// Importing a bank statement (OFX, QFX or CSV) into the open data file,
// without any window: the file is read into statements (engine/ustatement.h),
// each statement is given a book account (remembered in the data file), each
// row gets a state against the book, and Process stores the ticked rows in
// one store transaction, or nothing.
#include "engine/ucsvreader.h"
#include "engine/ustatement.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TOfxCheck;

enum class TStatementRowState { New, AlreadyImported, PossibleDuplicate };

// "New", "Already imported", "Possible duplicate".
QString StatementRowStateText(TStatementRowState state);

struct TStatementPreviewRow {
  TStatementRowState state = TStatementRowState::New;
  bool ticked = true;
};

struct TStatementImportResult {
  enum class TOutcome { Done, Failed, Cancelled };
  TOutcome outcome = TOutcome::Failed;
  QString message;
  int errorLine = 0;
  int imported = 0;
  int skippedAlreadyImported = 0;  // unticked rows that were "Already imported"
  int skippedByUser = 0;           // every other unticked row
  int payeesCreated = 0;
  // The account that received the latest stored row, and that row's date.
  std::int32_t latestAccount = -1;
  QDate latestDate;

  bool Ok() const { return outcome == TOutcome::Done; }
};

// Rows handled so far and their total; false cancels (all rolled back).
using TStatementProgress = std::function<bool(int done, int total)>;

struct TStatementBalance {
  bool available = false;  // the statement gives a ledger balance and its date
  QDate date;
  Money ledger;  // as the bank says
  Money book;    // the account's balance in the book on that date
  bool Differs() const { return available && ledger != book; }
};

class TStatementImport {
 public:
  TStatementImport();
  ~TStatementImport();
  TStatementImport(const TStatementImport&) = delete;
  TStatementImport& operator=(const TStatementImport&) = delete;

  // Reads a file; the kind is decided by content. False with Error() set
  // when it cannot be read (a damaged OFX file, a CSV row the guessed
  // mapping cannot read). A CSV file stays loaded (CsvLoaded()) even then, so
  // the mapping can be changed. `progress` hears from the reading (for OFX
  // the structural reading, over the whole range); when it stops the
  // reading, nothing stays loaded and ReadCancelled() tells so.
  // An OFX file is loaded once its structure has been read: libofx's check
  // of it (engine/uofxreader.h) goes on on a thread of its own; CheckStatus
  // tells its outcome, and Process stores nothing before it has agreed.
  bool LoadFile(const QString& path, const TReadProgress& progress = {});
  bool LoadBytes(const QByteArray& bytes, const QString& fileName, int currentYear,
                 const TReadProgress& progress = {});
  bool ReadCancelled() const { return m_readCancelled; }

  // libofx's check of the loaded OFX file. Running: not ended yet (or
  // stopped by a cancelled Process: it starts again with the next Process).
  // Passed: it agreed, and what libofx read where the file's text left a
  // payee or note empty is in the rows (CheckChangedRows() then tells,
  // and the states of those statements were worked out again). Failed: the
  // file is no longer loaded and Error() says why, as a reading refusal.
  enum class TCheckStatus { None, Running, Passed, Failed };
  TCheckStatus CheckStatus();
  bool CheckChangedRows() const { return m_checkChangedRows; }
  void Clear();
  bool Running() const { return m_running; }

  QString Error() const { return m_error; }
  int ErrorLine() const { return m_errorLine; }
  QString FileName() const { return m_fileName; }
  bool Loaded() const { return m_file.has_value(); }
  bool IsCsv() const { return m_format == TStatementFormat::Csv; }
  bool CsvLoaded() const { return IsCsv() && !m_bytes.isEmpty(); }
  const TStatementFile* File() const { return m_file ? &*m_file : nullptr; }
  int StatementCount() const { return m_file ? static_cast<int>(m_file->statements.size()) : 0; }
  const TStatement& Statement(int i) const { return m_file->statements[static_cast<size_t>(i)]; }

  // CSV: the mapping in use and its name. SetMapping re-reads the file;
  // false with Error() naming the first unreadable line. `progress` hears
  // from the re-read as from LoadFile's; a Cancel there unloads the file
  // (ReadCancelled), as a cancelled reading does.
  const TCsvMapping& Mapping() const { return m_mapping; }
  QString MappingName() const { return m_mappingName; }
  void SetMappingName(const QString& name) { m_mappingName = name.trimmed(); }
  bool SetMapping(const TCsvMapping& mapping, const TReadProgress& progress = {});
  QByteArray Bytes() const { return m_bytes; }

  // The book account of each statement (-1 when none yet). Setting one
  // works the rows' states out again; for CSV it applies the mapping used
  // last for that account when the mapping in use was only guessed; its
  // trial read and re-read report to `progress` (a Cancel in the trial
  // keeps the guess, one in the re-read unloads the file).
  std::int32_t Account(int statement) const;
  void SetAccount(int statement, std::int32_t accountId, const TReadProgress& progress = {});

  const std::vector<TStatementPreviewRow>& Rows(int statement) const {
    return m_rows[static_cast<size_t>(statement)];
  }
  void SetTicked(int statement, int row, bool ticked);
  // Works every row's state out again from the book; ticks New rows only.
  void Refresh();

  // The ledger balance beside the book's balance on its date.
  TStatementBalance Balance(int statement) const;

  // Stores the ticked rows of every statement in one store transaction, with
  // the account links and the CSV mapping. Any failure stores nothing. While
  // libofx's check of an OFX file runs on, the rows are stored beside it and
  // the commit waits for it (the progress is called meanwhile, and stopping
  // it stops the check); a refusal by it fails the import as a reading would.
  TStatementImportResult Process(const TStatementProgress& progress = {});

  // Saved CSV mappings, by name (names compared without regard to case).
  static QStringList MappingNames();
  static std::optional<TCsvMapping> SavedMapping(const QString& name);
  // The mapping used last for an account; empty when none.
  static QString LastMappingFor(std::int32_t accountId);

 private:
  bool Busy();
  // Collects an ended check (CheckStatus's outcomes); Running otherwise.
  TCheckStatus CollectCheck();
  void StopCheck();
  TStatementImportResult ProcessOnce(const TStatementProgress& progress, bool& redo);
  bool ReadCsvNow(const TReadProgress& progress = {});
  // Forgets the file whose reading was stopped; false.
  bool Cancelled();
  void LoadLinks();
  void StatesOf(int statement);

  bool m_running = false;
  bool m_readCancelled = false;
  TStatementFormat m_format = TStatementFormat::Ofx;
  QByteArray m_bytes;  // a CSV file's bytes, kept for a new mapping
  QString m_fileName;
  int m_currentYear = 2000;
  std::optional<TStatementFile> m_file;
  QByteArray m_ofxBytes;  // what the check reads
  std::unique_ptr<TOfxCheck> m_check;
  bool m_checkChangedRows = false;
  QString m_error;
  int m_errorLine = 0;
  TCsvMapping m_mapping;
  QString m_mappingName;
  bool m_mappingGuessed = true;
  std::vector<std::int32_t> m_accounts;
  std::vector<std::vector<TStatementPreviewRow>> m_rows;
};

// The result line: "Stored: 12. Skipped as already imported: 3. Skipped by you: 1."
QString StatementResultText(const TStatementImportResult& result);
