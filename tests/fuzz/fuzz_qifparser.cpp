// libFuzzer target for the QIF parser: any byte string must be read or
// refused with a message, never crash, hang or read outside its input; what
// it reads must hold together (checked below, a failed check aborts).
#include "engine/uqifparser.h"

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

bool Inside(std::string_view part, const std::string& text) {
  if (part.empty()) return true;
  return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

// Touches every byte of a view, so a view outside its buffer is seen.
unsigned Sum(std::string_view v) {
  unsigned s = 0;
  for (const char c : v) s += static_cast<unsigned char>(c);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  volatile unsigned sink = 0;

  // The value readers alone, on the raw bytes.
  const std::string_view head = bytes.substr(0, 48);
  if (const auto m = ParseQifAmount(head))
    Check(ParseQifAmount(head) == m, "amount reads the same twice");
  if (const auto p = ParseQifDate(head, 2026)) {
    for (const auto order : {TQifDateOrder::MonthFirst, TQifDateOrder::DayFirst})
      if (const auto d = p->Resolve(order))
        Check(d->month >= 1 && d->month <= 12 && d->day >= 1 && d->day <= 31 && d->year >= 1000,
              "a real date");
  }

  const TQifParseResult r = ParseQif(bytes, 2026);
  {
    // Handing the bytes over reads the same.
    const TQifParseResult owned = ParseQif(std::string(bytes), 2026);
    Check(owned.file.has_value() == r.file.has_value() && owned.error.message == r.error.message &&
              (!owned.file || owned.file->records.size() == r.file->records.size()),
          "bytes handed over read the same");
  }
  if (!r.file) {
    Check(!r.error.message.empty(), "a refusal has a message");
    if (r.error.line > 0)
      Check(r.error.message.rfind("Line " + std::to_string(r.error.line) + ": ", 0) == 0,
            "the message names its line");
    return 0;
  }
  const TQifFile& f = *r.file;
  const std::string& text = *f.text;
  Check(IsValidUtf8(text), "the text is UTF-8");
  Check(!f.records.empty(), "a file that is read has records");
  for (const TQifRecord& rec : f.records) {
    Check(rec.section >= 0 && static_cast<size_t>(rec.section) < f.sections.size(),
          "the record's section exists");
    Check(rec.line >= 1 && rec.line <= rec.endLine && rec.endLine <= f.lineCount,
          "line numbers in order");
    Check(rec.dateLine >= rec.line && rec.dateLine < rec.endLine, "date line inside the record");
    Check(rec.amountLine >= rec.line && rec.amountLine < rec.endLine,
          "amount line inside the record");
    Check(Inside(rec.dateText, text) && Inside(rec.amountText, text) && Inside(rec.payee, text) &&
              Inside(rec.category, text) && (rec.memo == "*" || Inside(rec.memo, text)),
          "texts point into the file");
    sink = sink + Sum(rec.dateText) + Sum(rec.amountText) + Sum(rec.payee) + Sum(rec.memo) +
           Sum(rec.category) + Sum(rec.TransferTarget());
    Check(ParseQifAmount(rec.amountText) == rec.amount, "the amount reads back");
    Check(rec.date.Resolve(TQifDateOrder::MonthFirst) || rec.date.Resolve(TQifDateOrder::DayFirst),
          "every date is a date in one order");
  }
  GuessDateOrder(f);

  // The decoded text is read exactly as the bytes were.
  const TQifParseResult again = ParseQif(text, 2026);
  Check(again.file.has_value(), "the decoded text is read again");
  Check(again.file->records.size() == f.records.size() &&
            again.file->sections.size() == f.sections.size() &&
            again.file->lineCount == f.lineCount &&
            again.file->skippedSections == f.skippedSections,
        "the same shape again");
  for (size_t i = 0; i < f.records.size(); ++i) {
    const TQifRecord& a = f.records[i];
    const TQifRecord& b = again.file->records[i];
    Check(a.payee == b.payee && a.memo == b.memo && a.category == b.category &&
              a.amount == b.amount && a.line == b.line && a.cleared == b.cleared,
          "the same records again");
  }
  return 0;
}
