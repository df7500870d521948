// Importing QIF files into a real data file, checked by what the file holds
// afterwards: rows, both halves of transfers, balances, created items.
#include "common/bookfixture.h"
#include "engine/qiffixtures.h"
#include "engine/ulookups.h"
#include "engine/usetupstore.h"
#include "engine/uqifimport.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"

#include <QDate>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// One stored transaction with its ids turned into names, so expected rows can be written out as
// text. `amount` is in ten-thousandths. An ordinary row has `other` -1 and `linked` 0; a transfer
// row has the other account's id and the other half's transaction id there.
struct TStored {
  int id;
  QString date, account, payee, category, note;
  long long amount;
  QString status, internal;
  int other, linked;

  // The id is compared too, so two equal lists also prove that no row was deleted and stored again
  // under a new number.
  bool operator==(const TStored&) const = default;
};

// GoogleTest finds this operator by itself and prints a row with it when a check fails, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const TStored& r) {
  return os << r.id << " " << r.date.toStdString() << " " << r.account.toStdString() << " "
            << r.payee.toStdString() << " " << r.category.toStdString() << " "
            << r.note.toStdString() << " " << r.amount << " [" << r.status.toStdString() << "] "
            << r.internal.toStdString() << " other " << r.other << " linked " << r.linked;
}

// Gives each test a book with three more accounts and one importer that lives as long as the test.
// Tests that import twice therefore also show that the second read does not depend on what the
// first one left in the importer.
class QifImport : public TBookTest {
 protected:
  void SetUp() override {
    // The base class has to open the book first, since the accounts below are stored in it.
    TBookTest::SetUp();
    checking = AddAccount("Checking", 1);
    // At rate 1.5, a transfer of 100 from Checking arrives here as 150.
    euro = AddAccount("Euro account", AddCurrency("E", "EUR", 1.5));
    visa = AddAccount("Visa", 1);
  }

  std::vector<QString> Shown() const {
    std::vector<QString> out;
    for (const auto& l : imp.Links()) out.push_back(l.fileAccount);
    return out;
  }

  // Reads `qif`, links each shown file account by `links`, processes.
  TQifImportResult Run(const std::string& name, const QByteArray& qif,
                       const std::map<QString, QString>& links, TQifImportOptions options = {}) {
    // Seed returns the bytes first registered under a name, so a name used again with another text
    // would silently import the old one. A failed read becomes a result that carries the reader's
    // message, which lets tests check refusals while reading and while storing in the same way.
    if (!imp.LoadBytes(Seed(name, qif), 2026)) {
      TQifImportResult r;
      r.message = imp.Error();
      return r;
    }
    for (size_t i = 0; i < imp.Links().size(); ++i) {
      const auto it = links.find(imp.Links()[i].fileAccount);
      // A file account missing from `links` simply stays unlinked; the test of unlinked accounts
      // depends on that.
      if (it != links.end()) imp.SetLink(static_cast<int>(i), it->second);
    }
    return imp.Process(options);
  }

  std::vector<TStored> Rows() {
    // The left joins keep rows that have no payee or category. Ordering by id gives the order in
    // which the rows were stored, which the tests on transfer halves compare.
    TQuery q = DM().Query(
        "SELECT t.TransactionId, t.TransactionDate, a.AccountDescription, p.PayeeName, "
        "c.CategoryDescription, t.strNote, t.Amount, t.Status, t.InternalDescription, "
        "t.OtherAccountID, t.LinkedTransactionID FROM tbTransactions t "
        "LEFT JOIN tbAccount a ON a.AccountId=t.AccountId LEFT JOIN tbPayee p ON "
        "p.PayeeId=t.PayeeId "
        "LEFT JOIN tbCategory c ON c.CategoryId=t.CategoryId ORDER BY t.TransactionId");
    std::vector<TStored> rows;
    while (q->executeStep())
      rows.push_back(
          {q->getColumn(0).getInt(), ColumnText(q->getColumn(1)), ColumnText(q->getColumn(2)),
           ColumnText(q->getColumn(3)), ColumnText(q->getColumn(4)), ColumnText(q->getColumn(5)),
           q->getColumn(6).getInt64(), ColumnText(q->getColumn(7)), ColumnText(q->getColumn(8)),
           q->getColumn(9).getInt(), q->getColumn(10).getInt()});
    return rows;
  }

  QString ItemType(const char* table, const char* column, const QString& name) {
    // Table and column become part of the SQL text, so they have to be fixed names from the tests;
    // just the item's name is bound as a value. "(none)" tells a missing item from one with an
    // empty type.
    TQuery q = DM().Query(std::string("SELECT Type FROM ") + table + " WHERE " + column + "=?");
    q->bind(1, name.toStdString());
    return q->executeStep() ? ColumnText(q->getColumn(0)) : QStringLiteral("(none)");
  }

  long long Balance(std::int32_t account) { return CurrentBalance(account).Ticks(); }

  // Every transfer row has its other half: linked both ways, accounts swapped.
  void ExpectPairsLinked() {
    const auto rows = Rows();
    for (const auto& r : rows) {
      // Ordinary rows are passed over, so a book without transfers passes too. Callers have to
      // check the number of rows themselves.
      if (r.internal != kTransfer) continue;
      const auto it = std::find_if(rows.begin(), rows.end(),
                                   [&](const TStored& o) { return o.id == r.linked; });
      // The ASSERT leaves this method before the end iterator is read, but the calling test goes
      // on.
      ASSERT_NE(it, rows.end()) << r;
      EXPECT_EQ(it->linked, r.id) << r;
      EXPECT_EQ(it->internal, kTransfer) << r;
      EXPECT_EQ(it->date, r.date) << r;
      // The account this row names as the other side must be the one its partner is stored in.
      EXPECT_EQ(IdByName("tbAccount", "AccountId", "AccountDescription", it->account), r.other)
          << r;
    }
  }

  TQifImport imp;
  std::int32_t checking = 0, euro = 0, visa = 0;
  static constexpr std::int32_t kCash = 1, kSavings = 2;  // the template's accounts
};

// A bank section without an "!Account" block before it is listed as "[Bank]".
const std::map<QString, QString> kBankToChecking = {{"[Bank]", "Checking"}};

}  // namespace

