/*
 * Checks the book's lookups against a real data file: balances up to a day, names and ids,
 * currency fallbacks, and the rows of a register month. Rows go in through InsertTransaction or
 * plain SQL, and the answers are compared with amounts worked out by hand or with a sum taken
 * straight from the table. Account 1 is Cash and account 2 is Savings. The last tests need no
 * book: they try text helpers and run a pause against a clock that jumps, steered by two globals.
 */
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/utransaction.h"
#include "store/uclock.h"
#include "store/udatamodule.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

class Lookups : public TBookTest {};

// Adds up the rows themselves, so it can stand against balances that come from month totals.
// `extra` is pasted behind the WHERE condition as SQL and has to begin with " AND". Without rows
// SUM gives NULL, which COALESCE turns into 0.
Money RawSum(std::int32_t account, const char* extra = "") {
  return Money::FromTicks(
      DM().Db()
          .execAndGet("SELECT COALESCE(SUM(Amount),0) FROM tbTransactions WHERE AccountId=" +
                      std::to_string(account) + extra)
          .getInt64());
}

}  // namespace

TEST_F(Lookups, BalancesCountEveryRowUpToTheDayInclusive) {
  const std::int32_t savings = 2;
  EXPECT_EQ(CurrentBalance(1), Money());
  EXPECT_EQ(PreviousBalance(1, QDate(2030, 1, 1)), Money());

  InsertTransaction(Entry("Cash", QDate(2024, 1, 31), "100"));
  auto voided = Entry("Cash", QDate(2024, 2, 10), "-10");
  voided.Status = TransactionStatus::Void;  // a void transaction still counts
  InsertTransaction(voided);
  InsertTransaction(Entry("Cash", QDate(2024, 2, 11), "-2.5"));
  InsertTransaction(Entry("Savings", QDate(2024, 2, 11), "7"));

  // The days lie on and beside the rows' dates: 100 from 31 January, less 10 is 90 on 10 February,
  // less 2.5 is 87.5 on the 11th. The day before the first row gives 0.
  struct Case {
    QDate day;
    const char* balance;
  } cases[] = {{QDate(2024, 1, 30), "0"},    {QDate(2024, 1, 31), "100"},
               {QDate(2024, 2, 9), "100"},   {QDate(2024, 2, 10), "90"},
               {QDate(2024, 2, 11), "87.5"}, {QDate(2024, 2, 29), "87.5"},
               {QDate(2099, 12, 31), "87.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(PreviousBalance(1, c.day), Money::Parse(c.balance)) << c.day.toString().toStdString();
  EXPECT_EQ(CurrentBalance(1), Money::Parse("87.5"));
  EXPECT_EQ(CurrentBalance(savings), Money::Parse("7"));
  // An invalid date is an error, not a balance of 0.
  EXPECT_THROW(PreviousBalance(1, QDate()), EConvertError);
}

// Sums past 2^31 ten-thousandths (214,748.3647) must not wrap.
TEST_F(Lookups, LargeBalancesAreReadWhole) {
  // 250000 is 2,500,000,000 ticks, already past the 2,147,483,647 that 32 bits hold.
  InsertTransaction(Entry("Cash", QDate(2024, 3, 1), "250000"));
  InsertTransaction(Entry("Cash", QDate(2024, 3, 2), "-0.01"));
  InsertTransaction(Entry("Savings", QDate(2024, 3, 3), "-3000000000"));
  const Money cash = Money::Parse("249999.99");
  EXPECT_EQ(CurrentBalance(1), cash);
  EXPECT_EQ(PreviousBalance(1, QDate(2024, 3, 31)), cash);  // month totals only
  EXPECT_EQ(PreviousBalance(1, QDate(2024, 6, 15)), cash);  // a later month, mid-month
  // The 0.01 paid on 2 March must stay out, so the month's total cannot answer this one.
  EXPECT_EQ(PreviousBalance(1, QDate(2024, 3, 1)), Money::Parse("250000"));
  EXPECT_EQ(CurrentBalance(2), Money::Parse("-3000000000"));
  const auto rows = LoadAccountRows(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Amount, Money::Parse("250000"));
  TTransaction t;
  // Reading a single row has to keep the full width as well, not just the list read above.
  ASSERT_TRUE(FetchTransaction(rows[0].TransactionID, t));
  EXPECT_EQ(t.Amount, Money::Parse("250000"));
}

TEST_F(Lookups, MonthTotalsFollowEveryWrite) {
  // Moves between months and accounts through update and delete keep every
  // balance equal to the plain sum of rows.
  std::vector<std::int32_t> ids;
  // For i = 13 this is Cash, 14 February 2023, -12.34. Days stop at 28, so the date exists in
  // whichever month comes up.
  for (int i = 0; i < 40; ++i)
    ids.push_back(
        InsertTransaction(Entry(i % 3 ? "Cash" : "Savings", QDate(2023, 1 + i % 12, 1 + i % 28),
                                i % 2 ? "-12.34" : "56.78")));
  InsertTransaction(Transfer("Cash", 2, QDate(2023, 6, 6), "10"));
  // These rows all began in Savings. Row 3 goes from Savings, 4 April, -12.34 to Cash, 4
  // September, -12.35, so account, month and amount change in one update. Rows from August on land
  // in 2024, outside the month checks below but inside the current balance.
  for (int i = 0; i < 40; i += 3) {
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(ids[i], t));
    t.TransactionDate = t.TransactionDate.addMonths(5);
    t.AccountDescription = i % 2 ? "Cash" : "Savings";
    t.Amount = t.Amount - Money::Parse("0.01");
    UpdateTransaction(t);
  }
  // Some of these, such as row 9, were moved by the loop above. Fetching again makes the delete
  // work on the row as it stands now.
  for (int i = 1; i < 40; i += 4) {
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(ids[i], t));
    DeleteTransaction(t);
  }
  for (std::int32_t account : {1, 2}) {
    EXPECT_EQ(CurrentBalance(account), RawSum(account));
    // A month's end takes in the whole month, the 15th just a part of it, so both ways of reaching
    // a balance are compared.
    for (int m = 1; m <= 12; ++m) {
      const QDate end = QDate(2023, m, 1).addMonths(1).addDays(-1);
      const QDate mid(2023, m, 15);
      // The dates are stored as ISO text, where the order of the text is the order of the days.
      EXPECT_EQ(
          PreviousBalance(account, end),
          RawSum(
              account,
              (" AND TransactionDate<='" + end.toString(Qt::ISODate).toStdString() + "'").c_str()));
      EXPECT_EQ(
          PreviousBalance(account, mid),
          RawSum(
              account,
              (" AND TransactionDate<='" + mid.toString(Qt::ISODate).toStdString() + "'").c_str()));
    }
  }
}

