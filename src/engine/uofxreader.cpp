#include "engine/uofxreader.h"

#include "engine/utextscan.h"

#include "engine/ulibofxrun.h"
#include "engine/uofxhelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Trimmed(std::string_view s) { return std::string(TrimLineBlanks(s)); }

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// "A &amp; B" -> "A & B"; an unknown entity stays as written.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name == "nbsp")
      out += "\xC2\xA0";
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long cp =
          digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (digits.empty() || !end || *end != '\0') {
        out += s[i];
        continue;
      }
      AppendUtf8(out, cp > 0x10FFFF ? char32_t{0xFFFD} : static_cast<char32_t>(cp));
    } else {
      out += s[i];
      continue;
    }
    i = semi;
  }
  return out;
}

// "20240105230000.000[-5:EST]": the first eight digits, as written.
std::optional<TQifDate> OfxDay(std::string_view text) {
  const std::string t = Trimmed(text);
  if (t.size() < 8) return std::nullopt;
  for (int i = 0; i < 8; ++i)
    if (!IsAsciiDigit(t[static_cast<size_t>(i)])) return std::nullopt;
  if (t.size() > 8 && IsAsciiDigit(t[8]) && t.size() < 12) return std::nullopt;
  const TQifDate d{std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2))};
  if (!IsRealDay(d.year, d.month, d.day)) return std::nullopt;
  return d;
}

std::string AccountTypeWord(std::string_view ofxType) {
  const std::string t = UpperText(Trimmed(ofxType));
  if (t == "CHECKING") return "Checking";
  if (t == "SAVINGS") return "Savings";
  if (t == "MONEYMRKT") return "Money Market";
  if (t == "CREDITLINE") return "Credit Line";
  if (t == "CD") return "Certificate of Deposit";
  return Trimmed(ofxType);
}

// Elements that hold a value, never other elements.
bool IsLeafName(const std::string& name) {
  static const std::unordered_set<std::string_view> kLeaves = {
      "NAME",     "MEMO",        "PAYEEID",      "CHECKNUM",      "REFNUM",        "SIC",
      "EXTDNAME", "FITID",       "TRNAMT",       "DTPOSTED",      "DTUSER",        "DTAVAIL",
      "TRNTYPE",  "SRVRTID",     "CORRECTFITID", "CORRECTACTION", "INV401KSOURCE", "CURDEF",
      "BANKID",   "BRANCHID",    "ACCTID",       "ACCTTYPE",      "ACCTKEY",       "DTSTART",
      "DTEND",    "BALAMT",      "DTASOF",       "TRNUID",        "CODE",          "SEVERITY",
      "MESSAGE",  "DTSERVER",    "LANGUAGE",     "DTPROFUP",      "DTACCTUP",      "ORG",
      "FID",      "MKTGINFO",    "ADDR1",        "ADDR2",         "ADDR3",         "CITY",
      "STATE",    "POSTALCODE",  "COUNTRY",      "PHONE",         "CURRATE",       "CURSYM",
      "INTU.BID", "INTU.USERID", "CLTCOOKIE",    "SESSCOOKIE"};
  return kLeaves.count(name) > 0;
}

struct TScanRow {
  TStatementRow row;
  size_t begin = 0, end = 0;  // the element's bytes in the file
  std::string dateText, amountText, name, payeeName, memo, checkNumber;
};

}  // namespace

// What is kept of each row for libofx's reading: its bytes, what libofx's
// reading is compared with, and whether the file's text gave it a payee and
// a note.
struct TRowSpan {
  size_t begin = 0, end = 0;
  std::string fitId;
  int line = 0;
  bool textPayee = false, textNote = false;
};
struct TByteRange {
  size_t begin = 0, end = 0;
};
// The file's statements and rows as libofx's pieces are cut from it.
struct TOfxLayout {
  std::vector<std::vector<TRowSpan>> rows;  // per bank statement
  std::vector<TByteRange> statements;       // each bank statement element
  std::vector<TByteRange> investments;      // each investment statement element
  size_t total = 0;                         // rows over all statements
};

