/*
 * Turns the bytes of a QIF file into typed sections and records, or into one error with its line
 * number. A ParseQif overload builds a TParser for a single run: Decode settles the encoding and
 * stores the text, Run cuts it into lines, and Line feeds them to a small state machine that
 * gathers fields until "^", where Finish checks them and appends a record. The first error ends
 * the run, so a caller gets a whole file or none. The open record holds views into the stored
 * text, which therefore has to be fixed before the first line is read. Dates stay undecided
 * between month first and day first; GuessDateOrder weighs them over the whole file afterwards.
 */
#include "engine/uqifparser.h"

#include "engine/utextscan.h"

#include <algorithm>
#include <cstdio>

namespace {

// Stands in for the text of an "M" line that has none. It is a constant of static lifetime, so a
// view of it outlasts the parser.
constexpr std::string_view kStar = "*";

// Line ends are left out on purpose: Run splits on them, and IsAllBlank adds them itself.
bool IsBlank(char c) {
  // 0x1A is the end-of-file mark some older programs leave at the end.
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\x1A';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// True for an empty text as well, which is how Run reports a file of zero bytes.
bool IsAllBlank(std::string_view s) {
  for (const char c : s)
    if (!IsBlank(c) && c != '\r' && c != '\n') return false;
  return true;
}

// ASCII letters alone are folded; bytes of multi-byte UTF-8 characters pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The text with each line that is not valid UTF-8 read as Windows-1252: one
// stray byte spoils only its own line, never the names elsewhere in the file.
std::string DecodeByLine(std::string_view bytes, int& windows1252Lines) {
  std::string out;
  // A Windows-1252 byte above 0x7F grows to two or three bytes in UTF-8, hence the extra eighth.
  out.reserve(bytes.size() + bytes.size() / 8);
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    if (IsValidUtf8(line)) {
      out.append(line);
    } else {
      AppendWindows1252AsUtf8(out, line);
      ++windows1252Lines;
    }
    // Line-end bytes are copied as they are, so line numbers in the decoded text match those of
    // the file.
    if (end < bytes.size()) out += bytes[end];
    pos = end + 1;
  }
  return out;
}

// A found text as it goes into a message: at most 40 characters, cut at a
// character boundary.
std::string Shown(std::string_view text) {
  size_t end = 0, chars = 0;
  while (end < text.size() && chars < 40) {
    const size_t n = Utf8SequenceLength(text, end);
    // A length of 0 still advances by one byte, or the loop would stay on the same spot until 40
    // is counted.
    end += n == 0 ? 1 : n;
    ++chars;
  }
  std::string s(text.substr(0, end));
  if (end < text.size()) s += "...";
  return s;
}

TQifError LineError(int line, const std::string& what) {
  return {line, "Line " + std::to_string(line) + ": " + what};
}

TQifError FileError(const std::string& what) { return {0, what}; }

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table. IsRealDate tests that first and
// relies on && stopping there.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsRealDate(int year, int month, int day) {
  return year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysIn(year, month);
}

// Reads a run of at most `maxDigits` digits after optional blanks.
bool ReadNumber(std::string_view s, size_t& i, int maxDigits, int& value, int& digits) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  value = 0;
  digits = 0;
  while (i < s.size() && IsAsciiDigit(s[i])) {
    // A run that is too long fails instead of being split: with a limit of 2, "123" is refused at
    // the third digit, not read as 12 with 3 left over. The limit also keeps the value small
    // enough for an int.
    if (++digits > maxDigits) return false;
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  return digits > 0;
}

bool ReadSeparator(std::string_view s, size_t& i, std::string_view allowed, char& sep) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i >= s.size() || allowed.find(s[i]) == std::string_view::npos) return false;
  // Takes exactly one separator, so "1//2" fails when ReadNumber then finds no digit.
  sep = s[i++];
  return true;
}

