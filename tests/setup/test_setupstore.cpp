// Store routines of the setup lists on real data files: the change of base
// currency, the account delete cascade, payees and categories with budgets.
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/usetupstore.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "ui/uerrors.h"

#include <SQLiteCpp/Exception.h>
#include <map>

namespace {

// Runs the store routines for currencies, accounts, payees and categories and then reads the
// tables back, mostly with direct SQL, so that a result is checked apart from the routine that
// wrote it. The Currencies fixture prepares three currencies with an account and transactions in
// each; Accounts and Items start from the plain book of TBookTest. A refusal comes back as a
// return value, ShowRefusal passes it to the scripted prompt, and the messages are read there, so
// the prompt is cleared before a group of messages is compared.
const QDate kDay(2024, 3, 5);

// A currency that does not exist gives -1, which differs from each rate expected here, so a lost
// row shows up as a failed comparison.
double Rate(std::int32_t currencyId) {
  TQuery q = DM().Query("SELECT CurrencyRate FROM tbCurrency WHERE CurrencyID=?");
  q->bind(1, currencyId);
  return q->executeStep() ? q->getColumn(0).getDouble() : -1;
}

// Keyed by transaction id so that snapshots taken before and after a change can be compared row by
// row, whatever order the query returns.
std::map<int, double> TransactionRates() {
  std::map<int, double> out;
  TQuery q = DM().Query("SELECT TransactionId, CurrencyRate FROM tbTransactions");
  while (q->executeStep()) out[q->getColumn(0).getInt()] = q->getColumn(1).getDouble();
  return out;
}

// The cross-account total in the base currency, as every report forms it.
long double BaseTotal() {
  long double total = 0;
  TQuery q = DM().Query("SELECT Amount, CurrencyRate FROM tbTransactions");
  // Amounts are stored in ten-thousandths, and a rate is the number of units one base unit buys.
  // An amount of 250.50 at rate 1.25 is stored as 2505000 and adds 2505000 / 10000 / 1.25 = 200.4.
  while (q->executeStep())
    total +=
        static_cast<long double>(q->getColumn(0).getInt64()) / 10000 / q->getColumn(1).getDouble();
  return total;
}

int BaseCount() {
  // Tests the flag for nonzero rather than for 1, so a second base row is counted whatever value
  // its flag holds.
  return DM().Db().execAndGet("SELECT count(*) FROM tbCurrency WHERE IsBaseCurrency<>0").getInt();
}

class Currencies : public TBookTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the currencies, accounts and transactions below are
    // written into the book it sets up.
    TBookTest::SetUp();
    a = 1;  // the template's base currency, rate 1
    // The two rates give short results when B becomes the base: 1 / 1.25 = 0.8 and 0.8 / 1.25 =
    // 0.64.
    b = AddCurrency("B$", "BBB", 1.25);
    c = AddCurrency("C$", "CCC", 0.8);
    AddAccount("In A", a);
    AddAccount("In B", b);
    AddAccount("In C", c);
    InsertTransaction(Entry("In A", kDay, "-100"));
    InsertTransaction(Entry("In B", kDay, "250.50"));
    // Uses all four decimals an amount can hold, so it is stored as -333333 and any loss of the
    // last digit would show in the totals.
    InsertTransaction(Entry("In C", kDay, "-33.3333"));
    // The source account is given by name but the target by id. The pair it writes spans two
    // currencies, so its two sides carry different rates into the total.
    InsertTransaction(Transfer(
        "In B", IdByName("tbAccount", "AccountId", "AccountDescription", "In C"), kDay, "40"));
  }
  std::int32_t a = 0, b = 0, c = 0;
};

}  // namespace