TEST_F(Lookups, NameAndIdLookups) {
  // The null-named rows answer an empty name; without one, -1.
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", ""), 1);
  // With the null-named row gone, nothing is left to answer the empty name.
  DM().Exec("DELETE FROM tbCategory WHERE CategoryDescription IS NULL");
  EXPECT_EQ(IdByName("tbCategory", "CategoryId", "CategoryDescription", ""), -1);
  EXPECT_EQ(NameById("tbAccount", "AccountDescription", "AccountId", 2), "Savings");
  EXPECT_EQ(NameById("tbAccount", "AccountDescription", "AccountId", 99), "");
  // Duplicate names: the first row wins.
  const auto first = AddAccount("Twin", 1);
  AddAccount("twin", 1);
  // Case is ignored, so "TWIN" fits both accounts and the one added first is returned.
  EXPECT_EQ(IdByName("tbAccount", "AccountId", "AccountDescription", "TWIN"), first);
  EXPECT_EQ(AccountCurrencySymbol("Cash"), "$");
  EXPECT_EQ(AccountCurrencySymbol("No such account"), "");
}

TEST_F(Lookups, CurrencyFallbacks) {
  const auto gone = AddCurrency("G", "GON", 4.0);
  const auto acct = AddAccount("Orphan", gone);
  EXPECT_EQ(AccountCurrencyRate(acct), 4.0);
  // The account now points at a currency that is gone: its id is still reported, but the rate
  // falls back to 1.
  DM().Exec("DELETE FROM tbCurrency WHERE CurrencyID=" + std::to_string(gone));
  EXPECT_EQ(AccountCurrencyId(acct), gone);
  EXPECT_EQ(AccountCurrencyRate(acct), 1.0);
  // Without a currency id, or without the account itself, the answer is currency 1 at rate 1.
  DM().Exec("UPDATE tbAccount SET CurrencyID=NULL WHERE AccountId=" + std::to_string(acct));
  EXPECT_EQ(AccountCurrencyId(acct), 1);
  EXPECT_EQ(AccountCurrencyId(12345), 1);
  EXPECT_EQ(AccountCurrencyRate(12345), 1.0);
}

