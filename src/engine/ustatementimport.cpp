/*
 * Reads the bytes of a bank statement into rows, compares them with the book and writes the ticked
 * ones in one store transaction. A load fills m_file, LoadLinks proposes an account for each
 * statement, and Refresh works out each row's state and tick; m_accounts and m_rows are indexed
 * like m_file->statements. For OFX a check goes on beside this on its own thread, reading
 * m_ofxBytes, and CollectCheck takes its outcome in, through CheckStatus or Process. m_running
 * stays set while a reading or an import calls back into the window, and the public calls that
 * would change the loaded file refuse to work meanwhile.
 */
#include "engine/ustatementimport.h"

#include "engine/uitemstore.h"
#include "engine/ulookups.h"
#include "engine/uofxreader.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/uschema.h"
#include "store/uscopeguard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QDate DateOf(const TQifDate& d) { return QDate(d.year, d.month, d.day); }
// The text is compared with the dates in the data file, both as a query bound and as part of a
// TKeptKey, so both overloads must give the same form. Year-first text also sorts as the dates do,
// which BETWEEN relies on.
std::string IsoOf(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
// "2024-01-05", without a QDate and a QString for each of many rows.
std::string IsoOf(const TQifDate& d) {
  // A four-digit year needs 10 characters and the ending zero; snprintf cuts anything longer to
  // the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

const char* SourceOf(TStatementFormat f) { return f == TStatementFormat::Ofx ? "OFX" : "CSV"; }

// What a kept row is known by: OFX by the bank's id, CSV (and an OFX row
// without an id) by the payee text as the file wrote it.
std::string RowKeyOf(TStatementFormat f, const TStatementRow& r) {
  // The "payee:" prefix keeps a payee text apart from a bank id: a payee "123" becomes "payee:123"
  // and cannot meet the id "123". CSV needs no prefix, as its rows are stored under another
  // Source. The keys stay in tbImportedRow, so a changed form would no longer recognise rows
  // imported before.
  if (f == TStatementFormat::Ofx && !r.fitId.empty()) return r.fitId;
  return f == TStatementFormat::Ofx ? "payee:" + r.payee : r.payee;
}

// The payee as it is stored: cut to the lists' length.
QString PayeeNameOf(const TStatementRow& r) { return ItemNameOf(r.payee); }

// LoadLinks looks the key up and ProcessOnce stores it, so both must build it here. A CSV
// statement is linked through the name of its mapping instead of a bank's account id.
std::string LinkKeyOf(TStatementFormat f, const TStatement& s, const QString& mappingName) {
  if (f == TStatementFormat::Ofx) return s.bankId + "/" + s.accountId;
  return NameKeyUtf8(mappingName);
}

using TKeptKey = std::tuple<std::string, std::string, std::int64_t>;  // row key, date, amount

// Thrown when the progress returns false during the writes, so that the unwinding leaves the store
// transaction uncommitted. It is no std::exception, which keeps it apart from real failures.
struct TCancelled {};
// libofx's check ended in a refusal, or with rows to change: rolled back.
struct TCheckEnded {};

// A reading's refusal as the user sees it: the file's name, why, the line.
QString RefusalText(const QString& fileName, const std::string& why, int line) {
  QString text = QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), FromUtf8(why));
  if (line > 0) text += QStringLiteral(" (line %1)").arg(line);
  return text;
}

TStatementImportResult Failure(const QString& message, int line = 0) {
  TStatementImportResult r;
  r.message = message;
  r.errorLine = line;
  return r;
}

// An id chosen or remembered earlier may belong to an account deleted since. A database error is
// thrown on to the caller.
bool AccountExists(std::int32_t id) {
  TQuery q = DM().Query("SELECT 1 FROM tbAccount WHERE AccountId=:AccountId");
  q->bind(":AccountId", id);
  return q->executeStep();
}

}  // namespace

QString StatementRowStateText(TStatementRowState state) {
  switch (state) {
    case TStatementRowState::New:
      return QStringLiteral("New");
    case TStatementRowState::AlreadyImported:
      return QStringLiteral("Already imported");
    case TStatementRowState::PossibleDuplicate:
      return QStringLiteral("Possible duplicate");
  }
  return {};
}