// The record being read, before its "^".
struct TOpenRecord {
  // Set by the first field line; it tells an open record from a stray "^".
  bool any = false;
  // The line of the record's first field, used when the record as a whole is at fault. The line
  // numbers below point at single fields instead.
  int line = 0;
  // Views into the file's stored text, or of kStar for the memo; nothing is copied while a record
  // is gathered.
  std::string_view date, amountT, amountU, status, payee, memo, category, firstSplit;
  int dateLine = 0, amountTLine = 0, amountULine = 0, categoryLine = 0, firstSplitLine = 0;
  // These tell a missing line from an empty one: a "D" line without text counts as present and
  // then fails as a date.
  bool hasDate = false, hasT = false, hasU = false, hasSplit = false;
  // Counts "S", "E" and "$" lines, not splits: one split written with all three adds 3.
  int splits = 0;
};

// The type an "!Account" block gives its section ("T" line): one of the
// kinds, another type (investments...), or none written.
constexpr int kNoType = -1, kOtherType = -2;

constexpr std::pair<std::string_view, TQifAccountKind> kKinds[] = {
    {"bank", TQifAccountKind::Bank},
    {"cash", TQifAccountKind::Cash},
    {"ccard", TQifAccountKind::CreditCard},
    {"oth a", TQifAccountKind::OtherAsset},
    {"oth l", TQifAccountKind::OtherLiability}};

// Returns the kind as a number, or kOtherType. Callers test for >= 0, so the enumerators of
// TQifAccountKind must stay non-negative or they would collide with the two markers.
int TypeOf(std::string_view word) {
  for (const auto& [w, k] : kKinds)
    if (EqualsNoCase(word, w)) return static_cast<int>(k);
  return kOtherType;
}

// How Line reads a field line. "!Account" leads to Account, StartSection to Transactions and
// SkipSection to Skipped; nothing leads back to BeforeAnyHeader.
enum class TMode { BeforeAnyHeader, Transactions, Account, Skipped };

// Good for one file: Run does not reset the members, so a second run would inherit the mode,
// pending names and header flag of the first.
class TParser {
 public:
  TParser(int currentYear) : m_year(currentYear) {}

  // `owned`, when given, holds the same bytes and may become the text.
  TQifParseResult Run(std::string_view bytes, std::string* owned);

 private:
  bool Decode(std::string_view bytes, std::string* owned, TQifFile& file, TQifError& error);
  bool Line(std::string_view line, int number, TQifFile& file, TQifError& error);
  bool Header(std::string_view line, int number, TQifFile& file, TQifError& error);
  bool Finish(int endLine, TQifFile& file, TQifError& error);
  void StartSection(TQifAccountKind kind, int line, TQifFile& file);
  void SkipSection(TQifFile& file);
  // A record line after an "!Account" block with no "!Type:" line: the
  // block's own type, else the previous section's.
  void StartSectionOfBlock(int line, TQifFile& file);

  int m_year;
  TMode m_mode = TMode::BeforeAnyHeader;
  TOpenRecord m_rec;
  std::string m_accountName;     // of the account block being read
  int m_accountType = kNoType;   // of the account block being read
  bool m_blockOpen = false;      // an account block has fields not yet ended by "^"
  bool m_blockEnded = false;     // a block has ended since the "!Account" line
  // Handed over when an account block ends and used up by the next section, whether that one is
  // read or skipped.
  std::string m_pendingAccount;  // names the next section
  int m_pendingType = kNoType;   // the type of the next section when no "!Type:" gives one
  // Makes a "^" count as a skipped record only if a field came before it, so two in a row count
  // once.
  bool m_skippedHasFields = false;
  // Chooses the message when no record was found: not a QIF file, or a QIF file with nothing to
  // import.
  bool m_sawHeader = false;
};

