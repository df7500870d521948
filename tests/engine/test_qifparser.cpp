// The QIF parser alone: values, sections, encodings and the messages for
// files it cannot read.
#include "engine/qiffixtures.h"
#include "engine/uqifparser.h"

#include <gtest/gtest.h>
#include <map>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every whole-file parse in these tests gets this year instead of the clock's, so two-digit years
// resolve the same on any day. With 2026 the Dates table puts '76 in 1976 and '75 in 2075.
constexpr int kYear = 2026;

// The size is passed explicitly, so a NUL byte inside the data counts as data; the binary and
// UTF-16 cases need that. The view borrows from b, so the array must outlive it.
std::string_view View(const QByteArray& b) {
  return {b.constData(), static_cast<size_t>(b.size())};
}

// A file that cannot be read is recorded as a non-fatal failure with the parser's message, and the
// caller gets an empty TQifFile. The test then runs on, so callers check the sizes with ASSERT
// before they index into sections or records.
TQifFile Parsed(const QByteArray& bytes) {
  TQifParseResult r = ParseQif(View(bytes), kYear);
  if (!r.file) ADD_FAILURE() << r.error.message;
  return r.file ? std::move(*r.file) : TQifFile();
}

// The text "(read)" stands for a parse that succeeded. It equals none of the expected messages, so
// a file read by mistake shows up as a clear mismatch.
std::string ErrorOf(const QByteArray& bytes) {
  const TQifParseResult r = ParseQif(View(bytes), kYear);
  return r.file ? std::string("(read)") : r.error.message;
}

}  // namespace

// Ticks are ten-thousandths of a unit, so -12.50 is -125000. Commas are accepted only as
// separators before groups of three digits: "12,345" is twelve thousand and more, while "12,34"
// and "1234,567" are refused outright. Digits beyond the fourth decimal are rounded, not refused.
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
      {"0.00005", 0, true},  // a tie goes to the even ten-thousandth
      {"0.00015", 2, true},
      {"0.000151", 2, true},
      {"12.34567", 123457, true},
      {"99999999999999.9999", 999999999999999999LL, true},
      {"", -1, false},
      {"-", -1, false},
      {".", -1, false},
      {"12,34", -1, false},  // a decimal comma is not read as 1234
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
    // This stops the test at the first disagreement, because the check below dereferences m.
    ASSERT_EQ(m.has_value(), c.ok) << c.text;
    if (c.ok) {
      // Rounding by example: 0.00005 is half a tick and goes to the even 0, 0.00015 is one and a
      // half and goes to the even 2, and 12.34567 is 123456.7 ticks and becomes 123457.
      EXPECT_EQ(m->Ticks(), c.ticks) << c.text;
    }
  }
}