// Constructor and destructor are defined here because the header only declares TOfxCheck, and
// unique_ptr needs the complete type to destroy it.
TStatementImport::TStatementImport() = default;

TStatementImport::~TStatementImport() { StopCheck(); }

// The order matters: the check reads m_ofxBytes through a view, so it is stopped and destroyed
// before the bytes are let go.
void TStatementImport::StopCheck() {
  if (m_check) m_check->Stop();
  m_check.reset();
  m_ofxBytes.clear();
}

// Passed and Failed are each told once: both drop the check, and the next call gives None. A
// stopped check counts as Running here, since only Agreed and Failed are taken as ends.
TStatementImport::TCheckStatus TStatementImport::CollectCheck() {
  if (!m_check) return TCheckStatus::None;
  const TOfxCheck::TState state = m_check->State();
  if (state != TOfxCheck::TState::Agreed && state != TOfxCheck::TState::Failed)
    return TCheckStatus::Running;
  m_check->WaitFor(std::chrono::milliseconds(0));
  if (state == TOfxCheck::TState::Failed) {
    // The reason and line are copied first, because StopCheck destroys the object that holds them.
    const std::string why = m_check->Error();
    const int line = m_check->ErrorLine();
    StopCheck();
    m_file.reset();
    m_accounts.clear();
    m_rows.clear();
    m_error = RefusalText(m_fileName, why, line);
    m_errorLine = line;
    return TCheckStatus::Failed;
  }
  // Fill needs both the live check and the loaded file, so it comes before StopCheck.
  m_checkChangedRows = m_check->Fill(*m_file);
  StopCheck();
  if (m_checkChangedRows) {
    // A filled payee may change a row's state; a row whose state stays keeps its tick.
    const auto before = m_rows;
    // Refresh sets every tick anew, so the user's ticks survive only through the copy taken before
    // it. A New row the user unticked stays unticked if it is still New; if it has become a
    // possible duplicate, the fresh state and tick stand.
    Refresh();
    for (size_t si = 0; si < m_rows.size() && si < before.size(); ++si)
      for (size_t ri = 0; ri < m_rows[si].size() && ri < before[si].size(); ++ri)
        if (m_rows[si][ri].state == before[si][ri].state) m_rows[si][ri] = before[si][ri];
  }
  return TCheckStatus::Passed;
}

// While m_running is set, a reading or ProcessOnce may be in the middle of m_file and m_rows.
// Collecting the check then could change or unload them, so a call from within a progress callback
// only learns whether there is a check.
TStatementImport::TCheckStatus TStatementImport::CheckStatus() {
  if (m_running) return m_check ? TCheckStatus::Running : TCheckStatus::None;
  return CollectCheck();
}

// Also replaces Error() when it refuses, so the caller can show the reason.
bool TStatementImport::Busy() {
  if (m_running) m_error = QStringLiteral("An import is being processed: wait until it ends.");
  return m_running;
}

// m_format and m_currentYear keep their values; LoadBytes sets both before it uses them.
void TStatementImport::Clear() {
  if (Busy()) return;
  StopCheck();
  m_checkChangedRows = false;
  m_file.reset();
  m_bytes.clear();
  m_fileName.clear();
  m_error.clear();
  m_errorLine = 0;
  m_readCancelled = false;
  m_mapping = TCsvMapping();
  m_mappingName.clear();
  m_mappingGuessed = true;
  m_accounts.clear();
  m_rows.clear();
}

// Clearing first means that a file that cannot be opened leaves nothing of the former one loaded.
// The current year is taken from the clock here and handed on, so LoadBytes itself does not depend
// on today's date.
bool TStatementImport::LoadFile(const QString& path, const TReadProgress& progress) {
  if (Busy()) return false;
  Clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    m_error = QStringLiteral("The file %1 cannot be opened: %2").arg(path, f.errorString());
    return false;
  }
  const QByteArray bytes = f.readAll();
  // readAll returns what it got before an error, so only error() tells a cut-off reading from a
  // whole one.
  if (f.error() != QFileDevice::NoError) {
    m_error = QStringLiteral("The file %1 cannot be read: %2").arg(path, f.errorString());
    return false;
  }
  return LoadBytes(bytes, path, QDate::currentDate().year(), progress);
}