TEST_F(QifImport, TheFormatsOwnExample) {
  // The date has a space inside, as padding for a one-digit day, and must still read as 5 January
  // 2003.
  const auto r = Run("example", Qif({"!Type:Bank", "D1/ 5'03", "T-12.50", "PShop", "LFood", "^"}),
                     kBankToChecking);
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(Shown(), std::vector<QString>{"[Bank]"});
  EXPECT_EQ(r.imported, 1);
  // -12.50 is -125000 ticks. The status of a row that is not cleared is a single space, not empty
  // text.
  EXPECT_EQ(Rows(), (std::vector<TStored>{{1, "2003-01-05", "Checking", "Shop", "Food", "", -125000,
                                           " ", "", -1, 0}}));
  // New items get their type from the sign of the record that creates them: a payment makes
  // Expense items.
  EXPECT_EQ(ItemType("tbPayee", "PayeeName", "Shop"), "Expense");
  EXPECT_EQ(ItemType("tbCategory", "CategoryDescription", "Food"), "Expense");
  EXPECT_EQ(r.payeesCreated, 1);
  EXPECT_EQ(r.categoriesCreated, 1);
}

TEST_F(QifImport, StatusMemoSplitsAndNewItemTypes) {
  // Six records: three status marks (X, * and c), a salary with a thousands separator and a memo,
  // a payment with splits, and a receipt that names a category made by the first record.
  const auto r = Run(
      "status-memo",
      Qif({
          "!Type:Bank", "D1/5'03",  "T-1",        "CX",      "PA",      "LFood",     "^",
          "D1/5'03",    "T-2",      "C*",         "PB",      "M",       "^",         "D1/5'03",
          "T-3",        "Cc",       "PC",         "^",       "D1/5'03", "T1,500.00", "PEmployer",
          "LSalary",    "MJanuary", "^",          "D1/5'03", "T-60",    "PMarket",   "LGroceries",
          "SGroceries", "$-40",     "SHousehold", "EMop",    "$-20",    "^",         "D1/5'03",
          "T5",         "PShop",    "LFood",      "^",  // existing items keep their type
      }),
      kBankToChecking);
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  // Of the three marks just the capital X gives Cleared. The * record has an empty memo, and its
  // mark is expected in the note instead.
  EXPECT_EQ(rows[0].status, "Cleared");
  EXPECT_EQ(rows[1].status, " ");
  EXPECT_EQ(rows[1].note, "*");
  EXPECT_EQ(rows[2].status, " ");
  EXPECT_EQ(rows[2].category, "");
  EXPECT_EQ(rows[3].amount, 15000000);
  EXPECT_EQ(rows[3].note, "January");
  // The split record is stored as one row of its full -60 under the L line's category; the -40 and
  // -20 are not stored apart.
  EXPECT_EQ(rows[4].amount, -600000);
  EXPECT_EQ(rows[4].category, "Groceries");
  EXPECT_EQ(ItemType("tbPayee", "PayeeName", "Employer"), "Income");
  EXPECT_EQ(ItemType("tbCategory", "CategoryDescription", "Salary"), "Income");
  // Food was made by the first payment, and the later receipt of 5 does not turn it into Income.
  EXPECT_EQ(ItemType("tbCategory", "CategoryDescription", "Food"), "Expense");
  // Household occurs just in a split line, so no such category is created.
  EXPECT_EQ(ItemType("tbCategory", "CategoryDescription", "Household"), "(none)");
  // Shop is new in this file, and its one record is a receipt, hence Income.
  EXPECT_EQ(ItemType("tbPayee", "PayeeName", "Shop"), "Income");
  EXPECT_EQ(Balance(checking), -10000 - 20000 - 30000 + 15000000 - 600000 + 50000);
}

TEST_F(QifImport, LinkListHoldsEveryAccountOnce) {
  // "links-savings" names one target three times, once in lower case, and gets one entry.
  // "links-kinds" has a second bank section that adds nothing. In "links-named" [Savings] is met
  // as a target before its own section, so the entry keeps its brackets, and [Checking] finds the
  // section already listed.
  struct Case {
    const char* name;
    QByteArray qif;
    std::vector<QString> shown;
  } cases[] = {
      {"links-plain", Qif({"!Type:Bank", "D1/5'03", "T-1", "LFood", "^"}), {"[Bank]"}},
      {"links-savings",
       Qif({"!Type:Bank", "D1/4'03", "T-1", "LFood", "^", "D1/5'03", "T-1", "L[Savings]", "^",
            "D1/6'03", "T-1", "L[Savings]", "^", "D1/7'03", "T-1", "L[savings]", "^"}),
       {"[Bank]", "[Savings]"}},
      {"links-kinds",
       Qif({"!Type:Bank",  "D1/5'03", "T-1", "^", "!Type:Cash",  "D1/5'03", "T-1", "^",
            "!Type:CCard", "D1/5'03", "T-1", "^", "!Type:Oth A", "D1/5'03", "T1",  "^",
            "!Type:Oth L", "D1/5'03", "T-1", "^", "!Type:Bank",  "D1/6'03", "T-1", "^"}),
       {"[Bank]", "[Cash]", "[Credit Card]", "[Other Asset]", "[Other Liability]"}},
      {"links-named",
       Qif({"!Account", "NChecking", "TBank", "^", "!Type:Bank", "D1/5'03", "T-1", "L[Savings]",
            "^", "!Account", "NSavings", "TBank", "^", "!Type:Bank", "D1/5'03", "T1", "L[Checking]",
            "^"}),
       {"Checking", "[Savings]"}},
      // The opening balance names the file's own account: no transfer, no link.
      {"links-opening",
       Qif({"!Type:Bank", "D1/1'03", "T100", "POpening Balance", "L[Checking]", "^", "D1/5'03",
            "T-1", "LFood", "^", "D1/6'03", "T-2", "L[Checking]", "^"}),
       {"[Bank]"}},
      // ...but in another account's section it is a transfer target,
      {"links-opening-elsewhere",
       Qif({"!Type:Bank", "D1/1'03", "T100", "Popening balance", "L[Checking]", "^", "!Type:CCard",
            "D1/5'03", "T50", "L[Checking]", "^"}),
       {"[Bank]", "[Credit Card]", "[Checking]"}},
      // and a first record that is no opening balance is a transfer like any other.
      {"links-first-transfer",
       Qif({"!Type:Bank", "D1/1'03", "T-100", "PMove", "L[Savings]", "^"}),
       {"[Bank]", "[Savings]"}},
  };
  for (const auto& c : cases) {
    // One importer reads the files one after another, so an entry left from the file before would
    // show up in the next list.
    ASSERT_TRUE(imp.LoadBytes(Seed(c.name, c.qif), 2026)) << c.name << imp.Error().toStdString();
    EXPECT_EQ(Shown(), c.shown) << c.name;
    // A fresh read links nothing by itself, not even a file account named like one in the book.
    EXPECT_FALSE(imp.AllLinked());
  }
}

