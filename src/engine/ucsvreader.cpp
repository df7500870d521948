/*
 * Turns delimited statement text into dated rows with a signed amount, a payee and a note, guided
 * by a mapping of columns, separators and date format. ForEachCsvRecord is the shared core: it
 * feeds libcsv line by line and hands over one record at a time, while the preview, the guess and
 * the full read bring their own callbacks. A mapping can be guessed from the head of a file, and
 * is saved and restored as key=value lines. ReadCsv is all or nothing: the first row it cannot
 * read ends the run with an error and no file.
 */
#include "engine/ucsvreader.h"

#include "engine/utextscan.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A field as a one-line text: line breaks and runs of blanks become one blank.
std::string OneLine(std::string_view s) {
  std::string out;
  bool blank = false;
  // A blank is only remembered, and written just before the next visible character, so "ACME", a
  // line break and "Ltd" become "ACME Ltd" and nothing trails at the end.
  for (const char c : TrimLineBlanks(s)) {
    if (IsLineBlank(c)) {
      blank = true;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// libcsv drops blanks around unquoted fields and asks one of these two what a blank is. When the
// tab is the delimiter it must not count as a blank, so SpaceOnly is used then.
int SpaceOnly(unsigned char c) { return c == ' '; }
int SpaceOrTab(unsigned char c) { return c == ' ' || c == '\t'; }

// The state that libcsv's two callbacks share through their data pointer during one
// ForEachCsvRecord run. Field collects into fields; Record passes them on and empties them. fn is
// borrowed and must outlive the run.
struct TSplitter {
  const TCsvRecordFn* fn;
  std::vector<std::string> fields;
  int line = 0;        // of the chunk being fed
  int recordLine = 0;  // where the record being read began
  bool stop = false;

  static void Field(void* s, size_t len, void* data) {
    auto* self = static_cast<TSplitter*>(data);
    std::string f(static_cast<const char*>(s), len);
    if (self->fields.empty())
      self->recordLine = self->line - static_cast<int>(std::count(f.begin(), f.end(), '\n'));
    self->fields.push_back(std::move(f));
  }
  static void Record(int, void* data) {
    auto* self = static_cast<TSplitter*>(data);
    bool blank = true;
    for (const std::string& f : self->fields) blank = blank && TrimLineBlanks(f).empty();
    // Records of nothing but blanks are dropped. A callback cannot halt libcsv, so once fn has
    // returned false the flag keeps later records of the same chunk away from it.
    if (!blank && !self->stop && !(*self->fn)(self->fields, self->recordLine)) self->stop = true;
    self->fields.clear();
  }
};

// The parts of a date format: order ("dmy", "mdy", "ymd") and separator (0: none).
struct TDateShape {
  std::string order;
  char separator = 0;
};
TDateShape ShapeOf(const std::string& format) {
  TDateShape s;
  for (const char c : format) {
    if (c == 'd' || c == 'm' || c == 'y') {
      if (s.order.empty() || s.order.back() != c) s.order += c;
    } else if (s.separator == 0) {
      s.separator = c;
    }
  }
  return s;
}

std::string DelimiterWord(char c) { return c == '\t' ? "tab" : std::string(1, c); }

}  // namespace

// Also the list of formats that FromText accepts. The order matters to GuessCsvMapping, which
// takes the first format that reads the sampled dates.
const std::vector<std::string>& CsvDateFormats() {
  static const std::vector<std::string> kFormats = {
      "dd.mm.yyyy", "dd/mm/yyyy", "dd-mm-yyyy", "mm/dd/yyyy", "mm-dd-yyyy",
      "mm.dd.yyyy", "yyyy-mm-dd", "yyyy/mm/dd", "yyyy.mm.dd", "yyyymmdd"};
  return kFormats;
}

std::string TCsvMapping::Text() const {
  std::string t;
  const auto add = [&](const char* key, const std::string& value) {
    t += std::string(key) + "=" + value + "\n";
  };
  add("delimiter", DelimiterWord(delimiter));
  add("encoding", encoding == TCsvEncoding::Utf8 ? "utf-8" : "windows-1252");
  add("skip", std::to_string(skipLines));
  add("header", header ? "yes" : "no");
  add("date", std::to_string(dateColumn));
  add("payee", std::to_string(payeeColumn));
  add("note", std::to_string(noteColumn));
  add("amount", std::to_string(amountColumn));
  add("debit", std::to_string(debitColumn));
  add("credit", std::to_string(creditColumn));
  add("decimal", std::string(1, decimal));
  add("thousands", thousands == 0     ? "none"
                   : thousands == ' ' ? "space"
                                      : std::string(1, thousands));
  add("dateformat", dateFormat);
  // This local hides the bool member of the same name from here on. A line break inside it would
  // start a new line of the saved text, which FromText would read as another key, so breaks become
  // blanks.
  std::string header = headerText;
  for (char& c : header)
    if (c == '\n' || c == '\r') c = ' ';
  add("headertext", header);
  return t;
}

// Absent keys keep the defaults of TCsvMapping, and unknown keys or lines without '=' are passed
// over. One refused value rejects the whole text.
std::optional<TCsvMapping> TCsvMapping::FromText(std::string_view text) {
  TCsvMapping m;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key(line.substr(0, eq));
    const std::string value(line.substr(eq + 1));
    // The whole value must be a number: "3x" uses one of two characters and fails, and a number
    // too big for int throws and fails too. low is -1 for columns, where -1 means not mapped, and
    // 0 for the skip count.
    const auto number = [&](int& out, int low) {
      try {
        size_t used = 0;
        const int v = std::stoi(value, &used);
        if (used != value.size() || v < low || v > 10000) return false;
        out = v;
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
    bool ok = true;
    if (key == "delimiter") {
      ok = value == "tab" || value == "," || value == ";" || value == "|";
      m.delimiter = value == "tab" ? '\t' : value.empty() ? ',' : value[0];
    } else if (key == "encoding") {
      ok = value == "utf-8" || value == "windows-1252";
      m.encoding = value == "utf-8" ? TCsvEncoding::Utf8 : TCsvEncoding::Windows1252;
    } else if (key == "skip")
      ok = number(m.skipLines, 0);
    else if (key == "header")
      m.header = value == "yes";
    else if (key == "date")
      ok = number(m.dateColumn, -1);
    else if (key == "payee")
      ok = number(m.payeeColumn, -1);
    else if (key == "note")
      ok = number(m.noteColumn, -1);
    else if (key == "amount")
      ok = number(m.amountColumn, -1);
    else if (key == "debit")
      ok = number(m.debitColumn, -1);
    else if (key == "credit")
      ok = number(m.creditColumn, -1);
    else if (key == "decimal") {
      ok = value == "." || value == ",";
      m.decimal = ok ? value[0] : '.';
    } else if (key == "thousands") {
      ok = value == "none" || value == "space" || value == "," || value == "." || value == "'";
      m.thousands = value == "none" ? 0 : value == "space" ? ' ' : ok ? value[0] : 0;
    } else if (key == "headertext") {
      m.headerText = value;
    } else if (key == "dateformat") {
      const auto& f = CsvDateFormats();
      ok = std::find(f.begin(), f.end(), value) != f.end();
      m.dateFormat = value;
    }
    if (!ok) return std::nullopt;
  }
  return m;
}

// Column numbers count from 0, and a negative one is not mapped. A debit or a credit column alone
// is enough for the amount. The words complete the sentence of ReadCsv's error.
std::string TCsvMapping::Missing() const {
  if (dateColumn < 0) return "the date column";
  if (amountColumn < 0 && debitColumn < 0 && creditColumn < 0) return "the amount column";
  if (payeeColumn < 0) return "the payee column";
  return {};
}

void ForEachCsvRecord(std::string_view text, char delimiter, int skipLines, const TCsvRecordFn& fn,
                      const std::function<bool(size_t position)>& tick) {
  // Becomes the number, counted from 1, of the first line to read: with skipLines 2 it is 3. If
  // the text is shorter, pos reaches the end and nothing is fed.
  int line = 1;
  size_t pos = 0;
  for (; line <= skipLines && pos < text.size(); ++line) {
    const size_t nl = text.find('\n', pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  csv_parser p{};
  if (csv_init(&p, 0) != 0) return;
  csv_set_delim(&p, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&p, delimiter == '\t' ? &SpaceOnly : &SpaceOrTab);
  TSplitter s{&fn, {}, line, line, false};
  // Fed one line at a time, so each record knows its first line.
  while (pos < text.size() && !s.stop) {
    // A false answer leaves without csv_fini, so a half-read record is not delivered.
    if (tick && !tick(pos)) {
      csv_free(&p);
      return;
    }
    const size_t nl = text.find('\n', pos);
    const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    csv_parse(&p, text.data() + pos, end - pos, &TSplitter::Field, &TSplitter::Record, &s);
    pos = end;
    ++s.line;
  }
  // The loop has counted one line past the last one fed. csv_fini can still deliver a final record
  // that has no line break after it, and its line number is worked out from this.
  --s.line;
  if (!s.stop) csv_fini(&p, &TSplitter::Field, &TSplitter::Record, &s);
  csv_free(&p);
}

std::string CsvText(std::string_view bytes, TCsvEncoding encoding) {
  return StatementTextUtf8(bytes, encoding == TCsvEncoding::Windows1252);
}

// Reads the three parts in the order the format names them, then checks that they form a day. The
// format must yield three parts, as those in CsvDateFormats do, since order is indexed without a
// check. With a separator, short parts are accepted: "5.1.24" fits dd.mm.yyyy.
std::optional<TQifDate> ParseCsvDate(std::string_view text, const std::string& format,
                                     int currentYear) {
  std::string_view s = TrimLineBlanks(text);
  // A time after the date ("2024-01-05 10:00") is not part of it.
  if (const size_t blank = s.find_first_of(" T"); blank != std::string_view::npos && blank >= 6)
    s = s.substr(0, blank);
  const TDateShape shape = ShapeOf(format);
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && shape.separator != 0) {
      if (i >= s.size() || s[i] != shape.separator) return std::nullopt;
      ++i;
    }
    const bool year = shape.order[static_cast<size_t>(k)] == 'y';
    const int most = shape.separator == 0 ? (year ? 4 : 2) : (year ? 4 : 2);
    while (i < s.size() && IsAsciiDigit(s[i]) && digits[k] < most) {
      parts[k] = parts[k] * 10 + (s[i] - '0');
      ++digits[k];
      ++i;
    }
    // Without a separator only the length marks where a part ends, so each must be full: "2024315"
    // gives 2024, 31 and a lone 5, and is refused.
    if (digits[k] == 0 || (shape.separator == 0 && digits[k] != most)) return std::nullopt;
    if (year && digits[k] != 2 && digits[k] != 4) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  TQifDate d;
  for (int k = 0; k < 3; ++k) {
    const char what = shape.order[static_cast<size_t>(k)];
    if (what == 'd')
      d.day = parts[k];
    else if (what == 'm')
      d.month = parts[k];
    else {
      d.year = parts[k];
      if (digits[k] == 2) {
        // In the hundred years that begin 50 years before this one.
        const int first = currentYear - 50;
        // For currentYear 2024, first is 1974 and its century starts at 1900. Then 80 gives 1980
        // and stays, while 24 gives 1924, which lies before 1974 and becomes 2024.
        d.year = first - ((first % 100) + 100) % 100 + parts[k];
        if (d.year < first) d.year += 100;
      }
    }
  }
  // Digits can fit a format and still name no day: 03/14/2024 as dd/mm/yyyy has month 14. Refusing
  // it here lets GuessCsvMapping tell the formats apart.
  if (!IsRealDay(d.year, d.month, d.day)) return std::nullopt;
  return d;
}

// Only the first 256 KB are decoded, which keeps the preview of a big file cheap. A header record
// is included. count is tested after a row is added, so a count of 0 can still give one row.
std::vector<std::vector<std::string>> CsvPreview(std::string_view bytes, const TCsvMapping& mapping,
                                                 int count) {
  std::vector<std::vector<std::string>> rows;
  const std::string text =
      CsvText(bytes.substr(0, std::min<size_t>(bytes.size(), 256 * 1024)), mapping.encoding);
  ForEachCsvRecord(text, mapping.delimiter, mapping.skipLines,
                   [&](const std::vector<std::string>& f, int) {
                     rows.push_back(f);
                     return static_cast<int>(rows.size()) < count;
                   });
  return rows;
}

// Works in stages that build on each other: encoding, delimiter, first data row and header,
// columns, then the decimal and thousands marks and the date format. At most 64 KB and 60 records
// per delimiter are looked at, so a later row may still not fit the guess.
TCsvMapping GuessCsvMapping(std::string_view bytes) {
  TCsvMapping m;
  const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 64 * 1024));
  m.encoding =
      IsValidUtf8(head.substr(0, head.size() == bytes.size() ? head.size() : head.size() - 4)) ||
              IsValidUtf8(head)
          ? TCsvEncoding::Utf8
          : TCsvEncoding::Windows1252;
  const std::string text = CsvText(head, m.encoding);
  const int sampleRecords = 60;

  // The delimiter that cuts most records into the same number of fields.
  struct TSample {
    std::vector<std::vector<std::string>> records;
    std::vector<int> lines;
    int width = 0;
    int score = 0;
  };
  TSample best;
  for (const char d : {';', ',', '\t', '|'}) {
    TSample s;
    ForEachCsvRecord(text, d, 0, [&](const std::vector<std::string>& f, int line) {
      s.records.push_back(f);
      s.lines.push_back(line);
      return static_cast<int>(s.records.size()) < sampleRecords;
    });
    if (head.size() < bytes.size() && s.records.size() > 1) {  // the last record may be cut
      s.records.pop_back();
      s.lines.pop_back();
    }
    // Counts records by their number of fields; a single field means the delimiter did not cut and
    // is not counted. Nine records of 5 fields and one of 2 give width 5 and score 9. Equal counts
    // go to the greater width.
    std::map<int, int> widths;
    for (const auto& r : s.records)
      if (r.size() > 1) ++widths[static_cast<int>(r.size())];
    for (const auto& [w, n] : widths)
      if (n > s.score || (n == s.score && w > s.width)) {
        s.width = w;
        s.score = n;
      }
    if (s.score > best.score) {
      best = std::move(s);
      m.delimiter = d;
    }
  }
  if (best.records.empty()) return m;

  const auto isDateAny = [](std::string_view v) {
    for (const std::string& f : CsvDateFormats())
      if (ParseCsvDate(v, f, 2000)) return true;
    return false;
  };
  // The real marks are not known yet, so the styles 1,234.56 and 1.234,56 and 1 234,56 are tried
  // in turn.
  const auto isAmountAny = [](std::string_view v) {
    return !TrimLineBlanks(v).empty() && (ParseStatementAmount(v, '.', ',').has_value() ||
                                          ParseStatementAmount(v, ',', '.').has_value() ||
                                          ParseStatementAmount(v, ',', ' ').has_value());
  };
  const auto hasValue = [&](const std::vector<std::string>& r) {
    for (const std::string& f : r)
      if (isDateAny(f) || isAmountAny(f)) return true;
    return false;
  };
  const auto full = [&](size_t i) {
    return static_cast<int>(best.records[i].size()) == best.width;
  };
  // The first row of data: the first full-width record with a date; the
  // header, when there is one, is the full-width record before it without
  // a date or an amount; lines before those are skipped.
  size_t first = best.records.size();
  for (size_t i = 0; i < best.records.size() && first == best.records.size(); ++i) {
    if (!full(i)) continue;
    for (const std::string& f : best.records[i])
      if (isDateAny(f)) {
        first = i;
        break;
      }
  }
  if (first == best.records.size()) {
    // No dates: from the first record after which every record is full.
    for (size_t i = best.records.size(); i-- > 0 && full(i);) first = i;
    if (first == best.records.size()) first = 0;
    // Without dates, the record at first is the header only if it holds no amount and another
    // record follows it.
    m.header = !hasValue(best.records[first]) && first + 1 < best.records.size();
    m.skipLines = best.lines[first] - 1;
  } else if (first > 0 && full(first - 1) && !hasValue(best.records[first - 1])) {
    m.header = true;
    --first;
    m.skipLines = best.lines[first] - 1;
  } else {
    m.header = false;
    m.skipLines = best.lines[first] - 1;
  }
  std::vector<std::vector<std::string>> data(best.records.begin() + static_cast<long>(first),
                                             best.records.end());
  const std::vector<std::string> names = m.header ? data.front() : std::vector<std::string>();
  if (m.header) data.erase(data.begin());
  if (data.empty()) return m;

  const int width = best.width;
  std::vector<bool> allDate(static_cast<size_t>(width), true),
      allAmount(static_cast<size_t>(width), true);
  std::vector<bool> someValue(static_cast<size_t>(width), false),
      someAmount(static_cast<size_t>(width), false);
  std::vector<double> length(static_cast<size_t>(width), 0);
  for (const auto& r : data) {
    for (int c = 0; c < width; ++c) {
      const std::string_view v = c < static_cast<int>(r.size())
                                     ? TrimLineBlanks(r[static_cast<size_t>(c)])
                                     : std::string_view();
      const auto k = static_cast<size_t>(c);
      length[k] += static_cast<double>(v.size());
      // An empty cell rules a column out as the date but not as the amount, which may be blank in
      // some rows. someValue keeps a wholly empty column from passing as an amount.
      if (v.empty()) {
        allDate[k] = false;
        continue;
      }
      someValue[k] = true;
      if (!isDateAny(v)) allDate[k] = false;
      const bool amount = isAmountAny(v);
      if (!amount) allAmount[k] = false;
      someAmount[k] = someAmount[k] || amount;
    }
  }
  // Columns by their header's words first, then by their contents.
  const auto named = [&](std::initializer_list<const char*> words) {
    for (size_t c = 0; c < names.size(); ++c) {
      const std::string n = Lower(TrimLineBlanks(names[c]));
      for (const char* w : words)
        if (n == w || (std::string_view(w).size() > 3 && n.find(w) != std::string::npos))
          return static_cast<int>(c);
    }
    return -1;
  };
  m.dateColumn = named({"date", "datum", "fecha", "data", "buchungstag", "booking date", "posted"});
  m.amountColumn =
      named({"amount", "betrag", "montant", "importe", "importo", "bedrag", "value", "sum"});
  m.debitColumn = named({"debit", "withdrawal", "paid out", "money out", "soll", "out"});
  m.creditColumn = named({"credit", "deposit", "paid in", "money in", "haben", "in"});
  m.payeeColumn = named({"payee", "name", "beneficiary", "counterparty", "merchant", "empfänger",
                         "auftraggeber", "description", "bénéficiaire"});
  m.noteColumn = named(
      {"memo", "note", "reference", "verwendungszweck", "purpose", "details", "libellé", "text"});
  // ReadCsv reads the amount column when there is one, so the other two are cleared.
  if (m.amountColumn >= 0) m.debitColumn = m.creditColumn = -1;
  if (m.dateColumn < 0)
    for (int c = 0; c < width && m.dateColumn < 0; ++c)
      if (allDate[static_cast<size_t>(c)]) m.dateColumn = c;
  if (m.amountColumn < 0 && m.debitColumn < 0 && m.creditColumn < 0)
    for (int c = width; c-- > 0 && m.amountColumn < 0;)
      if (c != m.dateColumn && allAmount[static_cast<size_t>(c)] &&
          someValue[static_cast<size_t>(c)])
        m.amountColumn = c;
  const auto used = [&](int c) {
    return c == m.dateColumn || c == m.amountColumn || c == m.debitColumn || c == m.creditColumn ||
           c == m.payeeColumn || c == m.noteColumn;
  };
  // Text columns, longest first: the payee, then the note.
  std::vector<int> texts;
  for (int c = 0; c < width; ++c)
    if (!used(c) && someValue[static_cast<size_t>(c)] && !allAmount[static_cast<size_t>(c)] &&
        !allDate[static_cast<size_t>(c)])
      texts.push_back(c);
  std::stable_sort(texts.begin(), texts.end(), [&](int a, int b) {
    return length[static_cast<size_t>(a)] > length[static_cast<size_t>(b)];
  });
  for (int c : texts) {
    if (m.payeeColumn < 0)
      m.payeeColumn = c;
    else if (m.noteColumn < 0 && c != m.payeeColumn)
      m.noteColumn = c;
  }

  // Separators and the date format from the values.
  std::vector<std::string_view> amounts, dates;
  // amounts and dates hold views into the strings of data, so data must stay unchanged from here
  // on.
  for (const auto& r : data) {
    for (int c : {m.amountColumn, m.debitColumn, m.creditColumn})
      if (c >= 0 && c < static_cast<int>(r.size()) &&
          !TrimLineBlanks(r[static_cast<size_t>(c)]).empty())
        amounts.push_back(TrimLineBlanks(r[static_cast<size_t>(c)]));
    if (m.dateColumn >= 0 && m.dateColumn < static_cast<int>(r.size()))
      dates.push_back(TrimLineBlanks(r[static_cast<size_t>(m.dateColumn)]));
  }
  bool comma = false, dotThousands = false, commaThousands = false, spaceThousands = false;
  for (std::string_view a : amounts) {
    // When both marks occur, the one further right is the decimal mark, as in "1.234,56". "12,50"
    // also shows a decimal comma, but a lone comma with three digits behind it, as in "1,234", may
    // be a thousands mark and proves nothing.
    const size_t dot = a.rfind('.'), cm = a.rfind(',');
    if (cm != std::string_view::npos && (dot == std::string_view::npos || dot < cm) &&
        (a.size() - cm - 1 != 3 || dot != std::string_view::npos || a.find(',') != cm))
      comma = true;
    if (dot != std::string_view::npos && cm != std::string_view::npos)
      (dot < cm ? dotThousands : commaThousands) = true;
    if (a.find(' ') != std::string_view::npos) spaceThousands = true;
  }
  m.decimal = comma ? ',' : '.';
  m.thousands = comma ? (dotThousands     ? '.'
                         : spaceThousands ? ' '
                                          : 0)
                      : (commaThousands ? ',' : 0);
  // "1,234" gave no proof above. If an amount cannot be read with a decimal point alone but can
  // with commas between thousands, the comma becomes the thousands mark.
  if (!comma && m.thousands == 0)
    for (std::string_view a : amounts)
      if (!ParseStatementAmount(a, '.', 0) && ParseStatementAmount(a, '.', ',')) m.thousands = ',';

  // The first format reading every date; day first unless only month first fits.
  std::vector<std::string> order = CsvDateFormats();
  if (!comma)  // a decimal point goes with month-first dates more often
    std::stable_partition(order.begin(), order.end(),
                          [](const std::string& f) { return f.rfind("mm/", 0) == 0; });
  // With decimal points, 05/04/2024 is taken as month first, but one 25/04/2024 in the sample
  // rules that out and dd/mm/yyyy fits instead. Without dates, or when no format reads them all,
  // dateFormat keeps its default.
  for (const std::string& f : order) {
    bool all = !dates.empty();
    for (std::string_view d : dates) all = all && ParseCsvDate(d, f, 2000).has_value();
    if (all) {
      m.dateFormat = f;
      break;
    }
  }
  return m;
}

std::string CsvHeaderText(std::string_view bytes, const TCsvMapping& mapping) {
  if (!mapping.header) return {};
  const auto rows = CsvPreview(bytes, mapping, 1);
  if (rows.empty()) return {};
  std::string t;
  // Line breaks inside a cell become blanks, so the result is one line that Text can store.
  for (size_t i = 0; i < rows[0].size(); ++i) t += (i ? "\t" : "") + OneLine(rows[0][i]);
  return t;
}

TStatementReadResult ReadCsv(std::string_view bytes, const TCsvMapping& mapping, int currentYear,
                             const TReadProgress& progress) {
  TStatementReadResult r;
  TReadTicker ticker(progress, 0, kReadProgressTotal);
  if (!ticker.Report(0)) return TStatementReadResult::Cancelled();
  if (const std::string missing = mapping.Missing(); !missing.empty()) {
    r.error = "The mapping does not name " + missing + ".";
    return r;
  }
  const std::string text = CsvText(bytes, mapping.encoding);
  TStatementFile file;
  file.format = TStatementFormat::Csv;
  file.statements.emplace_back();
  // A reference into file: adding another statement could move it, so the rows are filled before
  // file changes or is moved out.
  std::vector<TStatementRow>& rows = file.statements.back().rows;
  // The header is the first non-blank record after the skipped lines. It is dropped before the
  // column checks, so its width does not matter.
  bool headerPending = mapping.header;
  bool cancelled = false;
  std::string error;
  int errorLine = 0;
  ForEachCsvRecord(
      text, mapping.delimiter, mapping.skipLines,
      [&](const std::vector<std::string>& f, int line) {
        if (headerPending) {
          headerPending = false;
          return true;
        }
        const auto fail = [&](const std::string& what) {
          error = "Line " + std::to_string(line) + ": " + what;
          errorLine = line;
          return false;
        };
        const auto field = [&](int c) -> std::string_view {
          return c >= 0 && c < static_cast<int>(f.size())
                     ? TrimLineBlanks(f[static_cast<size_t>(c)])
                     : std::string_view();
        };
        // Tested before a field is used. An unmapped -1 passes, and field then gives an empty text
        // for it. The message counts columns from 1, so index 4 is shown as column 5.
        for (int c : {mapping.dateColumn, mapping.amountColumn, mapping.debitColumn,
                      mapping.creditColumn, mapping.payeeColumn, mapping.noteColumn})
          if (c >= static_cast<int>(f.size()))
            return fail("the row has " + std::to_string(f.size()) + " columns, column " +
                        std::to_string(c + 1) + " is missing");
        TStatementRow row;
        row.line = line;
        const auto date = ParseCsvDate(field(mapping.dateColumn), mapping.dateFormat, currentYear);
        if (!date)
          return fail("the date \"" + ShownText(field(mapping.dateColumn)) +
                      "\" cannot be read as " + mapping.dateFormat);
        row.date = *date;
        const auto amount = [&](int c) -> std::optional<Money> {
          return ParseStatementAmount(field(c), mapping.decimal, mapping.thousands);
        };
        if (mapping.amountColumn >= 0) {
          const auto a = amount(mapping.amountColumn);
          if (!a)
            return fail("the amount \"" + ShownText(field(mapping.amountColumn)) +
                        "\" cannot be read");
          row.amount = *a;
        } else {
          const bool hasDebit = !field(mapping.debitColumn).empty(),
                     hasCredit = !field(mapping.creditColumn).empty();
          if (!hasDebit && !hasCredit) return fail("the row has no amount");
          Money total;
          if (hasDebit) {
            const auto a = amount(mapping.debitColumn);
            if (!a)
              return fail("the amount \"" + ShownText(field(mapping.debitColumn)) +
                          "\" cannot be read");
            // The column sets the sign, whatever sign the text has: debits of 25.00 and -25.00
            // both give -25.00. With 100 in credit and 30 in debit the amount is 70.
            total -= a->Abs();
          }
          if (hasCredit) {
            const auto a = amount(mapping.creditColumn);
            if (!a)
              return fail("the amount \"" + ShownText(field(mapping.creditColumn)) +
                          "\" cannot be read");
            total += a->Abs();
          }
          row.amount = total;
        }
        row.payee = OneLine(field(mapping.payeeColumn));
        row.note = OneLine(field(mapping.noteColumn));
        rows.push_back(std::move(row));
        return true;
      },
      [&](size_t position) {
        // The size is not zero here, as a tick comes only while position is below it.
        cancelled = !ticker.Tick(static_cast<double>(position) / static_cast<double>(text.size()));
        return !cancelled;
      });
  if (cancelled) return TStatementReadResult::Cancelled();
  // Also asked after a bad row, so a cancel here wins over the error.
  if (!ticker.Report(1)) return TStatementReadResult::Cancelled();
  if (!error.empty()) {
    r.error = error;
    r.errorLine = errorLine;
    return r;
  }
  // A text without records also ends here, with one statement that has no rows and no error.
  r.file = std::move(file);
  return r;
}