TEST_F(Lookups, UsualCategoryIsTheNewestTransactions) {
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type) VALUES ('Baker', 'Expense')");
  DM().Exec(
      "INSERT INTO tbCategory (CategoryDescription, Type) VALUES ('Bread', 'Expense'), ('Cake', "
      "'Expense')");
  // A payee without transactions has no usual category yet.
  EXPECT_EQ(UsualCategory("Baker"), "");
  InsertTransaction(Entry("Cash", QDate(2024, 5, 1), "-1", "Baker", "Bread"));
  InsertTransaction(Entry("Cash", QDate(2023, 5, 1), "-1", "Baker", "Cake"));  // stored later
  // Newest means stored last, not dated last: Cake is dated a year before Bread and still wins.
  EXPECT_EQ(UsualCategory("baker"), "Cake");
  EXPECT_EQ(UsualCategory("Nobody"), "");
}

TEST_F(Lookups, ExpenseItemsAndNameLists) {
  DM().Exec(
      "INSERT INTO tbPayee (PayeeName, Type) VALUES ('zed', 'Expense'), ('Alpha', 'Income'), "
      "('beta', 'Expense'), ('', 'Expense')");
  EXPECT_TRUE(IsExpenseItem("tbPayee", "PayeeName", "ZED"));
  EXPECT_FALSE(IsExpenseItem("tbPayee", "PayeeName", "Alpha"));
  // False covers income items and unknown names alike, so it does not prove that the item exists.
  EXPECT_FALSE(IsExpenseItem("tbPayee", "PayeeName", "missing"));
  // Ordered by type, then name without regard to case; empty names left out.
  EXPECT_EQ(ItemNames("tbPayee", "PayeeName"), QStringList({"beta", "zed", "Alpha"}));
}

TEST_F(Lookups, MonthLoadJoinsNamesAndOrdersByDateThenNumber) {
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type) VALUES ('Shop', 'Expense')");
  InsertTransaction(Entry("Cash", QDate(2024, 2, 28), "100"));
  // Stored out of date order on purpose: b comes before a, yet a has the earlier day. b and c
  // share 9 March, where the lower transaction number goes first.
  const auto b = InsertTransaction(Entry("Cash", QDate(2024, 3, 9), "-10", "Shop"));
  const auto a = InsertTransaction(Entry("Cash", QDate(2024, 3, 2), "5"));
  const auto c = InsertTransaction(Entry("Cash", QDate(2024, 3, 9), "-2.5"));
  InsertTransaction(Entry("Cash", QDate(2024, 4, 1), "1"));
  InsertTransaction(Entry("Savings", QDate(2024, 3, 3), "1"));
  const TMonthLoad m = LoadAccountMonth(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(m.rows.size(), 3u);
  EXPECT_EQ(m.rows[0].TransactionID, a);
  EXPECT_EQ(m.rows[1].TransactionID, b);
  EXPECT_EQ(m.rows[2].TransactionID, c);
  EXPECT_EQ(m.rows[1].PayeeName, "Shop");
  EXPECT_EQ(m.rows[1].AccountDescription, "Cash");
  EXPECT_EQ(m.rows[1].TransactionDate, QDate(2024, 3, 9));
  EXPECT_EQ(m.opening, Money::Parse("100"));
  // The current balance looks past the range: 100 + 5 - 10 - 2.5 + 1 from April is 93.5.
  EXPECT_EQ(m.current, Money::Parse("93.5"));
}