TEST_F(QifImport, EachReadStartsAfresh) {
  // In the first file the opening balance ties [Savings] to the cash section. Neither that tie nor
  // the links set below may reach the second read.
  ASSERT_TRUE(
      imp.LoadBytes(Seed("afresh-1", Qif({"!Type:Cash", "D1/1'03", "T100", "POpening Balance",
                                          "L[Savings]", "^", "D1/2'03", "T-5", "L[Savings]", "^"})),
                    2026));
  imp.SetLink(0, "Cash");
  imp.SetLink(1, "Savings");
  ASSERT_TRUE(imp.LoadBytes(Seed("afresh-2", Qif({"!Type:Bank", "D2/1'03", "T-7",
                                                  "POpening balance", "L[Checking]", "^"})),
                            2026));
  // "[Checking]" is now the first record's category again: no transfer.
  EXPECT_EQ(Shown(), std::vector<QString>{"[Bank]"});
  EXPECT_EQ(imp.RecordCount(), 1);
  // One link is enough for Process to accept the second file, which shows that nothing else is
  // waiting for one.
  imp.SetLink(0, "Checking");
  ASSERT_TRUE(imp.Process({}).Ok());
  // An opening balance is stored as an ordinary row, with the bracketed name kept as its category
  // text. D2/1'03 is 1 February, and -7 is -70000 ticks.
  EXPECT_EQ(Rows(), (std::vector<TStored>{{1, "2003-02-01", "Checking", "Opening balance",
                                           "[Checking]", "", -70000, " ", "", -1, 0}}));
}

TEST_F(QifImport, TransfersAreOnePairInTheDirectionOfTheSign) {
  // An expected row by account and amount; the links between the halves are checked by
  // ExpectPairsLinked.
  struct TExpect {
    const char* account;
    long long amount;
  };
  struct Case {
    const char* name;
    QByteArray qif;
    std::map<QString, QString> links;
    // The half the money leaves comes first, whichever account's section the record stands in:
    // "tr-arrives" is a receipt in Checking, yet its Savings row is stored before it.
    std::vector<TExpect> rows;  // in the order stored
    // Counts transfers that two sections of the file both report. In "tr-twice-each" Checking
    // lists two and Savings three: two are matched, the third stands alone, so three pairs are
    // stored and 2 is counted.
    int seenTwice;
    // In ticks of the account's own currency. Both rate cases end with -100 in Checking and 150 in
    // the euro account. In "tr-both-rates" the second section says 149.50, but the pair keeps the
    // amounts worked out from the first.
    long long checking, savings, euro;  // balances afterwards
  } cases[] = {
      {"tr-leaves",
       Qif({"!Type:Bank", "D1/5'03", "T-100", "PMove", "L[Savings]", "^"}),
       {{"[Bank]", "Checking"}, {"[Savings]", "Savings"}},
       {{"Checking", -1000000}, {"Savings", 1000000}},
       0,
       -1000000,
       1000000,
       0},
      {"tr-arrives",
       Qif({"!Type:Bank", "D1/5'03", "T100", "L[Savings]", "^"}),
       {{"[Bank]", "Checking"}, {"[Savings]", "Savings"}},
       {{"Savings", -1000000}, {"Checking", 1000000}},
       0,
       1000000,
       -1000000,
       0},
      {"tr-rates",
       Qif({"!Type:Bank", "D1/5'03", "T-100", "L[Euro]", "^"}),
       {{"[Bank]", "Checking"}, {"[Euro]", "Euro account"}},
       {{"Checking", -1000000}, {"Euro account", 1500000}},
       0,
       -1000000,
       0,
       1500000},
      // The section's side keeps the file's amount; the other side is converted.
      {"tr-rates-arrive",
       Qif({"!Account", "NEuro account", "^", "!Type:Bank", "D1/5'03", "T150", "L[Checking]", "^"}),
       {{"Euro account", "Euro account"}, {"[Checking]", "Checking"}},
       {{"Checking", -1000000}, {"Euro account", 1500000}},
       0,
       -1000000,
       0,
       1500000},
      {"tr-both-sides",
       Qif({"!Account", "NChecking", "^", "!Type:Bank", "D1/5'03", "T-100", "PMove", "L[Savings]",
            "^", "!Account", "NSavings", "^", "!Type:Bank", "D1/5'03", "T100", "PMove",
            "L[Checking]", "^"}),
       {{"Checking", "Checking"}, {"[Savings]", "Savings"}},
       {{"Checking", -1000000}, {"Savings", 1000000}},
       1,
       -1000000,
       1000000,
       0},
      // Two equal transfers on one day, and one more only in the second section.
      {"tr-twice-each",
       Qif({"!Account",    "NChecking", "^",           "!Type:Bank", "D1/5'03",     "T-100",
            "L[Savings]",  "^",         "D1/5'03",     "T-100",      "L[Savings]",  "^",
            "!Account",    "NSavings",  "^",           "!Type:Bank", "D1/5'03",     "T100",
            "L[Checking]", "^",         "D1/5'03",     "T100",       "L[Checking]", "^",
            "D1/5'03",     "T100",      "L[Checking]", "^"}),
       {{"Checking", "Checking"}, {"[Savings]", "Savings"}},
       {{"Checking", -1000000},
        {"Savings", 1000000},
        {"Checking", -1000000},
        {"Savings", 1000000},
        {"Checking", -1000000},
        {"Savings", 1000000}},
       2,
       -3000000,
       3000000,
       0},
      // Each side in its own currency at the bank's rate: still one pair.
      {"tr-both-rates",
       Qif({"!Account", "NChecking", "^", "!Type:Bank", "D1/5'03", "T-100", "L[Euro account]", "^",
            "!Account", "NEuro account", "^", "!Type:Bank", "D1/5'03", "T149.50", "L[Checking]",
            "^"}),
       {{"Checking", "Checking"}, {"[Euro account]", "Euro account"}},
       {{"Checking", -1000000}, {"Euro account", 1500000}},
       1,
       -1000000,
       0,
       1500000},
      // Sections without names, linked by the user to the accounts the brackets name.
      {"tr-unnamed",
       Qif({"!Type:Bank", "D1/1'03", "T100", "POpening Balance", "L[Checking]", "^", "D1/5'03",
            "T-100", "L[Savings]", "^", "!Type:Cash", "D1/5'03", "T100", "L[Checking]", "^"}),
       {{"[Bank]", "Checking"},
        {"[Savings]", "Savings"},
        {"[Cash]", "Savings"},
        {"[Checking]", "Checking"}},
       {{"Checking", 1000000}, {"Checking", -1000000}, {"Savings", 1000000}},
       1,
       0,
       1000000,
       0},
      // A target linked to the section's own account is an ordinary row.
      {"tr-self",
       Qif({"!Type:Bank", "D1/5'03", "T-100", "L[Savings]", "^"}),
       {{"[Bank]", "Checking"}, {"[Savings]", "Checking"}},
       {{"Checking", -1000000}},
       0,
       -1000000,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of the case before would be taken for duplicates and would shift the balances. The
    // totals behind the balances have to follow this plain SQL delete.
    DM().Exec("DELETE FROM tbTransactions");
    const auto r = Run(c.name, c.qif, c.links);
    ASSERT_TRUE(r.Ok()) << r.message.toStdString();
    const auto rows = Rows();
    // The sizes have to agree before the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].account, c.rows[i].account) << rows[i];
      EXPECT_EQ(rows[i].amount, c.rows[i].amount) << rows[i];
    }
    EXPECT_EQ(r.transfersSeenTwice, c.seenTwice);
    ExpectPairsLinked();
    EXPECT_EQ(Balance(checking), c.checking);
    EXPECT_EQ(Balance(kSavings), c.savings);
    EXPECT_EQ(Balance(euro), c.euro);
  }
  // The self-linked target stays the row's category.
  EXPECT_EQ(Rows()[0].category, "[Savings]");
  EXPECT_EQ(Rows()[0].internal, "");
}