bool TParser::Decode(std::string_view bytes, std::string* owned, TQifFile& file, TQifError& error) {
  // Has to come before the search for zero bytes: plain letters in UTF-16 carry a zero byte each
  // and would be reported as binary data.
  if (bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                             static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                            (static_cast<unsigned char>(bytes[0]) == 0xFE &&
                             static_cast<unsigned char>(bytes[1]) == 0xFF))) {
    error =
        FileError("The file is written in UTF-16, which cannot be read: save it as UTF-8 text.");
    return false;
  }
  bool bom = false;
  // Every byte-order mark at the start (files converted twice carry two).
  while (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    // With a mark removed, `bytes` no longer covers the whole of `owned`, so the string cannot
    // simply be moved in.
    bom = true;
    bytes.remove_prefix(3);
  }
  size_t controls = 0;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) {
      error = FileError("The file holds binary data: it is not a QIF text file.");
      return false;
    }
    if (c < 0x20 && c != '\n' && c != '\r' && !IsBlank(ch)) ++controls;
  }
  // Up to one percent of stray control characters is tolerated: a file of 1000 bytes passes with
  // 10 and fails with 11.
  if (controls * 100 > bytes.size()) {
    error = FileError("The file holds binary data: it is not a QIF text file.");
    return false;
  }
  // After the move `bytes` may point at released or emptied storage, so it must not be read past
  // here. The text sits behind a shared pointer, which keeps its address fixed when the TQifFile
  // itself is moved.
  if (IsValidUtf8(bytes)) {
    file.text = owned && !bom ? std::make_shared<const std::string>(std::move(*owned))
                              : std::make_shared<const std::string>(bytes);
  } else {
    file.text = std::make_shared<const std::string>(DecodeByLine(bytes, file.windows1252Lines));
  }
  file.encoding = file.windows1252Lines > 0 ? TQifEncoding::Windows1252 : TQifEncoding::Utf8;
  return true;
}

void TParser::StartSection(TQifAccountKind kind, int line, TQifFile& file) {
  TQifSection s;
  s.kind = kind;
  s.accountName = std::move(m_pendingAccount);
  s.line = line;
  // A moved-from string has no guaranteed content, so it is cleared explicitly; otherwise the
  // following section could inherit this one's name.
  m_pendingAccount.clear();
  m_pendingType = kNoType;
  file.sections.push_back(std::move(s));
  m_mode = TMode::Transactions;
}

void TParser::SkipSection(TQifFile& file) {
  // Investments, category and class lists, memorized transactions, prices...
  ++file.skippedSections;
  // The name belonged to the section being skipped. Kept, it would land on the next bank section.
  m_pendingAccount.clear();
  m_pendingType = kNoType;
  m_mode = TMode::Skipped;
  m_skippedHasFields = false;
}

void TParser::StartSectionOfBlock(int line, TQifFile& file) {
  if (m_pendingType == kOtherType) return SkipSection(file);
  // A block with "TCCard" gives CreditCard. Without a "T" line the kind of the last section read
  // is repeated, and with no section yet it is Bank.
  const TQifAccountKind kind = m_pendingType >= 0      ? static_cast<TQifAccountKind>(m_pendingType)
                               : file.sections.empty() ? TQifAccountKind::Bank
                                                       : file.sections.back().kind;
  StartSection(kind, line, file);
}

bool TParser::Header(std::string_view line, int number, TQifFile& file, TQifError& error) {
  constexpr std::string_view kType = "!type:";
  const bool isType = StartsWithNoCase(line, kType);
  const bool isAccount = EqualsNoCase(line, "!account");
  // Caught here because the new section would otherwise take over fields of the old one. Option
  // lines do not end a section and so may pass while a record is open.
  if ((isType || isAccount) && m_rec.any) {
    error = LineError(m_rec.line,
                      "the record that starts here has no end line \"^\" before the next section");
    return false;
  }
  if (isType) {
    m_sawHeader = true;
    const int type = TypeOf(Trim(line.substr(kType.size())));
    // "!Type:Invst" matches no entry of kKinds, yields kOtherType and is skipped.
    if (type >= 0)
      StartSection(static_cast<TQifAccountKind>(type), number, file);
    else
      SkipSection(file);
    return true;
  }
  if (isAccount) {
    m_sawHeader = true;
    m_mode = TMode::Account;
    // Resets what is gathered for the block, not the pending name and type; those change when a
    // block ends.
    m_accountName.clear();
    m_accountType = kNoType;
    m_blockOpen = false;
    m_blockEnded = false;
    return true;
  }
  if (StartsWithNoCase(line, "!option:") || StartsWithNoCase(line, "!clear:")) {
    ++file.optionLines;
    // The end of an account list: its last entry names no section.
    if (EqualsNoCase(line, "!clear:autoswitch")) {
      m_pendingAccount.clear();
      m_pendingType = kNoType;
    }
    return true;
  }
  return true;  // other lines that match no code are ignored
}