namespace {

// Reads the element structure, keeping what the statements say.
class TOfxScanner {
 public:
  explicit TOfxScanner(TReadTicker* ticker = nullptr) : m_ticker(ticker) {}

  TStatementReadResult Run(std::string_view bytes) {
    // Read as bytes (the tags are ASCII), values decoded one by one, so the
    // rows' byte ranges are the file's.
    m_windows1252 = Windows1252(bytes);
    m_text = bytes;
    // The rows' vectors are made as long as the file's row tags at once:
    // growing them row by row moved every row's texts many times.
    for (size_t at = bytes.find("<STMTTRN>"); at != std::string_view::npos;
         at = bytes.find("<STMTTRN>", at + 9))
      ++m_rowTags;
    const size_t start = FindOfx();
    if (start == std::string::npos) return Fail(0, "it holds no <OFX> element");
    m_pos = start;
    m_line = 1 + static_cast<int>(
                     std::count(m_text.begin(), m_text.begin() + static_cast<long>(start), '\n'));
    if (!Elements()) {
      if (m_cancelled) {
        TStatementReadResult r;
        r.cancelled = true;
        return r;
      }
      return Damaged();
    }
    TStatementReadResult r;
    r.file = std::move(m_file);
    r.file->format = TStatementFormat::Ofx;
    return r;
  }

  // What libofx's check needs of the file read.
  std::unique_ptr<TOfxLayout> TakeLayout() {
    auto layout = std::make_unique<TOfxLayout>();
    for (const auto& rows : m_rows) layout->total += rows.size();
    layout->rows = std::move(m_rows);
    layout->statements = std::move(m_statementRanges);
    layout->investments = std::move(m_investmentRanges);
    return layout;
  }

 private:
  struct TOpen {
    std::string name;
    int line;
  };

  static bool Windows1252(std::string_view bytes) {
    // The header before <OFX> names the character set: SGML's "CHARSET:1252",
    // XML's encoding="windows-1252". Anything else that is not UTF-8 is read
    // as Windows-1252, the usual choice of banks.
    const std::string first = UpperText(bytes.substr(0, 4096));
    const std::string header = first.substr(0, std::min(first.size(), first.find("<OFX")));
    return header.find("UTF-8") == std::string::npos &&
           header.find("CHARSET:65001") == std::string::npos;
  }

  size_t FindOfx() const {
    for (size_t i = m_text.find('<'); i != std::string::npos; i = m_text.find('<', i + 1))
      if (i + 5 <= m_text.size() && UpperText(std::string_view(m_text).substr(i, 5)) == "<OFX>")
        return i;
    return std::string::npos;
  }

  TStatementReadResult Fail(int line, const std::string& why) {
    TStatementReadResult r;
    r.error = why;
    r.errorLine = line;
    return r;
  }
  TStatementReadResult Damaged() { return Fail(m_errorLine, m_error); }

  bool Error(const std::string& what) {
    m_error = StatementTextUtf8(what, true);
    m_errorLine = m_line;
    return false;
  }

  void Advance(size_t to) {
    for (size_t i = m_pos; i < to && i < m_text.size(); ++i)
      if (m_text[i] == '\n') ++m_line;
    m_pos = to;
  }

  // The next tag at m_pos: its name (with "/" for an end tag); m_pos after it.
  bool Tag(std::string& name) {
    const size_t close = m_text.find('>', m_pos);
    if (close == std::string::npos) return Error("it ends inside a tag");
    std::string_view inside = std::string_view(m_text).substr(m_pos + 1, close - m_pos - 1);
    const bool end = !inside.empty() && inside.front() == '/';
    if (end) inside.remove_prefix(1);
    // XML may write an empty element as <TAG/>.
    if (!inside.empty() && inside.back() == '/')
      return Error("an element is written as <" + std::string(inside) + ">");
    if (inside.empty()) return Error("it holds an empty tag");
    for (const char c : inside)
      if (!(IsAsciiDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'Z') || c == '.' || c == '_' ||
            c == '-' || c == ':'))
        return Error("it holds a broken tag <" + ShownText(inside) + ">");
    name.clear();
    if (end) name += '/';
    for (const char c : inside) name += Upper(c);
    Advance(close + 1);
    return true;
  }