// ParseQifDate reads the numbers without settling which is the month; Resolve does that for a
// given order. Each text is therefore tried in both orders, and one order may fail where the other
// gives a date: 13/1'03 is 13 January with the day first and no date with the month first.
TEST(QifParser, Dates) {
  struct Case {
    const char* text;
    // A two-digit year lands between 50 years before this year and 49 years after it. For 2000
    // that makes '50 mean 1950 and '49 mean 2049.
    int year;                       // current year
    TQifDate monthFirst, dayFirst;  // {0,0,0}: not a date in that order
  } cases[] = {
      {"1/ 5'03", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"12/31'2003", 2026, {2003, 12, 31}, {}},
      {"1/5/03", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"01/05/2003", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"5.1.2003", 2026, {2003, 5, 1}, {2003, 1, 5}},
      {"2003-01-05", 2026, {2003, 1, 5}, {2003, 1, 5}},
      {" 1/ 5' 3", 2026, {2003, 1, 5}, {2003, 5, 1}},
      {"1/5'76", 2026, {1976, 1, 5}, {1976, 5, 1}},  // 50 years back
      {"1/5'75", 2026, {2075, 1, 5}, {2075, 5, 1}},  // 49 years on
      {"1/5'50", 2000, {1950, 1, 5}, {1950, 5, 1}},
      {"1/5'49", 2000, {2049, 1, 5}, {2049, 5, 1}},
      {"2/29'2024", 2026, {2024, 2, 29}, {}},
      {"2/29'2023", 2026, {}, {}},
      {"13/1'03", 2026, {}, {2003, 1, 13}},
  };
  for (const auto& c : cases) {
    const auto p = ParseQifDate(c.text, c.year);
    ASSERT_TRUE(p.has_value()) << c.text;
    // A date that starts with its year, such as 2003-01-05, must come out the same from both
    // calls.
    const auto m = p->Resolve(TQifDateOrder::MonthFirst);
    const auto d = p->Resolve(TQifDateOrder::DayFirst);
    // An order that gives no date becomes {0,0,0}, the same value as an empty {} in the table, so
    // one comparison covers both outcomes.
    EXPECT_EQ(m.value_or(TQifDate{}), c.monthFirst) << c.text;
    EXPECT_EQ(d.value_or(TQifDate{}), c.dayFirst) << c.text;
  }
  // A bad text may be refused by ParseQifDate itself or fail later in both orders, as 32/5'03 has
  // no valid reading either way. The check accepts either stage, and its && keeps Resolve from
  // being called on an empty result.
  for (const char* bad : {"", "x", "1/5", "1-5", "1/5'203", "1/5'03x", "123/4'03", "1/5'0003",
                          "2003-13-01x", "2003/1'05", "1//5'03", "0/5'03", "32/5'03"})
    EXPECT_FALSE(ParseQifDate(bad, kYear).has_value() &&
                 (ParseQifDate(bad, kYear)->Resolve(TQifDateOrder::MonthFirst) ||
                  ParseQifDate(bad, kYear)->Resolve(TQifDateOrder::DayFirst)))
        << bad;
}

// One date that fits a single order decides for the whole file: 25/11'03 has no month 25, so the
// day comes first. Where no date decides, as with 1/5'03 and 12/11'03, the month comes first.
TEST(QifParser, DateOrderGuessedFromTheWholeFile) {
  struct Case {
    const char* name;
    QByteArray qif;
    TQifDateOrder order;
  } cases[] = {
      {"guess-month", Qif({"!Type:Bank", "D1/5'03", "T1", "^", "D12/11'03", "T1", "^"}),
       TQifDateOrder::MonthFirst},
      {"guess-day", Qif({"!Type:Bank", "D1/5'03", "T1", "^", "D25/11'03", "T1", "^"}),
       TQifDateOrder::DayFirst},
      {"guess-iso", Qif({"!Type:Bank", "D2003-01-25", "T1", "^"}), TQifDateOrder::MonthFirst},
      // Each order fails one date: the format's own order, and Process names the line.
      {"guess-both", Qif({"!Type:Bank", "D1/25'03", "T1", "^", "D25/1'03", "T1", "^"}),
       TQifDateOrder::MonthFirst},
  };
  // The guess works on the parsed file, whose records still hold their dates without a chosen
  // order.
  for (const auto& c : cases)
    EXPECT_EQ(GuessDateOrder(Parsed(Seed(c.name, c.qif))), c.order) << c.name;
}