bool TStatementImport::LoadBytes(const QByteArray& bytes, const QString& fileName, int currentYear,
                                 const TReadProgress& progress) {
  if (Busy()) return false;
  // Must come before the flag is set: Clear refuses to work while m_running is true.
  Clear();
  // Nothing else may start while the progress lets the window answer.
  const tw::TFlagScope running(m_running);
  m_fileName = fileName;
  m_currentYear = currentYear;
  const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
  m_format = StatementFormatOf(view);
  if (m_format == TStatementFormat::Ofx) {
    // The check reads the bytes on its thread: they are kept, unchanged, until it ends.
    m_ofxBytes = bytes;
    // The structure is nine tenths of the progress, the links and states the rest.
    TReadProgress structure;
    // 50 of 100 is passed on as 45 of 100; the full total is reported only after Refresh.
    if (progress) structure = [&](int done, int total) { return progress(done * 9 / 10, total); };
    TOfxReading reading = ReadOfxStructure(
        std::string_view(m_ofxBytes.constData(), static_cast<size_t>(m_ofxBytes.size())),
        structure);
    TStatementReadResult& r = reading.result;
    if (r.cancelled || !r.file) m_ofxBytes.clear();
    if (r.cancelled) return Cancelled();
    if (!r.file) {
      m_error = RefusalText(fileName, r.error, r.errorLine);
      m_errorLine = r.errorLine;
      return false;
    }
    m_file = std::move(r.file);
    m_check = std::move(reading.check);
    // Started before the links and states are worked out, so that it runs beside them.
    m_check->Start();
    LoadLinks();
    Refresh();
    // The last report can still cancel; Cancelled then also stops the check that has just been
    // started.
    if (progress && !progress(kReadProgressTotal, kReadProgressTotal)) return Cancelled();
    return true;
  }
  m_bytes = bytes;
  // A file of nothing but white space counts as empty. Its bytes are dropped again, so CsvLoaded()
  // stays false and no mapping can be tried on it.
  if (bytes.trimmed().isEmpty()) {
    m_bytes.clear();
    m_error = QStringLiteral("%1: the file is empty.").arg(QFileInfo(fileName).fileName());
    return false;
  }
  // The guess stands unless a saved mapping fits below. The loop goes from the last used to the
  // oldest and takes the first that fits.
  m_mapping = GuessCsvMapping(view);
  // A saved mapping made for a file with this header.
  try {
    TQuery q =
        DM().Query("SELECT MappingName, Definition FROM tbCsvMapping ORDER BY LastUsed DESC");
    while (q->executeStep()) {
      const auto saved = TCsvMapping::FromText(q->getColumn(1).getString());
      // The file's header is read by the rules of the saved mapping itself before the two are
      // compared. A mapping saved without a header is passed over, as it would fit any file whose
      // header text comes out empty.
      if (!saved || saved->headerText.empty() || CsvHeaderText(view, *saved) != saved->headerText)
        continue;
      m_mapping = *saved;
      m_mappingName = QString::fromUtf8(q->getColumn(0).getText());
      m_mappingGuessed = false;
      break;
    }
  } catch (const std::exception&) {
    // A file without the tables reads as having no mappings.
  }
  return ReadCsvNow(progress);
}

// Clears by hand instead of calling Clear, which would refuse because the readings that end here
// hold m_running. It also has to leave m_readCancelled set. The false it returns lets a caller end
// with "return Cancelled()".
bool TStatementImport::Cancelled() {
  StopCheck();
  m_file.reset();
  m_bytes.clear();
  m_accounts.clear();
  m_rows.clear();
  m_readCancelled = true;
  m_error =
      QStringLiteral("The reading of %1 was cancelled.").arg(QFileInfo(m_fileName).fileName());
  return false;
}