  bool SkipMarkup() {
    // Comments and processing instructions inside the document.
    if (m_text.compare(m_pos, 4, "<!--") == 0) {
      const size_t e = m_text.find("-->", m_pos);
      if (e == std::string::npos) return Error("it ends inside a comment");
      Advance(e + 3);
      return true;
    }
    const size_t e = m_text.find('>', m_pos);
    if (e == std::string::npos) return Error("it ends inside a tag");
    Advance(e + 1);
    return true;
  }

  // Whether "</name>" (in any case) stands at m_pos.
  bool EndTagHere(const std::string& name) const {
    if (m_text.size() - m_pos < name.size() + 3 || m_text[m_pos] != '<' ||
        m_text[m_pos + 1] != '/' || m_text[m_pos + 2 + name.size()] != '>')
      return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (Upper(m_text[m_pos + 2 + i]) != name[i]) return false;
    return true;
  }

  bool Elements() {
    std::vector<TOpen> open;
    bool seenOfx = false;
    std::string name;  // one buffer for every tag's name
    for (unsigned step = 1;; ++step) {
      if (m_ticker && step % 512 == 0 &&
          !m_ticker->Tick(static_cast<double>(m_pos) / static_cast<double>(m_text.size()))) {
        m_cancelled = true;
        return false;
      }
      // Text between tags: only blanks where no value is expected.
      const size_t lt = m_text.find('<', m_pos);
      const std::string_view between = std::string_view(m_text).substr(
          m_pos, (lt == std::string::npos ? m_text.size() : lt) - m_pos);
      if (!TrimLineBlanks(between).empty()) {
        if (open.empty()) return Error("text follows the end of the <OFX> element");
        return Error("text " + ShownText(Trimmed(between)) + " stands outside any element");
      }
      if (lt == std::string::npos) break;
      Advance(lt);
      if (m_text.compare(m_pos, 2, "<?") == 0 || m_text.compare(m_pos, 2, "<!") == 0) {
        if (!SkipMarkup()) return false;
        continue;
      }
      if (open.empty() && seenOfx) return Error("an element follows the end of the <OFX> element");
      const int tagLine = m_line;
      m_tagStart = m_pos;
      if (!Tag(name)) return false;
      if (name[0] == '/') {
        const std::string closed = name.substr(1);
        if (open.empty() || open.back().name != closed)
          return Error(open.empty() ? "</" + closed + "> closes nothing"
                                    : "</" + closed + "> closes <" + open.back().name +
                                          "> opened on line " + std::to_string(open.back().line));
        open.pop_back();
        if (!Close(closed, open)) return false;
        continue;
      }
      if (open.empty()) {
        if (name != "OFX") return Error("<" + name + "> stands outside the <OFX> element");
        seenOfx = true;
      }
      // A value follows a leaf element up to the next tag.
      const size_t next = m_text.find('<', m_pos);
      const std::string_view raw = std::string_view(m_text).substr(
          m_pos, (next == std::string::npos ? m_text.size() : next) - m_pos);
      const std::string_view value = TrimLineBlanks(raw);
      if (!value.empty()) {
        if (next == std::string::npos) return Error("it ends inside the value of <" + name + ">");
        Advance(next);
        // XML closes the leaf; SGML may not.
        if (EndTagHere(name)) Advance(m_pos + name.size() + 3);
        std::string text = StatementTextUtf8(value, m_windows1252);
        if (text.find('&') != std::string::npos) text = DecodeEntities(text);
        if (!Leaf(name, text, open, tagLine)) return false;
        continue;
      }
      if (IsLeafName(name)) {
        // SGML may write a leaf without a value ("<MEMO><NAME>...").
        if (m_text.compare(m_pos, name.size() + 3, "</" + name + ">") == 0)
          Advance(m_pos + name.size() + 3);
        if (!Leaf(name, std::string(), open, tagLine)) return false;
        continue;
      }
      open.push_back({name, tagLine});
      if (!Open(name, open)) return false;
    }
    if (!seenOfx) return Error("it holds no <OFX> element");
    if (!open.empty())
      return Error("it is cut off: <" + open.back().name + "> opened on line " +
                   std::to_string(open.back().line) + " is never closed");
    return true;
  }