TEST_F(QifImport, RowsTheBookHeldAreSkippedOneToOne) {
  InsertItem("tbPayee", "PayeeName", "Coffee", "", Money(), true);
  InsertTransaction(Entry("Checking", QDate(2003, 1, 5), "-3.50", "Coffee", "Drinks"));
  // The book holds one such coffee. The first record uses it up, the second is equal but finds no
  // partner left, and the other two differ in note or day: three are imported, and the book goes
  // from 1 row to 4.
  const QByteArray coffees =
      Qif({"!Type:Bank", "D1/5'03", "T-3.50", "PCOFFEE", "^",  // names ignore case
           "D1/5'03", "T-3.50", "PCoffee", "^", "D1/5'03", "T-3.50", "PCoffee", "MTo go",
           "^",                                    // another note
           "D1/6'03", "T-3.50", "PCoffee", "^"});  // another day
  auto r = Run("dup-coffees", coffees, kBankToChecking);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.imported, 3);
  EXPECT_EQ(r.skippedDuplicates, 1);
  EXPECT_EQ(Count("tbTransactions"), 4);
  EXPECT_EQ(ImportResultText(r),
            "Records read: 4. Imported: 3. Skipped as already in the book: 1.");

  // The switch turned off: everything again.
  TQifImportOptions all;
  all.skipDuplicates = false;
  // The same bytes under the same name, so Seed hands back the text already registered.
  r = Run("dup-coffees", coffees, kBankToChecking, all);
  EXPECT_EQ(r.imported, 4);
  // The four rows held and all four records again.
  EXPECT_EQ(Count("tbTransactions"), 8);
}

TEST_F(QifImport, TheSameFileTwiceDoesNotDoubleTheBook) {
  // Checking has three records, Savings repeats the first of them from its side, and the category
  // section holds one more that is no transaction.
  const QByteArray qif =
      Qif({"!Account", "NChecking",  "^",           "!Type:Bank", "D1/5'03",    "T-100",
           "PMove",    "L[Savings]", "^",           "D1/6'03",    "T-12.5",     "PShop",
           "LFood",    "CX",         "^",           "D1/7'03",    "T20",        "L[Euro account]",
           "^",        "!Account",   "NSavings",    "^",          "!Type:Bank", "D1/5'03",
           "T100",     "PMove",      "L[Checking]", "^",          "!Type:Cat",  "NFood",
           "^"});
  const std::map<QString, QString> links = {
      {"Checking", "Checking"}, {"[Savings]", "Savings"}, {"[Euro account]", "Euro account"}};
  auto r = Run("twice", qif, links);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.imported, 3);
  // The counts add up to the records read: 3 imported, 1 transfer met for the second time and 1
  // record in a skipped section make 5.
  EXPECT_EQ(ImportResultText(r),
            "Records read: 5. Imported: 3. Skipped as already in the book: 0. Transfers found in "
            "both of their "
            "accounts, stored once: 1. Sections of other kinds skipped: 1 (records in them: 1).");
  const auto before = Rows();
  // Two transfers of two rows each, and the single row for Shop.
  ASSERT_EQ(before.size(), 5u);
  r = Run("twice", qif, links);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.imported, 0);
  // Skipped records are counted by transaction, not by row: the two pairs and the Shop row are 3,
  // though the book holds five rows.
  EXPECT_EQ(r.skippedDuplicates, 3);
  EXPECT_EQ(Rows(), before);
}

TEST_F(QifImport, DatesFollowTheChosenOrder) {
  // 25 can be no month, so the first date settles the order for the file. The second, 3/4, would
  // be a valid date either way and becomes 3 April.
  ASSERT_TRUE(imp.LoadBytes(
      Seed("order-day", Qif({"!Type:Bank", "D25/1'03", "T-1", "^", "D3/4'03", "T-1", "^"})), 2026));
  EXPECT_EQ(imp.GuessedDateOrder(), TQifDateOrder::DayFirst);
  imp.SetLink(0, "Checking");
  TQifImportOptions o;
  // Guessing alone changes nothing: the order has to be handed to Process. With default options
  // 1/5 is read as 5 January.
  o.dateOrder = imp.GuessedDateOrder();
  ASSERT_TRUE(imp.Process(o).Ok());
  const auto rows = Rows();
  EXPECT_EQ(rows[0].date, "2003-01-25");
  EXPECT_EQ(rows[1].date, "2003-04-03");
}