// One file of four records covers the field codes, and the checks below take the records in file
// order as a, b, c and d.
TEST(QifParser, RecordFields) {
  const TQifFile f =
      Parsed(Seed("fields", Qif({
                                "!Type:Bank",
                                "D1/ 5'03",
                                "T-12.50",
                                "PShop",
                                "LFood",
                                "^",
                                "d1/6'03",  // codes without regard to case
                                "t-1,000.00",
                                "CX",
                                "M",  // an empty memo
                                "N101",
                                "A12 High St",
                                "^",
                                "D1/7'03",
                                "T-40",
                                "C*",
                                "MLunch  ",
                                "LMeals",
                                "SFood",  // splits keep the record's own amount and category
                                "EPart one",
                                "$-25",
                                "SDrinks",
                                "$-15",
                                "^",
                                "D1/8'03",
                                "U-7.25",  // an amount given only as "U"
                                "Cc",
                                "PFirst",
                                "PSecond",  // the last value wins
                                "L[Savings]/Trip",
                                "^",
                            })));
  // The references below index records 0 to 3, so a wrong count has to end the test here.
  ASSERT_EQ(f.records.size(), 4u);
  const TQifRecord& a = f.records[0];
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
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
  // The lower-case "t" code and the thousands comma are both accepted: -1,000.00 is -10000000
  // ticks.
  EXPECT_EQ(b.amount.Ticks(), -10000000);
  // Of the marks in this file only "X" sets cleared; "*" in the third record and "c" in the fourth
  // leave it false.
  EXPECT_TRUE(b.cleared);
  EXPECT_EQ(b.memo, "*");
  // The record before had the payee "Shop", so this shows that a field does not carry over into
  // the next record.
  EXPECT_EQ(b.payee, "");

  const TQifRecord& c = f.records[2];
  // The amount comes from the "T" line alone. The split amounts -25 and -15 are not added to it,
  // or the result would be -80.
  EXPECT_EQ(c.amount.Ticks(), -400000);
  EXPECT_EQ(c.category, "Meals");
  // The two blanks after "Lunch" in the file are trimmed.
  EXPECT_EQ(c.memo, "Lunch");
  // This counts the lines of the splits, not the splits: S, E and $ for the first and S and $ for
  // the second make 5.
  EXPECT_EQ(c.splitLines, 5);
  EXPECT_FALSE(c.cleared);

  const TQifRecord& d = f.records[3];
  EXPECT_EQ(d.amount.Ticks(), -72500);
  EXPECT_FALSE(d.cleared);
  EXPECT_EQ(d.payee, "Second");
  EXPECT_EQ(d.category, "[Savings]/Trip");
  // The target is the name in the brackets; what follows them, here "/Trip", stays in the category
  // but is no part of the account name.
  EXPECT_EQ(d.TransferTarget(), "Savings");
  EXPECT_EQ(a.TransferTarget(), "");
}

// Only bank, cash, card and other asset or liability sections are kept. The rest are counted and
// left out, and the kept ones must still get the right account name and index. The headers also
// vary on purpose: "!Type:Bank " ends in a blank and "!type:ccard" is in lower case.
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
  // Two account blocks come before this section. The nearest one names it, so "Listed only" must
  // not appear.
  EXPECT_EQ(f.sections[0].accountName, "Checking");
  EXPECT_EQ(f.sections[0].line, 21);
  EXPECT_EQ(f.sections[1].kind, TQifAccountKind::CreditCard);
  // An account name serves one section: "Checking" went to the bank section and is not reused
  // here.
  EXPECT_EQ(f.sections[1].accountName, "");
  EXPECT_EQ(f.sections[2].kind, TQifAccountKind::OtherAsset);
  EXPECT_EQ(f.sections[2].accountName, "");  // "Broker" named the skipped investment section
  EXPECT_EQ(f.sections[3].kind, TQifAccountKind::OtherLiability);
  EXPECT_EQ(f.sections[4].kind, TQifAccountKind::Cash);
  ASSERT_EQ(f.records.size(), 5u);
  // A record's section is an index into the kept sections, so the skipped ones leave no gaps. Each
  // kept section has one record here, which makes the two indexes equal.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.records[static_cast<size_t>(i)].section, i);
  EXPECT_EQ(f.skippedSections, 4);  // Cat, Class, Memorized, Invst
  // Two categories, one class, one memorized entry and one investment entry make 5. The blocks
  // under "!Account" are not counted.
  EXPECT_EQ(f.skippedRecords, 5);
  // "!Option:" and "!Clear:" are counted here and not as skipped sections.
  EXPECT_EQ(f.optionLines, 2);

  // Records before any header belong to a bank account without a name.
  const TQifFile g = Parsed(Seed("no-header", Qif({"Exported by hand", "D1/1'03", "T-1", "^"})));
  ASSERT_EQ(g.sections.size(), 1u);
  EXPECT_EQ(g.sections[0].kind, TQifAccountKind::Bank);
  EXPECT_EQ(g.sections[0].line, 0);
  EXPECT_EQ(g.records[0].line, 2);
}