  const std::string& Parent(const std::vector<TOpen>& open, size_t up = 0) const {
    static const std::string none;
    return open.size() > up ? open[open.size() - 1 - up].name : none;
  }

  bool Open(const std::string& name, const std::vector<TOpen>& open) {
    if (m_investment > 0) {
      ++m_investment;
      return true;
    }
    if (name == "INVSTMTRS") {
      m_investment = 1;
      ++m_file.skippedStatements;
      m_investmentRanges.push_back({m_tagStart, m_tagStart});
      return true;
    }
    if (name == "STMTRS" || name == "CCSTMTRS") {
      if (m_statement) return Error("a statement begins inside another");
      m_file.statements.emplace_back();
      m_rows.emplace_back();
      // At most the row tags not yet read (all of them in one statement), and
      // no more than a row of 64 bytes could fill, whatever a file repeats.
      const size_t left =
          std::min(m_rowTags > m_rowsRead ? m_rowTags - m_rowsRead : 0, m_text.size() / 64);
      m_file.statements.back().rows.reserve(left);
      m_rows.back().reserve(left);
      m_statementRanges.push_back({m_tagStart, m_tagStart});
      m_statement = &m_file.statements.back();
      if (name == "CCSTMTRS") m_statement->accountType = "Credit Card";
      return true;
    }
    if (name == "STMTTRN" && m_statement && Parent(open, 1) == "BANKTRANLIST") {
      m_row = TScanRow();
      m_row.row.line = m_line;
      m_row.begin = m_tagStart;
      m_inRow = true;
    }
    return true;
  }

  bool Close(const std::string& name, const std::vector<TOpen>& open) {
    (void)open;
    if (m_investment > 0) {
      if (--m_investment == 0) m_investmentRanges.back().end = m_pos;
      return true;
    }
    if (name == "STMTRS" || name == "CCSTMTRS") {
      m_statement = nullptr;
      m_statementRanges.back().end = m_pos;
      return true;
    }
    if (name == "STMTTRN" && m_inRow) {
      m_inRow = false;
      m_row.end = m_pos;
      const auto day = OfxDay(m_row.dateText);
      if (!day)
        return Error(m_row.dateText.empty()
                         ? "a transaction has no <DTPOSTED> date"
                         : "the date " + ShownText(m_row.dateText) + " cannot be read");
      const auto amount = ParseOfxAmount(m_row.amountText);
      if (!amount)
        return Error(m_row.amountText.empty()
                         ? "a transaction has no <TRNAMT> amount"
                         : "the amount " + ShownText(m_row.amountText) + " cannot be read");
      m_row.row.date = *day;
      m_row.row.amount = *amount;
      m_row.row.payee = !m_row.name.empty() ? m_row.name : m_row.payeeName;
      m_row.row.note = m_row.memo;
      if (!m_row.checkNumber.empty())
        m_row.row.note =
            "Cheque " + m_row.checkNumber + (m_row.memo.empty() ? "" : " " + m_row.memo);
      m_rows.back().push_back({m_row.begin, m_row.end, m_row.row.fitId, m_row.row.line,
                               !m_row.row.payee.empty(),
                               !m_row.memo.empty() || !m_row.checkNumber.empty()});
      m_statement->rows.push_back(std::move(m_row.row));
      ++m_rowsRead;
    }
    return true;
  }