TEST_F(QifImport, EncodingsReachTheBook) {
  // In Windows-1252 the byte E9 is an e with an acute accent and 80 is the euro sign. Neither is
  // valid UTF-8 where it stands, so the text has to be read as Windows-1252.
  const auto r =
      Run("enc-1252", QByteArray("!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xE9\r\nM\x80 5\r\n^\r\n"),
          kBankToChecking);
  ASSERT_TRUE(r.Ok());
  // The expected texts are spelled as UTF-8 bytes, so the check does not depend on the encoding of
  // the source.
  EXPECT_EQ(Rows()[0].payee, QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(Rows()[0].note, QString::fromUtf8("\xE2\x82\xAC 5"));
}

TEST_F(QifImport, ProgressRunsToTheEndAndCancelStoresNothing) {
  QByteArray qif = "!Type:Bank\n";
  // 300 equal records on one day: the look for rows already held needs one step, and since the
  // book holds none, nothing is skipped.
  for (int i = 0; i < 300; ++i) qif += "D1/5'03\nT-1\nPShop\n^\n";
  ASSERT_TRUE(imp.LoadBytes(Seed("progress", qif), 2026));
  imp.SetLink(0, "Checking");
  std::vector<int> seen;
  ASSERT_TRUE(imp.Process({},
                          [&](int done, int total) {
                            EXPECT_EQ(total, 301);  // one day looked up, 300 records written
                            seen.push_back(done);
                            return true;
                          })
                  .Ok());
  // The callback comes at 0, then after each 128 steps, and once more at the end, so the last call
  // reports the full total although 301 is no multiple of 128.
  EXPECT_EQ(seen, (std::vector<int>{0, 128, 256, 301}));
  EXPECT_FALSE(imp.Running());

  // Taken after the first import, so the cancelled one below has to bring the file back to exactly
  // these 300 rows.
  const QByteArray bytes = ReadAll(bookPath);
  TQifImportOptions again;
  // With the check on, the 300 rows just stored would make all the records duplicates, and there
  // would be nothing to write and then undo.
  again.skipDuplicates = false;
  // What the window could be asked while it handles events: all refused.
  const auto r = imp.Process(again, [&](int done, int) {
    EXPECT_TRUE(imp.Running());
    EXPECT_FALSE(imp.LoadBytes(Qif({"!Type:Cash", "D1/1'03", "T1", "^"}), 2026));
    EXPECT_EQ(imp.Error(), "An import is being processed: wait until it ends.");
    EXPECT_EQ(imp.Process(again).outcome, TQifImportResult::TOutcome::Failed);
    // Has no return value to show the refusal; the link checked after the run is the proof.
    imp.SetLink(0, "Savings");
    // Returning false cancels. That happens at the first call with 200 or more done, when a good
    // part of the records has already been written.
    return done < 200;
  });
  EXPECT_EQ(r.outcome, TQifImportResult::TOutcome::Cancelled);
  // The refused LoadBytes and the cancelled run both leave the loaded file in place, so the user
  // could start again without reading it anew.
  EXPECT_EQ(imp.RecordCount(), 300);
  EXPECT_EQ(imp.Links()[0].account, "Checking");
  EXPECT_EQ(Count("tbTransactions"), 300);
  EXPECT_EQ(ReadAll(bookPath), bytes);
}

// Whatever goes wrong, the data file stays byte for byte as it was.
TEST_F(QifImport, RefusalsAndFailuresLeaveTheFileUntouched) {
  // Gives the file one row to lose, so the count of 1 below tells an untouched book from an
  // emptied one.
  InsertTransaction(Entry("Checking", QDate(2003, 1, 1), "-1", "Old", ""));
  struct Case {
    const char* name;
    QByteArray qif;
    std::map<QString, QString> links;
    TQifDateOrder order;
    std::string message;  // what the message starts with
  } cases[] = {
      {"refuse-unlinked", Qif({"!Type:Bank", "D1/5'03", "T-1", "L[Savings]", "^"}), kBankToChecking,
       TQifDateOrder::MonthFirst, "Please specify all account links"},
      {"refuse-gone",
       Qif({"!Type:Bank", "D1/5'03", "T-1", "^"}),
       {{"[Bank]", "Nowhere"}},
       TQifDateOrder::MonthFirst,
       "The account Nowhere linked to [Bank] does not exist."},
      {"refuse-order",
       Qif({"!Type:Bank", "D1/5'03", "T-1", "PNew payee", "^", "D13/1'03", "T-1", "^"}),
       kBankToChecking, TQifDateOrder::MonthFirst,
       "Line 6: the date 13/1'03 cannot be read with the month first"},
      // The data file refuses the third record: the two before and their
      // new payees go too.
      {"refuse-store",
       Qif({"!Type:Bank", "D1/5'03", "T-1", "PNew payee", "LNew category", "^", "D1/6'03", "T-1",
            "L[Savings]", "^", "D1/7'03", "T-1", "Mboom", "^"}),
       {{"[Bank]", "Checking"}, {"[Savings]", "Savings"}},
       TQifDateOrder::MonthFirst,
       "Line 11: the record cannot be stored: refused by the test"},
      {"refuse-missing-file", QByteArray(), kBankToChecking, TQifDateOrder::MonthFirst,
       "The file "},
      {"refuse-empty", QByteArray(), kBankToChecking, TQifDateOrder::MonthFirst,
       "The file is empty."},
      {"refuse-binary",
       QByteArray("\x7F"
                  "ELF\x02\x01\x01\0\0\0",
                  10),
       kBankToChecking, TQifDateOrder::MonthFirst, "The file holds binary data"},
      {"refuse-zero", Qif({"!Type:Bank", "!Type:Cash"}), kBankToChecking, TQifDateOrder::MonthFirst,
       "The file holds no bank, cash or credit-card transactions to import."},
      {"refuse-no-end", Qif({"!Type:Bank", "D1/5'03", "T-1", "^", "D1/6'03", "T-2"}),
       kBankToChecking, TQifDateOrder::MonthFirst, "Line 5: the last record has no end line \"^\""},
      {"refuse-date", Qif({"!Type:Bank", "D1/5'03", "T-1", "^", "D13/45'03", "T-2", "^"}),
       kBankToChecking, TQifDateOrder::MonthFirst, "Line 5: the date 13/45'03 cannot be read"},
      {"refuse-amount", Qif({"!Type:Bank", "D1/5'03", "T-1", "^", "D1/6'03", "T1.234,50", "^"}),
       kBankToChecking, TQifDateOrder::MonthFirst, "Line 6: the amount 1.234,50 cannot be read"},
  };
  // A temporary trigger belongs to the connection and is not written to the book, so it does not
  // disturb the comparison of bytes. It refuses the one record with the memo "boom" while the
  // others pass.
  DM().Exec(
      "CREATE TEMP TRIGGER boom BEFORE INSERT ON tbTransactions WHEN NEW.strNote='boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  const QByteArray bytes = ReadAll(bookPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQifImportResult r;
    // This case reads a path instead of bytes. The importer still held the records of the case
    // before, so Process has to fail here rather than store those.
    if (std::string(c.name) == "refuse-missing-file") {
      EXPECT_FALSE(imp.LoadFile(folder.File("nowhere.qif")));
      r = imp.Process({});
    } else {
      TQifImportOptions o;
      o.dateOrder = c.order;
      r = Run(c.name, c.qif, c.links, o);
    }
    EXPECT_EQ(r.outcome, TQifImportResult::TOutcome::Failed);
    // Just the beginning is compared, because the rest can hold details such as the path.
    EXPECT_EQ(r.message.toStdString().substr(0, c.message.size()), c.message)
        << r.message.toStdString();
    EXPECT_EQ(ReadAll(bookPath), bytes);
    EXPECT_EQ(Count("tbTransactions"), 1);
    // Payees are created on the way to storing a record, so they have to be undone together with
    // the transactions.
    EXPECT_EQ(Count("tbPayee", "PayeeName='New payee'"), 0);
  }
}

TEST_F(QifImport, ReadFromFiles) {
  // One record in three encodings: plain UTF-8, UTF-8 with a byte order mark, and Windows-1252.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"file-utf8", QByteArray("!Type:Bank\nD1/1'03\nT-1\nPCaf\xC3\xA9\n^\n")},
      {"file-bom", QByteArray("\xEF\xBB\xBF!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xC3\xA9\r\n^\r\n")},
      {"file-1252", QByteArray("!Type:Bank\r\nD1/1'03\r\nT-1\r\nPCaf\xE9\r\n^\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension is in capitals here, and the file has to be read all the same.
    const QString path = folder.File(QString::fromLatin1(c.name) + QStringLiteral(".QIF"));
    WriteAll(path, Seed(c.name, c.bytes));
    ASSERT_TRUE(imp.LoadFile(path)) << imp.Error().toStdString();
    imp.SetLink(0, "Checking");
    ASSERT_TRUE(imp.Process({}).Ok());
    // The second and third file should find the row of the first. A name decoded differently, or a
    // mark left in front of "!Type", would give another row or a failed read.
    EXPECT_EQ(Rows().back().payee, QString::fromUtf8("Caf\xC3\xA9"));
  }
  EXPECT_EQ(Count("tbTransactions"), 1);  // the same row each time: skipped as already in the book
}

// A transfer imported from one side is not stored again from the other
// side's file, however that bank names it: the book's half in the section's
// account (same day, the linked account, the same direction and amount, stored
// as a transfer) stands for it, one to one.
TEST_F(QifImport, TransfersTheBookHoldsFromTheOtherSideAreSkipped) {
  // Each case imports one side's file, then the other side's, and counts what the second one adds.
  // [Chk] and [Card] are the banks' own names for the accounts and match nothing in the book: the
  // links alone say which accounts are meant.
  struct Case {
    const char* name;
    QByteArray first;  // imported first
    std::map<QString, QString> firstLinks;
    QByteArray second;  // then this
    std::map<QString, QString> secondLinks;
    int imported, skipped;
    // In "both-sides-rates" the book holds 150 euros from the first file. 149.50 is about 0.3 %
    // away and is skipped. 160 is nearly 7 % away and is imported, taking 160 / 1.5 = 106.6667
    // from Checking, which is the 1066667 ticks below.
    long long checking, visa, euro;  // balances afterwards
  } cases[] = {
      {"both-sides-card",
       Qif({"!Type:Bank", "D3/1'24", "T-500", "PCard payment", "L[Card]", "^"}),
       {{"[Bank]", "Checking"}, {"[Card]", "Visa"}},
       Qif({"!Type:CCard", "D3/1'24", "T500", "PThank you", "L[Chk]", "^"}),
       {{"[Credit Card]", "Visa"}, {"[Chk]", "Checking"}},
       0,
       1,
       -5000000,
       5000000,
       0},
      // Two equal transfers held: two of the card's three are skipped, one to one.
      {"both-sides-three",
       Qif({"!Type:Bank", "D3/1'24", "T-500", "L[Card]", "^", "D3/1'24", "T-500", "L[Card]", "^"}),
       {{"[Bank]", "Checking"}, {"[Card]", "Visa"}},
       Qif({"!Type:CCard", "D3/1'24", "T500", "L[Chk]", "^", "D3/1'24", "T500", "L[Chk]", "^",
            "D3/1'24", "T500", "L[Chk]", "^"}),
       {{"[Credit Card]", "Visa"}, {"[Chk]", "Checking"}},
       1,
       2,
       -15000000,
       15000000,
       0},
      // Another day, another amount, the other direction: not the same transfer.
      {"both-sides-differ",
       Qif({"!Type:Bank", "D3/1'24", "T-500", "L[Card]", "^"}),
       {{"[Bank]", "Checking"}, {"[Card]", "Visa"}},
       Qif({"!Type:CCard", "D3/2'24", "T500", "L[Chk]", "^", "D3/1'24", "T499", "L[Chk]", "^",
            "D3/1'24", "T-500", "L[Chk]", "^"}),
       {{"[Credit Card]", "Visa"}, {"[Chk]", "Checking"}},
       3,
       0,
       -5000000 - 5000000 - 4990000 + 5000000,
       5000000 + 5000000 + 4990000 - 5000000,
       0},
      // A payment of the same amount that is no transfer stands for nothing.
      {"both-sides-payment",
       Qif({"!Type:CCard", "D3/1'24", "T500", "PThank you", "^"}),
       {{"[Credit Card]", "Visa"}},
       Qif({"!Type:CCard", "D3/1'24", "T500", "PThank you", "L[Chk]", "^"}),
       {{"[Credit Card]", "Visa"}, {"[Chk]", "Checking"}},
       1,
       0,
       -5000000,
       10000000,
       0},
      // Between currencies each bank converts at its own rate: the nearest within 5 %.
      {"both-sides-rates",
       Qif({"!Type:Bank", "D3/1'24", "T-100", "L[Euro]", "^"}),
       {{"[Bank]", "Checking"}, {"[Euro]", "Euro account"}},
       Qif({"!Type:Bank", "D3/1'24", "T149.50", "L[Checking]", "^", "D3/1'24", "T160",
            "L[Checking]", "^"}),
       {{"[Bank]", "Euro account"}, {"[Checking]", "Checking"}},
       1,
       1,
       -1000000 - 1066667,
       0,
       1500000 + 1600000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting empty means that the rows the second file is matched with can come from the first
    // file alone.
    DM().Exec("DELETE FROM tbTransactions");
    // Without the first half of the story the counts below would mean nothing, so a failure here
    // ends the test.
    ASSERT_TRUE(Run(std::string(c.name) + "-1", c.first, c.firstLinks).Ok());
    const auto r = Run(std::string(c.name) + "-2", c.second, c.secondLinks);
    ASSERT_TRUE(r.Ok()) << r.message.toStdString();
    EXPECT_EQ(r.imported, c.imported);
    EXPECT_EQ(r.skippedDuplicates, c.skipped);
    // A skipped record must not touch the pair it matched: both halves still have to point at each
    // other.
    ExpectPairsLinked();
    EXPECT_EQ(Balance(checking), c.checking);
    EXPECT_EQ(Balance(visa), c.visa);
    EXPECT_EQ(Balance(euro), c.euro);
  }
  // With the switch off, the user asked for every record.
  TQifImportOptions all;
  all.skipDuplicates = false;
  // The name is already registered with these same bytes, so the seed corpus gains nothing from
  // this run.
  EXPECT_EQ(Run("both-sides-card-2", cases[0].second, cases[0].secondLinks, all).imported, 1);
}

// No amount beyond the bound is stored, and no total or balance leaves 64
// bits: refused with a message, the file untouched, never stored as a real
// number.
TEST_F(QifImport, AmountsTotalsAndBalancesStayInRange) {
  // The refused imports are compared with this one copy after the last of them, so none may leave
  // anything behind.
  const QByteArray before = ReadAll(bookPath);
  // The amount itself, named with its line.
  auto r = Run("range-amount",
               Qif({"!Type:Bank", "D3/1'24", "T-1", "^", "D3/1'24", "T99,999,999,999,999.99", "^"}),
               kBankToChecking);
  EXPECT_EQ(
      r.message.toStdString(),
      "Line 6: the amount 99,999,999,999,999.99 is larger than the largest amount Tillwick stores, "
      "100,000,000,000.00");
  // A transfer's converted half: 100,000,000,000 at 1 to 1.5.
  r = Run("range-converted", Qif({"!Type:Bank", "D3/1'24", "T-100,000,000,000", "L[Euro]", "^"}),
          {{"[Bank]", "Checking"}, {"[Euro]", "Euro account"}});
  // 100,000,000,000 is exactly the bound and allowed; its other half at 1.5 is not. The line named
  // is the record's first, because the fault comes up while storing.
  EXPECT_EQ(r.message.toStdString(),
            "Line 2: the record cannot be stored: The amount 150,000,000,000.00 is larger than the "
            "largest amount "
            "Tillwick stores, 100,000,000,000.00.");
  // Amounts each within the bound whose sum no 64-bit balance holds, spread
  // over months so that each month's total would fit.
  QByteArray many = "!Type:Bank\n";
  // One amount is 10^15 ticks. 9223 of them make 9.223 * 10^18 and fit in 64 bits, the 9224th does
  // not. Taking turns between March and April leaves 4612 in each month, about half the range.
  for (int i = 0; i < 9224; ++i)
    many += QByteArray(i % 2 ? "D3/1'24" : "D4/1'24") + "\nT100000000000\n^\n";
  r = Run("range-balance", many, kBankToChecking);
  EXPECT_EQ(r.outcome, TQifImportResult::TOutcome::Failed);
  EXPECT_EQ(r.message.toStdString(),
            "Line 27671: the record cannot be stored: The balance of the account Checking would "
            "leave the range of "
            "amounts Tillwick can hold.");
  EXPECT_EQ(ReadAll(bookPath), before);
  EXPECT_EQ(Balance(checking), 0);

  // Whatever route a row takes, the month total stays a whole number: a sum
  // beyond 64 bits is refused, not turned into a real number.
  DM().Exec(
      "INSERT INTO tbTransactions (TransactionDate, Amount, AccountId) VALUES ('2024-05-01', "
      "5000000000000000000, 1)");
  // Both rows fall in May 2024, and 5 * 10^18 twice is more than the 9.22 * 10^18 that 64 bits
  // hold. The insert itself has to fail, since SQLite turns an integer addition that overflows
  // into a real number.
  EXPECT_THROW(DM().Exec("INSERT INTO tbTransactions (TransactionDate, Amount, AccountId) "
                         "VALUES ('2024-05-02', 5000000000000000000, 1)"),
               std::exception);
  EXPECT_EQ(Count("tbMonthTotals", "typeof(Total)<>'integer'"), 0);
  // The refused row is gone as a whole, not stored without its total.
  EXPECT_EQ(Count("tbTransactions", "AccountId=1"), 1);
  // Balances are summed with checked adds: a sum beyond 64 bits is an error
  // that says so, not a wrapped number.
  DM().Exec(
      "INSERT INTO tbTransactions (TransactionDate, Amount, AccountId) VALUES ('2024-06-01', "
      "5000000000000000000, 1)");
  try {
    // May and June hold 5 * 10^18 each. Either month's total fits, but adding the two does not.
    CurrentBalance(1);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(),
                 "A total leaves the range of amounts Tillwick can hold (922,337,203,685,477.5807 "
                 "either way).");
  }
  // The entry route refuses the row that would take the balance there.
  DM().Exec(
      "UPDATE tbTransactions SET Amount=4200000000000000000 WHERE AccountId=1 AND "
      "TransactionDate='2024-06-01'");
  // The balance is now 5 + 4.2 = 9.2 * 10^18 ticks and a row adds 10^15. The 23rd brings it to
  // 9.223 * 10^18, still within range, and the 24th would pass it. The limit of 30 just ends the
  // loop if no error comes.
  int stored = 0;
  try {
    for (; stored < 30; ++stored)
      InsertTransaction(Entry("Cash", QDate(2024, 8, 1), "100000000000"));
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(
        e.what(),
        "The balance of the account Cash would leave the range of amounts Tillwick can hold.");
  }
  EXPECT_EQ(stored, 23);
  // The refused 24th row must not have moved the balance.
  EXPECT_EQ(CurrentBalance(1),
            Money::FromTicks(9200000000000000000 + 23 * MaxStoredAmount.Ticks()));
}

// Whatever the file holds, the result line accounts for every record and
// says what was changed on the way.
TEST_F(QifImport, TheResultLineCountsEveryRecordAndEveryChange) {
  // Five characters over the 75 that are kept. The category gets one more letter at its end, which
  // the cut removes as well.
  const std::string longName(80, 'x');
  // Seven records: two with splits, two in the Wallet block, one in the investment section, and
  // two in the last bank section, one with long names and one with a Windows-1252 byte.
  const QByteArray qif =
      Qif({"!Type:Bank", "D3/1'24", "T-100", "PMarket", "LGroceries", "SGroceries", "$-60",
           "SHousehold", "$-40", "^", "D3/2'24", "T-5", "L--Split--", "SBooks", "$-3", "SFood",
           "$-2", "^",
           // An account block with no "!Type:" line: its records are read.
           "!Account", "NWallet", "TCash", "^", "D3/3'24", "T-7", "^", "D3/4'24", "T-8", "^",
           "!Type:Invst", "D3/5'24", "NBuy", "^", "!Type:Bank"}) +
      QByteArray("D3/6'24\nT-9\nP" + QByteArray::fromStdString(longName) + "\nL" +
                 QByteArray::fromStdString(longName) + "y\n^\nD3/7'24\nT-1\nPCaf\xE9\n^\n");
  // Wallet comes from an "!Account" block and is linked without brackets; the section that has no
  // name of its own is "[Bank]".
  const auto r = Run("result-line", qif, {{"[Bank]", "Checking"}, {"Wallet", "Cash"}});
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  // 6 imported and 1 in the skipped section make the 7 read. The remaining counts describe changes
  // to imported records, so they do not add to that sum. Payee and category were cut in one record
  // and count as 2.
  EXPECT_EQ(ImportResultText(r).toStdString(),
            "Records read: 7. Imported: 6. Skipped as already in the book: 0. Sections of other "
            "kinds skipped: 1 "
            "(records in them: 1). Records with splits, each stored as one amount in its first "
            "category: 2. Payee and "
            "category names cut to 75 characters: 2. Lines read as Windows-1252: 1.");
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].category, "Groceries");
  EXPECT_EQ(rows[0].amount, -1000000);
  // "--Split--" is a marker and not a category, so the first split line names it: Books.
  EXPECT_EQ(rows[1].category, "Books");
  EXPECT_EQ(rows[2].account, "Cash");
  EXPECT_EQ(rows[3].account, "Cash");
  EXPECT_EQ(rows[4].payee, QString(75, 'x'));
  EXPECT_EQ(rows[4].category, QString(75, 'x'));
  EXPECT_EQ(rows[5].payee, QString::fromUtf8("Caf\xC3\xA9"));
  // The same file again: the cut names find the rows stored before.
  const auto again = Run("result-line", qif, {{"[Bank]", "Checking"}, {"Wallet", "Cash"}});
  // Names have to be cut before they are compared. At full length they would not match the 75
  // characters stored, and the record would come in again.
  EXPECT_EQ(again.imported, 0);
  EXPECT_EQ(again.skippedDuplicates, 6);
}

