/*
 * Runs inserts, transfers, updates, deletes and store transactions against a book set up by the
 * fixture, then checks the result in two ways: through the engine's own fetch and balance calls,
 * and by reading the stored columns with separate SQL. The fixture adds two currencies with rates
 * other than 1, so that transfers have to convert. Transfers are followed from one half to the
 * other through the linked id. The last test forks a second process on the same book file and
 * kills it, so the connection is closed before the fork and opened again afterwards.
 */
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QFile>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One stored row as plain values. Amounts are whole ten-thousandths, so -25.50 is held as -255000
// and can be compared exactly.
struct TRow {
  int id, account, linked, other, currency;
  long long amount;
  double rate;
  QString internal, status;
};

// The result is filled by position, so the SELECT list, the getters and the fields of TRow must
// stay in the same order. An id without a row gives id -1 and zeros, which makes a broken link
// fail the later checks instead of throwing.
TRow Row(int id) {
  TQuery q = DM().Query(
      "SELECT TransactionId, AccountId, LinkedTransactionID, OtherAccountID, CurrencyID, Amount, "
      "CurrencyRate, InternalDescription, Status FROM tbTransactions WHERE TransactionId=?");
  q->bind(1, id);
  if (!q->executeStep()) return {-1, 0, 0, 0, 0, 0, 0, {}, {}};
  return {q->getColumn(0).getInt(),
          q->getColumn(1).getInt(),
          q->getColumn(2).getInt(),
          q->getColumn(3).getInt(),
          q->getColumn(4).getInt(),
          q->getColumn(5).getInt64(),
          q->getColumn(6).getDouble(),
          QString::fromUtf8(q->getColumn(7).getText()),
          QString::fromUtf8(q->getColumn(8).getText())};
}

const QDate kDay(2024, 3, 5);

class Transactions : public TBookTest {
 protected:
  void SetUp() override {
    TBookTest::SetUp();
    // Rates count units against a base of 1: 100 from Cash becomes 150 in the euro account, and
    // 100 yen becomes 50 in Cash.
    euro = AddCurrency("E", "EUR", 1.5);
    yen = AddCurrency("Y", "JPY", 2.0);
    cashId = 1;  // the template's Cash account, base currency at rate 1
    euroId = AddAccount("Euro account", euro);
    yenId = AddAccount("Yen account", yen);
  }
  std::int32_t euro = 0, yen = 0, cashId = 0, euroId = 0, yenId = 0;
};

}  // namespace

TEST_F(Transactions, PaymentIsOneOrdinaryRow) {
  const auto id = InsertTransaction(Entry("Cash", kDay, "-25.50", "Grocer", ""));
  const TRow r = Row(id);
  EXPECT_EQ(r.amount, -255000);
  EXPECT_EQ(r.rate, 1.0);
  EXPECT_EQ(r.linked, 0);
  EXPECT_EQ(r.other, 0);
  EXPECT_EQ(r.internal, "");
  // An unset status is stored as a single space, not as an empty string.
  EXPECT_EQ(r.status, " ");
  EXPECT_EQ(Count("tbTransactions"), 1);
}

TEST_F(Transactions, TransferPairAcrossRates) {
  // The source is expected to lose the entered amount whatever its sign, and the destination to
  // gain that amount / source rate * destination rate, rounded to four decimals.
  struct Case {
    QString from;
    std::int32_t fromId, toId;
    const char* amount;
    long long source, dest;
  } cases[] = {
      {"Cash", cashId, euroId, "100", -1000000, 1500000},       // rate 1 to rate 1.5
      {"Yen account", yenId, cashId, "100", -1000000, 500000},  // rate 2 to rate 1
      {"Cash", cashId, euroId, "-100", -1000000, 1500000},      // import's negative amount
      {"Euro account", euroId, yenId, "10", -100000, 133333},   // 10 / 1.5 * 2 = 13.3333
  };
  for (const auto& c : cases) {
    const auto first = InsertTransaction(Transfer(c.from, c.toId, kDay, c.amount));
    const TRow a = Row(first);
    // Reached only through the link stored on the first half, so the checks on b also prove that
    // the link leads to the right row.
    const TRow b = Row(a.linked);
    EXPECT_EQ(a.account, c.fromId);
    EXPECT_EQ(a.other, c.toId);
    EXPECT_EQ(a.amount, c.source) << c.amount;
    EXPECT_EQ(b.account, c.toId);
    EXPECT_EQ(b.other, c.fromId);
    EXPECT_EQ(b.linked, first);
    EXPECT_EQ(b.amount, c.dest) << c.amount;
    EXPECT_EQ(a.currency, AccountCurrencyId(c.fromId));
    EXPECT_EQ(b.currency, AccountCurrencyId(c.toId));
    EXPECT_EQ(b.rate, AccountCurrencyRate(c.toId));
    EXPECT_EQ(a.internal, kTransfer);
    EXPECT_EQ(b.internal, kTransfer);
  }
}