  bool Leaf(const std::string& name, const std::string& value, const std::vector<TOpen>& open,
            int line) {
    if (m_investment > 0 || !m_statement) return true;
    const std::string& parent = Parent(open);
    if (m_inRow) {
      if (parent == "STMTTRN") {
        if (name == "DTPOSTED")
          m_row.dateText = value;
        else if (name == "TRNAMT")
          m_row.amountText = value;
        else if (name == "FITID")
          m_row.row.fitId = value;
        else if (name == "NAME")
          m_row.name = value;
        else if (name == "MEMO")
          m_row.memo = value;
        else if (name == "CHECKNUM")
          m_row.checkNumber = value;
      } else if (parent == "PAYEE" && name == "NAME") {
        m_row.payeeName = value;
      }
      return true;
    }
    TStatement& s = *m_statement;
    if (name == "CURDEF" && (parent == "STMTRS" || parent == "CCSTMTRS"))
      s.currency = value;
    else if (parent == "BANKACCTFROM" || parent == "CCACCTFROM") {
      if (name == "BANKID")
        s.bankId = value;
      else if (name == "ACCTID")
        s.accountId = value;
      else if (name == "ACCTTYPE")
        s.accountType = AccountTypeWord(value);
    } else if (parent == "BANKTRANLIST") {
      if (name == "DTSTART")
        s.start = OfxDay(value);
      else if (name == "DTEND")
        s.end = OfxDay(value);
    } else if (parent == "LEDGERBAL") {
      if (name == "BALAMT") {
        s.ledgerBalance = ParseOfxAmount(value);
        if (!s.ledgerBalance) {
          m_line = line;
          return Error("the balance " + ShownText(value) + " cannot be read");
        }
      } else if (name == "DTASOF") {
        s.ledgerDate = OfxDay(value);
      }
    }
    return true;
  }

  std::string_view m_text;
  TReadTicker* m_ticker = nullptr;
  bool m_cancelled = false;
  bool m_windows1252 = false;
  size_t m_tagStart = 0;
  size_t m_pos = 0;
  int m_line = 1;
  std::string m_error;
  int m_errorLine = 0;
  TStatementFile m_file;
  std::vector<std::vector<TRowSpan>> m_rows;
  std::vector<TByteRange> m_statementRanges, m_investmentRanges;
  TStatement* m_statement = nullptr;
  TScanRow m_row;
  bool m_inRow = false;
  int m_investment = 0;  // depth inside an investment statement
  size_t m_rowTags = 0, m_rowsRead = 0;
};

// The file as libofx is given it for the bank rows [from, to) (counted over
// all statements in file order): the statements with none of those rows and
// every investment statement are left out, and so are the other rows of the
// statements kept. Every piece keeps the file's header and envelope. The
// blanks between rows are left out too, but after every 64th row: libofx
// writes each line of its input with a system call of its own.
std::string LibofxPiece(std::string_view bytes, const TOfxLayout& layout, size_t from, size_t to) {
  std::vector<TByteRange> cut(layout.investments);
  size_t first = 0;  // the statement's first row, counted over the file
  for (size_t si = 0; si < layout.rows.size(); ++si) {
    const std::vector<TRowSpan>& rows = layout.rows[si];
    const size_t lo = std::clamp(from, first, first + rows.size()) - first;
    const size_t hi = std::clamp(to, first, first + rows.size()) - first;
    first += rows.size();
    if (lo == hi) {
      // A statement without rows stays in the first piece only.
      if (!rows.empty() || from > 0) cut.push_back(layout.statements[si]);
      continue;
    }
    if (lo > 0) cut.push_back({rows.front().begin, rows[lo].begin});
    if (hi < rows.size()) cut.push_back({rows[hi - 1].end, rows.back().end});
    for (size_t ri = lo; ri + 1 < hi; ++ri) {
      if ((ri - lo) % 64 == 63) continue;
      const std::string_view gap = bytes.substr(rows[ri].end, rows[ri + 1].begin - rows[ri].end);
      if (!gap.empty() && TrimLineBlanks(gap).empty())
        cut.push_back({rows[ri].end, rows[ri + 1].begin});
    }
  }
  std::sort(cut.begin(), cut.end(),
            [](const TByteRange& a, const TByteRange& b) { return a.begin < b.begin; });
  std::string piece;
  size_t at = 0;
  for (const TByteRange& c : cut) {
    if (c.begin < at) continue;  // inside a range already cut
    piece.append(bytes.substr(at, c.begin - at));
    at = c.end;
  }
  piece.append(bytes.substr(at));
  return piece;
}