bool TParser::Finish(int endLine, TQifFile& file, TQifError& error) {
  // Taken out and reset before any check, so the next field line starts a fresh record.
  TOpenRecord r = m_rec;
  m_rec = TOpenRecord();
  TQifRecord out;
  // The newest section. There is one by now, since fields are gathered only in Transactions mode,
  // which StartSection alone sets.
  out.section = static_cast<int>(file.sections.size()) - 1;
  out.line = r.line;
  out.endLine = endLine;
  if (!r.hasDate) {
    error = LineError(r.line, "the record that starts here has no date (no \"D\" line)");
    return false;
  }
  out.dateLine = r.dateLine;
  out.dateText = r.date;
  // One readable order is enough: 31/12/2003 works day first. 30/2/2003 fails both ways, as there
  // is neither a month 30 nor a 30 February.
  const auto parts = ParseQifDate(r.date, m_year);
  if (!parts ||
      (!parts->Resolve(TQifDateOrder::MonthFirst) && !parts->Resolve(TQifDateOrder::DayFirst))) {
    error = LineError(r.dateLine, "the date " + Shown(r.date) + " cannot be read");
    return false;
  }
  // Stored without choosing an order, because a date such as 3/4 can be settled only by looking at
  // the other records.
  out.date = *parts;
  // "T" is the amount; newer files may carry it as "U" only.
  const bool useT = r.hasT;
  if (!useT && !r.hasU) {
    error = LineError(r.line, "the record that starts here has no amount (no \"T\" line)");
    return false;
  }
  out.amountText = useT ? r.amountT : r.amountU;
  out.amountLine = useT ? r.amountTLine : r.amountULine;
  const auto amount = ParseQifAmount(out.amountText);
  if (!amount) {
    error = LineError(out.amountLine, "the amount " + Shown(out.amountText) + " cannot be read");
    return false;
  }
  if (!IsStorableAmount(*amount)) {
    error = LineError(out.amountLine, "the amount " + Shown(out.amountText) +
                                          " is larger than the largest amount Tillwick stores, " +
                                          kMaxStoredAmountText);
    return false;
  }
  out.amount = *amount;
  // An exact match on capital X; other marks leave the record uncleared.
  out.cleared = r.status == "X";
  out.payee = r.payee;
  out.memo = r.memo;
  out.category = r.category;
  out.categoryLine = r.categoryLine;
  out.splitLines = r.splits;
  out.split = r.hasSplit;
  // A category of its own outranks the splits: "LAuto" with "SFood" stays Auto, while an empty "L"
  // or "--Split--" becomes Food. The record keeps its split flag and full amount either way.
  if (r.hasSplit && (r.category.empty() || EqualsNoCase(r.category, "--Split--"))) {
    out.category = r.firstSplit;
    out.categoryLine = r.firstSplitLine;
  }
  file.records.push_back(out);
  return true;
}

