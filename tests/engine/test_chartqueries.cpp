// The charts' reads: payments and receipts per payee or category apart, the
// net totals by value, and the budget analysis by day and by month.
#include "common/bookfixture.h"
#include "engine/ubudgetanalysis.h"
#include "engine/ulookups.h"
#include "engine/ureportqueries.h"
#include "store/udatamodule.h"

namespace {

class ChartQueries : public TBookTest {
 protected:
  // Payees and categories are made on first use, as a save would.
  void Add(const QString& account, const QDate& date, const char* amount, const QString& payee,
           const QString& category = QString()) {
    if (!payee.isEmpty() && !ItemExists(TItemKind::Payee, payee))
      InsertItem(TItemKind::Payee, payee, QStringLiteral(" "), Money(), true);
    if (!category.isEmpty() && !ItemExists(TItemKind::Category, category))
      InsertItem(TItemKind::Category, category, QStringLiteral(" "), Money(), true);
    InsertTransaction(Entry(account, date, amount, payee, category));
  }
  std::int32_t Item(TItemKind kind, const QString& name, const char* frequency,
                    const char* amount) {
    EXPECT_TRUE(InsertItem(kind, name, QString::fromUtf8(frequency), Money::Parse(amount), true)
                    .refusal.isEmpty());
    return IdByName(kind == TItemKind::Category ? NameTables::Categories : NameTables::Payees,
                    name);
  }
};

const TDateRange kAll{QDate(2000, 1, 1), QDate(2099, 12, 31)};

QStringList Texts(const std::vector<TNameTotal>& totals) {
  QStringList out;
  for (const auto& t : totals) out << t.Name + QLatin1Char('=') + t.Total.PlainText();
  return out;
}

}  // namespace

// -30 and +50 for one payee: -30 among the expenses, +50 among the incomes,
// one net total of +20. Each list runs from the smallest total up; a zero
// amount is neither a payment nor a receipt.
TEST_F(ChartQueries, PaymentsAndReceiptsApartEachOrderedByTotal) {
  const QDate d(2024, 4, 10);
  Add("Cash", d, "-30", "Shop", "Food");
  Add("Cash", d, "50", "Shop", "Food");
  Add("Cash", d, "-200", "Rent", "Home");
  Add("Savings", d, "-5", "Cafe", "Food");
  Add("Savings", d, "1000", "Salary", "Pay");
  Add("Cash", d, "0", "Nothing", "Pay");
  Add("Cash", d, "-5", "Bakery", "");
  const TIncomeExpenseTotals payees = IncomeExpenseTotals(TTotalsKind::Payees, kAll);
  EXPECT_EQ(Texts(payees.Expense), QStringList({"Rent=-200", "Shop=-30", "Bakery=-5", "Cafe=-5"}));
  EXPECT_EQ(Texts(payees.Income), QStringList({"Shop=50", "Salary=1000"}));
  EXPECT_EQ(
      Texts(NetTotalsByValue(TTotalsKind::Payees, kAll)),
      QStringList({"Rent=-200", "Bakery=-5", "Cafe=-5", "Nothing=0", "Shop=20", "Salary=1000"}));

  const TIncomeExpenseTotals categories = IncomeExpenseTotals(TTotalsKind::Categories, kAll);
  EXPECT_EQ(Texts(categories.Expense), QStringList({"Home=-200", "Food=-35", "=-5"}));
  EXPECT_EQ(ChartLabel(TTotalsKind::Categories, categories.Expense[2].Name),
            "(Category name not set)");
  EXPECT_EQ(ChartLabel(TTotalsKind::Payees, QString()), "(Payee name not set)");
  EXPECT_EQ(ChartLabel(TTotalsKind::Payees, "Shop"), "Shop");

  // Both bounds count; nothing in the range gives empty lists.
  EXPECT_EQ(Texts(IncomeExpenseTotals(TTotalsKind::Payees, {d, d}).Income), Texts(payees.Income));
  EXPECT_TRUE(
      IncomeExpenseTotals(TTotalsKind::Payees, {d.addDays(1), d.addDays(9)}).Expense.empty());
}