// Each file holds the same two records, so the payee shows the decoding and the second record's
// line shows how line ends are counted.
TEST(QifParser, EncodingsAndLineEnds) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TQifEncoding encoding;
    const char* payee;  // UTF-8
    // A CRLF pair counts as one line end, so the CRLF files give 6 like the LF file. The file with
    // bare CR has an empty line after its first "^", which counts too and gives 7. The \x1A at its
    // end adds no record.
    int secondRecordLine;
  } cases[] = {
      {"utf8-lf", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\n^\nD1/2'03\nT-1\n^\n"),
       TQifEncoding::Utf8, "Caf\xC3\xA9", 6},
      {"utf8-bom-crlf",
       QByteArray("\xEF\xBB\xBF!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xC3\xA9\r\n^\r\nD1/"
                  "2'03\r\nT-1\r\n^\r\n"),
       TQifEncoding::Utf8, "Caf\xC3\xA9", 6},
      {"utf8-bom-twice",
       QByteArray(
           "\xEF\xBB\xBF\xEF\xBB\xBF!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\n^\nD1/2'03\nT-1\n^\n"),
       TQifEncoding::Utf8, "Caf\xC3\xA9", 6},
      {"cp1252",
       QByteArray(
           "!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xE9 \x80\x93\r\n^\r\nD1/2'03\r\nT-1\r\n^\r\n"),
       TQifEncoding::Windows1252, "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C", 6},
      {"cr-only", QByteArray("!Type:Bank\rD1/1'03\rT-1\rPShop\r^\r\rD1/2'03\rT-1\r^\r\x1A"),
       TQifEncoding::Utf8, "Shop", 7},
  };
  for (const auto& c : cases) {
    const TQifFile f = Parsed(Seed(c.name, c.bytes));
    ASSERT_EQ(f.records.size(), 2u) << c.name;
    EXPECT_EQ(f.encoding, c.encoding) << c.name;
    EXPECT_EQ(f.records[0].payee, c.payee) << c.name;
    EXPECT_EQ(f.records[1].line, c.secondRecordLine) << c.name;
  }
}

// The messages are compared word for word. Those about a field name the field's own line, while
// those about a whole record name the line where the record starts.
TEST(QifParser, FilesItCannotReadSayWhy) {
  struct Case {
    const char* name;
    // Cases with NUL bytes pass their length, because a QByteArray built from a plain literal
    // would end at the first NUL. The UTF-16 case has 6 bytes: two of byte-order mark and two for
    // each of two characters.
    QByteArray bytes;
    // A long value is cut in the message: the 52 letters of the long-amount case end after 40 and
    // "..." follows. The upper bound belongs to ParseQif and not to ParseQifAmount, which reads
    // 99999999999999.9999 without complaint in the Amounts test.
    const char* message;
  } cases[] = {
      {"empty", QByteArray(), "The file is empty."},
      {"blank", QByteArray(" \r\n\t\n\x1A"), "The file is empty."},
      {"bom-only", QByteArray("\xEF\xBB\xBF\r\n"), "The file is empty."},
      {"binary", QByteArray("!Type:Bank\nD1/1'03\0\x01\x02", 19),
       "The file holds binary data: it is not a QIF text file."},
      {"controls", QByteArray("\x01\x02\x03\x04 !Type:Bank\nD1/1'03\nT1\n^\n"),
       "The file holds binary data: it is not a QIF text file."},
      {"utf16", QByteArray("\xFF\xFE!\0T\0", 6),
       "The file is written in UTF-16, which cannot be read: save it as UTF-8 text."},
      {"plain-text", Qif({"Dear reader,", "this is no QIF file."}),
       "The file is not a QIF file: it has no \"!Type:\" line and no transactions."},
      {"no-records", Qif({"!Type:Bank", "^"}),
       "The file holds no bank, cash or credit-card transactions to import."},
      {"only-categories", Qif({"!Type:Cat", "NFood", "E", "^", "!Type:Invst", "D1/1'03", "^"}),
       "The file holds no bank, cash or credit-card transactions to import. Sections of other "
       "kinds skipped: 2."},
      {"bad-date", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "D13/45'03", "T-2", "^"}),
       "Line 5: the date 13/45'03 cannot be read"},
      {"no-apostrophe", Qif({"!Type:Bank", "D1 5 03", "T-1", "^"}),
       "Line 2: the date 1 5 03 cannot be read"},
      {"bad-amount", Qif({"!Type:Bank", "D1/1'03", "T12,34", "^"}),
       "Line 3: the amount 12,34 cannot be read"},
      {"long-amount",
       Qif({"!Type:Bank", "D1/1'03", "Tabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "^"}),
       "Line 3: the amount abcdefghijklmnopqrstuvwxyzabcdefghijklmn... cannot be read"},
      {"no-end", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "D1/2'03", "T-2"}),
       "Line 5: the last record has no end line \"^\""},
      {"no-date", Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "PShop", "T-2", "^"}),
       "Line 5: the record that starts here has no date (no \"D\" line)"},
      {"no-amount", Qif({"!Type:Bank", "D1/1'03", "PShop", "^"}),
       "Line 2: the record that starts here has no amount (no \"T\" line)"},
      {"header-inside", Qif({"!Type:Bank", "D1/1'03", "T-1", "!Type:Cash", "^"}),
       "Line 2: the record that starts here has no end line \"^\" before the next section"},
      // Beyond the one bound on stored amounts, however it is written.
      {"beyond-bound",
       Qif({"!Type:Bank", "D1/1'03", "T-5", "^", "D1/2'03", "T100,000,000,000.0001", "^"}),
       "Line 6: the amount 100,000,000,000.0001 is larger than the largest amount Tillwick stores, "
       "100,000,000,000.00"},
      {"beyond-bound-negative", Qif({"!Type:Bank", "D1/1'03", "T-99999999999999.99", "^"}),
       "Line 3: the amount -99999999999999.99 is larger than the largest amount Tillwick stores, "
       "100,000,000,000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(Seed(c.name, c.bytes)), c.message) << c.name;
}

