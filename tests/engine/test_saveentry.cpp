// SaveEntry: the entry panel's save without a window.
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/usaveentry.h"
#include "engine/usetupstore.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"

#include <gtest/gtest.h>

namespace {

// Drives SaveEntry with hand-built drafts and checks both the returned outcome and the rows left
// in the book. A test takes a valid draft from Draft, changes the fields it is about, and passes
// it to Save, which supplies a scripted answer in place of a confirmation dialog. Refusals come
// back in the outcome, while unreadable input is expected as an EConvertError. After either one,
// the tests count rows to show that payees or categories typed into the draft were not left
// behind. The last test applies the same amount limit to budgets and to direct transaction
// inserts.
class SaveEntryTest : public TBookTest {
 protected:
  // The amount stays text because parsing it is part of what is tested. Payee, category, note and
  // transfer target keep their defaults until a test sets them.
  TEntryDraft Draft(TEntryType type, const char* amount) const {
    TEntryDraft d;
    d.type = type;
    d.date = QDate(2024, 5, 6);
    d.amount = QString::fromLatin1(amount);
    d.account = QStringLiteral("Cash");
    // The draft carries the account as both name and id, so a test that moves it to another
    // account has to set both.
    d.accountId = IdByName(NameTables::Accounts, d.account);
    d.status = TransactionStatus::Unset;
    return d;
  }
  // The defaults suit a new entry with questions accepted; an edit passes the id of the
  // transaction to rewrite.
  TEntryOutcome Save(const TEntryDraft& d, TDetailsMode mode = TDetailsMode::New,
                     std::int32_t id = -1, bool answer = true) {
    // The callback records the question before answering, so a test can check the wording and also
    // that nothing was asked.
    return SaveEntry(d, mode, id, [this, answer](const QString& q) {
      questions << q;
      return answer;
    });
  }
  // Grows over all saves of one test and is not cleared between them.
  QStringList questions;
};

}  // namespace

TEST_F(SaveEntryTest, RefusalsWriteNothingAndNameTheirField) {
  struct Case {
    const char* name;
    TEntryType type;
    const char* amount;
    const char* transferTo;
    bool account;
    const char* refusal;
    TEntryField field;
  };
  // Each row is acceptable apart from the one point it tests: the negative transfer has a target,
  // so the refusal must come from its sign. 0.00001 is below the smallest stored step of 0.0001
  // and so counts as 0. The last amount does not fit in 64 bits, and its message repeats the
  // digits as typed, without thousands separators.
  const Case cases[] = {
      {"blank", TEntryType::Pay, "", "", true, "Transaction amount cannot be left blank",
       TEntryField::Amount},
      {"zero", TEntryType::Receive, "0.00", "", true, "Transaction amount cannot be 0",
       TEntryField::Amount},
      {"rounds to zero", TEntryType::Pay, "0.00001", "", true, "Transaction amount cannot be 0",
       TEntryField::Amount},
      {"transfer without a target", TEntryType::Transfer, "5", "", true,
       "Please choose an account to Transfer to", TEntryField::TransferTo},
      {"negative transfer", TEntryType::Transfer, "-5", "Savings", true,
       "A transfer cannot be a negative amount", TEntryField::Amount},
      {"negative payment", TEntryType::Pay, "-5", "", true, "Transaction amount cannot be negative",
       TEntryField::Amount},
      {"no account", TEntryType::Pay, "5", "", false, "Please choose an account first.",
       TEntryField::Amount},
      // Beyond the one bound on stored amounts (a text the program put in the box, say).
      {"beyond the bound", TEntryType::Receive, "100000000000.01", "", true,
       "The amount 100,000,000,000.01 is larger than the largest amount Tillwick stores, "
       "100,000,000,000.00.",
       TEntryField::Amount},
      {"beyond the bound, transfer", TEntryType::Transfer, "250000000000", "Savings", true,
       "The amount 250,000,000,000.00 is larger than the largest amount Tillwick stores, "
       "100,000,000,000.00.",
       TEntryField::Amount},
      {"beyond 64 bits", TEntryType::Pay, "99999999999999999999", "", true,
       "The amount 99999999999999999999 is larger than the largest amount Tillwick stores, "
       "100,000,000,000.00.",
       TEntryField::Amount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEntryDraft d = Draft(c.type, c.amount);
    // A name not yet in the book, so a payee row created before the refusal would show up in the
    // count below.
    d.payee = QStringLiteral("Typed Payee");
    d.transferTo = QString::fromLatin1(c.transferTo);
    // Only the name is cleared; the id still points at Cash, and the save must be refused all the
    // same.
    if (!c.account) d.account.clear();
    const TEntryOutcome r = Save(d);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.refusal, QString::fromLatin1(c.refusal));
    EXPECT_EQ(r.refusal.kind, TMessageKind::BarError);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(Count("tbTransactions"), 0);
    EXPECT_EQ(Count("tbPayee", "PayeeName='Typed Payee'"), 0);
  }
  EXPECT_TRUE(prompt->shown.empty());  // the engine shows nothing
}