// The sign is the row's own; the value is converted per row at its stored
// rate: -10 at rate 3 is -3.3333 three times, -9.9999 in all.
TEST_F(ChartQueries, ConvertsEachRowBeforeSumming) {
  AddAccount("Euro", AddCurrency("E", "EUR", 3.0));
  for (int i = 0; i < 3; ++i) Add("Euro", QDate(2024, 5, 1), "-10", "Shop");
  Add("Euro", QDate(2024, 5, 1), "0.0001", "Shop");  // a receipt worth 0 in the base currency
  const TIncomeExpenseTotals t = IncomeExpenseTotals(TTotalsKind::Payees, kAll);
  EXPECT_EQ(Texts(t.Expense), QStringList({"Shop=-9.9999"}));
  EXPECT_EQ(Texts(t.Income), QStringList({"Shop=0"}));
}

// The worked example: "Monthly" 300 is 10 a day, 310 for January, 280 for
// February 2023 and 300 for April; a month without transactions has no point.
TEST_F(ChartQueries, MonthlyBudgetPointsFollowTheDaysOfEachMonth) {
  const auto rent = Item(TItemKind::Category, "Rent", "Monthly", "300");
  Add("Cash", QDate(2023, 1, 5), "-100", "", "Rent");
  Add("Cash", QDate(2023, 1, 31), "-200", "", "Rent");
  Add("Savings", QDate(2023, 1, 20), "50", "", "Rent");
  Add("Cash", QDate(2023, 2, 28), "-280", "", "Rent");
  Add("Cash", QDate(2023, 4, 1), "-1", "", "Rent");
  Add("Cash", QDate(2023, 9, 30), "-2", "", "Rent");
  Add("Cash", QDate(2023, 4, 1), "-999", "", "Other");

  const auto months =
      BudgetPoints(TItemKind::Category, rent, kAll, TBudgetGrouping::ByMonth).Points;
  struct Expect {
    const char* label;
    const char* actual;
    const char* budget;
  };
  const Expect expected[] = {{"Jan-2023", "250", "310"},
                             {"Feb-2023", "280", "280"},
                             {"Apr-2023", "1", "300"},
                             {"Sept-2023", "2", "300"}};
  ASSERT_EQ(months.size(), std::size(expected));
  for (size_t i = 0; i < months.size(); ++i) {
    EXPECT_EQ(months[i].Label, expected[i].label) << i;
    EXPECT_EQ(months[i].Actual, Money::Parse(expected[i].actual)) << i;
    EXPECT_EQ(months[i].Budget, Money::Parse(expected[i].budget)) << i;
  }

  const auto days = BudgetPoints(TItemKind::Category, rent, {QDate(2023, 1, 5), QDate(2023, 2, 28)},
                                 TBudgetGrouping::ByDay)
                        .Points;
  ASSERT_EQ(days.size(), 4u);  // both bounds, and only days with transactions
  EXPECT_EQ(days[0].Label, "05/01/2023");
  EXPECT_EQ(days[1].Label, "20/01/2023");
  EXPECT_EQ(days[1].Actual, Money::Parse("-50"));
  EXPECT_EQ(days[3].Label, "28/02/2023");
  for (const auto& p : days) EXPECT_EQ(p.Budget, Money::Parse("10"));
}