TEST_F(Transactions, UpdateThroughEitherHalfKeepsThePair) {
  const auto first = InsertTransaction(Transfer("Cash", euroId, kDay, "-100"));
  const int second = Row(first).linked;

  // Status through the destination half.
  TTransaction dest;
  ASSERT_TRUE(FetchTransaction(second, dest));
  dest.Status = TransactionStatus::Cleared;
  UpdateTransaction(dest);
  EXPECT_EQ(Row(first).status, "Cleared");
  EXPECT_EQ(Row(second).status, "Cleared");
  // Saving from the destination half must neither swap the signs nor convert the amounts a second
  // time.
  EXPECT_EQ(Row(first).amount, -1000000);
  EXPECT_EQ(Row(second).amount, 1500000);

  // A new amount through the source half converts the other half again.
  TTransaction src;
  ASSERT_TRUE(FetchTransaction(first, src));
  // 40 at rate 1.5 gives 60, stored as 600000 on the other half.
  src.Amount = Money::Parse("-40");
  src.strNote = "O'Brien's \"note\"";
  UpdateTransaction(src);
  EXPECT_EQ(Row(first).amount, -400000);
  EXPECT_EQ(Row(second).amount, 600000);
  // Fetched again because dest still holds the values from before the update through src.
  ASSERT_TRUE(FetchTransaction(second, dest));
  EXPECT_EQ(dest.strNote, src.strNote);
  EXPECT_EQ(dest.AccountDescription, "Euro account");

  // The rate of the moment is stored on both halves at every update.
  DM().Exec("UPDATE tbCurrency SET CurrencyRate=3 WHERE CurrencyID=" + std::to_string(euro));
  ASSERT_TRUE(FetchTransaction(first, src));
  // Only the status changes here, yet the destination is converted again at the new rate: 40 * 3 =
  // 120, stored as 1200000.
  src.Status = TransactionStatus::Void;
  UpdateTransaction(src);
  EXPECT_EQ(Row(second).rate, 3.0);
  EXPECT_EQ(Row(second).amount, 1200000);
}

TEST_F(Transactions, DeleteThroughEitherHalfRemovesBoth) {
  // An unrelated row on the destination account, which both deletions must leave in place.
  const auto keep = InsertTransaction(Entry("Euro account", kDay, "5"));
  for (bool throughDestination : {false, true}) {
    const auto first = InsertTransaction(Transfer("Cash", euroId, kDay, "100"));
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(throughDestination ? Row(first).linked : first, t));
    // Read before the deletion, because afterwards the first row can no longer tell its partner's
    // id.
    const std::int32_t second = Row(first).linked;
    DeleteTransaction(t);
    EXPECT_EQ(Count("tbTransactions"), 1);
    for (std::int32_t id : {first, second}) {
      TTransaction gone;
      EXPECT_FALSE(FetchTransaction(id, gone)) << id;
    }
  }
  EXPECT_EQ(Row(keep).amount, 50000);
  EXPECT_EQ(CurrentBalance(cashId), Money());
  EXPECT_EQ(CurrentBalance(euroId), Money::Parse("5"));
}

TEST_F(Transactions, NamesAreIdentityAndTravelAsParameters) {
  // Each name would break or change a statement if it were pasted into SQL or used as a pattern,
  // or needs UTF-8 to survive the round trip.
  const QStringList names = {"O'Brien", "\"quoted\"", "; DROP TABLE tbPayee; --", "%_", "Café"};
  for (const QString& n : names) {
    TQuery q = DM().Query(
        "INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES (?, 'Expense', 0, ' ')");
    q->bind(1, n.toStdString());
    q->exec();
  }
  for (const QString& n : names) {
    const auto id = InsertTransaction(Entry("Cash", kDay, "-1", n, ""));
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(id, t));
    EXPECT_EQ(t.PayeeName, n);
    // Id 1 is the null-named row and -1 means not found, so a larger id shows a real match.
    EXPECT_GT(t.PayeeId, 1);
  }
  EXPECT_EQ(Count("tbPayee", "PayeeName IS NOT NULL"), names.size());
  // Case-insensitive, accents included; "%_" is not a pattern.
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "CAFÉ"),
            IdByName("tbPayee", "PayeeId", "PayeeName", "café"));
  // As a pattern, "%" would match any name; -1 shows that names are compared literally.
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "%"), -1);
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "o'brien"),
            IdByName("tbPayee", "PayeeId", "PayeeName", "O'Brien"));
  // A table name cannot be bound as a parameter, so an unexpected one has to be refused before it
  // reaches the SQL.
  EXPECT_THROW(IdByName("tbPayee; DROP TABLE tbPayee", "PayeeId", "PayeeName", "x"),
               std::invalid_argument);
}

