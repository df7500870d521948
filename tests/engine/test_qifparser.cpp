// The QIF parser alone: values, sections, encodings and the messages for
// files it cannot read.
#include "engine/qiffixtures.h"
#include "engine/uqifparser.h"

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr int kYear = 2026;

std::string_view View(const QByteArray& b) { return {b.constData(), static_cast<size_t>(b.size())}; }

TQifFile Parsed(const QByteArray& bytes) {
  TQifParseResult r = ParseQif(View(bytes), kYear);
  if (!r.file) ADD_FAILURE() << r.error.message;
  return r.file ? std::move(*r.file) : TQifFile();
}

std::string ErrorOf(const QByteArray& bytes) {
  const TQifParseResult r = ParseQif(View(bytes), kYear);
  return r.file ? std::string("(read)") : r.error.message;
}

}  // namespace

TEST(QifParser, Amounts) {
  struct Case {
    const char* text;
    long long ticks;  // -1 marks "cannot be read" when `ok` is false
    bool ok;
  } cases[] = {
      {"-12.50", -125000, true},
      {"1,234.56", 12345600, true},
      {"-1,234,567.89", -12345678900, true},
      {"123,456.78", 1234567800, true},
      {"12,345", 123450000, true},
      {"+3", 30000, true},
      {".5", 5000, true},
      {"7.", 70000, true},
      {" 42 ", 420000, true},
      {"0.00005", 0, true},       // a tie goes to the even ten-thousandth
      {"0.00015", 2, true},
      {"0.000151", 2, true},
      {"12.34567", 123457, true},
      {"99999999999999.9999", 999999999999999999LL, true},
      {"", -1, false},
      {"-", -1, false},
      {".", -1, false},
      {"12,34", -1, false},       // a decimal comma is not read as 1234
      {"1,23", -1, false},
      {"1234,567", -1, false},
      {",123", -1, false},
      {"1,2345", -1, false},
      {"1 000", -1, false},
      {"1e3", -1, false},
      {"$5", -1, false},
      {"1.2.3", -1, false},
      {"- 5", -1, false},
      {"123456789012345", -1, false},
  };
  for (const auto& c : cases) {
    const auto m = ParseQifAmount(c.text);
    ASSERT_EQ(m.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(m->Ticks(), c.ticks) << c.text;
    }
  }
}

TEST(QifParser, Dates) {
  struct Case {
    const char* text;
    int year;  // current year
    TQifDate monthFirst, dayFirst;  // {0,0,0}: not a date in that order
  } cases[] = {
      {"1/ 5'03", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"12/31'2003", 2026, {2003, 12, 31}, {}},
      {"1/5/03", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"01/05/2003", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"5.1.2003", 2026, {2003, 5, 1}, {2003, 1, 5}},
      {"2003-01-05", 2026, {2003, 1, 5}, {2003, 1, 5}},
      {" 1/ 5' 3", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"1/5'76", 2026, {1976, 1, 5}, {1976, 5, 1}},   // 50 years back
      {"1/5'75", 2026, {2075, 1, 5}, {2075, 5, 1}},   // 49 years on
      {"1/5'50", 2000, {1950, 1, 5}, {1950, 5, 1}},
      {"1/5'49", 2000, {2049, 1, 5}, {2049, 5, 1}},
      {"2/29'2024", 2026, {2024, 2, 29}, {}},
      {"2/29'2023", 2026, {}, {}},
      {"13/1'03", 2026, {}, {2003, 1, 13}},
  };
  for (const auto& c : cases) {
    const auto p = ParseQifDate(c.text, c.year);
    ASSERT_TRUE(p.has_value()) << c.text;
    const auto m = p->Resolve(TQifDateOrder::MonthFirst);
    const auto d = p->Resolve(TQifDateOrder::DayFirst);
    EXPECT_EQ(m.value_or(TQifDate{}), c.monthFirst) << c.text;
    EXPECT_EQ(d.value_or(TQifDate{}), c.dayFirst) << c.text;
  }
  for (const char* bad : {"", "x", "1/5", "1-5", "1/5'203", "1/5'03x", "123/4'03", "1/5'0003",
                          "2003-13-01x", "2003/1'05", "1//5'03", "0/5'03", "32/5'03"})
    EXPECT_FALSE(ParseQifDate(bad, kYear).has_value() &&
                 (ParseQifDate(bad, kYear)->Resolve(TQifDateOrder::MonthFirst) ||
                  ParseQifDate(bad, kYear)->Resolve(TQifDateOrder::DayFirst)))
        << bad;
}

TEST(QifParser, DateOrderGuessedFromTheWholeFile) {
  struct Case {
    const char* name;
    QByteArray qif;
    TQifDateOrder order;
  } cases[] = {
      {"guess-month", Qif({"!Type:Bank", "D1/5'03", "T1", "^", "D12/11'03", "T1", "^"}), TQifDateOrder::MonthFirst},
      {"guess-day", Qif({"!Type:Bank", "D1/5'03", "T1", "^", "D25/11'03", "T1", "^"}), TQifDateOrder::DayFirst},
      {"guess-iso", Qif({"!Type:Bank", "D2003-01-25", "T1", "^"}), TQifDateOrder::MonthFirst},
      // Each order fails one date: the format's own order, and Process names the line.
      {"guess-both", Qif({"!Type:Bank", "D1/25'03", "T1", "^", "D25/1'03", "T1", "^"}), TQifDateOrder::MonthFirst},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GuessDateOrder(Parsed(Seed(c.name, c.qif))), c.order) << c.name;
}