// Making B the base divides every rate by B's old rate of 1.25. Each transaction carries a rate of
// its own, which needs the same division; if it were left out, rows would be converted against the
// old base and the totals would be wrong.
TEST_F(Currencies, ChangeOfBaseReExpressesEveryRate) {
  const auto before = TransactionRates();
  const long double total = BaseTotal();
  TStoreTransaction tx;
  SetBaseCurrency(b, Money::Parse("1.25"));
  tx.Commit();

  // A was 1 and becomes 1 / 1.25 = 0.8, B becomes 1.25 / 1.25 = 1, and C becomes 0.8 / 1.25 =
  // 0.64.
  EXPECT_DOUBLE_EQ(Rate(a), 0.8);
  EXPECT_DOUBLE_EQ(Rate(b), 1.0);
  EXPECT_DOUBLE_EQ(Rate(c), 0.64);
  EXPECT_EQ(BaseCount(), 1);
  EXPECT_EQ(CurrencyList().front().CurrencyID, b);  // the base stands first
  // The division is done in binary floating point, so the text form is checked as well: it must
  // read as two plain decimals.
  EXPECT_EQ(RateText(Rate(c)), "0.64");
  const auto after = TransactionRates();
  // This has to stop the test on a mismatch, because after.at throws for an id that is no longer
  // there.
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [id, rate] : before) EXPECT_DOUBLE_EQ(after.at(id), rate / 1.25) << id;
  // 1 A buys 1.25 B, so a total in the new base is the old one times r: the
  // old total is the new total divided by r.
  EXPECT_NEAR(static_cast<double>(BaseTotal() / 1.25L), static_cast<double>(total), 1e-9);
}

// SetBaseCurrency must undo its own earlier statements when a later one fails, even though it runs
// inside a transaction that its caller holds open and goes on to commit.
TEST_F(Currencies, FailingChangeOfBaseLeavesEveryRate) {
  const auto before = TransactionRates();
  // The third statement fails after the first two have run.
  DM().Exec(
      "CREATE TEMP TRIGGER tFail BEFORE UPDATE OF CurrencyRate ON tbTransactions "
      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  TStoreTransaction window;  // as the currency window runs it
  EXPECT_THROW(SetBaseCurrency(b, Money::Parse("1.25")), SQLite::Exception);
  // Committing after the failure would make any half-done change permanent, so the checks that
  // follow show that nothing was left behind.
  window.Commit();
  EXPECT_DOUBLE_EQ(Rate(a), 1.0);
  EXPECT_DOUBLE_EQ(Rate(b), 1.25);
  EXPECT_DOUBLE_EQ(Rate(c), 0.8);
  EXPECT_EQ(BaseCount(), 1);
  // Compared exactly, without a tolerance, since no rate may have been written at all.
  EXPECT_EQ(TransactionRates(), before);
  // A default Money is zero, and no rate can be divided by it. The trigger is still in place, so
  // getting EConvertError instead of the SQLite exception shows that the refusal comes before the
  // transactions are updated.
  EXPECT_THROW(SetBaseCurrency(b, Money()), EConvertError);
}

// Saving and deleting find currencies by their symbols and not by id, so rows that share the
// symbols are affected together. The base row is the exception: it keeps its rate of 1 and
// survives the delete.
TEST_F(Currencies, SaveAndDeleteKeepOneBaseAtRateOne) {
  // A second row that shares the base currency's two symbols.
  const std::int32_t twin = AddCurrency("$", "USD", 1.1);
  const std::string twinRow = "CurrencyID=" + std::to_string(twin);
  EXPECT_TRUE(SaveCurrency(TDetailsMode::Edit, "2.5", "USD", "$", "USD"));  // every USD row changes
  EXPECT_DOUBLE_EQ(Rate(twin), 2.5);
  EXPECT_DOUBLE_EQ(Rate(a), 1.0);  // but the base stays at 1
  // Both rows match these symbols, but only the twin without the base flag goes.
  DeleteCurrency("USD", "$");
  EXPECT_EQ(Count("tbCurrency", twinRow.c_str()), 0);
  EXPECT_EQ(Count("tbCurrency", "CurrencyID=1 AND IsBaseCurrency=1"), 1);

  // New rows: plain rate, no flag, today's date; empty symbols refused.
  EXPECT_TRUE(SaveCurrency(TDetailsMode::New, "0.0001", "XTS", "x", ""));
  const auto rows = CurrencyList();
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [](const TCurrencyRow& r) { return r.CurrencySymbol == "x"; });
  // Stops here if the row is missing, because the iterator is dereferenced below.
  ASSERT_NE(it, rows.end());
  EXPECT_FALSE(it->IsBaseCurrency);
  EXPECT_DOUBLE_EQ(it->CurrencyRate, 0.0001);
  EXPECT_EQ(it->LastUpdated, QDate::currentDate().toString("dd/MM/yyyy"));
  prompt->Clear();
  const int n = Count("tbCurrency");
  EXPECT_FALSE(ShowRefusal(SaveCurrency(TDetailsMode::New, "1", "", "y", "")));
  // The edit names an existing currency and brings a different rate, so B still standing at 1.25
  // at the end shows that a refused edit writes no part of its values.
  EXPECT_FALSE(ShowRefusal(SaveCurrency(TDetailsMode::Edit, "1", "YYY", "", "BBB")));
  EXPECT_EQ(prompt->Texts(), QStringList({"You cannot have an empty currency symbol.",
                                          "You cannot have an empty currency symbol."}));
  EXPECT_EQ(Count("tbCurrency"), n);
  EXPECT_DOUBLE_EQ(Rate(b), 1.25);
}