TEST_F(Transactions, EmptyAndUnknownNames) {
  const auto id = InsertTransaction(Entry("Cash", kDay, "-3", "", ""));
  TTransaction t;
  ASSERT_TRUE(FetchTransaction(id, t));
  EXPECT_EQ(t.PayeeId, 1);  // the null-named row
  EXPECT_EQ(t.PayeeName, "");
  // Unknown names do not stop the insert; the ids are stored as -1, unlike the empty payee, which
  // maps to row 1.
  const auto unknown = InsertTransaction(Entry("Nowhere", kDay, "-3", "Nobody", "Nothing"));
  ASSERT_TRUE(FetchTransaction(unknown, t));
  EXPECT_EQ(t.PayeeId, -1);
  EXPECT_EQ(t.CategoryId, -1);
  EXPECT_EQ(t.AccountId, -1);
  // A renamed payee is read back under its new name.
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type) VALUES ('Old name', 'Expense')");
  const auto named = InsertTransaction(Entry("Cash", kDay, "-1", "Old name"));
  DM().Exec("UPDATE tbPayee SET PayeeName='New name' WHERE PayeeName='Old name'");
  ASSERT_TRUE(FetchTransaction(named, t));
  EXPECT_EQ(t.PayeeName, "New name");
  // Fetching a missing id leaves the record alone.
  TTransaction untouched = t;
  EXPECT_FALSE(FetchTransaction(999999, untouched));
  EXPECT_EQ(untouched.TransactionID, t.TransactionID);
}

TEST_F(Transactions, IdsAreNeverReused) {
  const auto a = InsertTransaction(Entry("Cash", kDay, "-1"));
  TTransaction t;
  ASSERT_TRUE(FetchTransaction(a, t));
  DeleteTransaction(t);
  // The deleted row held the highest id, which a plain SQLite rowid would hand out again.
  EXPECT_GT(InsertTransaction(Entry("Cash", kDay, "-1")), a);
}

TEST_F(Transactions, StoreTransactionIsAllOrNothing) {
  {
    TStoreTransaction tx;
    InsertTransaction(Transfer("Cash", euroId, kDay, "100"));
    // dropped without Commit: rolled back
  }
  EXPECT_EQ(Count("tbTransactions"), 0);
  EXPECT_EQ(CurrentBalance(euroId), Money());
  BeginStoreTransaction();
  InsertTransaction(Entry("Cash", kDay, "-1"));
  BeginStoreTransaction();  // nested: a savepoint
  InsertTransaction(Entry("Cash", kDay, "-2"));
  // Undoes only the -2 inside the savepoint; the outer commit then keeps the -1.
  RollbackStoreTransaction();
  CommitStoreTransaction();
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(CurrentBalance(cashId), Money::Parse("-1"));
}

// A process killed in the middle of a large store transaction leaves a sound
// file that holds none of that transaction.
TEST_F(Transactions, KilledProcessLeavesNoneOfItsTransaction) {
  InsertTransaction(Entry("Cash", kDay, "-7"));
  // An open SQLite connection must not be carried across a fork.
  dm->CloseConnection();
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipefd[0]);
    try {
      TMyDataModule childDm;
      childDm.SetConnectionPath(bookPath);
      childDm.OpenConnection();
      childDm.Exec("PRAGMA cache_size=20");  // spill pages into the file mid-transaction
      childDm.BeginStoreTransaction();
      // Has no end condition: the child goes on inserting after it has signalled, so the kill
      // arrives while the transaction is still open.
      for (int i = 0;; ++i) {
        InsertTransaction(Entry("Cash", kDay.addDays(i % 300), "-1.25", "Payee", "Category"));
        if (i == 20000) {
          const char c = 'x';
          if (write(pipefd[1], &c, 1) != 1) _exit(3);
        }
      }
    } catch (...) {
      _exit(2);
    }
  }
  // With the parent's copy of the write end closed, a child that exits early makes the read return
  // 0 instead of blocking forever.
  close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone before the file is opened again.
  waitpid(child, &status, 0);
  close(pipefd[0]);
  // Tells the kill apart from the child's own exits with code 2 or 3.
  ASSERT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(DM().Db().execAndGet("PRAGMA integrity_check").getString(), "ok");
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(CurrentBalance(cashId), Money::Parse("-7"));
}