TEST_F(SaveEntryTest, TypedNamesBecomeItemsOfTheTabsTypeAndTheRowIsStored) {
  TEntryDraft pay = Draft(TEntryType::Pay, "12.5");
  pay.payee = QStringLiteral("Grocer");
  pay.category = QStringLiteral("Food");
  pay.note = QStringLiteral("weekly");
  const TEntryOutcome r = Save(pay);
  // Stops the test on failure, since the later edits reuse this transaction's id.
  ASSERT_TRUE(r.saved);
  EXPECT_TRUE(r.payeeAdded);
  EXPECT_TRUE(r.categoryAdded);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Grocer' AND Type='Expense'"), 1);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Food' AND Type='Expense'"), 1);
  TTransaction t;
  ASSERT_TRUE(FetchTransaction(r.stored.TransactionID, t));
  // The draft holds 12.5 without a sign; the Pay type makes the stored amount negative.
  EXPECT_EQ(t.Amount, Money::Parse("-12.5"));
  EXPECT_EQ(t.PayeeName, "Grocer");
  EXPECT_EQ(t.strNote, "weekly");

  // A receipt from a payee already there (another letter case) makes no new item.
  TEntryDraft receive = Draft(TEntryType::Receive, "3");
  // The lookup ignores case, so GROCER finds the Grocer row that the payment created as an Expense
  // item. The new category Refunds takes Income from the receipt.
  receive.payee = QStringLiteral("GROCER");
  receive.category = QStringLiteral("Refunds");
  const TEntryOutcome again = Save(receive);
  ASSERT_TRUE(again.saved);
  EXPECT_FALSE(again.payeeAdded);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Refunds' AND Type='Income'"), 1);
  ASSERT_TRUE(FetchTransaction(again.stored.TransactionID, t));
  EXPECT_EQ(t.Amount, Money::Parse("3"));

  // A transfer stores both halves.
  TEntryDraft transfer = Draft(TEntryType::Transfer, "7");
  transfer.transferTo = QStringLiteral("Savings");
  ASSERT_TRUE(Save(transfer).saved);
  // One save gives two rows, and the target account's half is the positive one, which leaves
  // Savings at 7.
  EXPECT_EQ(Count("tbTransactions", "InternalDescription='Transfer'"), 2);
  EXPECT_EQ(CurrentBalance(IdByName(NameTables::Accounts, "Savings")), Money::Parse("7"));

  // Edit rewrites the current transaction; one that is gone is refused.
  TEntryDraft edit = Draft(TEntryType::Pay, "1");
  edit.category = QStringLiteral("Edited");
  ASSERT_TRUE(Save(edit, TDetailsMode::Edit, r.stored.TransactionID).saved);
  ASSERT_TRUE(FetchTransaction(r.stored.TransactionID, t));
  EXPECT_EQ(t.Amount, Money::Parse("-1"));
  // An amount left as shown keeps the stored value to the last decimal.
  TEntryDraft untouched = Draft(TEntryType::Pay, "1.00");
  // This value is signed as stored, while the text is the unsigned, two-decimal form. The row
  // holds -1 at this point, so reading back -1.2345 proves that the save took this value rather
  // than parsing "1.00".
  untouched.unchangedAmount = Money::Parse("-1.2345");
  ASSERT_TRUE(Save(untouched, TDetailsMode::Edit, r.stored.TransactionID).saved);
  ASSERT_TRUE(FetchTransaction(r.stored.TransactionID, t));
  EXPECT_EQ(t.Amount, Money::Parse("-1.2345"));
  // A new category name shows that an edit refused for a missing transaction adds no items either.
  edit.category = QStringLiteral("Never");
  const TEntryOutcome gone = Save(edit, TDetailsMode::Edit, 9999);
  EXPECT_FALSE(gone.saved);
  EXPECT_EQ(gone.refusal.refusal, "Nothing Selected.");
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Never'"), 0);
  // None of the saves above, all on Cash, may ask for confirmation.
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SaveEntryTest, RateOneQuestionAndErrorsRollTheNamesBack) {
  // A separate currency whose rate is 1 is what triggers the question; the account's name and id
  // are both switched to it below.
  const std::int32_t euro = AddCurrency("E", "EUR", 1.0);
  AddAccount("Euro", euro);
  TEntryDraft d = Draft(TEntryType::Pay, "5");
  d.account = QStringLiteral("Euro");
  d.accountId = IdByName(NameTables::Accounts, d.account);
  d.payee = QStringLiteral("Abroad");
  const TEntryOutcome no = Save(d, TDetailsMode::New, -1, false);
  EXPECT_FALSE(no.saved);
  // Declining is not an error: the outcome is unsaved with an empty refusal text, which sets it
  // apart from a refusal that has a message to show.
  EXPECT_TRUE(no.refusal.refusal.isEmpty());
  EXPECT_EQ(questions, QStringList{"The current currency rate for this account is 1, Continue?"});
  EXPECT_EQ(Count("tbPayee", "PayeeName='Abroad'"), 0);
  EXPECT_EQ(Count("tbTransactions"), 0);
  // The same draft goes through once the answer is yes, so declining left nothing that blocks a
  // second attempt.
  EXPECT_TRUE(Save(d, TDetailsMode::New, -1, true).saved);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Abroad'"), 1);

  // Errors: an amount that is no number, a date the register cannot show.
  TEntryDraft bad = Draft(TEntryType::Pay, "1x");
  bad.payee = QStringLiteral("Oops");
  // Text that cannot be read as a number throws, unlike the blank or zero amounts, which return a
  // refusal.
  EXPECT_THROW(Save(bad), EConvertError);
  bad.amount = QStringLiteral("1");
  bad.date = QDate(1949, 12, 31);
  EXPECT_THROW(Save(bad), EConvertError);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Oops'"), 0);
  // The one row is the accepted Euro payment; neither failed save added another.
  EXPECT_EQ(Count("tbTransactions"), 1);
}