// ---------------------------------------------------------------- accounts

namespace {
class Accounts : public TBookTest {
 protected:
  // Takes a bare SQL condition and sorts by id, so that the result can be compared with a list
  // written in the order of insertion.
  std::vector<int> Ids(const char* where) {
    std::vector<int> out;
    TQuery q = DM().Query(std::string("SELECT TransactionId FROM tbTransactions WHERE ") + where +
                          " ORDER BY TransactionId");
    while (q->executeStep()) out.push_back(q->getColumn(0).getInt());
    return out;
  }
};
}  // namespace

// X stands at both ends of transfers here. Its own rows go, and so do the partner rows in Y, while
// Y's own entry and the transfer between Y and Z stay.
TEST_F(Accounts, DeleteRemovesItsRowsAndTheirTransferPartnersOnly) {
  const std::int32_t x = AddAccount("X", 1), y = AddAccount("Y", 1), z = AddAccount("Z", 1);
  InsertTransaction(Entry("X", kDay, "-5"));
  InsertTransaction(Transfer("X", y, kDay, "10"));  // X -> Y
  InsertTransaction(Transfer("Y", x, kDay, "20"));  // Y -> X
  const std::int32_t yOwn = InsertTransaction(Entry("Y", kDay, "7"));
  const std::int32_t yz = InsertTransaction(Transfer("Y", z, kDay, "3"));  // Y -> Z, untouched
  TTransaction yzRow;
  // The insert returns the id of the row on the source side. The id of its partner in Z has to be
  // read from the link in that row.
  ASSERT_TRUE(FetchTransaction(yz, yzRow));
  const std::vector<int> expectedY = {yOwn, yz};
  const std::vector<int> expectedZ = {yzRow.LinkedTransactionID};

  DeleteAccount(x);
  EXPECT_EQ(Count("tbAccount", ("AccountId=" + std::to_string(x)).c_str()), 0);
  EXPECT_EQ(Ids(("AccountId=" + std::to_string(x)).c_str()), std::vector<int>{});
  EXPECT_EQ(Ids(("AccountId=" + std::to_string(y)).c_str()), expectedY);
  EXPECT_EQ(Ids(("AccountId=" + std::to_string(z)).c_str()), expectedZ);
  // Had the partners of X's two transfers stayed behind, they would have added 10 and taken 20,
  // leaving -6.
  EXPECT_EQ(CurrentBalance(y), Money::Parse("4"));  // 7 - 3

  // Without transactions only the account row goes.
  const int rows = Count("tbTransactions");
  DeleteAccount(AddAccount("Empty", 1));
  EXPECT_EQ(Count("tbTransactions"), rows);
  EXPECT_EQ(Count("tbAccount", "AccountDescription='Empty'"), 0);
}