// Returns false only with `error` filled in; ignored lines return true. Lines that start with "!"
// go to Header in every mode, so a skipped section ends at the next header.
bool TParser::Line(std::string_view raw, int number, TQifFile& file, TQifError& error) {
  const std::string_view line = Trim(raw);
  if (line.empty()) return true;
  if (line.front() == '!') return Header(line, number, file, error);

  if (m_mode == TMode::Skipped) {
    if (line == "^") {
      if (m_skippedHasFields) ++file.skippedRecords;
      m_skippedHasFields = false;
    } else {
      m_skippedHasFields = true;
    }
    return true;
  }
  if (m_mode == TMode::Account) {
    if (line == "^") {
      // A "^" with no fields before it leaves the pending name and type of the previous block in
      // place.
      if (m_blockOpen) {
        if (!m_accountName.empty()) m_pendingAccount = m_accountName;
        m_pendingType = m_accountType;
        m_blockEnded = true;
      }
      m_accountName.clear();
      m_accountType = kNoType;
      m_blockOpen = false;
      return true;
    }
    const char field = Lower(line.front());
    // After "NSavings", "TBank", "^" the block has ended: a line "D3/4'03" fails all three tests
    // and is read as a record, while "NChecking" opens the next entry of the list.
    if (m_blockOpen || !m_blockEnded || field == 'n') {
      // A field of an account block ("N" starts the next one of a list).
      m_blockOpen = true;
      if (field == 'n') m_accountName = std::string(Trim(line.substr(1)));
      if (field == 't') m_accountType = TypeOf(Trim(line.substr(1)));
      return true;
    }
    // A record after the block, with no "!Type:" line between.
    StartSectionOfBlock(number, file);
    // Reads the same line again under the new mode. StartSectionOfBlock has left Account mode, so
    // this recurses once at most.
    return Line(raw, number, file, error);
  }

  if (line == "^") {
    if (!m_rec.any) return true;  // an empty record
    return Finish(number, file, error);
  }
  const char code = Lower(line.front());
  if (m_mode == TMode::BeforeAnyHeader) {
    // Records before any "!Type:" line count as a bank account's; only a
    // readable date starts one, so plain text is not read as records.
    if (code != 'd' || !ParseQifDate(line.substr(1), m_year)) return true;
    StartSection(TQifAccountKind::Bank, 0, file);
  }
  const std::string_view rest = Trim(line.substr(1));
  // The first field of a record fixes its start line; later ones leave it alone.
  auto open = [&]() {
    if (!m_rec.any) {
      m_rec.any = true;
      m_rec.line = number;
    }
  };
  switch (code) {
    case 'd':
      open();
      m_rec.date = rest;
      m_rec.dateLine = number;
      m_rec.hasDate = true;
      break;
    case 't':
      open();
      m_rec.amountT = rest;
      m_rec.amountTLine = number;
      m_rec.hasT = true;
      break;
    case 'u':
      open();
      m_rec.amountU = rest;
      m_rec.amountULine = number;
      m_rec.hasU = true;
      break;
    case 'c':
      open();
      m_rec.status = rest;
      break;
    case 'p':
      open();
      m_rec.payee = rest;
      break;
    case 'm':
      open();
      // An "M" line without text thus gives the memo "*", which differs from a record with no "M"
      // line.
      m_rec.memo = rest.empty() ? kStar : rest;
      break;
    case 'l':
      open();
      m_rec.category = rest;
      m_rec.categoryLine = number;
      break;
    case 's':
      open();
      // Keeps the first split's category alone; later "S" lines just add to the count.
      if (!m_rec.hasSplit) {
        m_rec.hasSplit = true;
        m_rec.firstSplit = rest;
        m_rec.firstSplitLine = number;
      }
      ++m_rec.splits;
      break;
    case 'e':
    case '$':
      open();
      ++m_rec.splits;
      break;
    // The values are not kept, but the line still opens a record, so a missing "^" after it is
    // reported.
    case 'n':
    case 'a':
      open();
      break;
    default:
      break;  // lines that match no code are ignored
  }
  return true;
}

TQifParseResult TParser::Run(std::string_view bytes, std::string* owned) {
  TQifParseResult result;
  TQifFile file;
  if (!Decode(bytes, owned, file, result.error)) return result;
  // Taken from the stored text rather than from `bytes`, which Decode may have moved away.
  const std::string_view text = *file.text;
  if (IsAllBlank(text)) {
    result.error = FileError("The file is empty.");
    return result;
  }
  // No room is reserved ahead: a "^" inside a memo is no record, and the
  // memory must follow the records.
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    ++number;
    if (!Line(text.substr(pos, end - pos), number, file, result.error)) return result;
    // CRLF, LF and a lone CR each end one line.
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    // In "D1\r\nT5" the scan stops at 2, the CR moves to 3 and the LF to 4, one line in total. In
    // "\n\n" just one LF is taken per pass, so the blank line gets its own number.
    if (pos < text.size() && text[pos] == '\n' && (pos == end || text[end] == '\r')) ++pos;
  }
  file.lineCount = number;
  // An unfinished last record refuses the whole file, since a file cut short would otherwise
  // import without notice.
  if (m_rec.any) {
    result.error = LineError(m_rec.line, "the last record has no end line \"^\"");
    return result;
  }
  if (file.records.empty()) {
    if (!m_sawHeader) {
      result.error =
          FileError("The file is not a QIF file: it has no \"!Type:\" line and no transactions.");
    } else {
      std::string msg = "The file holds no bank, cash or credit-card transactions to import.";
      if (file.skippedSections > 0)
        msg += " Sections of other kinds skipped: " + std::to_string(file.skippedSections) + ".";
      result.error = FileError(msg);
    }
    return result;
  }
  result.file = std::move(file);
  return result;
}

}  // namespace

