#pragma once
// Reading bank statements from CSV files through libcsv, with a column
// mapping the user sees, changes and saves by name. Plain C++ (fuzzed alone).
#include "engine/ustatement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TCsvEncoding { Utf8, Windows1252 };

// The date formats offered: "dd.mm.yyyy", "dd/mm/yyyy", "dd-mm-yyyy",
// "mm/dd/yyyy", "mm-dd-yyyy", "mm.dd.yyyy", "yyyy-mm-dd", "yyyy/mm/dd",
// "yyyy.mm.dd", "yyyymmdd". Day and month may have one digit, the year two.
const std::vector<std::string>& CsvDateFormats();

struct TCsvMapping {
  char delimiter = ',';
  TCsvEncoding encoding = TCsvEncoding::Utf8;
  int skipLines = 0;  // lines before the header (or the first row)
  bool header = true;
  // Columns, counted from 0; -1 when not used. Either amountColumn, or
  // debitColumn and/or creditColumn (debits are money out whatever their sign).
  int dateColumn = -1, payeeColumn = -1, noteColumn = -1;
  int amountColumn = -1, debitColumn = -1, creditColumn = -1;
  char decimal = '.';
  char thousands = 0;  // 0: none
  std::string dateFormat = "dd/mm/yyyy";
  // The header row as saved with the mapping (its fields joined by tabs):
  // a file with the same header is offered the mapping again.
  std::string headerText;

  bool operator==(const TCsvMapping&) const = default;
  // "key=value" lines, as the data file keeps it.
  std::string Text() const;
  // Unknown keys are ignored; a value out of range refuses the text.
  static std::optional<TCsvMapping> FromText(std::string_view text);
  // Empty when every column the rows need is set; otherwise what is missing.
  std::string Missing() const;
};

// One record of the file: its fields and the line it starts on.
using TCsvRecordFn = std::function<bool(const std::vector<std::string>& fields, int line)>;
// Splits the text (already UTF-8) into records after skipping `skipLines`
// lines; blank records are passed over. Stops when `fn` returns false, or
// `tick` (told the position of each line before it is read) does.
void ForEachCsvRecord(std::string_view text, char delimiter, int skipLines, const TCsvRecordFn& fn,
                      const std::function<bool(size_t position)>& tick = {});

// The file's text as UTF-8 under the mapping's encoding.
std::string CsvText(std::string_view bytes, TCsvEncoding encoding);

// Every setting guessed from the file's start.
TCsvMapping GuessCsvMapping(std::string_view bytes);

// The first `count` records under the mapping's delimiter, encoding and
// skipped lines (the header included), for the preview.
std::vector<std::vector<std::string>> CsvPreview(std::string_view bytes, const TCsvMapping& mapping,
                                                 int count);

// The header record's fields joined by tabs; empty without a header.
std::string CsvHeaderText(std::string_view bytes, const TCsvMapping& mapping);

// Reads every row; the first unreadable one refuses the file, naming its
// line and text. Line breaks inside a payee or note become a blank.
// `progress` as for ReadOfx.
TStatementReadResult ReadCsv(std::string_view bytes, const TCsvMapping& mapping, int currentYear,
                             const TReadProgress& progress = {});

std::optional<TQifDate> ParseCsvDate(std::string_view text, const std::string& format,
                                     int currentYear);