TEST(QifParser, AmountsUpToTheStoredBoundAreRead) {
  // This ties the text constant to the amount itself, so that changing one without the other fails
  // here.
  EXPECT_EQ(MaxStoredAmount.Format(2).toStdString(), kMaxStoredAmountText);
  const TQifFile f = Parsed(Seed("at-bound", Qif({"!Type:Bank", "D1/1'03", "T100,000,000,000.00",
                                                  "^", "D1/1'03", "T-100000000000", "^"})));
  ASSERT_EQ(f.records.size(), 2u);
  // The bound is inclusive for both signs. One tick more, 100,000,000,000.0001, is refused in the
  // test above.
  EXPECT_EQ(f.records[0].amount, MaxStoredAmount);
  EXPECT_EQ(f.records[1].amount, -MaxStoredAmount);
}

// Each line is UTF-8 when it is valid UTF-8, else Windows-1252: one stray
// byte spoils no name on another line.
TEST(QifParser, EachLineIsReadInItsOwnEncoding) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* payee;  // UTF-8
    const char* memo;
    // This counts the lines that had to be read as Windows-1252, not the stray bytes in them. In
    // the cut-sequence case the bytes C3 and A9 would make one UTF-8 letter together, but the line
    // end parts them, so both lines count.
    int windows1252Lines;
  } cases[] = {
      {"mixed",
       QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCr\xC3\xA8me br\xC3\xBBl\xC3\xA9\xC3\xA9\nM\x80 5 "
                  "caf\xE9\n^\n"),
       "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\xC3\xA9", "\xE2\x82\xAC 5 caf\xC3\xA9", 1},
      {"mixed-bom-crlf",
       QByteArray("\xEF\xBB\xBF!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xE9\r\nMna\xC3\xAFve\r\n^\r\n"),
       "Caf\xC3\xA9", "na\xC3\xAFve", 1},
      {"all-1252", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCaf\xE9\nM\xE0 la\n^\n"), "Caf\xC3\xA9",
       "\xC3\xA0 la", 2},
      {"all-utf8", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\nM\xE2\x82\xAC\n^\n"),
       "Caf\xC3\xA9", "\xE2\x82\xAC", 0},
      // A UTF-8 sequence cut by the line end is no UTF-8 on either line.
      {"cut-sequence", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPA\xC3\nM\xA9\n^\n"), "A\xC3\x83",
       "\xC2\xA9", 2},
  };
  for (const auto& c : cases) {
    // The case name is added to any failure below, including one reported inside Parsed.
    SCOPED_TRACE(c.name);
    const TQifFile f = Parsed(Seed(c.name, c.bytes));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].payee, c.payee);
    EXPECT_EQ(f.records[0].memo, c.memo);
    EXPECT_EQ(f.windows1252Lines, c.windows1252Lines);
    // A single Windows-1252 line is enough to label the whole file so, even when its other lines
    // were read as UTF-8.
    EXPECT_EQ(f.encoding, c.windows1252Lines ? TQifEncoding::Windows1252 : TQifEncoding::Utf8);
  }
}

