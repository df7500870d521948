#pragma once
// Reading Quicken Interchange Format text: bytes in, typed records out, each
// with the line numbers it came from. Plain C++ without Qt widgets or the
// data file, so it can be tested and fuzzed alone. Text fields are UTF-8.
#include "engine/umoney.h"
#include "engine/utextencoding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kinds of account whose sections hold bank-style transactions.
enum class TQifAccountKind { Bank, Cash, CreditCard, OtherAsset, OtherLiability };

// "Bank", "Cash", "Credit Card", "Other Asset", "Other Liability".
std::string_view QifAccountKindWord(TQifAccountKind kind);

enum class TQifEncoding { Utf8, Windows1252 };

// Whether "3/4" means 4 March (month first, the format's own order) or 3 April.
enum class TQifDateOrder { MonthFirst, DayFirst };

struct TQifDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const TQifDate&) const = default;
};

// A date as written: two parts whose order the date order settles, or a date
// written year first ("2003-01-05"), whose order is fixed.
struct TQifDateParts {
  int first = 0;   // month when month first
  int second = 0;  // day when month first
  int year = 0;    // four digits (two-digit years already placed)
  bool yearFirst = false;

  std::optional<TQifDate> Resolve(TQifDateOrder order) const;
};

// One section of the file that holds transactions.
struct TQifSection {
  TQifAccountKind kind = TQifAccountKind::Bank;
  std::string accountName;  // from the "!Account" block before it; empty when none
  int line = 0;             // line of its "!Type:" header; 0 when records came before any
};

struct TQifRecord {
  int section = 0;  // index into TQifFile::sections
  int line = 0;     // the record's first line
  int endLine = 0;  // its "^" line
  int dateLine = 0;
  int amountLine = 0;
  int categoryLine = 0;
  int splitLines = 0;  // "S", "E" and "$" lines
  // Split into several categories ("S" lines). Stored as one amount in its
  // first category: the "L" text, or the first "S" text when "L" is empty or
  // "--Split--".
  bool split = false;
  bool cleared = false;  // status "X"
  TQifDateParts date;
  Money amount;
  std::string_view dateText;
  std::string_view amountText;
  std::string_view payee;
  std::string_view memo;      // "*" for an empty "M" line
  std::string_view category;  // the "L" text as written, "[Savings]" for a transfer

  // The account named in square brackets at the start of the category, up to
  // the last "]" ("[Savings]/Trip" names "Savings", "[Sav]ings]" "Sav]ings");
  // empty when the category does not start with "[" or has no "]" after it.
  std::string_view TransferTarget() const;
};

struct TQifFile {
  // The file's text as UTF-8; the records' texts point into it.
  std::shared_ptr<const std::string> text;
  // Each line is read as UTF-8 when it is valid UTF-8, else as Windows-1252;
  // Windows1252 when at least one line was.
  TQifEncoding encoding = TQifEncoding::Utf8;
  int windows1252Lines = 0;
  int lineCount = 0;
  std::vector<TQifSection> sections;
  std::vector<TQifRecord> records;
  int skippedSections = 0;  // "!Type:Invst", "!Type:Cat", ... headers
  int skippedRecords = 0;   // records inside them
  int optionLines = 0;      // "!Option:..." and "!Clear:..." lines
};

struct TQifError {
  int line = 0;         // 0 for the file as a whole
  std::string message;  // "Line 42: the date 13/45'03 cannot be read"
};

struct TQifParseResult {
  std::optional<TQifFile> file;  // set when the file was read
  TQifError error;               // otherwise the reason
};

// Reads the whole file. Two-digit years fall in the hundred years that begin
// 50 years before `currentYear`.
TQifParseResult ParseQif(std::string_view bytes, int currentYear);
// The same, keeping the bytes as the file's text when they are UTF-8 already
// (no copy of a large file).
TQifParseResult ParseQif(std::string&& bytes, int currentYear);

// The order under which every date of the file is a real date; month first
// when both or neither fit.
TQifDateOrder GuessDateOrder(const TQifFile& file);

// Reading single values (exposed for tests). Amounts: "-1,234.56", "+3", ".5";
// thousands separators only in groups of three; more than four decimals are
// rounded to the nearest ten-thousandth, ties to even.
std::optional<Money> ParseQifAmount(std::string_view text);
// The one reader of an amount's digits, without sign or blanks: `decimal`
// marks the fraction; `thousands` (0 for none) may stand only between groups
// of three whole digits; at most 14 whole digits; beyond four decimals
// rounded to the nearest ten-thousandth, ties to even.
std::optional<Money> ParseUnsignedAmount(std::string_view digits, char decimal, char thousands);
// Dates: "1/ 5'03", "12/31'2003", "1/5/03", "01/05/2003", "5.1.2003", "2003-01-05".
std::optional<TQifDateParts> ParseQifDate(std::string_view text, int currentYear);