TEST(QifParser, RecordFields) {
  const TQifFile f = Parsed(Seed("fields", Qif({
      "!Type:Bank",
      "D1/ 5'03",
      "T-12.50",
      "PShop",
      "LFood",
      "^",
      "d1/6'03",       // codes without regard to case
      "t-1,000.00",
      "CX",
      "M",             // an empty memo
      "N101",
      "A12 High St",
      "^",
      "D1/7'03",
      "T-40",
      "C*",
      "MLunch  ",
      "LMeals",
      "SFood",         // splits keep the record's own amount and category
      "EPart one",
      "$-25",
      "SDrinks",
      "$-15",
      "^",
      "D1/8'03",
      "U-7.25",        // an amount given only as "U"
      "Cc",
      "PFirst",
      "PSecond",       // the last value wins
      "L[Savings]/Trip",
      "^",
  })));
  ASSERT_EQ(f.records.size(), 4u);
  const TQifRecord& a = f.records[0];
  EXPECT_EQ(a.date.Resolve(TQifDateOrder::MonthFirst), (TQifDate{2003, 1, 5}));
  EXPECT_EQ(a.amount.Ticks(), -125000);
  EXPECT_EQ(a.payee, "Shop");
  EXPECT_EQ(a.category, "Food");
  EXPECT_EQ(a.memo, "");
  EXPECT_FALSE(a.cleared);
  EXPECT_EQ(a.line, 2);
  EXPECT_EQ(a.endLine, 6);
  EXPECT_EQ(a.dateLine, 2);
  EXPECT_EQ(a.amountLine, 3);

  const TQifRecord& b = f.records[1];
  EXPECT_EQ(b.amount.Ticks(), -10000000);
  EXPECT_TRUE(b.cleared);
  EXPECT_EQ(b.memo, "*");
  EXPECT_EQ(b.payee, "");

  const TQifRecord& c = f.records[2];
  EXPECT_EQ(c.amount.Ticks(), -400000);
  EXPECT_EQ(c.category, "Meals");
  EXPECT_EQ(c.memo, "Lunch");
  EXPECT_EQ(c.splitLines, 5);
  EXPECT_FALSE(c.cleared);

  const TQifRecord& d = f.records[3];
  EXPECT_EQ(d.amount.Ticks(), -72500);
  EXPECT_FALSE(d.cleared);
  EXPECT_EQ(d.payee, "Second");
  EXPECT_EQ(d.category, "[Savings]/Trip");
  EXPECT_EQ(d.TransferTarget(), "Savings");
  EXPECT_EQ(a.TransferTarget(), "");
}

TEST(QifParser, SectionsAccountsAndSkippedParts) {
  const TQifFile f = Parsed(Seed("sections", Qif({
      "!Option:AutoSwitch",
      "!Account",
      "NListed only",
      "TBank",
      "^",
      "!Clear:AutoSwitch",
      "!Type:Cat",
      "NFood",
      "E",
      "^",
      "NSalary",
      "I",
      "^",
      "!Type:Class",
      "NHome",
      "^",
      "!Account",
      "NChecking",
      "TBank",
      "^",
      "!Type:Bank ",
      "D1/1'03",
      "T1",
      "^",
      "!Type:Memorized",
      "KC",
      "T-5",
      "^",
      "!type:ccard",
      "D1/2'03",
      "T-2",
      "^",
      "!Account",
      "NBroker",
      "TInvst",
      "^",
      "!Type:Invst",
      "D1/3'03",
      "NBuy",
      "^",
      "!Type:Oth A",
      "D1/4'03",
      "T3",
      "^",
      "!Type:Oth L",
      "D1/5'03",
      "T-4",
      "^",
      "!Type:Cash",
      "D1/6'03",
      "T-5",
      "^",
  })));
  ASSERT_EQ(f.sections.size(), 5u);
  EXPECT_EQ(f.sections[0].kind, TQifAccountKind::Bank);
  EXPECT_EQ(f.sections[0].accountName, "Checking");
  EXPECT_EQ(f.sections[0].line, 21);
  EXPECT_EQ(f.sections[1].kind, TQifAccountKind::CreditCard);
  EXPECT_EQ(f.sections[1].accountName, "");
  EXPECT_EQ(f.sections[2].kind, TQifAccountKind::OtherAsset);
  EXPECT_EQ(f.sections[2].accountName, "");  // "Broker" named the skipped investment section
  EXPECT_EQ(f.sections[3].kind, TQifAccountKind::OtherLiability);
  EXPECT_EQ(f.sections[4].kind, TQifAccountKind::Cash);
  ASSERT_EQ(f.records.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.records[static_cast<size_t>(i)].section, i);
  EXPECT_EQ(f.skippedSections, 4);  // Cat, Class, Memorized, Invst
  EXPECT_EQ(f.skippedRecords, 5);
  EXPECT_EQ(f.optionLines, 2);

  // Records before any header belong to a bank account without a name.
  const TQifFile g = Parsed(Seed("no-header", Qif({"Exported by hand", "D1/1'03", "T-1", "^"})));
  ASSERT_EQ(g.sections.size(), 1u);
  EXPECT_EQ(g.sections[0].kind, TQifAccountKind::Bank);
  EXPECT_EQ(g.sections[0].line, 0);
  EXPECT_EQ(g.records[0].line, 2);
}