// A transfer needs "[" as the first character and a closing bracket with a name before it. The
// name runs to the last "]", so "[Sav]ings]" gives "Sav]ings", and blanks around it are trimmed.
// "Food [x]" is an ordinary category.
TEST(QifParser, TransferTargetsEndAtTheLastBracket) {
  struct Case {
    const char* category;
    const char* target;  // empty: no transfer
  } cases[] = {
      {"[Savings]", "Savings"},
      {"[Sav]ings]", "Sav]ings"},
      {"[Savings]/Trip", "Savings"},
      {"[ Savings ]", "Savings"},
      {"[Savings", ""},
      {"[", ""},
      {"[]", ""},
      {"Food", ""},
      {"Food [x]", ""},
  };
  for (const auto& c : cases) {
    // No file is parsed here; the category alone is set before the target is asked for.
    TQifRecord r;
    r.category = c.category;
    EXPECT_EQ(r.TransferTarget(), c.target) << c.category;
  }
}

// Records after an account block with no "!Type:" line take the block's own
// type, else the previous section's; none is dropped.
TEST(QifParser, AccountBlocksWithoutATypeLineKeepTheirRecords) {
  struct Case {
    const char* name;
    QByteArray qif;
    // The kept sections in file order. The names below run parallel to the kinds and must have the
    // same length, because one loop indexes both.
    std::vector<TQifAccountKind> kinds;
    std::vector<std::string> names;
    // Only kept records count here. In the block-other-type case the entry after the "TInvst"
    // block goes to the skipped counts, and that block opens no section in the file's list.
    size_t records;
    int skippedSections, skippedRecords;
  } cases[] = {
      {"block-own-type",
       Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "!Account", "NWallet", "TCash", "^", "D1/2'03",
            "T-2", "^", "D1/3'03", "T-3", "^"}),
       {TQifAccountKind::Bank, TQifAccountKind::Cash},
       {"", "Wallet"},
       3,
       0,
       0},
      {"block-previous-type",
       Qif({"!Type:CCard", "D1/1'03", "T-1", "^", "!Account", "NVisa", "^", "D1/2'03", "T-2", "^"}),
       {TQifAccountKind::CreditCard, TQifAccountKind::CreditCard},
       {"", "Visa"},
       2,
       0,
       0},
      {"block-first",
       Qif({"!Account", "NChecking", "DMy account", "^", "D1/2'03", "T-2", "^"}),
       {TQifAccountKind::Bank},
       {"Checking"},
       1,
       0,
       0},
      {"block-other-type",
       Qif({"!Type:Bank", "D1/1'03", "T-1", "^", "!Account", "NBroker", "TInvst", "^", "D1/2'03",
            "NBuy", "^"}),
       {TQifAccountKind::Bank},
       {""},
       1,
       1,
       1},
      // A list of accounts: each block names the next, the last one's records follow.
      {"block-list",
       Qif({"!Account", "NChecking", "TBank", "^", "NCard", "TCCard", "^", "D1/2'03", "T-2", "^"}),
       {TQifAccountKind::CreditCard},
       {"Card"},
       1,
       0,
       0},
      {"block-then-type",
       Qif({"!Type:Cash", "D1/1'03", "T-1", "^", "!Account", "NChecking", "TCash", "^",
            "!Type:Bank", "D1/2'03", "T-2", "^"}),
       {TQifAccountKind::Cash, TQifAccountKind::Bank},
       {"", "Checking"},
       2,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TQifFile f = Parsed(Seed(c.name, c.qif));
    // A block opens a section only when records follow it. In the block-list case "Checking"
    // therefore gets none, and in the block-then-type case the "!Type:Bank" line overrides the
    // block's "TCash" without leaving an extra cash section.
    ASSERT_EQ(f.sections.size(), c.kinds.size());
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(f.sections[i].kind, c.kinds[i]) << i;
      EXPECT_EQ(f.sections[i].accountName, c.names[i]) << i;
    }
    EXPECT_EQ(f.records.size(), c.records);
    // The last record must belong to the last kept section: with two kinds its index is 1. For the
    // investment block it stays 0, since the record after that block is not kept.
    EXPECT_EQ(f.records.back().section, static_cast<int>(c.kinds.size()) - 1);
    EXPECT_EQ(f.skippedSections, c.skippedSections);
    EXPECT_EQ(f.skippedRecords, c.skippedRecords);
  }
}