// A payment of 25 and a receipt of 40 on one day: one point of -15. "Yearly"
// 1000 is 2.7397 a day and 84.9307 for a 31-day month; a frequency outside the
// eleven words, or no item at all, gives a budget of 0.
TEST_F(ChartQueries, DailyActualIsTheNegatedSumAndBudgetsFollowTheFrequency) {
  const auto shop = Item(TItemKind::Payee, "Shop", "Yearly", "1000");
  Add("Cash", QDate(2023, 3, 7), "-25", "Shop");
  Add("Cash", QDate(2023, 3, 7), "40", "Shop");
  const TBudgetAnalysis analysis =
      BudgetPoints(TItemKind::Payee, shop, kAll, TBudgetGrouping::ByDay);
  EXPECT_EQ(analysis.Daily, Money::Parse("2.7397"));
  const auto& day = analysis.Points;
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0].Label, "07/03/2023");
  EXPECT_EQ(day[0].Actual, Money::Parse("-15"));
  EXPECT_EQ(day[0].Budget, Money::Parse("2.7397"));
  const auto month = BudgetPoints(TItemKind::Payee, shop, kAll, TBudgetGrouping::ByMonth).Points;
  ASSERT_EQ(month.size(), 1u);
  EXPECT_EQ(month[0].Label, "Mar-2023");
  EXPECT_EQ(month[0].Budget, Money::Parse("84.9307"));

  const auto odd = Item(TItemKind::Payee, "Odd", "Monthly", "300");
  DM().Exec("UPDATE tbPayee SET Frequency='Fortnightly' WHERE PayeeName='Odd'");
  Add("Cash", QDate(2023, 3, 7), "-25", "Odd");
  const TBudgetAnalysis unknown =
      BudgetPoints(TItemKind::Payee, odd, kAll, TBudgetGrouping::ByMonth);
  EXPECT_EQ(unknown.Daily, Money());
  EXPECT_EQ(unknown.Points.at(0).Budget, Money());
  const TBudgetAnalysis none = BudgetPoints(TItemKind::Payee, -1, kAll, TBudgetGrouping::ByDay);
  EXPECT_TRUE(none.Points.empty());
  EXPECT_EQ(none.Daily, Money());
}

// A transfer between two of the user's own accounts is neither income nor
// expense: the charts, the graph's net totals and the budget analysis leave
// both halves out (the totals report still nets them to zero).
TEST_F(ChartQueries, TransfersAreNeitherIncomeNorExpense) {
  AddAccount("Euro", AddCurrency("E", "EUR", 2.0));
  const auto move = Item(TItemKind::Payee, "Move", "Monthly", "300");
  const auto food = Item(TItemKind::Category, "Food", "Monthly", "300");
  const QDate d(2024, 4, 10);
  Add("Cash", d, "-30", "Move", "Food");
  TTransaction t = Transfer("Cash", IdByName(NameTables::Accounts, "Euro"), d, "-500");
  t.PayeeName = "Move";
  t.CategoryDescription = "Food";
  InsertTransaction(t);
  ASSERT_EQ(Count("tbTransactions", "InternalDescription='Transfer'"), 2);

  for (const TTotalsKind kind : {TTotalsKind::Payees, TTotalsKind::Categories}) {
    const QString name = kind == TTotalsKind::Payees ? "Move" : "Food";
    const TIncomeExpenseTotals split = IncomeExpenseTotals(kind, kAll);
    EXPECT_EQ(Texts(split.Expense), QStringList{name + "=-30"});
    EXPECT_TRUE(split.Income.empty()) << Texts(split.Income).join(' ').toStdString();
    EXPECT_EQ(Texts(NetTotalsByValue(kind, kAll)), QStringList{name + "=-30"});
    EXPECT_EQ(Texts(NameTotals(kind, kAll)), QStringList{name + "=-30"});
  }
  for (const auto& [kind, id] :
       {std::pair{TItemKind::Payee, move}, std::pair{TItemKind::Category, food}}) {
    const auto points = BudgetPoints(kind, id, kAll, TBudgetGrouping::ByDay).Points;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Actual, Money::Parse("30"));
  }
  // A day with only a transfer has no point.
  TTransaction later =
      Transfer("Euro", IdByName(NameTables::Accounts, "Cash"), d.addDays(1), "-40");
  later.PayeeName = "Move";
  InsertTransaction(later);
  EXPECT_EQ(BudgetPoints(TItemKind::Payee, move, kAll, TBudgetGrouping::ByDay).Points.size(), 1u);
}

TEST(BudgetMonthLabels, EveryMonthAndSeptsFourLetters) {
  const char* names[] = {"Jan", "Feb", "Mar",  "Apr", "May", "Jun",
                         "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(BudgetMonthLabel(2023, m), QString(names[m - 1]) + "-2023");
  EXPECT_EQ(BudgetMonthLabel(999, 1), "Jan-0999");
}