// Words for display. TypeOf would not read "Credit Card" back, as the file's word for it is
// "CCard".
std::string_view QifAccountKindWord(TQifAccountKind kind) {
  switch (kind) {
    case TQifAccountKind::Bank:
      return "Bank";
    case TQifAccountKind::Cash:
      return "Cash";
    case TQifAccountKind::CreditCard:
      return "Credit Card";
    case TQifAccountKind::OtherAsset:
      return "Other Asset";
    case TQifAccountKind::OtherLiability:
      return "Other Liability";
  }
  // Reached only by a value outside the enumerators.
  return "Bank";
}

// 3/4/2003 gives 4 March month first and 3 April day first. A date written year first ignores the
// order. The result is empty when the calendar has no such day.
std::optional<TQifDate> TQifDateParts::Resolve(TQifDateOrder order) const {
  int month = first, day = second;
  if (!yearFirst && order == TQifDateOrder::DayFirst) std::swap(month, day);
  if (!IsRealDate(year, month, day)) return std::nullopt;
  return TQifDate{year, month, day};
}

std::string_view TQifRecord::TransferTarget() const {
  if (category.empty() || category.front() != '[') return {};
  // Searching from the end lets a name contain "]", and text after the last one is dropped:
  // "[Savings]/Trip" gives "Savings". "[]" gives an empty view, the same as no transfer.
  const size_t close = category.rfind(']');
  if (close == 0 || close == std::string_view::npos) return {};  // "[Savings" is a category
  return Trim(category.substr(1, close - 1));
}

TQifParseResult ParseQif(std::string_view bytes, int currentYear) {
  // The text is copied, so the caller's bytes need not outlive the result.
  return TParser(currentYear).Run(bytes, nullptr);
}

TQifParseResult ParseQif(std::string&& bytes, int currentYear) {
  // Only the bytes from the first non-mark on are the text; a file with a
  // mark is copied (and repaired) anyway.
  const bool marked = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // The view is made from `bytes` before Decode may move the string out, so callers should treat
  // their string as used up.
  return TParser(currentYear).Run(bytes, marked ? nullptr : &bytes);
}

TQifDateOrder GuessDateOrder(const TQifFile& file) {
  bool monthFirstFits = true, dayFirstFits = true;
  for (const auto& r : file.records) {
    if (!r.date.Resolve(TQifDateOrder::MonthFirst)) monthFirstFits = false;
    if (!r.date.Resolve(TQifDateOrder::DayFirst)) dayFirstFits = false;
  }
  // A single date that does not fit rules an order out for the whole file. If both are ruled out,
  // say by 13/1 and 1/13 together, month first is still returned and some dates will not resolve
  // in it.
  return !monthFirstFits && dayFirstFits ? TQifDateOrder::DayFirst : TQifDateOrder::MonthFirst;
}

std::optional<Money> ParseQifAmount(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  // One sign at most, directly before the number: "-5" is read, while "--5" and "- 5" are refused.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto m = ParseUnsignedAmount(s, '.', ',');
  if (!m) return std::nullopt;
  return negative ? -*m : *m;
}