TEST_F(Accounts, ListShowsAccountsWithoutCurrencyAndSaveChecksDetails) {
  const std::int32_t gone = AddCurrency("G", "GGG", 2);
  AddAccount("Orphan", gone);
  // Removed by direct SQL so that the account is left pointing at a currency that does not exist.
  // It must still be listed, or nobody could select it for repair.
  DM().Exec("DELETE FROM tbCurrency WHERE CurrencySymbol='G'");
  const auto list = AccountList();
  ASSERT_EQ(list.size(), 3u);  // Cash, Orphan, Savings by name
  EXPECT_EQ(list[1].AccountDescription, "Orphan");
  EXPECT_EQ(list[1].CurrencySymbol, "");
  EXPECT_EQ(list[0].CurrencySymbol, "$");

  // Repair it: give it a currency and a new name.
  EXPECT_TRUE(SaveAccount(TDetailsMode::Edit, "Orphan", "$", "Bank", "Adopted"));
  // The new name sorts before Cash, so the account moves from index 1 to index 0.
  EXPECT_EQ(AccountList()[0].AccountDescription, "Adopted");
  EXPECT_EQ(AccountList()[0].CurrencySymbol, "$");
  // Duplicate names are allowed.
  EXPECT_TRUE(SaveAccount(TDetailsMode::New, "", "$", "Cash", "Cash"));
  EXPECT_EQ(Count("tbAccount", "AccountDescription='Cash'"), 2);

  prompt->Clear();
  const int n = Count("tbAccount");
  struct Case {
    const char *name, *type, *currency;
  } refused[] = {{"", "Bank", "$"}, {"A", "", "$"}, {"A", "Bank", ""}};
  // Each case leaves out one of name, type and currency, and all three get the same message.
  for (const auto& c : refused)
    EXPECT_FALSE(ShowRefusal(SaveAccount(TDetailsMode::New, "", c.currency, c.type, c.name)));
  EXPECT_EQ(prompt->Texts(), QStringList(3, "You have not entered all account details."));
  EXPECT_EQ(Count("tbAccount"), n);
}

// Names need not be unique, so an account is deleted by id. Deleting by name would also hit the
// first Twin or pick the wrong one.
TEST_F(Accounts, DeletingOneOfTwoSameNamedAccountsKeepsTheOther) {
  const std::int32_t first = AddAccount("Twin", 1), second = AddAccount("Twin", 1);
  InsertTransaction(Entry("Twin", kDay, "1"));  // the first of that name
  // Entries find their account by name and so land on the first Twin. The row meant for the second
  // is moved there with this statement.
  TQuery q = DM().Query("UPDATE tbTransactions SET AccountId=? WHERE TransactionId=?");
  const std::int32_t onSecond = InsertTransaction(Entry("Twin", kDay, "2"));
  q->bind(1, second);
  q->bind(2, onSecond);
  q->exec();
  DeleteAccount(second);
  EXPECT_EQ(Count("tbAccount", ("AccountId=" + std::to_string(first)).c_str()), 1);
  EXPECT_EQ(CurrentBalance(first), Money::Parse("1"));
  EXPECT_EQ(Count("tbTransactions", ("AccountId=" + std::to_string(second)).c_str()), 0);
}

// ---------------------------------------------------------------- items

namespace {
class Items : public TBookTest {};

// Table and name column travel as a pair, and a mismatched pair is refused by the item routines.
const QString kPayee = "tbPayee", kPayeeName = "PayeeName";
const QString kCategory = "tbCategory", kCategoryName = "CategoryDescription";

QString Field(const QString& table, const QString& nameColumn, const QString& name,
              const char* col) {
  // Table and column names cannot be bound as parameters and are put into the text, while the item
  // name is bound and may hold quotes. A missing row gives a marker, which keeps it apart from an
  // empty column.
  TQuery q = DM().Query("SELECT " + std::string(col) + " FROM " + table.toStdString() + " WHERE " +
                        nameColumn.toStdString() + "=?");
  q->bind(1, name.toStdString());
  if (!q->executeStep()) return "<none>";
  return QString::fromUtf8(q->getColumn(0).getText());
}
}  // namespace