TEST(QifParser, EncodingsAndLineEnds) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TQifEncoding encoding;
    const char* payee;  // UTF-8
    int secondRecordLine;
  } cases[] = {
      {"utf8-lf", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\n^\nD1/2'03\nT-1\n^\n"), TQifEncoding::Utf8,
       "Caf\xC3\xA9", 6},
      {"utf8-bom-crlf", QByteArray("\xEF\xBB\xBF!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xC3\xA9\r\n^\r\nD1/2'03\r\nT-1\r\n^\r\n"),
       TQifEncoding::Utf8, "Caf\xC3\xA9", 6},
      {"utf8-bom-twice", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\n^\nD1/2'03\nT-1\n^\n"),
       TQifEncoding::Utf8, "Caf\xC3\xA9", 6},
      {"cp1252", QByteArray("!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xE9 \x80\x93\r\n^\r\nD1/2'03\r\nT-1\r\n^\r\n"),
       TQifEncoding::Windows1252, "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C", 6},
      {"cr-only", QByteArray("!Type:Bank\rD1/1'03\rT-1\rPShop\r^\r\rD1/2'03\rT-1\r^\r\x1A"), TQifEncoding::Utf8,
       "Shop", 7},
  };
  for (const auto& c : cases) {
    const TQifFile f = Parsed(Seed(c.name, c.bytes));
    ASSERT_EQ(f.records.size(), 2u) << c.name;
    EXPECT_EQ(f.encoding, c.encoding) << c.name;
    EXPECT_EQ(f.records[0].payee, c.payee) << c.name;
    EXPECT_EQ(f.records[1].line, c.secondRecordLine) << c.name;
  }
}

TEST(QifParser, FilesItCannotReadSayWhy) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"empty", QByteArray(), "The file is empty."},
      {"blank", QByteArray(" \r\n\t\n\x1A"), "The file is empty."},
      {"bom-only", QByteArray("\xEF\xBB\xBF\r\n"), "The file is empty."},
      {"binary", QByteArray("!Type:Bank\nD1/1'03\0\x01\x02", 19), "The file holds binary data: it is not a QIF text file."},
      {"controls", QByteArray("\x01\x02\x03\x04 !Type:Bank\nD1/1'03\nT1\n^\n"), "The file holds binary data: it is not a QIF text file."},
      {"utf16", QByteArray("\xFF\xFE!\0T\0", 6), "The file is written in UTF-16, which cannot be read: save it as UTF-8 text."},
      {"plain-text", Qif({"Dear reader,", "this is no QIF file."}), "The file is not a QIF file: it has no \"!Type:\" line and no transactions."},
      {"no-records", Qif({"!Type:Bank", "^"}), "The file holds no bank, cash or credit-card transactions to import."},
      {"only-categories", Qif({"!Type:Cat", "NFood", "E", "^", "!Type:Invst", "D1/1'03", "^"}),
       "The file holds no bank, cash or credit-card transactions to import. Sections of other kinds skipped: 2."},
      {"bad-date", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "D13/45'03", "T-2", "^"}), "Line 5: the date 13/45'03 cannot be read"},
      {"no-apostrophe", Qif({"!Type:Bank", "D1 5 03", "T-1", "^"}), "Line 2: the date 1 5 03 cannot be read"},
      {"bad-amount", Qif({"!Type:Bank", "D1/1'03", "T12,34", "^"}), "Line 3: the amount 12,34 cannot be read"},
      {"long-amount", Qif({"!Type:Bank", "D1/1'03", "Tabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "^"}),
       "Line 3: the amount abcdefghijklmnopqrstuvwxyzabcdefghijklmn... cannot be read"},
      {"no-end", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "D1/2'03", "T-2"}), "Line 5: the last record has no end line \"^\""},
      {"no-date", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "PShop", "T-2", "^"}),
       "Line 5: the record that starts here has no date (no \"D\" line)"},
      {"no-amount", Qif({"!Type:Bank", "D1/1'03", "PShop", "^"}),
       "Line 2: the record that starts here has no amount (no \"T\" line)"},
      {"header-inside", Qif({"!Type:Bank", "D1/1'03", "T-1", "!Type:Cash", "^"}),
       "Line 2: the record that starts here has no end line \"^\" before the next section"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(Seed(c.name, c.bytes)), c.message) << c.name;
}