TEST_F(QifImport, BracketsAndUnclosedNames) {
  // The first name ends in a bracket, so the one in its middle is part of the name and the record
  // is a transfer. The second has no closing bracket and is an ordinary category.
  const auto r = Run(
      "brackets",
      Qif({"!Type:Bank", "D3/1'24", "T-1", "L[Sav]ings]", "^", "D3/2'24", "T-2", "L[Savings", "^"}),
      {{"[Bank]", "Checking"}, {"[Sav]ings]", "Savings"}});
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(Shown(), (std::vector<QString>{"[Bank]", "[Sav]ings]"}));
  // Savings receives just the 1 of the first record. Had the unclosed name counted as a transfer
  // too, it would hold 3.
  EXPECT_EQ(Balance(kSavings), 10000);
  EXPECT_EQ(Count("tbTransactions", "InternalDescription='Transfer'"), 2);
  EXPECT_EQ(Rows().back().category, "[Savings");
}

// A path that is no regular file is refused at once, not read until a
// writer comes.
TEST_F(QifImport, OnlyRegularFilesAreRead) {
  // Opening a named pipe for reading normally blocks until something opens it for writing, and
  // nothing does here. The kind of file has to be checked before the open.
  const QString fifo = folder.File("pipe.qif");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(imp.LoadFile(fifo));
  EXPECT_EQ(imp.Error(), fifo + " is not a regular file: only a QIF file can be imported.");
  // A directory is no regular file either and gets the same message.
  EXPECT_FALSE(imp.LoadFile(folder.Path()));
  EXPECT_EQ(imp.Error(),
            folder.Path() + " is not a regular file: only a QIF file can be imported.");
  // In milliseconds. The bound is wide, so a slow machine passes.
  EXPECT_LT(clock.elapsed(), 5000);
}