// Expects no sign or blanks; a `thousands` of 0 turns grouping off. "5." and ".5" are read, a lone
// "." is not. A second decimal mark falls into the fraction and fails there as a non-digit.
std::optional<Money> ParseUnsignedAmount(std::string_view s, char decimal, char thousands) {
  const size_t mark = s.find(decimal);
  const std::string_view whole = s.substr(0, mark);
  const std::string_view fraction =
      mark == std::string_view::npos ? std::string_view() : s.substr(mark + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;

  // The whole part: digits, with the separator only between groups of three.
  std::int64_t units = 0;
  int significant = 0, group = 0;
  bool grouped = false;
  for (size_t i = 0; i < whole.size(); ++i) {
    const char c = whole[i];
    if (thousands != 0 && c == thousands) {
      // `group` counts digits since the last separator. "1,234,567" passes; ",123" fails at the
      // start, "1234,567" with four digits in front, and "1,,234" on an empty group. The last
      // group is checked after the loop.
      if (i == 0 || (grouped && group != 3) || (!grouped && group > 3)) return std::nullopt;
      grouped = true;
      group = 0;
      continue;
    }
    if (!IsAsciiDigit(c)) return std::nullopt;
    ++group;
    // Leading zeros count for the grouping but not toward the 14 digits.
    if (units == 0 && c == '0') continue;
    // Fourteen digits times ten thousand stay below 10^18, which fits a 64-bit integer, so the sum
    // at the end cannot overflow.
    if (++significant > 14) return std::nullopt;  // beyond what an amount can hold
    units = units * 10 + (c - '0');
  }
  if (grouped && group != 3) return std::nullopt;

  std::int64_t ticks = 0;
  int kept = 0;
  // The fifth decimal decides the rounding, and later ones matter only if it is 5. 0.12345 is a
  // tie and stays at the even 1234, 0.12355 goes from 1235 to 1236, and 0.123451 lies past the tie
  // and becomes 1235.
  int roundDigit = -1;
  bool beyondNonZero = false;
  for (const char c : fraction) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    if (kept < 4) {
      ticks = ticks * 10 + (c - '0');
      ++kept;
    } else if (roundDigit < 0) {
      roundDigit = c - '0';
    } else if (c != '0') {
      beyondNonZero = true;
    }
  }
  // Pads short fractions to four places: ".5" has 5 so far and becomes 5000.
  for (; kept < 4; ++kept) ticks *= 10;
  // Nearest ten-thousandth, ties to even.
  if (roundDigit > 5 || (roundDigit == 5 && (beyondNonZero || (ticks % 2) == 1))) ++ticks;
  // Added rather than joined as digits, so a fraction rounded up carries over: 0.99995 gives
  // 10000, one whole unit.
  ticks += units * Money::kScale;
  return Money::FromTicks(ticks);
}

// Splits a date into year and two numbers without deciding which is the month. The first number's
// length picks the layout: four digits mean the year comes first.
std::optional<TQifDateParts> ParseQifDate(std::string_view text, int currentYear) {
  const std::string_view s = Trim(text);
  size_t i = 0;
  int a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
  char sep1 = 0, sep2 = 0;
  if (!ReadNumber(s, i, 4, a, da)) return std::nullopt;
  if (!ReadSeparator(s, i, "/-.", sep1)) return std::nullopt;
  if (!ReadNumber(s, i, 2, b, db)) return std::nullopt;
  // The apostrophe is accepted only here, before a year at the end, as in 3/4'03.
  if (!ReadSeparator(s, i, "'/-.", sep2)) return std::nullopt;
  if (!ReadNumber(s, i, 4, c, dc)) return std::nullopt;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i != s.size()) return std::nullopt;

  TQifDateParts p;
  if (da == 4) {
    // Year first: year, month, day.
    if (dc > 2 || sep2 == '\'') return std::nullopt;
    p.yearFirst = true;
    p.year = a;
    p.first = b;
    p.second = c;
  } else {
    // Three digits are neither a short year nor a full one.
    if (da > 2 || dc == 3) return std::nullopt;
    p.first = a;
    p.second = b;
    if (dc == 4) {
      p.year = c;
    } else {
      // The hundred years that begin 50 years back.
      const int base = currentYear - 50;
      // In 2024 the base is 1974: 74 gives 1974, 03 gives 2003 and 73 gives 2073. C++ keeps the
      // sign of the dividend in %, so 100 is added and the remainder taken again to bring it into
      // 0 to 99.
      p.year = base + (((c - base) % 100) + 100) % 100;
    }
  }
  // A rough range that holds for either order; Resolve checks month and day against the calendar.
  if (p.year < 1000 || p.first < 1 || p.second < 1 || p.first > 31 || p.second > 31)
    return std::nullopt;
  return p;
}