// Expects the caller to hold m_running. After a refusal m_bytes and m_accounts remain, so another
// mapping can be tried without choosing the account again.
bool TStatementImport::ReadCsvNow(const TReadProgress& progress) {
  m_error.clear();
  m_errorLine = 0;
  m_file.reset();
  m_rows.clear();
  const std::string_view view(m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
  TStatementReadResult r = ReadCsv(view, m_mapping, m_currentYear, progress);
  if (r.cancelled) return Cancelled();
  if (!r.file) {
    m_error = FromUtf8(r.error);
    m_errorLine = r.errorLine;
    return false;
  }
  m_file = std::move(r.file);
  // With the same number of statements the accounts already chosen are kept; LoadLinks would
  // replace them with the remembered ones or -1.
  if (m_accounts.size() != m_file->statements.size()) LoadLinks();
  Refresh();
  return true;
}

// A mapping set by hand no longer counts as guessed, so SetAccount will not put a saved one in its
// place, even when this reading fails.
bool TStatementImport::SetMapping(const TCsvMapping& mapping, const TReadProgress& progress) {
  if (Busy() || !CsvLoaded()) return false;
  const tw::TFlagScope running(m_running);
  m_mapping = mapping;
  m_mappingGuessed = false;
  return ReadCsvNow(progress);
}

// The join leaves out links to accounts that no longer exist. Such a statement keeps -1, as does
// one without a link or whose query fails, and the user has to choose.
void TStatementImport::LoadLinks() {
  m_accounts.assign(m_file ? m_file->statements.size() : 0, -1);
  for (size_t i = 0; i < m_accounts.size(); ++i) {
    // Without a mapping name a CSV file has no key to look up.
    if (m_format == TStatementFormat::Csv && m_mappingName.isEmpty()) continue;
    try {
      TQuery q = DM().Query(
          "SELECT l.AccountId FROM tbStatementLink l JOIN tbAccount a ON a.AccountId=l.AccountId "
          "WHERE l.Kind=:Kind AND l.LinkKey=:LinkKey");
      q->bind(":Kind", SourceOf(m_format));
      q->bind(":LinkKey", LinkKeyOf(m_format, m_file->statements[i], m_mappingName));
      if (q->executeStep()) m_accounts[i] = q->getColumn(0).getInt();
    } catch (const std::exception&) {
    }
  }
}

// An index out of range gives -1 as well, so callers need only test for a negative account.
std::int32_t TStatementImport::Account(int statement) const {
  return statement >= 0 && statement < static_cast<int>(m_accounts.size())
             ? m_accounts[static_cast<size_t>(statement)]
             : -1;
}

void TStatementImport::SetAccount(int statement, std::int32_t accountId,
                                  const TReadProgress& progress) {
  if (m_running || statement < 0 || statement >= static_cast<int>(m_accounts.size())) return;
  m_accounts[static_cast<size_t>(statement)] = accountId;
  if (IsCsv() && m_mappingGuessed && accountId >= 0) {
    const QString last = LastMappingFor(accountId);
    if (const auto saved = last.isEmpty() ? std::nullopt : SavedMapping(last)) {
      const tw::TFlagScope running(m_running);
      // The trial read is the first half of the bar, the re-read the second.
      const auto half = [&progress](int from) -> TReadProgress {
        if (!progress) return {};
        // With a total of 100, the trial read reports 0 to 50 and the re-read, starting from 50,
        // reports 50 to 100.
        return [&progress, from](int done, int total) { return progress(from + done / 2, total); };
      };
      // Taken only when it reads the file; the guess stays otherwise (also
      // after a Cancel in the trial read).
      const std::string_view view(m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
      const TStatementReadResult trial = ReadCsv(view, *saved, m_currentYear, half(0));
      if (trial.file) {
        m_mapping = *saved;
        m_mappingName = last;
        m_mappingGuessed = false;
        // The result is not needed, as a refusal or Cancel leaves its traces in m_error and
        // m_readCancelled. StatesOf is skipped because a successful re-read refreshes all
        // statements.
        ReadCsvNow(half(kReadProgressTotal / 2));
        return;
      }
    }
  }
  StatesOf(statement);
}

// The state does not limit the tick: a row shown as already imported can be ticked, and Process
// then stores it again. Indexes out of range are ignored.
void TStatementImport::SetTicked(int statement, int row, bool ticked) {
  if (m_running || statement < 0 || statement >= static_cast<int>(m_rows.size())) return;
  auto& rows = m_rows[static_cast<size_t>(statement)];
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  rows[static_cast<size_t>(row)].ticked = ticked;
}

void TStatementImport::Refresh() {
  m_rows.assign(m_file ? m_file->statements.size() : 0, {});
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) StatesOf(i);
}

// Counts equal rows in the book and uses up one count for each statement row that meets it. If two
// equal rows were kept and the statement has three, the first two become AlreadyImported and the
// third goes on to the comparison with typed rows. Without an account all rows stay New and
// ticked.
void TStatementImport::StatesOf(int statement) {
  const TStatement& s = m_file->statements[static_cast<size_t>(statement)];
  auto& rows = m_rows[static_cast<size_t>(statement)];
  rows.assign(s.rows.size(), TStatementPreviewRow());
  const std::int32_t account = Account(statement);
  if (account < 0 || s.rows.empty()) return;
  // The earliest and latest day are searched for, since the rows need not be in date order; they
  // limit both queries to the days of the statement.
  QDate first = DateOf(s.rows.front().date), last = first;
  for (const TStatementRow& r : s.rows) {
    first = std::min(first, DateOf(r.date));
    last = std::max(last, DateOf(r.date));
  }
  try {
    // Rows an earlier import kept, one to one.
    std::map<TKeptKey, int> kept;
    {
      // Source is part of the condition because row keys are built differently for OFX and CSV.
      TQuery q = DM().Query(
          "SELECT RowKey, TransactionDate, Amount FROM tbImportedRow WHERE AccountId=:AccountId "
          "AND "
          "Source=:Source AND TransactionDate BETWEEN :First AND :Last");
      q->bind(":AccountId", account);
      q->bind(":Source", SourceOf(m_format));
      q->bind(":First", IsoOf(first));
      q->bind(":Last", IsoOf(last));
      while (q->executeStep())
        ++kept[{q->getColumn(0).getString(), q->getColumn(1).getString(),
                ColumnMoney(q->getColumn(2)).Ticks()}];
    }
    // Rows of the book that no import brought in, by day, amount and payee.
    std::map<TKeptKey, int> typed;
    {
      // The left join keeps transactions without a payee; their missing key is counted as an empty
      // one.
      TQuery q = DM().Query(
          "SELECT p.PayeeNameKey, t.TransactionDate, t.Amount FROM tbTransactions t "
          "LEFT JOIN tbPayee p ON p.PayeeId=t.PayeeId "
          "WHERE t.AccountId=:AccountId AND t.TransactionDate BETWEEN :First AND :Last "
          "AND NOT EXISTS (SELECT 1 FROM tbImportedRow i WHERE i.TransactionId=t.TransactionId)");
      q->bind(":AccountId", account);
      q->bind(":First", IsoOf(first));
      q->bind(":Last", IsoOf(last));
      while (q->executeStep()) {
        const SQLite::Column payee = q->getColumn(0);
        ++typed[{payee.isNull() ? std::string() : payee.getString(), q->getColumn(1).getString(),
                 ColumnMoney(q->getColumn(2)).Ticks()}];
      }
    }
    for (size_t i = 0; i < s.rows.size(); ++i) {
      const TStatementRow& r = s.rows[i];
      const std::string day = IsoOf(r.date);
      auto k = kept.find({RowKeyOf(m_format, r), day, r.amount.Ticks()});
      // Kept rows are tried before typed ones, so a row an import is known to have brought in is
      // not also taken for a possible duplicate and does not use up a typed row.
      if (k != kept.end() && k->second > 0) {
        --k->second;
        rows[i] = {TStatementRowState::AlreadyImported, false};
        continue;
      }
      // The payee is cut as for storing before its key is made; otherwise a long name in the file
      // would not meet its shortened form in the book.
      auto t = typed.find({NameKeyUtf8(PayeeNameOf(r)), day, r.amount.Ticks()});
      if (t != typed.end() && t->second > 0) {
        --t->second;
        rows[i] = {TStatementRowState::PossibleDuplicate, false};
      }
    }
  } catch (const std::exception&) {
    // States stay New: Process reads the book again and fails with the reason.
  }
}

TStatementBalance TStatementImport::Balance(int statement) const {
  TStatementBalance b;
  if (!m_file || statement < 0 || statement >= StatementCount()) return b;
  const TStatement& s = Statement(statement);
  const std::int32_t account = Account(statement);
  if (!s.ledgerBalance || !s.ledgerDate || account < 0) return b;
  b.date = DateOf(*s.ledgerDate);
  b.ledger = *s.ledgerBalance;
  try {
    // available is set only after the book has been read, so Differs() stays false if that fails.
    b.book = PreviousBalance(account, b.date);
    b.available = true;
  } catch (const std::exception&) {
  }
  return b;
}

TStatementImportResult TStatementImport::Process(const TStatementProgress& progress) {
  if (m_running)
    return Failure(QStringLiteral("An import is being processed: wait until it ends."));
  const tw::TFlagScope running(m_running);
  // A second round follows when the check agreed but filled in rows. ProcessOnce has collected and
  // dropped that check by then, so the next round stores the changed rows without waiting for it.
  for (;;) {
    // Rows libofx's check filled in may change states: stored again, from the start.
    bool redo = false;
    TStatementImportResult r = ProcessOnce(progress, redo);
    if (!redo) return r;
  }
}

TStatementImportResult TStatementImport::ProcessOnce(const TStatementProgress& progress,
                                                     bool& redo) {
  // CollectCheck is called directly, since CheckStatus only answers Running during an import. It
  // must come before the reference to *m_file is taken, because a refusal unloads the file.
  if (CollectCheck() == TCheckStatus::Failed) return Failure(m_error, m_errorLine);
  if (!m_file)
    return Failure(m_error.isEmpty() ? QStringLiteral("No statement has been read.") : m_error,
                   m_errorLine);
  const TStatementFile& f = *m_file;

  // Everything that can refuse the import is checked before the first write.
  int total = 0;
  // What the ticked rows add to each account's totals: none may leave 64 bits.
  std::map<std::int32_t, unsigned __int128> movement;
  for (size_t si = 0; si < f.statements.size(); ++si) {
    const TStatement& s = f.statements[si];
    bool any = false;
    for (size_t ri = 0; ri < s.rows.size(); ++ri) {
      if (!m_rows[si][ri].ticked) continue;
      any = true;
      ++total;
      if (!IsStorableAmount(s.rows[ri].amount))
        return Failure(QStringLiteral("Line %1: %2")
                           .arg(s.rows[ri].line)
                           .arg(AmountTooLargeText(s.rows[ri].amount)),
                       s.rows[ri].line);
      // Sizes are added without their signs: -5 and 3 give 8, so room is asked for the worst order
      // of the rows. The amount is widened before it is negated, as the lowest 64-bit value has no
      // positive counterpart. Statements that share an account add to one sum.
      movement[m_accounts[si]] += s.rows[ri].amount.Ticks() < 0
                                      ? -static_cast<__int128>(s.rows[ri].amount.Ticks())
                                      : s.rows[ri].amount.Ticks();
    }
    // A statement with no ticked row may be left without an account.
    if (!any) continue;
    const std::int32_t account = m_accounts[si];
    const QString shown =
        IsCsv() ? QFileInfo(m_fileName).fileName() : FromUtf8(s.MaskedAccountId());
    try {
      if (account < 0 || !AccountExists(account))
        return Failure(QStringLiteral("Choose a book account for the statement of %1.").arg(shown));
    } catch (const std::exception& e) {
      return Failure(QString::fromUtf8(e.what()));
    }
  }
  try {
    for (const auto& [account, added] : movement) CheckBalanceRoom(account, added);
  } catch (const std::exception& e) {
    return Failure(QString::fromUtf8(e.what()));
  }
  // An unnamed mapping takes the name of the chosen account; without a name neither the mapping
  // nor the link would be saved below.
  if (IsCsv() && m_mappingName.isEmpty() && Account(0) >= 0)
    m_mappingName = NameById(NameTables::Accounts, Account(0));

  // A check stopped by a cancelled import reads the file again.
  if (m_check && m_check->State() == TOfxCheck::TState::Stopped) m_check->Start();

  TStatementImportResult result;
  // Declared outside the try so that the handlers can name the row being stored. Zero means that
  // no row is to blame.
  int rowLine = 0;
  try {
    // Any throw below unwinds this without Commit, which takes back rows, new payees, links and
    // the mapping together.
    TStoreTransaction tx;
    const std::int32_t noCategory = EmptyItemId(TItemKind::Category);
    TItemFinder payees(TItemKind::Payee);
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    const auto report = [&] {
      clock.restart();
      return progress(done, total);
    };
    if (progress && !report()) throw TCancelled();
    TQuery keep = DM().Query(
        "INSERT INTO tbImportedRow (AccountId, Source, RowKey, TransactionDate, Amount, "
        "TransactionId) "
        "VALUES (:AccountId, :Source, :RowKey, :TransactionDate, :Amount, :TransactionId)");
    for (size_t si = 0; si < f.statements.size(); ++si) {
      const TStatement& s = f.statements[si];
      const std::int32_t account = m_accounts[si];
      TAccountCurrency currency;
      bool any = false;
      for (size_t ri = 0; ri < s.rows.size(); ++ri) {
        const TStatementPreviewRow& p = m_rows[si][ri];
        // Only rows known as imported have a count of their own; a possible duplicate left
        // unticked counts as skipped by the user.
        if (!p.ticked) {
          if (p.state == TStatementRowState::AlreadyImported)
            ++result.skippedAlreadyImported;
          else
            ++result.skippedByUser;
          continue;
        }
        const TStatementRow& r = s.rows[ri];
        rowLine = r.line;
        // Looked up at the first ticked row, because only statements with ticked rows were checked
        // to have an existing account.
        if (!any) {
          currency = AccountCurrencyOf(account);
          any = true;
        }
        TTransaction t;
        t.TransactionDate = DateOf(r.date);
        t.PayeeId = payees.Id(r.payee, r.amount.Ticks() < 0);
        t.CategoryId = noCategory;
        t.strNote = FromUtf8(r.note);
        t.Amount = r.amount;
        t.AccountId = account;
        t.OtherAccountID = -1;
        const std::int32_t id = InsertResolvedTransaction(t, currency, currency, Money());
        keep->bind(":AccountId", account);
        keep->bind(":Source", SourceOf(m_format));
        // The key comes from the file's row, not from the stored payee, so the row is still
        // recognised after the payee has been renamed in the book.
        keep->bind(":RowKey", RowKeyOf(m_format, r));
        keep->bind(":TransactionDate", IsoOf(r.date));
        keep->bind(":Amount", static_cast<int64_t>(r.amount.Ticks()));
        // This id is how StatesOf leaves the transaction out of the rows that no import brought
        // in.
        keep->bind(":TransactionId", id);
        keep->exec();
        // The statement is prepared once and has to be reset before it can be bound and run for
        // the next row.
        keep->reset();
        ++result.imported;
        // With equal dates the later row wins, hence >= and not >.
        if (!result.latestDate.isValid() || t.TransactionDate >= result.latestDate) {
          result.latestDate = t.TransactionDate;
          result.latestAccount = account;
        }
        ++done;
        // Reports at most about every 50 ms, and at the last row in any case, so that many small
        // rows do not spend their time in the window.
        if (progress && (clock.elapsed() >= 50 || done == total) && !report()) throw TCancelled();
      }
      // From here a failure concerns the link or the mapping and must not be blamed on the last
      // row.
      rowLine = 0;
      // The link is remembered for the next statement of that account.
      if (account >= 0 &&
          (m_format == TStatementFormat::Ofx ? !s.accountId.empty() : !m_mappingName.isEmpty())) {
        // Also runs for a statement with an account but no ticked rows, so the choice of account
        // is remembered even then.
        TQuery link = DM().Query(
            "INSERT INTO tbStatementLink (Kind, LinkKey, AccountId) VALUES (:Kind, :LinkKey, "
            ":AccountId) "
            "ON CONFLICT (Kind, LinkKey) DO UPDATE SET AccountId=excluded.AccountId");
        link->bind(":Kind", SourceOf(m_format));
        link->bind(":LinkKey", LinkKeyOf(m_format, s, m_mappingName));
        link->bind(":AccountId", account);
        link->exec();
      }
    }
    if (IsCsv() && !m_mappingName.isEmpty()) {
      TCsvMapping saved = m_mapping;
      const std::string_view view(m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
      // The header of this very file is saved with the mapping; LoadBytes compares it to recognise
      // the next file of the same kind.
      saved.headerText = CsvHeaderText(view, saved);
      // LastUsed is a running number, not a time: the first mapping gets 1, and after a highest
      // value of 7 the next gets 8. Saving under an existing key replaces that mapping and makes
      // it the latest.
      TQuery q = DM().Query(
          "INSERT INTO tbCsvMapping (MappingKey, MappingName, Definition, AccountId, LastUsed) "
          "VALUES (:MappingKey, :MappingName, :Definition, :AccountId, "
          "(SELECT coalesce(max(LastUsed), 0) + 1 FROM tbCsvMapping)) "
          "ON CONFLICT (MappingKey) DO UPDATE SET MappingName=excluded.MappingName, "
          "Definition=excluded.Definition, AccountId=excluded.AccountId, "
          "LastUsed=excluded.LastUsed");
      q->bind(":MappingKey", NameKeyUtf8(m_mappingName));
      q->bind(":MappingName", m_mappingName.toStdString());
      q->bind(":Definition", saved.Text());
      q->bind(":AccountId", Account(0));
      q->exec();
    }
    // Nothing is committed before libofx's check has agreed; while it runs
    // on, the window answers and Cancel stops it.
    if (m_check) {
      // Each wait of 50 ms without an end gives the progress a turn. Without a progress the loop
      // simply waits.
      while (!m_check->WaitFor(std::chrono::milliseconds(50)))
        if (progress && !report()) throw TCancelled();
      // When the check has changes, the rows just inserted lack what it filled in, so they are
      // rolled back even though it agreed.
      if (m_check->State() != TOfxCheck::TState::Agreed || m_check->Changes()) throw TCheckEnded();
      CollectCheck();
    }
    result.payeesCreated = payees.Created();
    tx.Commit();
  } catch (const TCheckEnded&) {
    // Rolled back; a refusal unloads the file, rows libofx filled in are stored anew.
    if (CollectCheck() == TCheckStatus::Failed) return Failure(m_error, m_errorLine);
    // Process ignores the empty result returned with this and starts over.
    redo = true;
    return {};
  } catch (const TCancelled&) {
    // The check is stopped but not dropped, and its bytes stay, so the file remains loaded and the
    // next Process can start it again. A check that has already ended keeps its outcome.
    if (m_check && m_check->State() == TOfxCheck::TState::Running) m_check->Stop();
    TStatementImportResult r;
    r.outcome = TStatementImportResult::TOutcome::Cancelled;
    r.message = QStringLiteral("The import was cancelled: nothing was stored.");
    return r;
  } catch (const std::exception& e) {
    if (rowLine > 0)
      return Failure(QStringLiteral("Line %1: the row cannot be stored: %2")
                         .arg(rowLine)
                         .arg(QString::fromUtf8(e.what())),
                     rowLine);
    return Failure(QString::fromUtf8(e.what()));
  }
  result.outcome = TStatementImportResult::TOutcome::Done;
  // What was stored is now kept as imported (a second Import stores nothing
  // of it); the other rows keep their states.
  for (auto& rows : m_rows)
    for (TStatementPreviewRow& p : rows)
      if (p.ticked) p = {TStatementRowState::AlreadyImported, false};
  return result;
}

// Unlike the search in LoadBytes, a database error is thrown on to the caller here; the same holds
// for the two lookups below.
QStringList TStatementImport::MappingNames() {
  QStringList names;
  TQuery q = DM().Query("SELECT MappingName FROM tbCsvMapping ORDER BY LastUsed DESC");
  while (q->executeStep()) names << QString::fromUtf8(q->getColumn(0).getText());
  return names;
}

// Empty both when no mapping has that name and when the stored text cannot be read as one.
std::optional<TCsvMapping> TStatementImport::SavedMapping(const QString& name) {
  TQuery q = DM().Query("SELECT Definition FROM tbCsvMapping WHERE MappingKey=:MappingKey");
  q->bind(":MappingKey", NameKeyUtf8(name));
  if (!q->executeStep()) return std::nullopt;
  return TCsvMapping::FromText(q->getColumn(0).getString());
}

QString TStatementImport::LastMappingFor(std::int32_t accountId) {
  TQuery q = DM().Query(
      "SELECT MappingName FROM tbCsvMapping WHERE AccountId=:AccountId ORDER BY LastUsed DESC "
      "LIMIT 1");
  q->bind(":AccountId", accountId);
  return q->executeStep() ? QString::fromUtf8(q->getColumn(0).getText()) : QString();
}

QString StatementResultText(const TStatementImportResult& r) {
  return QStringLiteral("Stored: %1. Skipped as already imported: %2. Skipped by you: %3.")
      .arg(r.imported)
      .arg(r.skippedAlreadyImported)
      .arg(r.skippedByUser);
}