bool Ascii(const std::string& t) {
  return std::all_of(t.begin(), t.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TStatementReadResult ScanOfx(std::string_view bytes) {
  TOfxScanner scanner;
  return scanner.Run(bytes);
}

namespace {
// How much lower the check's thread runs than the thread that started it.
constexpr int kCheckNice = 10;
}  // namespace

std::timed_mutex& LibofxMutex() {
  static std::timed_mutex libofx;
  return libofx;
}

std::unique_lock<std::timed_mutex> LockLibofx() {
  return std::unique_lock<std::timed_mutex>(LibofxMutex());
}

TOfxCheck::TOfxCheck(std::string_view bytes, std::unique_ptr<TOfxLayout> layout)
    : m_bytes(bytes), m_layout(std::move(layout)) {}

TOfxCheck::~TOfxCheck() { Stop(); }

double TOfxCheck::Fraction() const {
  return m_layout->total == 0
             ? 1.0
             : static_cast<double>(m_checked.load()) / static_cast<double>(m_layout->total);
}

TOfxCheck::TState TOfxCheck::Run(const std::function<bool(double)>& tick) {
  Join();
  PrepareLibofxEnvironment();
  m_stop = false;
  m_state = TState::Running;
  const TState ended = Work(tick);
  m_state = ended;
  return ended;
}

void TOfxCheck::Start() {
  Join();
  PrepareLibofxEnvironment();
  m_stop = false;
  m_state = TState::Running;
  m_thread = std::thread([this] {
    // Below the window and the storing, so that neither waits for the check;
    // the checker programs it starts inherit the lower priority.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) setpriority(PRIO_PROCESS, 0, std::min(19, nice + kCheckNice));
    const TState ended = Work({});
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_state = ended;
    }
    m_ended.notify_all();
  });
}

void TOfxCheck::Stop() {
  m_stop = true;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (TOfxHelper* helper : m_helpers) helper->Interrupt();
  }
  Join();
}

void TOfxCheck::Join() {
  if (m_thread.joinable()) m_thread.join();
}

bool TOfxCheck::WaitFor(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_ended.wait_for(lock, wait, [this] { return m_state != TState::Running; })) return false;
  lock.unlock();
  Join();
  return true;
}

void TOfxCheck::Compare(size_t from, size_t to, const TLibofxData& data, TPiece& out) const {
  const auto damaged = [&](const std::string& why, int line) {
    out.error = "The file is damaged: " + why + ".";
    out.errorLine = line;
  };
  const TOfxLayout& layout = *m_layout;
  std::vector<const TLibofxRow*> bank;
  for (const TLibofxRow& row : data.rows)
    if (!row.investment) bank.push_back(&row);
  if (bank.size() != to - from)
    return damaged("the OFX reader found " + std::to_string(bank.size()) +
                       " transactions where the file holds " + std::to_string(to - from) +
                       (layout.total > to - from ? " (rows " + std::to_string(from + 1) + " to " +
                                                       std::to_string(to) + ")"
                                                 : std::string()),
                   0);
  size_t si = 0, ri = from;  // the piece's first row
  for (const TLibofxRow* lib : bank) {
    while (ri >= layout.rows[si].size()) {
      ri -= layout.rows[si].size();
      ++si;
    }
    const TRowSpan& row = layout.rows[si][ri];
    if (!lib->fitId.empty() && !row.fitId.empty() && Ascii(lib->fitId) && Ascii(row.fitId) &&
        lib->fitId != row.fitId)
      return damaged(
          "the transaction " + ShownText(row.fitId) + " is read differently by the OFX reader",
          row.line);
    // The file's own text, decoded here, is kept (libofx cuts names at 96
    // characters and mistakes the character set of a file that misnames
    // it); libofx's reading fills what the text left empty.
    TFill fill{si, ri, {}, {}};
    if (!row.textPayee && !lib->name.empty() && IsValidUtf8(lib->name)) fill.payee = lib->name;
    if (!row.textNote && !lib->memo.empty() && IsValidUtf8(lib->memo)) fill.note = lib->memo;
    if (!fill.payee.empty() || !fill.note.empty()) out.fills.push_back(std::move(fill));
    ++ri;
  }
}

