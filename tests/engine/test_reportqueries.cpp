#include "common/bookfixture.h"
#include "engine/ureportqueries.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/usettings.h"

#include <QFile>

namespace {

class ReportQueries : public TBookTest {
 protected:
  // Test-side inserts: names another program may have written (duplicates
  // differing in case included), which the store's own routines refuse.
  void AddItem(const char* table, const char* column, const QString& name) {
    TQuery q = DM().Query(std::string("INSERT INTO ") + table + " (" + column +
                          ", Type) VALUES (?, 'Expense')");
    if (name.isNull())
      q->bind(1);
    else
      q->bind(1, name.toStdString());
    q->exec();
  }
  void AddPayee(const QString& name) { AddItem("tbPayee", "PayeeName", name); }
  void AddCategory(const QString& name) { AddItem("tbCategory", "CategoryDescription", name); }
  void Add(const QString& account, const QDate& date, const char* amount, const QString& payee,
           const QString& category = QString()) {
    InsertTransaction(Entry(account, date, amount, payee, category));
  }
};

struct TLineCase {
  const char* name;
  const char* pay;
  const char* receive;
};

void ExpectLines(TTotalsKind kind, const TDateRange& range, std::vector<TLineCase> expected) {
  const auto totals = NameTotals(kind, range);
  ASSERT_EQ(totals.size(), expected.size());
  for (size_t i = 0; i < totals.size(); ++i) {
    const TTotalsLine line = TotalsLineTexts(kind, totals[i], 2);
    EXPECT_EQ(line.Name, QString::fromUtf8(expected[i].name)) << i;
    EXPECT_EQ(line.Pay, QString::fromUtf8(expected[i].pay)) << i;
    EXPECT_EQ(line.Receive, QString::fromUtf8(expected[i].receive)) << i;
  }
}

}  // namespace

// Every row is converted on its own at its stored rate, rounded to a
// ten-thousandth, then summed: three payments of 10.00 at rate 3 are 9.9999,
// printed 10.00.
TEST_F(ReportQueries, TotalsConvertEachRowExactlyThenSum) {
  const auto euro = AddCurrency("E", "EUR", 3.0);
  AddAccount("Euro", euro);
  const auto half = AddCurrency("H", "HLF", 2.0);
  AddAccount("Halves", half);
  AddPayee("Shop");
  AddPayee("Ties");
  for (int i = 0; i < 3; ++i) Add("Euro", QDate(2024, 5, 1), "-10", "Shop");
  // 0.0001 / 2 and 0.0003 / 2 are ties: to even gives 0 and 0.0002 per row
  // (converting the sum instead would give 0.0002 for the pair).
  Add("Halves", QDate(2024, 5, 2), "0.0001", "Ties");
  Add("Halves", QDate(2024, 5, 2), "0.0003", "Ties");

  const auto totals =
      NameTotals(TTotalsKind::Payees, TDateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)});
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].Name, "Shop");
  EXPECT_EQ(totals[0].Total, Money::Parse("-9.9999"));
  EXPECT_EQ(TotalsLineTexts(TTotalsKind::Payees, totals[0], 2).Pay, "10.00");
  EXPECT_EQ(totals[1].Total, Money::Parse("0.0002"));

  const TAccountSummary s = AccountSummary();
  ASSERT_EQ(s.Lines.size(), 2u);
  EXPECT_EQ(s.Lines[0].Name, "Euro");
  EXPECT_EQ(s.Lines[0].Balance, Money::Parse("-9.9999"));
  EXPECT_EQ(s.Total, Money::Parse("-9.9997"));
}

TEST_F(ReportQueries, PayeeAndCategoryTotalsGroupByNameInNameOrder) {
  AddPayee("Rent");
  AddPayee("rent");  // the same name: one line, named as the first row
  AddPayee("apple");
  AddPayee("Banana");
  AddPayee("Even");
  AddPayee("Unused");
  AddCategory("Food");
  AddCategory("");
  AddCategory("bills");
  const QDate in(2024, 6, 15);
  Add("Cash", in, "-40", "Rent", "bills");
  Add("Cash", in, "-5.5", "rent", "bills");
  Add("Savings", in, "12.5", "apple", "Food");
  Add("Cash", in, "1234.5", "Banana", "");
  Add("Cash", in, "-20", "Even", "Food");
  Add("Savings", in, "20", "Even", "Food");
  Add("Cash", in, "-3", "", "");  // the template's unnamed payee and category rows
  // Names resolve to the first row of a name; put one row on the second "rent".
  DM().Exec(
      "UPDATE tbTransactions SET PayeeId=(SELECT max(PayeeId) FROM tbPayee WHERE PayeeName='rent') "
      "WHERE Amount=-55000");
  ASSERT_EQ(
      Count("tbTransactions", "PayeeId=(SELECT max(PayeeId) FROM tbPayee WHERE PayeeName='rent')"),
      1);

  ExpectLines(TTotalsKind::Payees, TDateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)},
              {{"(Payee name not set)", "3.00", ""},
               {"apple", "", "12.50"},
               {"Banana", "", "1,234.50"},
               {"Even", "", "(Settled)"},
               {"Rent", "45.50", ""}});
  // The category "" and the template's unnamed row are one unnamed group.
  ExpectLines(
      TTotalsKind::Categories, TDateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)},
      {{"(Category name not set)", "", "1,231.50"}, {"bills", "45.50", ""}, {"Food", "", "12.50"}});
}