// Looking for rows already in the book shows progress and can be cancelled
// like the writing: nothing is stored then.
TEST_F(QifImport, CancelDuringTheLookForHeldRowsStoresNothing) {
  QByteArray qif = "!Type:Bank\n";
  // 200 different days, so the look for held rows has 200 steps of its own, unlike the progress
  // test, where one day needs one step.
  for (int d = 0; d < 200; ++d)
    qif +=
        QDate(2024, 1, 1).addDays(d).toString(QStringLiteral("M/d/yyyy")).toLatin1().prepend("D") +
        "\nT-1\n^\n";
  InsertTransaction(Entry("Checking", QDate(2024, 1, 1), "-1"));
  const QByteArray bytes = ReadAll(bookPath);
  ASSERT_TRUE(imp.LoadBytes(Seed("cancel-lookup", qif), 2026));
  imp.SetLink(0, "Checking");
  std::vector<int> seen;
  const auto r = imp.Process({}, [&](int done, int total) {
    // 200 days to look up and 200 records to write.
    EXPECT_EQ(total, 400);
    seen.push_back(done);
    // False comes first at 112, well inside the 200 steps of looking up, so the run is cancelled
    // before the writing begins.
    return done < 100;
  });
  EXPECT_EQ(r.outcome, TQifImportResult::TOutcome::Cancelled);
  // Looking up reports after each 16 days, more often than the 128 records between two reports of
  // the writing. No call follows the one that cancelled.
  EXPECT_EQ(seen, (std::vector<int>{0, 16, 32, 48, 64, 80, 96, 112}));
  EXPECT_EQ(ReadAll(bookPath), bytes);
  // The row entered by hand is still the only one.
  EXPECT_EQ(Count("tbTransactions"), 1);
}