// Budgets are amounts the program stores too: the same bound, refused with
// the amount named; the bound itself is stored.
TEST_F(SaveEntryTest, BudgetAmountsKeepTheSameBound) {
  // One tick is 0.0001, so this is the smallest amount above the limit, and the message has to
  // print four decimals to show the difference.
  const Money beyond = MaxStoredAmount + Money::FromTicks(1);
  EXPECT_EQ(InsertItem(TItemKind::Category, "Rent", "Monthly", beyond, true).refusal,
            "The amount 100,000,000,000.0001 is larger than the largest amount Tillwick stores, "
            "100,000,000,000.00.");
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Rent'"), 0);
  ASSERT_TRUE(InsertItem(TItemKind::Category, "Rent", "Monthly", MaxStoredAmount, true).Saved());
  // The refused update must leave the stored budget as it was, which the next count checks.
  EXPECT_FALSE(UpdateItem(TItemKind::Category, "Rent", "Monthly", beyond, true, "Rent").Saved());
  // Amounts are stored as whole ten-thousandths: 100,000,000,000 times 10,000 is 1000000000000000.
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Rent' AND Amt=1000000000000000"), 1);
  // Rows: the store itself refuses, whatever route the amount took.
  TTransaction t = Entry("Cash", QDate(2024, 5, 6), "100000000000.0001");
  // Calling the insert directly bypasses SaveEntry and its refusal texts, so here the limit shows
  // up as an exception.
  EXPECT_THROW(InsertTransaction(t), EConvertError);
  EXPECT_EQ(Count("tbTransactions"), 0);
}
