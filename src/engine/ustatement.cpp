/*
 * Helpers for reading bank statements: telling OFX from CSV, turning bytes into UTF-8, parsing
 * amounts, checking dates and reporting progress. Both amount parsers end in ParseStatementAmount,
 * which strips symbols and signs and leaves the digits to ParseUnsignedAmount; ParseOfxAmount only
 * works out the separators first. Text is walked by UTF-8 characters, stepping at least one byte
 * so that a malformed byte cannot stall a loop.
 */
#include "engine/ustatement.h"

#include "engine/utextencoding.h"
#include "engine/utextscan.h"

#include <algorithm>
#include <cstdint>

namespace {

// Removes a non-breaking space (U+00A0, U+202F) or a currency sign at either end.
std::string_view DropSymbols(std::string_view s) {
  // Repeats until a pass removes nothing, so blanks, signs and codes may come in any order: "$
  // 12.50 USD" becomes "12.50". Codes match in capitals only.
  static const std::string_view kSigns[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x82\xAC", "\xC2\xA3",
                                            "$",        "EUR",          "USD",          "GBP"};
  for (bool again = true; again;) {
    again = false;
    s = TrimLineBlanks(s);
    for (std::string_view sign : kSigns) {
      if (s.size() >= sign.size() && s.substr(0, sign.size()) == sign) {
        s.remove_prefix(sign.size());
        again = true;
      } else if (s.size() >= sign.size() && s.substr(s.size() - sign.size()) == sign) {
        s.remove_suffix(sign.size());
        again = true;
      }
    }
  }
  return s;
}

}  // namespace

std::string TStatement::MaskedAccountId() const {
  // Counted in characters, so a multi-byte id is not cut inside a letter.
  std::vector<size_t> starts;
  for (size_t i = 0; i < accountId.size();
       i += std::max<size_t>(Utf8SequenceLength(accountId, i), 1))
    starts.push_back(i);
  // An id of four characters or fewer is returned whole. "123456789" becomes five bullets and
  // "6789".
  if (starts.size() <= 4) return accountId;
  std::string out;
  for (size_t k = 0; k + 4 < starts.size(); ++k) out += "\xE2\x80\xA2";  // •
  return out + accountId.substr(starts[starts.size() - 4]);
}

TStatementFormat StatementFormatOf(std::string_view bytes) {
  // Only the first 4096 bytes are examined, so the cost does not grow with the file.
  std::string_view head = bytes.substr(0, 4096);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  head = TrimLineBlanks(head);
  std::string upper(head);
  // Changes ASCII letters only, so the result does not depend on the locale and multi-byte
  // characters stay intact.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (upper.rfind("OFXHEADER", 0) == 0 || upper.find("<OFX>") != std::string::npos ||
      upper.find("<?OFX ") != std::string::npos)
    return TStatementFormat::Ofx;
  return TStatementFormat::Csv;
}

std::optional<Money> ParseStatementAmount(std::string_view text, char decimal, char thousands) {
  std::string_view s = DropSymbols(text);
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = DropSymbols(s.substr(1, s.size() - 2));
  }
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    // A sign inside parentheses flips the result: "(5)" is -5 and "(-5)" is 5.
    negative = negative != (s.front() == '-');
    s = DropSymbols(s.substr(1));
  } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
    negative = negative != (s.back() == '-');
    s = DropSymbols(s.substr(0, s.size() - 1));
  }
  const auto m = ParseUnsignedAmount(s, decimal, thousands);
  if (!m) return std::nullopt;
  return negative ? -*m : *m;
}

std::optional<Money> ParseOfxAmount(std::string_view text) {
  const std::string_view s = TrimLineBlanks(text);
  // The last position of each mark decides: "1.234,56" has its comma last and reads as 1234.56.
  const size_t dot = s.rfind('.'), comma = s.rfind(',');
  if (dot != std::string_view::npos && comma != std::string_view::npos)
    return dot > comma ? ParseStatementAmount(s, '.', ',') : ParseStatementAmount(s, ',', '.');
  if (comma != std::string_view::npos)
    // One comma is the decimal mark OFX allows; several separate thousands.
    return s.find(',') == comma ? ParseStatementAmount(s, ',', 0)
                                : ParseStatementAmount(s, '.', ',');
  // Several dots and no comma can only be thousands separators, so "1.234.567" is a whole number.
  if (dot != std::string_view::npos && s.find('.') != dot) return ParseStatementAmount(s, ',', '.');
  return ParseStatementAmount(s, '.', 0);
}

std::string StatementTextUtf8(std::string_view bytes, bool windows1252) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Tested before the Windows-1252 choice, so valid UTF-8 is kept even when that flag is set.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  if (windows1252) return DecodeWindows1252(bytes);
  // Each byte that is not part of a UTF-8 character becomes U+FFFD.
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceLength(bytes, i);
    if (n > 1) {
      out.append(bytes.substr(i, n));
      i += n;
    } else if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
    } else {
      // Advances a single byte, so a valid character right after a bad byte is still found.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

bool IsRealDay(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string ShownText(std::string_view text) {
  size_t end = 0, chars = 0;
  while (end < text.size() && chars < 40) {
    end += std::max<size_t>(Utf8SequenceLength(text, end), 1);
    ++chars;
  }
  // The dots are added only when text was cut off, and come on top of the 40 characters.
  return std::string(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

// The callback is held by reference and must outlive the ticker. The clock starts here, so the
// first Tick can report only after 50 ms.
TReadTicker::TReadTicker(const TReadProgress& progress, int from, int to)
    : m_progress(progress), m_from(from), m_to(to), m_last(std::chrono::steady_clock::now()) {}

bool TReadTicker::Tick(double fraction) {
  if (!m_progress) return true;
  const auto now = std::chrono::steady_clock::now();
  // A skipped report returns true, so a request to stop is noticed at the next real report.
  if (now - m_last < std::chrono::milliseconds(50)) return true;
  return Report(fraction);
}

bool TReadTicker::Report(double fraction) {
  if (!m_progress) return true;
  m_last = std::chrono::steady_clock::now();
  const double f = std::clamp(fraction, 0.0, 1.0);
  // Maps the fraction into the ticker's own part: from 200 to 600, 0.5 reports 400.
  return m_progress(m_from + static_cast<int>((m_to - m_from) * f), kReadProgressTotal);
}