// A category on the "L" line wins. If that line is absent or holds only the marker "--Split--",
// the first "S" line supplies the category, so "Household" is taken before "Groceries".
TEST(QifParser, SplitRecordsTakeTheirFirstCategory) {
  struct Case {
    const char* name;
    QByteArray qif;
    const char* category;
    // This is true for any record here with "S" lines, whether or not it has its own "L" line.
    bool split;
  } cases[] = {
      {"split-l",
       Qif({"!Type:Bank", "D1/1'03", "T-100", "LGroceries", "SGroceries", "$-60", "SHousehold",
            "$-40", "^"}),
       "Groceries", true},
      {"split-no-l",
       Qif({"!Type:Bank", "D1/1'03", "T-100", "SHousehold", "$-60", "SGroceries", "$-40", "^"}),
       "Household", true},
      {"split-marker",
       Qif({"!Type:Bank", "D1/1'03", "T-100", "L--Split--", "SHousehold", "$-60", "SGroceries",
            "$-40", "^"}),
       "Household", true},
      {"split-none", Qif({"!Type:Bank", "D1/1'03", "T-100", "LFood", "^"}), "Food", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TQifFile f = Parsed(Seed(c.name, c.qif));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].category, c.category);
    EXPECT_EQ(f.records[0].split, c.split);
  }
}

// A file of one record whose memo holds millions of "^" needs room for one
// record, not one per caret: read in a child whose address space has little
// room to spare.
TEST(QifParser, MemoryFollowsTheRecordsNotTheCarets) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
  std::string bytes = "!Type:Bank\nD1/1'03\nT-1\nM";
  // That is 8,388,608 carets on one memo line. Only the "^" on a line of its own, added next, ends
  // the record, so an estimate made by counting carets would be millions too high.
  bytes.append(8u << 20, '^');
  bytes += "\n^\n";
  // The limit is set in a child so that the test process keeps its own address space. The text is
  // built before the fork and is thus already part of the size the child measures.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    // The first number in statm is the total size of the process's address space in pages, which
    // is what RLIMIT_AS restricts.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    // What the process has now, and 128 MiB more: the text and its copy fit,
    // room for eight million records (over a gigabyte) does not.
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (128u << 20);
    const rlimit lim{limit, limit};
    // Status 3 means the limit could not be set up, so the parse was not tried. The child leaves
    // through _exit, which skips the exit handlers and does not flush output buffers copied from
    // the parent a second time.
    if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
    try {
      const TQifParseResult r = ParseQif(std::string_view(bytes), kYear);
      // Both outcomes leave the child here, so it never runs the parent's checks below.
      _exit(r.file && r.file->records.size() == 1 ? 0 : 1);
    } catch (const std::bad_alloc&) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended by itself; one killed by a signal fails
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: out of memory, 1: not read as one record";
#endif
}