TEST_F(Items, InsertRefusesDuplicatesInAnyCaseAndEmptyNames) {
  ASSERT_TRUE(InsertItem(kPayee, kPayeeName, "Café Rouge", "", Money::Parse("12.5"), true));
  EXPECT_EQ(Field(kPayee, kPayeeName, "Café Rouge", "Type"), "Expense");
  // An empty frequency is stored as one blank, which is also the blank entry of the frequency
  // list.
  EXPECT_EQ(Field(kPayee, kPayeeName, "Café Rouge", "Frequency"), " ");
  EXPECT_EQ(Field(kPayee, kPayeeName, "Café Rouge", "Amt"), "125000");
  prompt->Clear();
  struct Case {
    QString name;
    QString message;
  } cases[] = {
      {"café rouge", "Item already exists."},
      {"CAFÉ ROUGE", "Item already exists."},
      {"", "Enter item description please."},
  };
  // The accented letter matters: SQLite's built-in case folding covers ASCII only, so matching É
  // with é needs more than that.
  for (const auto& c : cases) {
    prompt->Clear();
    EXPECT_FALSE(ShowRefusal(InsertItem(kPayee, kPayeeName, c.name, "Weekly", Money(), false)))
        << c.name.toStdString();
    EXPECT_EQ(prompt->Texts(), QStringList{c.message});
  }
  EXPECT_EQ(Count("tbPayee"), 2);  // the empty row and Café Rouge
  EXPECT_TRUE(ItemExists(kPayee, kPayeeName, "CAFÉ rouge"));
  EXPECT_FALSE(ItemExists(kCategory, kCategoryName, "Café Rouge"));
  // The first call names a real table, column and row and is still refused, as only the item
  // tables are accepted. The second pairs the payee table with the category's column.
  EXPECT_THROW(ItemExists("tbAccount", "AccountDescription", "Cash"), std::invalid_argument);
  EXPECT_THROW(ItemExists(kPayee, kCategoryName, "x"), std::invalid_argument);
}

TEST_F(Items, NamesWithQuotesPercentAndNonAsciiGoEverywhere) {
  const QStringList names = {"O'Brien & Sons",
                             "Say \"hi\"",
                             "100% Juice",
                             "Zoë's Ünïcødé 東京",
                             "semi;colon -- DROP TABLE tbPayee",
                             "under_score"};
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    ASSERT_TRUE(InsertItem(kCategory, kCategoryName, n, "Monthly", Money::Parse("30"), true));
    EXPECT_TRUE(ItemExists(kCategory, kCategoryName, n.toUpper()));
    EXPECT_TRUE(
        UpdateItem(kCategory, kCategoryName, n + " 2", "Yearly", Money::Parse("1"), false, n));
    EXPECT_FALSE(ItemExists(kCategory, kCategoryName, n));
    EXPECT_EQ(Field(kCategory, kCategoryName, n + " 2", "Frequency"), "Yearly");
    EXPECT_TRUE(SaveAccount(TDetailsMode::New, "", "$", "Bank", n));
    EXPECT_EQ(IdByName("tbAccount", "AccountId", "AccountDescription", n) > 0, true);
    EXPECT_TRUE(SaveCurrency(TDetailsMode::New, "2", n.left(10), n.left(10), ""));
  }
  QStringList listed;
  for (const auto& r : ItemRows(kCategory, kCategoryName)) listed << r.name;
  EXPECT_EQ(listed.size(), names.size());
  EXPECT_FALSE(listed.contains("100% Juice"));
  EXPECT_TRUE(listed.contains("100% Juice 2"));
  for (const QString& n : names) DeleteItem(kCategory, kCategoryName, n + " 2");
  EXPECT_TRUE(ItemRows(kCategory, kCategoryName).empty());
  // The payee table still stands with its one row, although one of the names spelled out a
  // statement to drop it.
  EXPECT_EQ(Count("tbPayee"), 1);
  EXPECT_EQ(Count("tbCategory"), 1);  // the empty row stays
}

