#pragma once
// Bank statements as read from an OFX/QFX or CSV file: plain C++ without Qt
// widgets or the data file, so the readers can be tested and fuzzed alone.
// Texts are UTF-8.
#include "engine/umoney.h"
#include "engine/uqifparser.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TStatementFormat { Ofx, Csv };

struct TStatementRow {
  int line = 0;   // the file's line the row starts on
  TQifDate date;  // the calendar day as the bank wrote it
  Money amount;   // negative: money out
  std::string payee;
  std::string note;
  std::string fitId;  // the bank's transaction id (OFX only)
};

struct TStatement {
  // OFX: what the bank says about the account; CSV: empty but for the rows.
  std::string bankId;
  std::string accountId;
  std::string accountType;  // "Checking", "Savings", "Credit Card", ...
  std::string currency;     // ISO code
  std::optional<TQifDate> start, end;
  std::optional<Money> ledgerBalance;
  std::optional<TQifDate> ledgerDate;
  std::vector<TStatementRow> rows;

  // "••••6789": all but the last four characters hidden.
  std::string MaskedAccountId() const;
};

struct TStatementFile {
  TStatementFormat format = TStatementFormat::Ofx;
  std::vector<TStatement> statements;
  int skippedStatements = 0;  // investment statements
};

struct TStatementReadResult {
  std::optional<TStatementFile> file;
  std::string error;  // why the file was refused
  int errorLine = 0;
  bool cancelled = false;  // the progress asked to stop

  static TStatementReadResult Cancelled() {
    TStatementReadResult r;
    r.cancelled = true;
    return r;
  }
};

// A reading's progress: `done` of `total`; returning false stops the reading.
using TReadProgress = std::function<bool(int done, int total)>;
inline constexpr int kReadProgressTotal = 1000;

// Reports the part [from, to] of a reading's progress (out of
// kReadProgressTotal): Tick at most every 50 ms of work, Report at once.
// Both return false once the reading is to stop.
class TReadTicker {
 public:
  TReadTicker(const TReadProgress& progress, int from, int to);
  bool Tick(double fraction);
  bool Report(double fraction);

 private:
  const TReadProgress& m_progress;
  int m_from, m_to;
  std::chrono::steady_clock::time_point m_last;
};

// The kind of a file by its content: OFX when it starts with an OFX header
// or holds an <OFX> element near its start; CSV otherwise.
TStatementFormat StatementFormatOf(std::string_view bytes);

// Reads an amount: blanks, a leading "+"/"-", a trailing "-", or parentheses
// for a negative amount; `thousands` (0 for none) only between groups of
// three; at most 14 whole digits; beyond four decimals rounded, ties to even.
std::optional<Money> ParseStatementAmount(std::string_view text, char decimal, char thousands);
// An OFX amount: "." or "," as the decimal mark; when both appear, the last
// one is the decimal mark and the other separates thousands.
std::optional<Money> ParseOfxAmount(std::string_view text);

// The text as UTF-8: a UTF-8 byte order mark dropped; bytes that are not
// UTF-8 read as Windows-1252 when `windows1252`, else repaired.
std::string StatementTextUtf8(std::string_view bytes, bool windows1252);

bool IsRealDay(int year, int month, int day);

// The message text of a value: at most 40 characters.
std::string ShownText(std::string_view text);
