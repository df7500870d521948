#pragma once
// Importing a QIF file into the open data file, without any window: the file
// is read into typed records (engine/uqifparser.h), each account the records
// land in is linked to an account of the data file, and Process writes every
// record in one store transaction, or nothing.
#include "engine/uqifparser.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

// One row of the account link list.
struct TQifLink {
  // As the list shows it: "[Bank]", "[Cash]", "[Credit Card]" for a section
  // without a name, the name of an "!Account" block ("Checking"), or a
  // transfer target as the file writes it ("[Savings]").
  QString fileAccount;
  QString account;  // the data file's account; empty until linked
};

struct TQifImportOptions {
  TQifDateOrder dateOrder = TQifDateOrder::MonthFirst;
  // "Skip transactions already in the book".
  bool skipDuplicates = true;
};

struct TQifImportResult {
  enum class TOutcome { Done, Failed, Cancelled };
  TOutcome outcome = TOutcome::Failed;
  QString message;             // why it failed: "Line 42: the date 13/45'03 cannot be read"
  int errorLine = 0;           // the file's line, 0 when the failure is not one line's
  int recordsRead = 0;         // every record of the file, those skipped included
  int imported = 0;            // records stored (a transfer, two rows, counts once)
  int skippedDuplicates = 0;   // records equal to a row the book already held
  int transfersSeenTwice = 0;  // second sights of a transfer named in both its accounts
  int payeesCreated = 0;
  int categoriesCreated = 0;
  int skippedSections = 0;   // sections that hold no bank transactions
  int skippedRecords = 0;    // records in them
  int splitRecords = 0;      // stored records that had splits (one amount in the first category)
  int namesCut = 0;          // payee and category names cut to kItemNameLength
  int windows1252Lines = 0;  // lines read as Windows-1252

  bool Ok() const { return outcome == TOutcome::Done; }
};

// Called while Process runs: steps done so far and their total (the days
// looked up for rows already in the book, then the records written).
// Returning false cancels: everything is rolled back.
using TQifProgress = std::function<bool(int done, int total)>;

class TQifImport {
 public:
  // Reads a file: starts afresh (no rows, links or first-record category of
  // an earlier file stay). False with Error() set when it cannot be read.
  // While Process runs (its progress callback may let the window handle
  // events) reading, clearing and linking are refused: they would pull the
  // records from under it.
  bool LoadFile(const QString& path);
  bool LoadBytes(const QByteArray& bytes, int currentYear);
  void Clear();
  bool Running() const { return m_running; }

  bool Loaded() const { return m_file.has_value(); }
  QString Error() const { return m_error; }
  int ErrorLine() const { return m_errorLine; }
  const TQifFile* File() const { return m_file ? &*m_file : nullptr; }
  int RecordCount() const { return m_file ? static_cast<int>(m_file->records.size()) : 0; }

  // The account link list: one row per account the records land in, each
  // once, in order of first appearance.
  const std::vector<TQifLink>& Links() const { return m_links; }
  // An empty name removes the link.
  void SetLink(int row, const QString& account);
  bool AllLinked() const;
  // The data file's account the file's first record goes into (empty until linked).
  QString FirstAccount() const;

  // The date order that reads every date of the file (month first when both do).
  TQifDateOrder GuessedDateOrder() const;

  // Writes the records into the open data file in one store transaction.
  // Refuses (Failed, nothing written) while a link is missing, when a linked
  // account no longer exists, or when a date cannot be read in the chosen
  // order; any error while writing rolls everything back.
  TQifImportResult Process(const TQifImportOptions& options, const TQifProgress& progress = {});

 private:
  bool Load(TQifParseResult parsed);
  void BuildLinks();
  int LinkFor(const QString& name, const QString& shown);

  bool Busy();

  bool m_running = false;
  std::optional<TQifFile> m_file;
  QString m_error;
  int m_errorLine = 0;
  std::vector<TQifLink> m_links;
  QHash<QString, int> m_linkKeys;  // link row of each name, case-folded
  std::vector<int> m_sectionLink;  // link of each section
  std::vector<int> m_targetLink;   // link of each record's transfer target, -1 when none
};

// The result line: "Records read: 123. Imported: 120. Skipped as already in the book: 3."
QString ImportResultText(const TQifImportResult& result);

// The message the window shows when Process is pressed with links missing.
inline const QString kQifLinksMissing = QStringLiteral("Please specify all account links");