TEST_F(Items, ListRowsAreOrderedByTypeThenNameAndSkipEmptyNames) {
  InsertItem(kPayee, kPayeeName, "zeta", "Weekly", Money::Parse("100"), true);
  InsertItem(kPayee, kPayeeName, "Alpha", "", Money::Parse("0.5"), false);
  InsertItem(kPayee, kPayeeName, "beta", "", Money(), true);
  // Written by direct SQL, because InsertItem refuses an empty name and its flag knows only
  // expense and income.
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES ('', 'Expense', 0, '')");
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES ('Odd', 'Other', 0, '')");
  const auto rows = ItemRows(kPayee, kPayeeName);
  QStringList shown;
  for (const auto& r : rows) shown << r.name + "|" + r.type + "|" + r.amount + "|" + r.frequency;
  // Types come in alphabetical order, so beta and zeta precede Alpha, an income item. An empty
  // stored frequency is shown as one blank.
  EXPECT_EQ(shown, QStringList({"beta|Expense|0| ", "zeta|Expense|100|Weekly", "Alpha|Income|0.5| ",
                                "Odd|Other|0| "}));
  EXPECT_EQ(ItemNames(kPayee, kPayeeName), QStringList({"beta", "zeta", "Alpha", "Odd"}));
}

TEST_F(Items, DeletingAUsedItemKeepsItsTransactionsVisible) {
  InsertItem(kPayee, kPayeeName, "Grocer", "", Money(), true);
  InsertItem(kCategory, kCategoryName, "Food", "", Money(), true);
  InsertItem(kPayee, kPayeeName, "Baker", "", Money(), true);
  InsertTransaction(Entry("Cash", kDay, "-10", "Grocer", "Food"));
  InsertTransaction(Entry("Cash", kDay, "-2", "grocer", "Food"));
  InsertTransaction(Entry("Cash", kDay, "-3", "Baker", "Food"));
  // Counts by name without regard to case, so the entry made for "grocer" is included.
  EXPECT_EQ(ItemUseCount(kPayee, kPayeeName, "GROCER"), 2);
  EXPECT_EQ(ItemUseCount(kCategory, kCategoryName, "Food"), 3);

  // Deleting an item moves its transactions to the row with the empty name. Without that they
  // would point at a missing payee and drop out of the register.
  DeleteItem(kPayee, kPayeeName, "Grocer");
  DeleteItem(kCategory, kCategoryName, "food");
  EXPECT_FALSE(ItemExists(kPayee, kPayeeName, "Grocer"));
  const auto rows = LoadAccountRows(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(rows.size(), 3u);  // none drops out of the register
  EXPECT_EQ(rows[0].PayeeName, "");
  EXPECT_EQ(rows[1].PayeeName, "");
  EXPECT_EQ(rows[2].PayeeName, "Baker");
  for (const auto& r : rows) EXPECT_EQ(r.CategoryDescription, "");
  EXPECT_EQ(CurrentBalance(1), Money::Parse("-15"));

  // A file that lost its empty row gets it back rather than losing Baker's row.
  DM().Exec("DELETE FROM tbPayee WHERE PayeeName IS NULL");
  DeleteItem(kPayee, kPayeeName, "Baker");
  // The recreated row does not bring back the two older transactions, which still refer to the
  // removed one. Only Baker's row was pointed at the new one by this delete.
  EXPECT_EQ(Count("tbPayee", "PayeeName IS NULL"), 1);
  const auto after = LoadAccountRows(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(after.size(), 1u);  // the two rows whose empty payee this test removed are gone
  EXPECT_EQ(after[0].Amount, Money::Parse("-3"));
  EXPECT_EQ(after[0].PayeeName, "");
}

TEST_F(Items, MoveRepointsAndDeleteByIdKeepsTheEmptyRow) {
  InsertItem(kCategory, kCategoryName, "Old", "", Money(), true);
  InsertItem(kCategory, kCategoryName, "New", "", Money(), true);
  InsertTransaction(Entry("Cash", kDay, "-1", "", "Old"));
  InsertTransaction(Entry("Cash", kDay, "-2", "", "Old"));
  const std::int32_t oldId = IdByName(kCategory, "CategoryId", kCategoryName, "Old");
  // An unknown target returns false and leaves both transactions where they were.
  EXPECT_FALSE(MoveItemTransactions(TItemKind::Category, oldId, "Nowhere"));
  EXPECT_EQ(ItemUseCountById(TItemKind::Category, oldId), 2);
  EXPECT_TRUE(MoveItemTransactions(TItemKind::Category, oldId, "new"));
  EXPECT_EQ(ItemUseCountById(TItemKind::Category, oldId), 0);
  EXPECT_EQ(ItemUseCount(kCategory, kCategoryName, "New"), 2);
  DeleteItemById(TItemKind::Category, oldId);
  EXPECT_FALSE(ItemExists(kCategory, kCategoryName, "Old"));
  const std::int32_t emptyId = EmptyItemId(TItemKind::Category);
  // Asking for the empty row to be deleted does nothing, since transactions of deleted items
  // depend on it.
  DeleteItemById(TItemKind::Category, emptyId);
  EXPECT_EQ(EmptyItemId(TItemKind::Category), emptyId);
}

TEST_F(Items, DailyBudgetsAndMonthDays) {
  // The daily share is the amount divided by the days of the frequency, with a month taken as 30
  // days and a year as 365: 100 a week is 100 / 7 = 14.2857, and 1 in three months is 1 / 90 =
  // 0.0111. A blank or unknown frequency gives 0.
  struct Case {
    const char* amount;
    QString frequency;
    const char* daily;
  } cases[] = {
      {"300", "Monthly", "10"},
      {"100", "Weekly", "14.2857"},
      {"500", " ", "0"},
      {"500", "", "0"},
      {"500", "Fortnightly", "0"},
      {"7", "Daily", "7"},
      {"28", "2 Weeks", "2"},
      {"28", "4 Weeks", "1"},
      {"60", "2 Months", "1"},
      {"90", "3 Months", "1"},
      {"120", "4 Months", "1"},
      {"180", "6 Months", "1"},
      {"365", "Yearly", "1"},
      {"730", "2 Years", "1"},
      {"1", "3 Months", "0.0111"},
      {"365000", "Yearly", "1000"},
      {"214748.3648", "Daily", "214748.3648"},  // past 2^31 ticks
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString name = QString("Item %1").arg(++n);
    ASSERT_TRUE(
        InsertItem(kCategory, kCategoryName, name, c.frequency, Money::Parse(c.amount), true));
    // The payee of the same id has no budget: the kind picks the table.
    const std::int32_t id = IdByName(kCategory, "CategoryId", kCategoryName, name);
    EXPECT_EQ(DailyBudget(id, "C"), Money::Parse(c.daily))
        << c.amount << " " << c.frequency.toStdString();
    EXPECT_EQ(DailyBudget(id, "P"), Money());
  }
  EXPECT_EQ(DailyBudget(9999, "C"), Money());
  EXPECT_EQ(BudgetFrequencies().size(), 12);

  // Covers the leap year rule for centuries: 2000 divides by 400 and has 29 days in February,
  // while 1900 does not and has 28.
  struct Month {
    QDate date;
    int days;
    QDate last;
  } months[] = {
      {QDate(2024, 2, 10), 29, QDate(2024, 2, 29)},   {QDate(2023, 2, 1), 28, QDate(2023, 2, 28)},
      {QDate(2000, 2, 29), 29, QDate(2000, 2, 29)},   {QDate(1900, 2, 3), 28, QDate(1900, 2, 28)},
      {QDate(2024, 12, 31), 31, QDate(2024, 12, 31)}, {QDate(2024, 4, 30), 30, QDate(2024, 4, 30)},
  };
  for (const auto& m : months) {
    EXPECT_EQ(DaysInMonth(m.date), m.days) << m.date.toString().toStdString();
    EXPECT_EQ(LastDayOfMonth(m.date), m.last);
  }
}