TOfxCheck::TState TOfxCheck::Work(const std::function<bool(double)>& tick) {
  m_checked = 0;
  m_fills.clear();
  m_error.clear();
  m_errorLine = 0;
  const TOfxLayout& layout = *m_layout;
  const size_t total = layout.total;
  const size_t pieces = std::max<size_t>(1, (total + kLibofxPieceRows - 1) / kLibofxPieceRows);
  std::vector<TPiece> results(pieces);
  // Pieces are taken in file order by whichever reader is free; none after a
  // refusal, so every piece before the first refusal is read.
  std::atomic<size_t> next{0};
  std::atomic<bool> refused{false};
  const auto take = [&] {
    if (m_stop || refused) return pieces;
    return std::min(pieces, next.fetch_add(1));
  };
  const auto finish = [&](size_t i) {
    const size_t from = i * kLibofxPieceRows, to = std::min(total, from + kLibofxPieceRows);
    if (!results[i].error.empty()) refused = true;
    results[i].done = true;
    m_checked += to - from;
  };

  // Each checker program reads pieces as the thread does, on a thread that
  // talks to it.
  const auto readWith = [&](TOfxHelper& helper) {
    const auto cut = [&](size_t i) {
      const size_t from = i * kLibofxPieceRows;
      return LibofxPiece(m_bytes, layout, from, std::min(total, from + kLibofxPieceRows));
    };
    size_t i = take();
    bool sent = i < pieces && helper.Send(cut(i));
    while (i < pieces) {
      // The next piece is cut while the program reads this one, and sent as
      // soon as its answer is in.
      const size_t next = take();
      const std::string nextPiece = next < pieces ? cut(next) : std::string();
      TLibofxData data;
      std::string why;
      const TOfxHelper::TAnswer answer =
          sent ? helper.Receive(data, why) : TOfxHelper::TAnswer::Gone;
      sent = answer != TOfxHelper::TAnswer::Gone && next < pieces && helper.Send(nextPiece);
      const size_t from = i * kLibofxPieceRows, to = std::min(total, from + kLibofxPieceRows);
      switch (answer) {
        case TOfxHelper::TAnswer::Rows:
          Compare(from, to, data, results[i]);
          break;
        case TOfxHelper::TAnswer::Failure:
          results[i].error = "The file cannot be read: " + why + ".";
          break;
        case TOfxHelper::TAnswer::Gone:
          if (m_stop) return;
          // Not the file's fault, as far as is known: said as it is.
          results[i].error =
              "The file could not be checked: the OFX checker program " + helper.Ending() + ".";
          break;
      }
      finish(i);
      if (!results[i].error.empty()) return;
      i = next;
    }
  };
  std::vector<std::unique_ptr<TOfxHelper>> helpers;
  std::vector<std::thread> helperThreads;
  if (pieces > 1) {
    const std::string program = OfxHelperProgram();
    const size_t count = std::min<size_t>(pieces - 1, program.empty() ? 0 : OfxHelperCount());
    while (helpers.size() < count) {
      auto helper = std::make_unique<TOfxHelper>(program);
      if (!helper->Started()) break;
      helpers.push_back(std::move(helper));
    }
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      for (const auto& helper : helpers) m_helpers.push_back(helper.get());
    }
    for (const auto& helper : helpers)
      helperThreads.emplace_back([&readWith, h = helper.get()] { readWith(*h); });
  }

  TLibofxRunner runner;
  TLibofxData data;
  data.rows.reserve(std::min<size_t>(total, kLibofxPieceRows));
  for (size_t i = take(); i < pieces; i = take()) {
    if (tick && !tick(Fraction())) {
      m_stop = true;
      break;
    }
    const size_t from = i * kLibofxPieceRows, to = std::min(total, from + kLibofxPieceRows);
    data.rows.clear();
    const std::string piece = LibofxPiece(m_bytes, layout, from, to);
    std::unique_lock<std::timed_mutex> lock(LibofxMutex(), std::defer_lock);
    while (!lock.try_lock_for(std::chrono::milliseconds(20)) && !m_stop) {
    }
    if (m_stop) break;
    if (runner.Run(piece, data)) {
      lock.unlock();
      Compare(from, to, data, results[i]);
    } else {
      results[i].error = "The file cannot be read: " + runner.Error() + ".";
    }
    finish(i);
  }
  if (m_stop)
    for (const auto& helper : helpers) helper->Interrupt();
  for (std::thread& t : helperThreads) t.join();
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_helpers.clear();
  }
  helpers.clear();

  for (TPiece& piece : results) {
    if (!piece.done) return TState::Stopped;
    if (!piece.error.empty()) {
      m_error = piece.error;
      m_errorLine = piece.errorLine;
      return TState::Failed;
    }
    for (TFill& f : piece.fills) m_fills.push_back(std::move(f));
  }
  return TState::Agreed;
}

