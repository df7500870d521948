// libFuzzer target for bank statement reading: any byte string must be read
// or refused with a message, never crash, hang or read outside its input,
// both as CSV (with the guessed mapping and with one the bytes choose) and
// as OFX (the structural reading, and libofx for what passes it).
#include "engine/ucsvreader.h"
#include "engine/uofxreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

void CheckRead(const TStatementReadResult& r) {
  if (!r.file) {
    Check(!r.error.empty(), "a refusal has a message");
    return;
  }
  for (const TStatement& s : r.file->statements)
    for (const TStatementRow& row : s.rows) {
      Check(IsRealDay(row.date.year, row.date.month, row.date.day), "every date is a real day");
      Check(IsValidUtf8(row.payee) && IsValidUtf8(row.note) && IsValidUtf8(row.fitId),
            "texts are UTF-8");
      Check(row.line >= 1, "rows know their line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const auto m = ParseOfxAmount(bytes.substr(0, 40)))
    Check(ParseOfxAmount(bytes.substr(0, 40)) == m, "stable");

  // CSV: the guess must round-trip through its saved text and read or refuse.
  const TCsvMapping guess = GuessCsvMapping(bytes);
  Check(TCsvMapping::FromText(guess.Text()) == guess, "a mapping reads back from its text");
  CheckRead(ReadCsv(bytes, guess, 2026));
  if (size > 4) {
    TCsvMapping chosen = guess;
    chosen.delimiter = ",;\t|"[data[0] % 4];
    chosen.header = data[1] & 1;
    chosen.skipLines = data[1] >> 5;
    chosen.decimal = (data[2] & 1) ? ',' : '.';
    chosen.thousands = "\0.,' "[data[2] >> 1 & 3];
    chosen.dateFormat = CsvDateFormats()[data[3] % CsvDateFormats().size()];
    chosen.encoding = (data[3] & 0x80) ? TCsvEncoding::Windows1252 : TCsvEncoding::Utf8;
    chosen.dateColumn = data[4] & 3;
    chosen.payeeColumn = (data[4] >> 2) & 3;
    chosen.amountColumn = (data[4] >> 4) & 7;
    CheckRead(ReadCsv(bytes, chosen, 2026));
    CsvPreview(bytes, chosen, 8);
  }

  // OFX: the structure alone; libofx only for what passes it.
  const TStatementReadResult scanned = ScanOfx(bytes);
  CheckRead(scanned);
  if (scanned.file) CheckRead(ReadOfx(bytes));
  return 0;
}