TEST_F(Lookups, RegisterFilterNarrowsToPayeeAndCategoryButNotTheOpeningBalance) {
  DM().Exec(
      "INSERT INTO tbPayee (PayeeName, Type) VALUES ('Rent Co', 'Expense'), ('Shop', 'Expense')");
  DM().Exec("INSERT INTO tbCategory (CategoryDescription, Type) VALUES ('Home', 'Expense')");
  const std::int32_t rentCo = IdByName(NameTables::Payees, "Rent Co");
  const std::int32_t home = IdByName(NameTables::Categories, "Home");
  InsertTransaction(Entry("Cash", QDate(2024, 2, 1), "100", "Rent Co"));  // before the range
  const auto first = InsertTransaction(Entry("Cash", QDate(2024, 3, 5), "-10", "Rent Co", "Home"));
  const auto shop = InsertTransaction(Entry("Cash", QDate(2024, 3, 6), "-40", "Shop", "Home"));
  const auto second = InsertTransaction(Entry("Cash", QDate(2024, 3, 7), "-10", "Rent Co"));
  InsertTransaction(Entry("Savings", QDate(2024, 3, 8), "-1", "Rent Co", "Home"));
  InsertTransaction(Entry("Cash", QDate(2024, 4, 1), "-3", "Rent Co", "Home"));  // after it

  struct Case {
    const char* name;
    std::optional<std::int32_t> payee, category;
    std::vector<std::int32_t> ids;
  };
  // An empty optional means no narrowing by that column.
  const std::optional<std::int32_t> all;
  const Case cases[] = {
      {"no filter", all, all, {first, shop, second}},
      {"payee", rentCo, all, {first, second}},
      {"category", all, home, {first, shop}},
      {"both", rentCo, home, {first}},
      {"a payee with no rows", IdByName(NameTables::Payees, ""), home, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TMonthLoad m =
        LoadRegisterMonth({1, "Cash", c.payee, c.category, QDate(2024, 3, 1), QDate(2024, 3, 31)});
    std::vector<std::int32_t> ids;
    for (const TTransaction& t : m.rows) ids.push_back(t.TransactionID);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(m.opening, Money::Parse("100"));  // the whole account before the range
    // Current ignores both the filter and the range: 100 - 10 - 40 - 10 - 3 is 37, with the
    // Savings row left out.
    EXPECT_EQ(m.current, Money::Parse("37"));
  }
  // A name with SQL in it is only ever a value.
  EXPECT_EQ(IdByName(NameTables::Payees, "x' OR '1'='1"), -1);
}

TEST(SmallRoutines, TextHelpers) {
  EXPECT_EQ(RemoveCharacter("1,234,567.00", ","), "1234567.00");
  EXPECT_EQ(StripSpacing(" 1 2\r\n3 "), "123");
  EXPECT_EQ(StripSpacingAndMinus(" -20.00\r\n"), "20.00");
}

// A loaded machine may stall the process at any moment of the pause; a stall
// that carries the clock past the deadline between two of its steps must
// still end it. Each case jumps the clock a minute ahead from one reading on.
namespace {
int g_readings = 0;
int g_stallAt = 0;
// Readings before number g_stallAt pass through unchanged; from that one on each is 60,000 ms
// ahead. With g_stallAt 3, readings 1 and 2 are true and the third jumps.
long long StallingClock(long long now) { return ++g_readings >= g_stallAt ? now + 60000 : now; }
}  // namespace

TEST(SmallRoutines, PauseEndsAfterAStallPastItsDeadline) {
  const double scale = tw::TimeScale();
  // The scale is shared by the whole program, so the old value is kept and put back at the end.
  tw::SetTimeScale(1.0);
  // A pause that never ends cannot be failed from inside: a watchdog ends the program.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    // The predicate keeps a spurious wake-up from ending the wait. After 30 seconds without `done`
    // the main thread is taken to be stuck, and _Exit leaves without waiting for it.
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
      std::fprintf(stderr, "WaitWithMessages did not return after a stall (reading %d)\n",
                   g_stallAt);
      std::_Exit(1);
    }
  });
  // With 1, all readings are shifted alike and the pause sees no jump; 2 to 4 put the jump between
  // two readings. The counter starts again for each pause.
  for (int stallAt = 1; stallAt <= 4; ++stallAt) {
    g_readings = 0;
    g_stallAt = stallAt;
    tw::SetClockHookForTests(&StallingClock);
    WaitWithMessages(20);
    tw::SetClockHookForTests(nullptr);
  }
  {
    // Setting `done` under the mutex means the watchdog cannot miss it between its check and its
    // wait.
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  // The join has to come before the mutex and the condition variable go out of scope, and a thread
  // still joinable when destroyed ends the program.
  watchdog.join();
  tw::SetTimeScale(scale);
}