bool TOfxCheck::Fill(TStatementFile& file) const {
  bool changed = false;
  for (const TFill& f : m_fills) {
    TStatementRow& row = file.statements[f.statement].rows[f.row];
    if (!f.payee.empty() && row.payee != f.payee) {
      row.payee = f.payee;
      changed = true;
    }
    if (!f.note.empty() && row.note != f.note) {
      row.note = f.note;
      changed = true;
    }
  }
  return changed;
}

namespace {

// The structural reading with its ticker; a refusal says the file is damaged.
TOfxReading Structure(std::string_view bytes, TReadTicker& ticker) {
  TOfxReading reading;
  TOfxScanner scanner(&ticker);
  reading.result = scanner.Run(bytes);
  if (reading.result.cancelled) return reading;
  if (!reading.result.file) {
    reading.result.error = "The file is damaged: " + reading.result.error + ".";
    return reading;
  }
  reading.check = std::make_unique<TOfxCheck>(bytes, scanner.TakeLayout());
  return reading;
}

}  // namespace

TOfxReading ReadOfxStructure(std::string_view bytes, const TReadProgress& progress) {
  TReadTicker ticker(progress, 0, kReadProgressTotal);
  if (!ticker.Report(0)) return {TStatementReadResult::Cancelled(), nullptr};
  TOfxReading reading = Structure(bytes, ticker);
  if (reading.check && !ticker.Report(1)) return {TStatementReadResult::Cancelled(), nullptr};
  return reading;
}

TStatementReadResult ReadOfx(std::string_view bytes, const TReadProgress& progress) {
  // The structural reading takes a fifth of the time, libofx the rest.
  TReadTicker scanTicker(progress, 0, kReadProgressTotal / 5);
  if (!scanTicker.Report(0)) return TStatementReadResult::Cancelled();
  TOfxReading reading = Structure(bytes, scanTicker);
  if (!reading.check) return std::move(reading.result);
  TReadTicker ticker(progress, kReadProgressTotal / 5, kReadProgressTotal);
  switch (reading.check->Run([&](double f) { return ticker.Tick(f); })) {
    case TOfxCheck::TState::Agreed:
      break;
    case TOfxCheck::TState::Failed: {
      TStatementReadResult failed;
      failed.error = reading.check->Error();
      failed.errorLine = reading.check->ErrorLine();
      return failed;
    }
    default:
      return TStatementReadResult::Cancelled();
  }
  reading.check->Fill(*reading.result.file);
  if (!ticker.Report(1)) return TStatementReadResult::Cancelled();
  return std::move(reading.result);
}