TEST_F(ReportQueries, BothRangeBoundsCountAndAnInvertedRangeTakesEveryDate) {
  AddPayee("Shop");
  struct Row {
    QDate date;
    const char* amount;
  } rows[] = {{QDate(2024, 2, 29), "-1"},
              {QDate(2024, 3, 1), "-10"},
              {QDate(2024, 3, 15), "-100"},
              {QDate(2024, 3, 31), "-1000"},
              {QDate(2024, 4, 1), "-10000"}};
  for (const auto& r : rows) Add("Cash", r.date, r.amount, "Shop");
  struct Case {
    QDate from, to;
    const char* total;
  } cases[] = {{QDate(2024, 3, 1), QDate(2024, 3, 31), "-1110"},
               {QDate(2024, 3, 31), QDate(2024, 3, 31), "-1000"},
               {QDate(2024, 3, 2), QDate(2024, 3, 30), "-100"},
               {QDate(2024, 4, 1), QDate(2024, 3, 1), "-11111"},  // from after to: no range
               {QDate(2025, 1, 1), QDate(2025, 12, 31), nullptr}};
  for (const auto& c : cases) {
    const auto totals = NameTotals(TTotalsKind::Payees, TDateRange{c.from, c.to});
    if (!c.total) {
      EXPECT_TRUE(totals.empty());
      continue;
    }
    ASSERT_EQ(totals.size(), 1u) << c.from.toString().toStdString();
    EXPECT_EQ(totals[0].Total, Money::Parse(c.total)) << c.from.toString().toStdString();
  }
}

// The worked example: +500 and -200 in the base currency, +100 at rate 2.
TEST_F(ReportQueries, AccountSummaryConvertsAndKeepsAccountsApartById) {
  EXPECT_TRUE(AccountSummary().Lines.empty());  // the window shows its message then
  const auto two = AddCurrency("T", "TWO", 2.0);
  AddAccount("Abroad", two);
  AddAccount("cash", 1);  // a second account of the same name as "Cash" (id 1)
  AddAccount("Empty", 1);
  const QDate d(2024, 1, 10);
  Add("Savings", d, "500", "");
  Add("Savings", d, "-200", "");
  Add("Abroad", d, "100", "");
  Add("Cash", d, "7", "");
  Add("Cash", d, "3", "");
  // The second "cash" by id (names resolve to the first row of a name).
  DM().Exec(
      "UPDATE tbTransactions SET AccountId=(SELECT max(AccountId) FROM tbAccount WHERE "
      "AccountDescription='cash') "
      "WHERE Amount=30000");

  const TAccountSummary s = AccountSummary();
  ASSERT_EQ(s.Lines.size(), 4u);
  const char* names[] = {"Abroad", "Cash", "cash", "Savings"};
  const char* amounts[] = {"  50.00", "  7.00", "  3.00", "  300.00"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Lines[i].Name, names[i]);
    EXPECT_EQ(SummaryAmountText(s.Lines[i].Balance, 2), amounts[i]);
  }
  EXPECT_EQ(SummaryNameText(s.Lines[0].Name), "  Abroad");
  EXPECT_EQ(SummaryAmountText(s.Total, 2), "  360.00");
}

TEST_F(ReportQueries, ListingOpeningBalanceIsEverythingBeforeFrom) {
  Add("Cash", QDate(2023, 12, 31), "100", "");
  Add("Cash", QDate(2024, 1, 1), "-10", "");
  Add("Savings", QDate(2023, 6, 1), "55", "");
  EXPECT_EQ(ListingOpeningBalance(1, QDate(2024, 1, 1)), Money::Parse("100"));
  EXPECT_EQ(ListingOpeningBalance(1, QDate(2024, 1, 2)), Money::Parse("90"));
  EXPECT_EQ(ListingOpeningBalance(1, QDate(2023, 12, 31)), Money());
  EXPECT_EQ(ListingOpeningBalance(2, QDate(2024, 1, 1)), Money::Parse("55"));
}

TEST_F(ReportQueries, TitlesAndFooter) {
  const TDateRange year{QDate(2024, 1, 1), QDate(2024, 12, 31)};
  EXPECT_EQ(ListingPageTitle("Cheque", year),
            "Cheque account transactions from 01/01/2024 to 31/12/2024");
  EXPECT_EQ(ListingTitle("Cheque"), "Cheque account");
  EXPECT_EQ(TotalsPageTitle(TTotalsKind::Payees, year),
            "Payee transactions from 01/01/2024 to 31/12/2024");
  EXPECT_EQ(
      TotalsPageTitle(TTotalsKind::Categories, TDateRange{QDate(2024, 3, 5), QDate(2024, 3, 9)}),
      "Category transactions from 05/03/2024 to 09/03/2024");
  EXPECT_EQ(TotalsTitle(TTotalsKind::Payees), "Payee transactions list (All accounts)");
  EXPECT_EQ(TotalsTitle(TTotalsKind::Categories), "Category transactions list (All accounts)");
  EXPECT_EQ(ReportFooterText(), "Tillwick - https://tillwick.example/");
  ASSERT_TRUE(WriteIniValue("vendor", "site", "https://example.org/tw/", InstallationFolder()));
  EXPECT_EQ(ReportFooterText(), "Tillwick - https://example.org/tw/");
  // Three decimal places, and a negative total near zero still goes under "Pay -".
  const TTotalsLine l =
      TotalsLineTexts(TTotalsKind::Categories, TNameTotal{"", Money::Parse("-0.0004")}, 3);
  EXPECT_EQ(l.Name, "(Category name not set)");
  EXPECT_EQ(l.Pay, "0.000");
  EXPECT_EQ(l.Receive, "");
}
