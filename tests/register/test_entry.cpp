// The entry panel, Delete and Mark, the calculator's result in the panel and
// the Setup and Options menus of the main window, driven as a user would:
// toolbar and menu clicks, keys typed into the boxes, modal windows answered
// while they are up, questions answered by the scripted prompt.
#include "common/modal.h"
#include "register/mainfixture.h"
#include "ui/uregistermodel.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/ucurrencyedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/uoptions.h"
#include "store/uclock.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/usettings.h"
#include "tools/ucalcform.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

using M = TRegisterModel;

// ErrorDetails() compares this for equality, so it has to match the dialog's text character for
// character.
const QString kError = QStringLiteral("An error has occured, please re-try");

// Selects by visible text, so tests do not depend on list positions. A missing entry fails the
// ASSERT, which leaves only this function: the caller carries on with the old selection. ASSERT
// also requires the void return type.
void Choose(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// contents.
QStringList Entries(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// The texts of the dialogs that reported an error, with their details.
QStringList ErrorDetails(const TScriptedPrompt& p) {
  QStringList out;
  // Bar messages, questions and dialogs with another text are passed over, so one entry in the
  // result means exactly one reported error.
  for (const TShownMessage& m : p.shown)
    if (m.what == TShownMessage::Dialog && m.text == kError) out << m.detail;
  return out;
}

// Fixture for the entry panel. The order in a test is: put rows into the book, call Start() to
// build the window over them, then act through Tool, Tab, Type and Save. Rows added after Start()
// are not in the loaded register until something reloads it. The scripted prompt collects the
// messages and supplies the answers.
class TEntryTest : public TMainTest {
 protected:
  // The window goes first, so it is already destroyed when the base fixture takes down what it set
  // up.
  void TearDown() override {
    w.reset();
    TMainTest::TearDown();
  }

  // Starts on the book showing `month` of `year`, the prompt's record emptied.
  void Start(int month = 5, int year = 2023) {
    w = StartOnBook();
    ASSERT_FALSE(w->EndRequested());
    w->activateWindow();
    // Focus checks and shortcuts work only in the active window, and activation arrives
    // asynchronously, hence the wait. A failed ASSERT here leaves Start() but not the test that
    // called it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SetMonth(month, year);
    // Cleared last, so that nothing reported during opening or the month change gets into the
    // message lists the tests compare.
    prompt->Clear();
  }

  // Clicks the real button instead of triggering the action, so the toolbar's own state counts.
  // widgetForAction() gives null for an action that is not on this toolbar, which limits the
  // helper to tbNew, tbEdit and tbDelete; menu commands are triggered directly.
  void Tool(QAction* a) { Click(w->tbUserOptions->widgetForAction(a)); }
  // A real press in the middle of the tab, because the press itself has an effect: while browsing
  // it starts a new transaction. Tests that only want to switch the type therefore call
  // Tool(w->tbNew) or Tool(w->tbEdit) first.
  void Tab(int index) {
    QTest::mouseClick(w->tbPayReceive, Qt::LeftButton, {}, w->tbPayReceive->tabRect(index).center());
  }
  // keyClicks() delivers the keys to the given box whether or not it has the focus, and does not
  // move the focus. Text is added to what the box holds, so a test that wants to replace an amount
  // clears it first.
  void Type(QWidget* box, const QString& text) { QTest::keyClicks(box, text); }
  void Save() { Click(w->btnSave); }

  // New on the shown tab with the given date, payee, category and amount.
  void Enter(const QDate& date, const QString& payee, const QString& category, const QString& amount,
             int tab = 0) {
    // The window has to be browsing at this point, because tbNew is disabled during an entry. The
    // entry is left open at the end: the caller either saves it or cancels it, or the next Enter()
    // would find the button locked.
    Tool(w->tbNew);
    // New keeps the tab that was shown before, so a click is needed only when the wanted one
    // differs. This also means that the default of 0 switches back from another type left by an
    // earlier entry.
    if (tab != w->tbPayReceive->currentIndex()) Tab(tab);
    w->TrnDate->setDate(date);
    Type(w->cmbPayee, payee);
    Type(w->cmbCategory, category);
    Type(w->txtAmt, amount);
  }

  // Reads the row from the store, not from the window, so the tests compare what was really
  // written. A missing row records a failure with its id and returns a default transaction; ASSERT
  // cannot be used in a function that returns a value.
  TTransaction Stored(std::int32_t id) {
    TTransaction t;
    EXPECT_TRUE(FetchTransaction(id, t)) << id;
    return t;
  }

  int RowCount() { return Count("tbTransactions"); }

  // Null until Start() has run.
  std::unique_ptr<TfrmMain> w;
};

}  // namespace

// ---------------------------------------------------------------- column fitting

// With equally wide digits the widest text of a number, date or amount column
// is among the candidate rows: the longest text of every column is found there.
TEST(RegisterModelWidths, TheWidestTextIsAmongTheCandidateRows) {
  TRegisterModel m;
  // Attached while the model is still empty, so that it follows the resets and changes made by
  // SetRows() and FillRunningBalances() too. In Fatal mode a broken model rule ends the run at the
  // place where it happens.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const char* amounts[] = {"-5", "-1234.5", "-999.99", "7", "12345.67", "0", "-0.01", "880"};
  std::vector<TTransaction> rows;
  int id = 3;
  for (const char* a : amounts) {
    TTransaction t;
    t.TransactionID = id;
    // The numbers run 3, 22, 155, 1086, 7603, 53222, 372555, 2607886, that is from one digit to
    // seven.
    id = id * 7 + 1;  // numbers of several lengths
    // From here on the advanced id is used. The row numbered 3 draws on 22: day 1 + 22 % 28 = 23,
    // a payee of 22 % 13 = 9 letters and a blank status because 22 is even. The next row, number
    // 22, draws on 155: day 16, 12 letters and "Void". Taking the remainder by 28 keeps each day
    // inside May.
    t.TransactionDate = QDate(2023, 5, 1 + id % 28);
    t.Amount = Money::Parse(QLatin1String(a));
    t.PayeeName = QString(id % 13, QLatin1Char('p'));
    t.Status = id % 2 ? QStringLiteral("Void") : QStringLiteral(" ");
    rows.push_back(t);
  }
  m.SetRows(rows);
  // Two openings give the balance column different longest texts. From 100 the total runs 95,
  // -1139.5, -2139.49 and on to 11093.17, so it is below zero and above ten thousand in turn. From
  // -20000 it stays negative throughout, from -20005 up to -9006.83, and the minus sign adds to
  // the longest texts.
  for (const Money opening : {Money::Parse("100"), Money::Parse("-20000")}) {
    m.FillRunningBalances(opening);
    for (int c = 0; c < M::ColumnCount; ++c) {
      int longest = 0, candidate = 0;
      for (int r = 0; r < m.rowCount(); ++r) longest = std::max<int>(longest, m.CellText(r, c).size());
      // Only the longest candidate has to equal the longest text of the whole column. The model
      // may offer extra rows, but leaving out the longest one would make a fitted column too
      // narrow.
      for (const int r : m.WidestCandidateRows(c))
        candidate = std::max<int>(candidate, m.CellText(r, c).size());
      EXPECT_EQ(candidate, longest) << "column " << c;
    }
  }
  // An empty register: its one row still shows the opening balance.
  m.SetRows({});
  m.FillRunningBalances(Money::Parse("-3"));
  EXPECT_EQ(m.WidestCandidateRows(M::colBalance), std::vector<int>{0});
  // With no transaction there is no pay text to measure, so a caller fitting columns has to accept
  // an empty candidate list.
  EXPECT_TRUE(m.WidestCandidateRows(M::colPay).empty());
}

// ---------------------------------------------------------------- controls

TEST_F(TEntryTest, PanelControlsCommandsAndTabOrder) {
  Start();
  struct Control {
    QWidget* widget;
    const char* name;
    QString hint;
  };
  const Control controls[] = {
      {w->tbPayReceive, "tbPayReceive", "Choose the transaction type."},
      {w->txtTrnNumber, "txtTrnNumber",
       "The transaction number is automatically generated and can be used as your reference."},
      {w->TrnDate, "TrnDate", "This is the date when the transaction will be effected."},
      {w->cmbPayee, "cmbPayee", "Type your new Payee or select one from the drop down list."},
      {w->btnPayee1, "btnPayee1", "Create/Edit a Payee"},
      {w->cmbCategory, "cmbCategory", "Type your new Category or select one from the drop down list."},
      {w->btnCategory1, "btnCategory1", "Create/Edit a Category"},
      {w->memoNote, "memoNote", "Type a note as further reference for your transaction."},
      {w->txtAmt, "txtAmt", "Enter the amount for the transaction."},
      {w->btnCalculator, "btnCalculator", "Click this button to launch the calculator."},
      {w->cmbReconciled, "cmbReconciled", "Set the type of the transaction."},
      {w->cmbTransferTo, "cmbTransferTo", "Which account do you wish to transfer the money to."},
      {w->btnSave, "btnSave", "Save the current entry posting for the transaction."},
      {w->btnCancel, "btnCancel",
       "Cancel the current entry posting for the transaction.\nYou will loose all the information "
       "that you have entered for this transaction."},
      {w->btnNewAccount, "btnNewAccount", "Create/Edit account lists"},
  };
  // The names are checked along with the hints because widgets can be looked up by name, as
  // findChild does further down for the two labels.
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
    EXPECT_EQ(c.widget->toolTip(), c.hint) << c.name;
  }
  // Every button that opens something is there to be used.
  for (QWidget* b : {static_cast<QWidget*>(w->btnPayee1), static_cast<QWidget*>(w->btnCategory1),
                     static_cast<QWidget*>(w->btnNewAccount), static_cast<QWidget*>(w->tbUserOptions)})
    EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
  EXPECT_EQ(w->cmbPayee->lineEdit()->maxLength(), 75);
  EXPECT_EQ(w->cmbCategory->lineEdit()->maxLength(), 75);
  // This limit also governs the amount filter and the calculator: a result longer than ten
  // characters cannot be taken over.
  EXPECT_EQ(w->txtAmt->maxLength(), 10);
  EXPECT_TRUE(w->txtTrnNumber->isReadOnly());
  EXPECT_EQ(w->TrnDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
  // The order matters to the mark commands, which are checked by index: 0 is the blank status, 1
  // Void, 2 Cleared, 3 Reconciled. The blank entry is one space, not an empty text.
  EXPECT_EQ(Entries(w->cmbReconciled), QStringList({" ", "Void", "Cleared", "Reconciled"}));
  EXPECT_EQ(w->tbPayReceive->tabText(0), QStringLiteral("Pay / Buy"));
  EXPECT_EQ(w->tbPayReceive->tabText(1), QStringLiteral("Receive / Sell"));
  EXPECT_EQ(w->tbPayReceive->tabText(2), QStringLiteral("Transfer"));
  for (const char* label : {"lblPayee", "lblCategory"})
    EXPECT_NE(w->findChild<QLabel*>(QLatin1String(label)), nullptr);
  // The ampersand marks the letter that works with Alt: P here, G in "Cate&gory" and A in
  // "&Amount". The end of this test presses these three.
  EXPECT_EQ(w->findChild<QLabel*>("lblPayee")->text(), QStringLiteral("&Payee"));
  EXPECT_EQ(w->findChild<QLabel*>("lblCategory")->text(), QStringLiteral("Cate&gory"));
  // The symbol belongs to the currency of the selected account, so the caption changes with the
  // account; a euro account shows "&Amount €".
  EXPECT_EQ(w->lblAmount->text(), QStringLiteral("&Amount $"));

  // The commands, their captions and keys.
  struct Command {
    QAction* action;
    const char* name;
    const char* text;
    QKeySequence key;
  };
  // Go by the captions here, not the identifiers: MarkAsCleared1 is the command for Void and
  // MarkedAsCleared1 the one for Cleared. An empty key means that the action must have no
  // shortcut. The toolbar actions have none, while their menu counterparts carry Ctrl+N, Ctrl+E
  // and Ctrl+D; the same key on two active actions would be ambiguous to Qt and run neither.
  const Command commands[] = {
      {w->tbNew, "tbNew", "&New Transaction", {}},
      {w->tbEdit, "tbEdit", "&Edit Transaction", {}},
      {w->tbDelete, "tbDelete", "&Delete Transaction", {}},
      {w->NewTransaction1, "NewTransaction1", "New Transaction", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {w->EditTransaction1, "EditTransaction1", "Edit Transaction", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {w->DeleteTransaction1, "DeleteTransaction1", "Delete Transaction",
       QKeySequence(Qt::CTRL | Qt::Key_D)},
      {w->MarkAsUnset, "MarkAsUnset", "Mark as Unset", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
      {w->MarkAsCleared1, "MarkAsCleared1", "Mark as Void", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
      {w->MarkedAsCleared1, "MarkedAsCleared1", "Mark as Cleared",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {w->MarkasReconciled1, "MarkasReconciled1", "Mark as Reconciled",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
      {w->Currencylist1, "Currencylist1", "Currencies", {}},
      {w->Accounts1, "Accounts1", "Accounts", {}},
      {w->PAyee1, "PAyee1", "Payees and Budgets", {}},
      {w->Categories1, "Categories1", "Categories and Budgets", {}},
      {w->Programoptions1, "Programoptions1", "Program options", {}},
      {w->Passwordprotectthisfile1, "Passwordprotectthisfile1", "Password protection", {}},
  };
  for (const Command& c : commands) {
    EXPECT_EQ(c.action->objectName(), QLatin1String(c.name));
    EXPECT_EQ(c.action->text(), QLatin1String(c.text)) << c.name;
    EXPECT_EQ(c.action->shortcut(), c.key) << c.name;
  }
  EXPECT_EQ(w->tbDelete->toolTip(), QStringLiteral("Deletes a selected transaction."));
  EXPECT_TRUE(w->tbNew->toolTip().contains(QStringLiteral("double-click")));
  QStringList menus;
  for (QAction* a : w->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Setup", "&Options", "&Tools", "&Misc", "&Reports", "&Help"}));
  // The four marks, then Find under a separator.
  QList<QAction*> misc = w->Misc1->actions();
  // ASSERT, because takeAt(4) below needs an item at that position.
  ASSERT_EQ(misc.size(), 6);
  // takeAt() removes the separator as it checks it, which leaves the five commands to be compared
  // as one plain list.
  EXPECT_TRUE(misc.takeAt(4)->isSeparator());
  EXPECT_EQ(misc, (QList<QAction*>{w->MarkAsUnset, w->MarkAsCleared1, w->MarkedAsCleared1,
                                   w->MarkasReconciled1, w->Find1}));

  // Tab order through the panel.
  Tool(w->tbNew);
  // On the Transfer tab cmbTransferTo is visible, so it can take its place in the order; on the
  // other two tabs the walk would skip it as hidden.
  Tab(2);
  const QList<QWidget*> order = {w->txtTrnNumber, w->TrnDate,   w->cmbPayee,     w->btnPayee1,
                                 w->cmbCategory,  w->btnCategory1, w->memoNote, w->txtAmt,
                                 w->cmbTransferTo, w->btnSave,  w->btnCancel,    w->cmbReconciled};
  for (int i = 0; i + 1 < order.size(); ++i) {
    // The focus chain is a ring that also holds widgets Tab never stops at. Starting from one
    // control, the walk passes over those and ends at the first real stop, which has to be the
    // next control in the list. When it is another one, the message names both ends and the class
    // of the widget found.
    QWidget* next = order[i]->nextInFocusChain();
    // Skip the inner parts of a compound control (the date box's edit, a list's
    // edit) and what takes no focus from the Tab key (labels, scroll bars).
    while (next && next != order[i + 1] &&
           (order[i]->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
            !next->isVisibleTo(w.get())))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString() << " -> "
                                  << (next ? next->objectName().toStdString() : "none") << " "
                                  << (next ? next->metaObject()->className() : "");
  }

  // Alt+P, Alt+G and Alt+A put the focus in the payee, category and amount boxes.
  struct Accel {
    Qt::Key key;
    QWidget* target;
  };
  // Payee comes last so that Alt+P has to bring the focus back from the amount box. Pressed first,
  // it might find the payee box focused already and prove nothing.
  for (const Accel& a : {Accel{Qt::Key_G, w->cmbCategory}, Accel{Qt::Key_A, w->txtAmt},
                         Accel{Qt::Key_P, w->cmbPayee}}) {
    // Sent to whatever has the focus, as a real keyboard would do, so each key starts from the box
    // the previous one reached.
    QTest::keyClick(QApplication::focusWidget(), a.key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), a.target) << a.target->objectName().toStdString();
  }
}

TEST_F(TEntryTest, EachTypeHasItsLookAndTheTransferListNeverHoldsTheOwnAccount) {
  // Added before Start(), so that the account lists are filled with it when the window opens. The
  // second argument is the id of the account's currency.
  AddAccount(QStringLiteral("Holiday"), 1);
  Start();
  Tool(w->tbNew);
  struct Look {
    int tab;
    QColor colour;
    const char* save;
    bool transfer;
  };
  // The order 1, 2, 0 makes each click a real change, since the entry starts on tab 0. It also
  // puts Transfer in the middle, so the last case shows that the transfer controls are hidden
  // again after having been visible.
  const Look looks[] = {{1, QColor(192, 220, 192), "Save", false},
                        {2, QColor(255, 255, 0), "Transfer", true},
                        {0, QColor(166, 202, 240), "Save", false}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.tab);
    Tab(l.tab);
    EXPECT_EQ(w->tbPayReceive->currentIndex(), l.tab);
    EXPECT_EQ(w->txtAmt->palette().color(QPalette::Base), l.colour);
    EXPECT_EQ(w->btnSave->text(), QLatin1String(l.save));
    EXPECT_EQ(w->cmbTransferTo->isVisible(), l.transfer);
    EXPECT_EQ(w->lblTransferText->isVisible(), l.transfer);
    if (l.transfer) {
      EXPECT_EQ(w->lblTransferText->text(), QStringLiteral("Transfer To"));
      EXPECT_EQ(w->cmbTransferTo->currentIndex(), -1);  // nothing chosen until the user picks
      // Cash is absent because its own register is the one shown. The names come in alphabetical
      // order, not in the order the accounts were made.
      EXPECT_EQ(Entries(w->cmbTransferTo), QStringList({"Holiday", "Savings"}));
      // Wide while the list is open, 124 pixels when it has closed.
      w->cmbTransferTo->showPopup();
      EXPECT_GE(w->cmbTransferTo->view()->width(), 250);
      w->cmbTransferTo->hidePopup();
      // Lets the events caused by closing the list run before the width is measured.
      QApplication::processEvents();
      EXPECT_EQ(w->cmbTransferTo->width(), 124);
    }
  }
  // Another account's register never offers that account.
  Click(w->btnCancel);
  // The account can be changed here only because the entry was cancelled first; during an entry
  // the register and its account are locked.
  Choose(w->cmbAccounts, QStringLiteral("Savings"));
  Tool(w->tbNew);
  Tab(2);
  EXPECT_EQ(Entries(w->cmbTransferTo), QStringList({"Cash", "Holiday"}));
}

// ---------------------------------------------------------------- New and Save

TEST_F(TEntryTest, APaymentIsStoredNegativeShownAgainAndTheRegisterMovesToItsMonth) {
  Start(5, 2023);
  // Lies three months after the month on show, so the saved row can be visible only if the
  // register moves to August.
  const QDate day(2023, 8, 15);
  Enter(day, QStringLiteral("Corner Shop"), QStringLiteral("Groceries"), QStringLiteral("12.50"));
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  // BarTexts(2) holds the announcements of a command and its success, BarTexts(0) the refusals. A
  // good save therefore adds to the first and leaves the second empty. The prompt is not cleared
  // before the save, so the later comparison still has "New Transaction" at the front.
  EXPECT_EQ(prompt->BarTexts(2), QStringList{"New Transaction"});
  w->memoNote->setFocus();
  Type(w->memoNote, QStringLiteral("weekly shop"));
  Save();

  EXPECT_EQ(prompt->BarTexts(2), QStringList({"New Transaction", "Transaction has been saved."}));
  EXPECT_TRUE(prompt->BarTexts(0).isEmpty());
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  ASSERT_EQ(RowCount(), 1);
  // Saving makes the stored row current, which is how the tests learn the id given to a new
  // transaction.
  const std::int32_t id = w->CurrentTransaction();
  const TTransaction t = Stored(id);
  // The user types no sign. The tab supplies it: 12.50 on "Pay / Buy" is stored as -12.5, while
  // the same figure on "Receive / Sell" would stay positive.
  EXPECT_EQ(t.Amount, Money::Parse("-12.5"));
  EXPECT_EQ(t.TransactionDate, day);
  EXPECT_EQ(t.PayeeName, QStringLiteral("Corner Shop"));
  EXPECT_EQ(t.CategoryDescription, QStringLiteral("Groceries"));
  EXPECT_EQ(t.strNote, QStringLiteral("weekly shop"));
  EXPECT_EQ(t.Status, QStringLiteral(" "));
  // Both zeros mark a plain transaction. Only the halves of a transfer refer to another row and
  // another account.
  EXPECT_EQ(t.LinkedTransactionID, 0);
  EXPECT_EQ(t.OtherAccountID, 0);
  EXPECT_TRUE(t.InternalDescription.isEmpty());
  // Payee and category made from the typed names: expenses on "Pay / Buy", no budget.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Corner Shop' AND Type='Expense' AND Amt=0 AND Frequency=' '"), 1);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Groceries' AND Type='Expense'"), 1);
  // The drop-down list has to be filled again after the save, so that a name just created can be
  // picked for the next entry.
  EXPECT_NE(w->cmbPayee->findText(QStringLiteral("Corner Shop")), -1);

  // The register moved to August and shows the saved row as current.
  EXPECT_EQ(w->ShownMonth(), 8);
  EXPECT_EQ(w->ShownYear(), QStringLiteral("2023"));
  TRegisterModel* m = w->RegisterModel();
  ASSERT_EQ(m->RowOf(id), 0);
  EXPECT_EQ(m->CellText(0, M::colPay), QStringLiteral("12.50"));
  EXPECT_EQ(m->CellText(0, M::colBalance), QStringLiteral("-12.50"));
  EXPECT_EQ(m->CurrentTransaction(), id);
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ -12.50"));
  // The panel shows it again as a payment of 12.50.
  EXPECT_EQ(w->txtTrnNumber->text(), QString::number(id));
  EXPECT_EQ(w->tbPayReceive->currentIndex(), 0);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("12.50"));
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Corner Shop"));
  EXPECT_EQ(w->TrnDate->date(), day);

  // A receipt: the typed names become income items and the amount stays positive.
  prompt->Clear();
  // Dated two weeks before the first entry but stored after it, which separates order of entry
  // from order of date. The register sorts by date, so this receipt becomes row 0 and the payment
  // moves to row 1, where the balance reads 1000 - 12.50 = 987.50.
  Enter(QDate(2023, 8, 1), QStringLiteral("Employer"), QString(), QStringLiteral("1000"), 1);
  Save();
  const std::int32_t second = w->CurrentTransaction();
  EXPECT_EQ(Stored(second).Amount, Money::Parse("1000"));
  EXPECT_TRUE(Stored(second).CategoryDescription.isEmpty());
  // The type of a new payee follows the tab of its first transaction: Income here, Expense for the
  // payment above.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Employer' AND Type='Income'"), 1);
  // Earlier in the month: first in the register; the saved one stays current.
  EXPECT_EQ(m->RowOf(second), 0);
  EXPECT_EQ(m->CurrentTransaction(), second);
  EXPECT_EQ(w->txtTrnNumber->text(), QString::number(second));
  EXPECT_EQ(w->tbPayReceive->currentIndex(), 1);
  EXPECT_EQ(m->CellText(1, M::colBalance), QStringLiteral("987.50"));
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ 987.50"));
}

TEST_F(TEntryTest, SaveRefusalsStoreNothingAndKeepTheEntry) {
  Start();
  struct Case {
    const char* name;
    int tab;
    QString amount;
    bool chooseTarget;
    const char* message;
  };
  // Two rules are easy to miss. The amount is judged after rounding, so 0.00001 counts as zero
  // although its text is not. On a transfer the missing target is reported before the sign: -5
  // without a target asks for the account, and only with one chosen does the negative amount
  // become the complaint.
  const Case cases[] = {
      {"empty", 0, "", false, "Transaction amount cannot be left blank"},
      {"zero", 0, "0", false, "Transaction amount cannot be 0"},
      {"zero with decimals", 1, "0.00", false, "Transaction amount cannot be 0"},
      {"rounds to zero", 1, "0.00001", false, "Transaction amount cannot be 0"},
      {"transfer without a target", 2, "5", false, "Please choose an account to Transfer to"},
      {"negative transfer", 2, "-5", true, "A transfer cannot be a negative amount"},
      {"negative transfer without a target", 2, "-5", false,
       "Please choose an account to Transfer to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tool(w->tbNew);
    Tab(c.tab);
    // A name that is not in the book yet. If a save created the payee before it refused, the count
    // below would be 1.
    Type(w->cmbPayee, QStringLiteral("Typed Payee"));
    Type(w->txtAmt, c.amount);
    if (c.chooseTarget) Choose(w->cmbTransferTo, QStringLiteral("Savings"));
    // Drops the "New Transaction" announcement and anything the typing reported, so that only
    // messages from Save() are compared.
    prompt->Clear();
    Save();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{QLatin1String(c.message)});
    // A refusal puts the focus where the mistake can be corrected: in the account list when the
    // target is missing, otherwise in the amount box.
    QWidget* focus = QLatin1String(c.message) == QLatin1String("Please choose an account to Transfer to")
                         ? static_cast<QWidget*>(w->cmbTransferTo)
                         : static_cast<QWidget*>(w->txtAmt);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    EXPECT_EQ(w->txtAmt->text(), c.amount);
    EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Typed Payee"));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Count("tbPayee", "PayeeName='Typed Payee'"), 0);
    EXPECT_FALSE(DM().InStoreTransaction());
    Click(w->btnCancel);
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  }
  // No account chosen (the shown one was deleted): nowhere to store it.
  w->cmbAccounts->setCurrentIndex(-1);
  // The missing account does not prevent an entry from being started or filled in. It is noticed
  // only by Save(), which keeps the panel in New mode with nothing stored.
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("5"));
  prompt->Clear();
  Save();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Please choose an account first."});
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(TEntryTest, AmountKeyFilterAndQuoteFilter) {
  Start();
  Tool(w->tbNew);
  struct Case {
    int tab;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {0, "-12.3.4", "12.34"},    // no "-" on Pay / Buy, a second "." ignored
      {1, "-7a,b 5.5", "75.5"},   // nor on Receive / Sell; other characters dropped
      {2, "-12.5.0", "-12.50"},   // "-" passes on Transfer
      {2, "1-2", "1-2"},          // also inside the digits (refused later, when read)
      {0, "12345678901", "1234567890"},  // at most 10 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The cases share one entry. The filter follows the shown tab at the moment of typing, so
    // changing the tab is enough to change what passes.
    Tab(c.tab);
    w->txtAmt->clear();
    Type(w->txtAmt, QLatin1String(c.typed));
    EXPECT_EQ(w->txtAmt->text(), QLatin1String(c.shown));
  }
  // Backspace and editing keys pass; a paste does not go around the rules.
  Tab(0);
  w->txtAmt->setText(QStringLiteral("12"));
  w->txtAmt->setFocus();
  QTest::keyClick(w->txtAmt, Qt::Key_Backspace);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("1"));
  w->txtAmt->selectAll();
  w->txtAmt->copy();
  // End drops the selection, so a paste that went through would add the copied "1" and give "11".
  // With the text still selected the paste would replace "1" by "1" and the check could not tell
  // the difference.
  QTest::keyClick(w->txtAmt, Qt::Key_End);
  QTest::keySequence(w->txtAmt, QKeySequence::Paste);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("1"));

  // Double quotes become spaces, with the message.
  prompt->Clear();
  w->cmbPayee->setFocus();
  // One quote goes into each box and is replaced one for one, so the length of the text stays the
  // same: A"B becomes A B. Three quotes give three messages. Payee and category share the wording
  // about the name; the memo has its own about the note.
  Type(w->cmbPayee, QStringLiteral("A\"B"));
  w->cmbCategory->setFocus();
  Type(w->cmbCategory, QStringLiteral("C\""));
  w->memoNote->setFocus();
  Type(w->memoNote, QStringLiteral("\"n"));
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("A B"));
  EXPECT_EQ(w->cmbCategory->currentText(), QStringLiteral("C "));
  EXPECT_EQ(w->memoNote->toPlainText(), QStringLiteral(" n"));
  EXPECT_EQ(prompt->BarTexts(0), QStringList({"You cannot use \"\" quotes in the name.",
                                              "You cannot use \"\" quotes in the name.",
                                              "You cannot use \"\" quotes in the note."}));
}

TEST_F(TEntryTest, UsualCategoryOnLeavingThePayeeBox) {
  AddPayee(QStringLiteral("Baker"));
  AddCategory(QStringLiteral("Bread"));
  AddCategory(QStringLiteral("Cakes"));
  // "Newest" goes by entry, not by date. Cakes is dated a day later but stored first; Bread is
  // dated earlier and stored second, and Bread is the expected suggestion.
  Add(QDate(2023, 5, 2), "-3", QStringLiteral("Cash"), QStringLiteral("Baker"), QStringLiteral("Cakes"));
  Add(QDate(2023, 5, 1), "-2", QStringLiteral("Cash"), QStringLiteral("Baker"), QStringLiteral("Bread"));
  Start();
  struct Case {
    bool autoTransaction;
    const char* payee;
    const char* typedCategory;
    const char* expected;
  };
  const Case cases[] = {
      {true, "Baker", "", "Bread"},       // the payee's newest transaction
      {true, "baker", "", "Bread"},       // names compare without regard to case
      {true, "Baker", "Own", "Own"},      // a category already typed is left alone
      {true, "Stranger", "", ""},         // not a listed payee
      {false, "Baker", "", ""},           // the switch is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payee) + (c.autoTransaction ? " on" : " off"));
    // Set afresh in each case, since the switch belongs to the data module and not to the entry.
    // It is turned on again after the loop.
    DM().SetAutoTransaction(c.autoTransaction);
    Tool(w->tbNew);
    // Typed before the payee, because the suggestion is made when the payee box is left and has to
    // see whether a category is already there.
    Type(w->cmbCategory, QLatin1String(c.typedCategory));
    w->cmbPayee->setFocus();
    Type(w->cmbPayee, QLatin1String(c.payee));
    // The Tab key moves the focus as a user would, and losing the focus is what sets off the
    // lookup. The check that follows makes sure the box was really left.
    QTest::keyClick(w->cmbPayee, Qt::Key_Tab);  // leave the box
    EXPECT_NE(QApplication::focusWidget(), w->cmbPayee);
    EXPECT_EQ(w->cmbCategory->currentText(), QLatin1String(c.expected));
    Click(w->btnCancel);
  }
  DM().SetAutoTransaction(true);
}

TEST_F(TEntryTest, TheFirstNewTransactionIsDatedTodayLaterOnesKeepTheDate) {
  Start(6, 2031);  // an empty month: nothing is shown in the panel
  // A date left in the box while browsing, which the first New has to replace by today's.
  w->TrnDate->setDate(QDate(2020, 1, 1));
  Tool(w->tbNew);
  EXPECT_EQ(w->TrnDate->date(), QDate::currentDate());
  // Changed during the entry and then cancelled. The date survives even so, which spares a user
  // entering several old receipts from setting it each time.
  w->TrnDate->setDate(QDate(2021, 2, 2));
  Click(w->btnCancel);
  Tool(w->tbNew);
  EXPECT_EQ(w->TrnDate->date(), QDate(2021, 2, 2));
}

TEST_F(TEntryTest, EditRewritesTheRowAndRefusesTransfersAndTheTransferTab) {
  AddPayee(QStringLiteral("Garage"));
  // One call stores two rows, the Cash half and its counterpart in account 2. That is why three
  // rows are expected below although only one payment is added.
  const auto transfer = InsertTransaction(Transfer(QStringLiteral("Cash"), 2, QDate(2023, 5, 2), "40"));
  const auto paid = Add(QDate(2023, 5, 9), "-10", QStringLiteral("Cash"), QStringLiteral("Garage"));
  Start();
  // With several rows in the month the register opens on its last one. The payment is dated after
  // the transfer for this reason, so Edit can be used straight away.
  ASSERT_EQ(w->CurrentTransaction(), paid);

  // The shown payment: Edit, the Transfer tab snaps back.
  Tool(w->tbEdit);
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_EQ(prompt->BarTexts(2), QStringList{"Edit Transaction"});
  EXPECT_EQ(QApplication::focusWidget(), w->cmbPayee);
  // The click changes the tab for a moment; the refusal then puts it back to the type the
  // transaction had. A plain transaction has no second half, so it cannot turn into a transfer by
  // editing.
  Tab(2);
  EXPECT_EQ(w->tbPayReceive->currentIndex(), 0);
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList{"Cannot change a normal transaction to an account transfer."});
  EXPECT_FALSE(w->cmbTransferTo->isVisible());
  // A receipt now, of 15.
  Tab(1);
  // The box still holds the stored amount, and typed digits would be added to it.
  w->txtAmt->clear();
  Type(w->txtAmt, QStringLiteral("15"));
  Choose(w->cmbReconciled, QStringLiteral("Cleared"));
  Save();
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  // Still three: the edit has written over its row and not added another.
  EXPECT_EQ(RowCount(), 3);
  const TTransaction t = Stored(paid);
  EXPECT_EQ(t.Amount, Money::Parse("15"));
  EXPECT_EQ(t.PayeeName, QStringLiteral("Garage"));
  EXPECT_EQ(t.Status, QStringLiteral("Cleared"));
  EXPECT_EQ(w->CurrentTransaction(), paid);
  const int row = w->RegisterModel()->RowOf(paid);
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colReceive), QStringLiteral("15.00"));
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colStatus), QStringLiteral("C"));
  // The transfer took 40 out and the payment is now a receipt of 15, so the balance after it is
  // -40 + 15 = -25.
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colBalance), QStringLiteral("-25.00"));

  // The transfer: refused, by the toolbar, the menu and a double-click on its row.
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(w->RegisterModel()->index(
                                                           w->RegisterModel()->RowOf(transfer), 1))
                        .center());
  ASSERT_EQ(w->CurrentTransaction(), transfer);
  prompt->Clear();
  // Toolbar, menu and double-click have to meet the same check, so the one refusal is expected
  // three times.
  Tool(w->tbEdit);
  w->EditTransaction1->trigger();
  // Row 0 is the transfer, dated the 2nd; the edited row of the 9th follows it.
  QTest::mouseDClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                     w->strGridTransactions->visualRect(w->RegisterModel()->index(0, 1)).center());
  const QString refused = QStringLiteral("Transfers cannot be edited, but can only be deleted.");
  EXPECT_EQ(prompt->BarTexts(0), QStringList({refused, refused, refused}));
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);

  // A double-click on a payment's row edits it.
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(w->RegisterModel()->index(row, 1)).center());
  // The double-click below is only meaningful once a single click has moved the current
  // transaction from the transfer back to this row.
  ASSERT_EQ(w->CurrentTransaction(), paid);
  QTest::mouseDClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                     w->strGridTransactions->visualRect(w->RegisterModel()->index(row, 1)).center());
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_EQ(w->CurrentTransaction(), paid);
  Click(w->btnCancel);

  // A row deleted behind the register's back: nothing selected.
  DeleteTransaction(Stored(paid));
  // The row was removed directly in the store, so the window still counts it as current. The
  // command has to look it up again and report that it is gone, not edit what the panel remembers.
  prompt->Clear();
  w->EditTransaction1->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."});
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
}

TEST_F(TEntryTest, CancelAndTheShortcutsIntoNewAndEdit) {
  const auto id = Add(QDate(2023, 5, 3), "-8");
  Add(QDate(2023, 5, 4), "-9");
  Start();
  QWidget* box = w->GroupBoxTransaction;
  // Mouse events take coordinates of the widget that receives them. The clicks go to pnlSection,
  // so the centre of the group box is converted to that panel's coordinates.
  const QPoint inBox = box->mapTo(w->pnlSection, box->rect().center());

  // A double-click on a filled panel edits what it shows.
  ASSERT_FALSE(w->txtAmt->text().isEmpty());
  QTest::mouseDClick(w->pnlSection, Qt::LeftButton, {}, inBox);
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  // Cancel empties the panel and loads the register again.
  Type(w->txtAmt, QStringLiteral("5"));
  Click(w->btnCancel);
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  // Neither row was changed by the typed 5: after Cancel the later row is current again with its
  // stored -9, and the panel shows it without the sign as 9.00.
  EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-9"));
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("9.00"));

  // On an empty panel it starts a new transaction.
  w->SetMonth(1, 2031);
  ASSERT_TRUE(w->txtAmt->text().isEmpty());
  // The same gesture at the same point as before. Only the content of the panel decides between
  // Edit and New, which is why the empty amount is asserted first.
  QTest::mouseDClick(w->pnlSection, Qt::LeftButton, {}, inBox);
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  // -1 stands for no current transaction. A new entry has no number until it is saved.
  EXPECT_EQ(w->CurrentTransaction(), -1);
  Click(w->btnCancel);

  // A press on the tab strip while browsing starts one too, on the shown tab.
  w->SetMonth(5, 2023);
  // Without a current transaction beforehand, the -1 after the press would not show that starting
  // an entry gives it up.
  ASSERT_EQ(w->CurrentTransaction() >= 0, true);
  QTest::mouseClick(w->tbPayReceive, Qt::LeftButton, {}, w->tbPayReceive->tabRect(1).center());
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_TRUE(w->txtAmt->text().isEmpty());
  EXPECT_EQ(w->CurrentTransaction(), -1);
  // While entering, the register, its month and account and the commands are locked.
  for (QAction* a : {w->tbNew, w->tbEdit, w->tbDelete, w->NewTransaction1, w->EditTransaction1,
                     w->DeleteTransaction1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_FALSE(w->strGridTransactions->isEnabled());
  Click(w->btnCancel);
  EXPECT_TRUE(TransactionExists(id));
  EXPECT_EQ(RowCount(), 2);
}

// ---------------------------------------------------------------- transfers and currencies

TEST_F(TEntryTest, ATransferBetweenCurrenciesShowsInBothRegistersAndIsDeletedAndMarkedAsOne) {
  // Returns the id under which the currency was stored, which AddAccount() needs. A rate other
  // than 1 makes the two halves of the transfer differ.
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  // Dated in April, so in the May register it appears only as the opening balance of 500.
  Add(QDate(2023, 4, 1), "500");
  Start();

  // 100 from Cash ($, rate 1) to the euro account (rate 1.5).
  Enter(QDate(2023, 5, 20), QStringLiteral("Bureau"), QString(), QStringLiteral("100"), 2);
  Choose(w->cmbTransferTo, QStringLiteral("Euro Account"));
  Save();
  // The April deposit and the two halves of the transfer. Saving leaves the half in the shown
  // account current.
  ASSERT_EQ(RowCount(), 3);
  const std::int32_t source = w->CurrentTransaction();
  const TTransaction s = Stored(source);
  const TTransaction d = Stored(s.LinkedTransactionID);
  EXPECT_EQ(s.Amount, Money::Parse("-100"));
  // The amount is converted by the rates: 100 at rate 1 becomes 100 * 1.5 = 150 at rate 1.5. The
  // two halves point at each other through LinkedTransactionID, so either can be found from the
  // other.
  EXPECT_EQ(d.Amount, Money::Parse("150"));
  EXPECT_EQ(d.AccountDescription, QStringLiteral("Euro Account"));
  EXPECT_EQ(d.LinkedTransactionID, source);
  // A payee first typed on a transfer is created as an Income item.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Bureau' AND Type='Income'"), 1);

  TRegisterModel* m = w->RegisterModel();
  int r = m->RowOf(source);
  EXPECT_EQ(m->CellText(r, M::colTransfer), QStringLiteral("T"));
  EXPECT_EQ(m->CellText(r, M::colPay), QStringLiteral("100.00"));
  EXPECT_EQ(m->CellText(r, M::colBalance), QStringLiteral("400.00"));
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ 400.00"));
  EXPECT_EQ(w->tbPayReceive->currentIndex(), 2);
  EXPECT_EQ(w->cmbTransferTo->currentText(), QStringLiteral("Euro Account"));
  // The panel shows the source half of a transfer with its sign, unlike a payment, whose minus is
  // expressed by the tab alone.
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("-100.00"));

  Choose(w->cmbAccounts, QStringLiteral("Euro Account"));
  // The same model now holds the rows of the euro account, so a row number found for Cash is no
  // longer valid and has to be looked up again.
  r = m->RowOf(d.TransactionID);
  ASSERT_GE(r, 0);
  EXPECT_EQ(m->CellText(r, M::colReceive), QStringLiteral("150.00"));
  EXPECT_EQ(m->CellText(r, M::colBalance), QStringLiteral("150.00"));
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("€ 150.00"));
  EXPECT_EQ(w->lblAmount->text(), QStringLiteral("&Amount €"));

  // Marking the euro half marks both halves.
  ASSERT_EQ(w->CurrentTransaction(), -1);  // one row in the month: nothing current yet
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(m->index(r, 1)).center());
  ASSERT_EQ(w->CurrentTransaction(), d.TransactionID);
  w->MarkedAsCleared1->trigger();
  EXPECT_EQ(Stored(source).Status, QStringLiteral("Cleared"));
  EXPECT_EQ(Stored(d.TransactionID).Status, QStringLiteral("Cleared"));
  // Marking writes the status to both halves but must not convert or copy the amount from one to
  // the other.
  EXPECT_EQ(Stored(source).Amount, Money::Parse("-100"));
  EXPECT_EQ(m->CellText(r, M::colStatus), QStringLiteral("C"));
  EXPECT_EQ(w->cmbReconciled->currentText(), QStringLiteral("Cleared"));
  Choose(w->cmbAccounts, QStringLiteral("Cash"));
  EXPECT_EQ(m->CellText(m->RowOf(source), M::colStatus), QStringLiteral("C"));

  // Deleting the euro half removes both; the cash register and balance no longer show it.
  Choose(w->cmbAccounts, QStringLiteral("Euro Account"));
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(m->index(0, 1)).center());
  prompt->Clear();
  // The question comes up inside the click below, so the answer has to be waiting before it.
  prompt->AnswerYes();
  Tool(w->tbDelete);
  EXPECT_EQ(prompt->shown.at(0).text, QStringLiteral("Delete Transaction [%1]?").arg(d.TransactionID));
  // Only the April deposit is left, although the question named just the euro half.
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("€ 0.00"));
  // The euro account's only row has gone, and the empty grid is hidden.
  EXPECT_TRUE(w->strGridTransactions->isHidden());
  Choose(w->cmbAccounts, QStringLiteral("Cash"));
  EXPECT_EQ(m->RowOf(source), -1);
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ 500.00"));

  // Deleting the source half removes the destination half too.
  Enter(QDate(2023, 5, 21), QString(), QString(), QStringLiteral("10"), 2);
  Choose(w->cmbTransferTo, QStringLiteral("Euro Account"));
  Save();
  ASSERT_EQ(RowCount(), 3);
  // Here the half in Cash is current, so the deletion starts from the opposite end of the link and
  // has to clear the euro account as well.
  const std::int32_t second = w->CurrentTransaction();
  prompt->AnswerYes();
  Tool(w->tbDelete);
  EXPECT_FALSE(TransactionExists(second));
  EXPECT_EQ(RowCount(), 1);
  Choose(w->cmbAccounts, QStringLiteral("Euro Account"));
  EXPECT_EQ(m->TransactionCount(), 0);
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("€ 0.00"));
}

TEST_F(TEntryTest, TheRateQuestionForANonBaseCurrencyAtRateOne) {
  // A rate of exactly 1 for a currency other than the base one is what brings up the question on
  // saving.
  const auto yen = AddCurrency(QStringLiteral("¥"), QStringLiteral("JPY"), 1.0);
  AddAccount(QStringLiteral("Yen Wallet"), yen);
  Start();
  Choose(w->cmbAccounts, QStringLiteral("Yen Wallet"));
  Enter(QDate(2023, 5, 6), QStringLiteral("Noodle Bar"), QStringLiteral("Lunch"), QStringLiteral("900"));
  const QString question = QStringLiteral("The current currency rate for this account is 1, Continue?");

  // No: everything begun by the save is undone, the new names included; the entry stays.
  prompt->Clear();
  prompt->AnswerNo();
  Save();
  // Just the question: answering No must not be followed by the message that the transaction was
  // saved.
  EXPECT_EQ(prompt->Texts(), QStringList{question});
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Noodle Bar'"), 0);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Lunch'"), 0);
  // The payee and category are created by the same save as the transaction, inside one store
  // transaction. Answering No has to roll that back, so none of the three remains and nothing is
  // left open.
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Noodle Bar"));
  EXPECT_EQ(w->cmbCategory->currentText(), QStringLiteral("Lunch"));
  // The typed name stays in the edit part of the box but must not be offered in its list, because
  // the payee was not stored.
  EXPECT_EQ(w->cmbPayee->findText(QStringLiteral("Noodle Bar")), -1);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("900"));

  // Yes: stored.
  prompt->Clear();
  prompt->AnswerYes();
  Save();
  EXPECT_EQ(prompt->Texts(), QStringList({question, "Transaction has been saved."}));
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Noodle Bar'"), 1);

  // The base currency at rate 1 asks nothing.
  Choose(w->cmbAccounts, QStringLiteral("Cash"));
  // Cleared before Enter() this time, so the announcement of the new entry is part of the expected
  // list.
  prompt->Clear();
  Enter(QDate(2023, 5, 6), QString(), QString(), QStringLiteral("1"));
  Save();
  EXPECT_EQ(prompt->Texts(), QStringList({"New Transaction", "Transaction has been saved."}));
}

// ---------------------------------------------------------------- errors

TEST_F(TEntryTest, UnreadableAmountsAndDatesOutsideTheYearsAreReportedAndStoreNothing) {
  Start();
  struct Case {
    const char* name;
    int tab;
    const char* amount;
    QDate date;
    const char* detailPart;
  };
  // All four values can be put into the panel. The key filter lets "." and, on Transfer, "1-2"
  // through, and the date box accepts both years, so the failure comes only when the save reads or
  // checks them. Its detail has to contain the offending value.
  const Case cases[] = {
      {"a lone point", 0, ".", QDate(2023, 5, 5), "."},
      {"a minus inside the digits", 2, "1-2", QDate(2023, 5, 5), "1-2"},
      {"the year 2501", 0, "5", QDate(2501, 1, 1), "2501"},
      {"the year 1949", 1, "5", QDate(1949, 12, 31), "1949"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.date, QStringLiteral("Fresh Payee"), QStringLiteral("Fresh Category"),
          QLatin1String(c.amount), c.tab);
    // A transfer without a target would be refused for that reason before its amount was read.
    if (c.tab == 2) Choose(w->cmbTransferTo, QStringLiteral("Savings"));
    prompt->Clear();
    Save();
    const QStringList details = ErrorDetails(*prompt);
    ASSERT_EQ(details.size(), 1);
    EXPECT_TRUE(details[0].contains(QLatin1String(c.detailPart))) << details[0].toStdString();
    EXPECT_TRUE(prompt->BarTexts(2).isEmpty());
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Count("tbPayee", "PayeeName='Fresh Payee'"), 0);
    EXPECT_EQ(Count("tbCategory", "CategoryDescription='Fresh Category'"), 0);
    // The names are new to the book, so the two counts above show whether anything written before
    // the failure was undone. An open store transaction here would also take in the saves that
    // follow.
    EXPECT_FALSE(DM().InStoreTransaction());
    // The entry stays, so the user can put it right.
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    EXPECT_EQ(w->txtAmt->text(), QLatin1String(c.amount));
    EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Fresh Payee"));
    EXPECT_EQ(w->cmbPayee->findText(QStringLiteral("Fresh Payee")), -1);
    Click(w->btnCancel);
  }
  // Tillwick goes on: a good save afterwards is stored.
  Enter(QDate(2023, 5, 5), QStringLiteral("Fresh Payee"), QString(), QStringLiteral("5"));
  Save();
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(DM().InStoreTransaction());
}

TEST_F(TEntryTest, TheFirstAndLastDaysOfTheYearsAreSaved) {
  Start();
  // The outermost accepted dates. One day further on either side, 31 December 1949 or 1 January
  // 2501, is refused in the previous test.
  for (const QDate day : {QDate(1950, 1, 1), QDate(2500, 12, 31)}) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
    Enter(day, QStringLiteral("Edge Payee"), QString(), QStringLiteral("5"));
    prompt->Clear();
    Save();
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
    EXPECT_EQ(Stored(w->CurrentTransaction()).TransactionDate, day);
  }
  // The condition "1" is true for every row, so this counts the whole table.
  EXPECT_EQ(Count("tbTransactions", "1"), 2);
}

// ---------------------------------------------------------------- delete and mark

TEST_F(TEntryTest, NothingSelectedLeavesNoStoreTransactionOpenAndALaterSaveSurvivesReopening) {
  Start(6, 2031);  // an empty month: no current transaction
  ASSERT_EQ(w->CurrentTransaction(), -1);
  // Delete is among them: with nothing current it has to stop before its question, for which no
  // answer has been prepared.
  for (QAction* a : {w->DeleteTransaction1, w->MarkAsUnset, w->MarkAsCleared1, w->MarkedAsCleared1,
                     w->MarkasReconciled1}) {
    prompt->Clear();
    a->trigger();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."}) << a->objectName().toStdString();
    // A store transaction left open by the early return would swallow the later save, which would
    // look stored until the file was closed. The reopening at the end of this test is there to
    // catch that.
    EXPECT_FALSE(DM().InStoreTransaction());
  }
  Enter(QDate(2031, 6, 9), QStringLiteral("Kept"), QString(), QStringLiteral("42"));
  Save();
  const std::int32_t id = w->CurrentTransaction();
  ASSERT_GT(id, 0);
  EXPECT_FALSE(DM().InStoreTransaction());
  // Closed and opened again, the file holds it.
  DM().CloseConnection();
  // A new connection sees only what was committed, whereas the old one would also have shown
  // unfinished work.
  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(Stored(id).Amount, Money::Parse("-42"));
}

TEST_F(TEntryTest, DeleteAsksAndReloadsAShortRegister) {
  const auto first = Add(QDate(2023, 5, 1), "-1");
  const auto last = Add(QDate(2023, 5, 2), "-2");
  Start();
  ASSERT_EQ(w->CurrentTransaction(), last);

  prompt->Clear();
  prompt->AnswerNo();
  w->DeleteTransaction1->trigger();
  // The number in the question is that of the row about to go, so the user can compare it with the
  // panel.
  EXPECT_EQ(prompt->Texts(), QStringList{QStringLiteral("Delete Transaction [%1]?").arg(last)});
  EXPECT_TRUE(TransactionExists(last));
  // Declining must close whatever the command had begun, just as a completed deletion does.
  EXPECT_FALSE(DM().InStoreTransaction());

  prompt->AnswerYes();
  Tool(w->tbDelete);
  EXPECT_FALSE(TransactionExists(last));
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  // Loaded again: one row left, none current (the cursor already stands on it).
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 1);
  EXPECT_EQ(w->RegisterModel()->RowOf(first), 0);
  EXPECT_EQ(w->CurrentTransaction(), -1);
  EXPECT_TRUE(w->txtTrnNumber->text().isEmpty());
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ -1.00"));
}

TEST_F(TEntryTest, DeleteInALongRegisterKeepsTheRowsAndTheDeletedIdIsNothingSelected) {
  std::vector<std::int32_t> ids;
  // Thirty rows make the register long enough to show the other way of deleting, in which the rows
  // stay loaded. The remainder by 28 gives days 1 to 28 and then 1 and 2 again, so all of them
  // fall in May.
  for (int i = 0; i < 30; ++i) ids.push_back(Add(QDate(2023, 5, 1 + i % 28), "-1"));
  Start();
  const std::int32_t current = w->CurrentTransaction();
  ASSERT_NE(current, -1);
  prompt->AnswerYes();
  Tool(w->tbDelete);
  TRegisterModel* m = w->RegisterModel();
  EXPECT_EQ(m->TransactionCount(), 29);
  EXPECT_EQ(m->RowOf(current), -1);
  // 29 payments of 1 remain, so the last balance is -29. The balances have to be worked out again
  // even though the register is not loaded afresh.
  EXPECT_EQ(m->CellText(m->rowCount() - 1, M::colBalance), QStringLiteral("-29.00"));
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ -29.00"));
  // The current transaction keeps the deleted id: later commands find nothing.
  EXPECT_EQ(w->CurrentTransaction(), current);
  prompt->Clear();
  // Both commands look the kept id up in the store and find no row, so they report it instead of
  // acting on a neighbouring one. Delete does not ask its question either.
  w->MarkasReconciled1->trigger();
  w->DeleteTransaction1->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList({"Nothing Selected.", "Nothing Selected."}));
  EXPECT_EQ(RowCount(), 29);
}

TEST_F(TEntryTest, MarkCommandsStoreTheirStatusAndChangeNothingWhileEntering) {
  Add(QDate(2023, 5, 1), "-1");
  const auto id = Add(QDate(2023, 5, 2), "-2");
  Start();
  ASSERT_EQ(w->CurrentTransaction(), id);
  struct Case {
    // A pointer to member: the loop applies it to the window to get the action. The other fields
    // are the shortcut letter, the text stored, the letter shown in the status column and the
    // position in the cmbReconciled list.
    QAction* TfrmMain::*command;
    Qt::Key key;
    const char* status;
    const char* column;
    int item;
  };
  const Case cases[] = {
      {&TfrmMain::MarkAsCleared1, Qt::Key_V, "Void", "V", 1},
      {&TfrmMain::MarkedAsCleared1, Qt::Key_C, "Cleared", "C", 2},
      {&TfrmMain::MarkasReconciled1, Qt::Key_R, "Reconciled", "R", 3},
      {&TfrmMain::MarkAsUnset, Qt::Key_X, " ", " ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The menu item, then its key on the register.
    (w.get()->*c.command)->trigger();
    EXPECT_EQ(Stored(id).Status, QLatin1String(c.status));
    // Row 1, because the marked transaction is dated a day after the other.
    EXPECT_EQ(w->RegisterModel()->CellText(1, M::colStatus), QLatin1String(c.column));
    EXPECT_EQ(w->cmbReconciled->currentIndex(), c.item);
    EXPECT_FALSE(DM().InStoreTransaction());
    // Overwrites what the menu item has just stored. Without this the check after the key press
    // would pass even if the key did nothing.
    DM().Exec("UPDATE tbTransactions SET Status='?'");
    QTest::keyClick(w->strGridTransactions, c.key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Stored(id).Status, QLatin1String(c.status));
  }
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);

  // While a new transaction is entered nothing is current.
  Tool(w->tbNew);
  // Removes the announcement of the new entry, which would not matter to BarTexts(0) but keeps the
  // record to this one command.
  prompt->Clear();
  w->MarkedAsCleared1->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."});
  EXPECT_EQ(Stored(id).Status, QStringLiteral(" "));
  Click(w->btnCancel);
  // While one is edited the command changes nothing either.
  Tool(w->tbEdit);
  ASSERT_EQ(w->EditMode(), TEditMode::Edit);
  // Unlike a new entry, an edit does have a stored row behind it. The mark must still not be
  // written, or it would change the row underneath the values the user is editing.
  w->MarkasReconciled1->trigger();
  EXPECT_EQ(Stored(id).Status, QStringLiteral(" "));
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_FALSE(DM().InStoreTransaction());
}

TEST_F(TEntryTest, MarkingAfterARateChangeStoresTheNewRate) {
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  const auto id = Add(QDate(2023, 5, 1), "-3", QStringLiteral("Euro Account"));
  Add(QDate(2023, 5, 2), "-4", QStringLiteral("Euro Account"));
  Start();
  Choose(w->cmbAccounts, QStringLiteral("Euro Account"));
  // Both rows were stored while the rate was 1.5. Changing the currency afterwards leaves their
  // own copy of the rate alone; marking rewrites the row and takes the currency's rate of that
  // moment, 1.25.
  DM().Exec("UPDATE tbCurrency SET CurrencyRate=1.25 WHERE InternationalCurrencySymbol='EUR'");
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(w->RegisterModel()->index(0, 1)).center());
  // The click chose the earlier row, since the register does not open on it when there are two.
  ASSERT_EQ(w->CurrentTransaction(), id);
  w->MarkedAsCleared1->trigger();
  EXPECT_DOUBLE_EQ(Stored(id).CurrencyRate, 1.25);
}

// ---------------------------------------------------------------- the calculator

class TCalcEntryTest : public TEntryTest {
 protected:
  // The calculator's state has to be reset separately, as it is not tied to one form. The tests
  // below reset it again before each case, so that a pending operation cannot reach the next one.
  void SetUp() override {
    TEntryTest::SetUp();
    ResetCalcState();
  }
  // Opens the calculator on the amount box, runs `keys` in it and reports
  // what it showed just before it closed.
  QString Calculate(const std::function<void(TCalcForm*)>& keys) {
    // The handler is registered first and the click comes after, because the click returns only
    // when the calculator has closed. By then the text has been copied into `display`.
    QString display;
    WhenModal<TCalcForm>([&, keys](TCalcForm* calc) {
      // Placed over the amount box: its left edge, 100 pixels above it.
      EXPECT_EQ(calc->pos(), w->txtAmt->mapToGlobal(QPoint(0, 0)) - QPoint(0, 100));
      EXPECT_EQ(calc->DisplayFormat, QStringLiteral("0.00"));
      keys(calc);
      // Read while the form still exists. This works after an Enter or Esc inside `keys` as well,
      // since those close the form but the handler is still running on it.
      display = calc->Text();
      // Some key sequences close the calculator themselves. For the others it has to be closed
      // here, or the click that opened it would never return.
      if (calc->isVisible()) calc->close();
    });
    Click(w->btnCalculator);
    return display;
  }
};

TEST_F(TCalcEntryTest, WorkedExamplesComeBackIntoTheAmountBox) {
  Start();
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("100.00"));
  struct Case {
    const char* name;
    const char* start;
    std::function<void(TCalcForm*)> keys;
    const char* shown;
    const char* amount;
  };
  // `start` is put into the amount box, `shown` is the calculator's last text and `amount` what
  // the box holds afterwards. The two differ where the result is refused or has to be shortened.
  const Case cases[] = {
      {"+ 2 5 = and Return", "100.00",
       [](TCalcForm* c) {
         QTest::keyClicks(c->Entry, "+25");
         Click(c->Equal);
         EXPECT_EQ(c->Entry->text(), QStringLiteral("125.00"));
         // Equal only computes and leaves the window open; this button then closes it and hands
         // the result over.
         Click(c->ExitButton);
       },
       "125.00", "125.00"},
      {"* 3 Enter", "100.00",
       [](TCalcForm* c) {
         // Enter does both steps at once: it computes 100 * 3 and closes the window.
         QTest::keyClicks(c->Entry, "*3");
         QTest::keyClick(c->Entry, Qt::Key_Return);
         EXPECT_FALSE(c->isVisible());
       },
       "300.00", "300.00"},
      {"Esc brings back the opening text", "50.00",
       [](TCalcForm* c) {
         // The pending +7 is dropped, so 50.00 comes back and not 57.00.
         QTest::keyClicks(c->Entry, "+7");
         QTest::keyClick(c->Entry, Qt::Key_Escape);
       },
       "50.00", "50.00"},
      {"+ twice adds once", "100.00",
       [](TCalcForm* c) {
         // The second press must not add the displayed number to itself: the sum is 100 + 5 = 105,
         // where a repeated addition would have started from 200.
         Click(c->Plus);
         Click(c->Plus);
         Click(c->Five);
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "105.00", "105.00"},
      {"division by zero", "8",
       [](TCalcForm* c) {
         // The display keeps the 8, now written with two decimals, and no error dialog may appear.
         QTest::keyClicks(c->Entry, "/0");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "8.00", "8.00"},
      {"a result too long for the box is refused", "999999999",
       [](TCalcForm* c) {
         // 999999999 * 99 = 98999999901 has eleven digits before the point. Even without its
         // decimals it exceeds the ten characters of the box, so the old amount stays.
         QTest::keyClicks(c->Entry, "*99");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "98999999901.00", "999999999"},
      {"trailing zeros make room", "9999999",
       [](TCalcForm* c) {
         // 9999999 * 99 = 989999901, shown as 989999901.00 with twelve characters. Dropping the
         // ".00" leaves nine, which fit.
         QTest::keyClicks(c->Entry, "*99");
         Click(c->Equal);
         Click(c->ExitButton);
       },
       "989999901.00", "989999901"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCalcState();
    w->txtAmt->setText(QLatin1String(c.start));
    prompt->Clear();
    EXPECT_EQ(Calculate(c.keys), QLatin1String(c.shown));
    EXPECT_EQ(w->txtAmt->text(), QLatin1String(c.amount));
    // A result that is not negative never changes the type of the transaction.
    EXPECT_EQ(w->tbPayReceive->currentIndex(), 0);
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    // Taken from the case's name, so a case that expects the message must have "refused" in its
    // name and the others must not.
    const bool refused = QLatin1String(c.name).contains(QLatin1String("refused"));
    EXPECT_EQ(prompt->BarTexts(0),
              refused ? QStringList{"The result is too large for the amount box."} : QStringList{});
  }
}

TEST_F(TCalcEntryTest, ANegativeResultChangesTheTypeAfterAsking) {
  Start();
  const auto negativeTwenty = [](TCalcForm* c) {
    // The leading 0 starts a new number in place of the amount taken from the box, so the result
    // is 0 - 20 = -20 whatever the box held.
    QTest::keyClicks(c->Entry, "0-20");
    Click(c->Equal);
    EXPECT_EQ(c->Entry->text(), QStringLiteral("-20.00"));
    Click(c->ExitButton);
  };
  struct Case {
    int tab;
    bool yes;
    int tabAfter;
    const char* amountAfter;
    const char* question;
  };
  const char* toReceive = "Do you wish to change transaction type from Pay/Buy transaction to a Receive/Sell transaction?";
  const char* toPay = "Do you wish to change transaction type from Receive/Sell to a Pay/Buy transaction transaction?";
  // On Yes the type is switched and the sign dropped: -20 on "Pay / Buy" becomes 20.00 on "Receive
  // / Sell", and the other way round. On No both the tab and the old 7.00 stay. A minus never
  // reaches the box on these two tabs, in line with the key filter.
  const Case cases[] = {
      {0, false, 0, "7.00", toReceive},
      {0, true, 1, "20.00", toReceive},
      {1, false, 1, "7.00", toPay},
      {1, true, 0, "20.00", toPay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + (c.yes ? " yes" : " no"));
    ResetCalcState();
    Tool(w->tbNew);
    Tab(c.tab);
    Type(w->txtAmt, QStringLiteral("7.00"));
    prompt->Clear();
    // Prepared before the calculator is opened, because the question is asked while its result is
    // being taken over.
    if (c.yes) prompt->AnswerYes(); else prompt->AnswerNo();
    Calculate(negativeTwenty);
    EXPECT_EQ(prompt->Texts(), QStringList{QLatin1String(c.question)});
    EXPECT_EQ(w->tbPayReceive->currentIndex(), c.tabAfter);
    EXPECT_EQ(w->txtAmt->text(), QLatin1String(c.amountAfter));
    // The colour has to follow a type changed by the program just as it follows a click on the
    // tab.
    const QColor colour = c.tabAfter == 0 ? QColor(166, 202, 240) : QColor(192, 220, 192);
    EXPECT_EQ(w->txtAmt->palette().color(QPalette::Base), colour);
    Click(w->btnCancel);
  }

  // On "Transfer" a negative result is refused and nothing changes.
  ResetCalcState();
  Tool(w->tbNew);
  Tab(2);
  Type(w->txtAmt, QStringLiteral("7.00"));
  prompt->Clear();
  Calculate(negativeTwenty);
  // No question here: there is no opposite type to change to, so the result is turned down at
  // once.
  EXPECT_EQ(prompt->Texts(), QStringList{"A transfer cannot be a negative amount"});
  EXPECT_EQ(w->tbPayReceive->currentIndex(), 2);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("7.00"));
  // A positive result on "Transfer" is taken as it is.
  Calculate([](TCalcForm* c) {
    // Works on the 7.00 that the refusal left in the box, hence 8.00.
    QTest::keyClicks(c->Entry, "+1");
    Click(c->Equal);
    Click(c->ExitButton);
  });
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("8.00"));
}

// ---------------------------------------------------------------- Setup and Options menus

TEST_F(TEntryTest, SetupMenuOpensEachListInsideAStoreTransactionAndReloadsTheRegister) {
  Start();
  // Currencies: the list is up inside a store transaction; afterwards the register is loaded again.
  std::int32_t added = 0;
  WhenModal<TfrmCurrencyEdit>([&](TfrmCurrencyEdit* list) {
    EXPECT_TRUE(DM().InStoreTransaction());
    // Written to the store while the list is up, past the register. The row can turn up in the
    // register afterwards only if that is loaded again.
    added = Add(QDate(2023, 5, 10), "-6");
    Click(list->btnClose);
  });
  w->Currencylist1->trigger();
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_GE(w->RegisterModel()->RowOf(added), 0);
  // Closing the list has to commit the store transaction. Had it been rolled back, this row would
  // have vanished with it.
  EXPECT_TRUE(TransactionExists(added));

  // Categories: the item list in category mode.
  QString caption;
  WhenModal<TfrmEditForm>([&](TfrmEditForm* list) {
    // One window class serves both categories and payees, so the caption is what tells which mode
    // was opened.
    caption = list->windowTitle();
    EXPECT_TRUE(DM().InStoreTransaction());
    Click(list->btnClose);
  });
  w->Categories1->trigger();
  EXPECT_EQ(caption, QStringLiteral("Edit Category"));
  EXPECT_FALSE(DM().InStoreTransaction());

  // Payees: an item made in the editor is listed and selected in the panel.
  WhenModal<TfrmEditForm>([&](TfrmEditForm* list) {
    caption = list->windowTitle();
    // Nested, because two modal windows are open at once. The handler for the inner one is
    // registered before btnNew is clicked; that click returns only when the item window has
    // closed, and the list can be closed next.
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      QTest::keyClicks(d->edtName, "Plumber");
      Click(d->btnOK);
    });
    Click(list->btnNew);
    Click(list->btnClose);
  });
  w->PAyee1->trigger();
  EXPECT_EQ(caption, QStringLiteral("Edit Payee"));
  EXPECT_EQ(Count("tbPayee", "PayeeName='Plumber'"), 1);
  // The panel's own list has to be filled again after the window closes, not just the table behind
  // it.
  EXPECT_NE(w->cmbPayee->findText(QStringLiteral("Plumber")), -1);
  EXPECT_FALSE(DM().InStoreTransaction());

  // While a transaction is being entered the lists open too, and the entry
  // under way is kept (the register follows when it is saved or cancelled).
  Enter(QDate(2023, 5, 11), QStringLiteral("Plumber"), QString(), QStringLiteral("64"));
  WhenModal<TfrmCurrencyEdit>([](TfrmCurrencyEdit* list) { Click(list->btnClose); });
  w->Currencylist1->trigger();
  // The reload that usually follows a list must wait here, since loading the register would empty
  // the panel under the user. The save at the end shows that the entry was still complete.
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("64"));
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Plumber"));
  Save();
  EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-64"));
}

TEST_F(TEntryTest, PayeeButtonWhileEnteringSelectsTheNewItemAndKeepsTheEntry) {
  AddCategory(QStringLiteral("Repairs"));
  Start();
  Enter(QDate(2023, 5, 3), QStringLiteral("Somebody"), QStringLiteral("Repairs"), QStringLiteral("80"));
  WhenModal<TfrmEditForm>([](TfrmEditForm* list) {
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      QTest::keyClicks(d->edtName, "Electrician");
      Click(d->btnOK);
    });
    Click(list->btnNew);
    Click(list->btnClose);
  });
  Click(w->btnPayee1);
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  // The new item takes the place of the typed "Somebody", which was never stored, while category
  // and amount are left as they were.
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Electrician"));
  EXPECT_EQ(w->cmbCategory->currentText(), QStringLiteral("Repairs"));
  EXPECT_EQ(w->txtAmt->text(), QStringLiteral("80"));

  // Renaming the category in the editor keeps it selected under its new name.
  WhenModal<TfrmEditForm>([](TfrmEditForm* list) {
    const auto found = list->lstItems->findItems(QStringLiteral("Repairs"), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    list->lstItems->setCurrentItem(found.first());
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      // With the old name selected, the typed text replaces it.
      d->edtName->selectAll();
      QTest::keyClicks(d->edtName, "Home Repairs");
      Click(d->btnOK);
    });
    Click(list->btnRename);
    Click(list->btnClose);
  });
  Click(w->btnCategory1);
  EXPECT_EQ(w->cmbCategory->currentText(), QStringLiteral("Home Repairs"));
  EXPECT_EQ(w->cmbPayee->currentText(), QStringLiteral("Electrician"));
  Save();
  // Both fields are read from the store, so this shows that the names chosen through the editors
  // are saved and not only displayed.
  const TTransaction t = Stored(w->CurrentTransaction());
  EXPECT_EQ(t.PayeeName, QStringLiteral("Electrician"));
  EXPECT_EQ(t.CategoryDescription, QStringLiteral("Home Repairs"));
}

TEST_F(TEntryTest, RenamingTheSelectedAccountKeepsItSelected) {
  const auto id = Add(QDate(2023, 5, 7), "-5");
  Start();
  // Only prepares the handlers; the caller opens the account list afterwards, by button or by
  // menu. That is why `from` and `to` are captured by value: the handlers run when this function
  // has already returned. The inner handler is registered before btnEdit is clicked for the same
  // reason as with the item window.
  const auto rename = [](const char* from, const char* to) {
    WhenModal<TfrmAccountSetup>([from, to](TfrmAccountSetup* list) {
      const auto found = list->lstItems->findItems(QLatin1String(from), Qt::MatchExactly, 0);
      ASSERT_EQ(found.size(), 1);
      list->lstItems->setCurrentItem(found.first());
      WhenModal<TfrmAccountEdit>([to](TfrmAccountEdit* d) {
        d->txtAccountDescription->selectAll();
        QTest::keyClicks(d->txtAccountDescription, QLatin1String(to));
        Click(d->btnSave);
      });
      Click(list->btnEdit);
      Click(list->btnClose);
    });
  };
  rename("Cash", "Wallet");
  Click(w->btnNewAccount);
  EXPECT_EQ(w->cmbAccounts->currentText(), QStringLiteral("Wallet"));
  // The list is sorted again after the rename, which moves the account from the first place to the
  // second. A selection kept by position would now point at Savings.
  EXPECT_EQ(Entries(w->cmbAccounts), QStringList({"Savings", "Wallet"}));
  // The transactions stay with the renamed account, and its balance is unchanged.
  EXPECT_GE(w->RegisterModel()->RowOf(id), 0);
  EXPECT_EQ(w->lblAccountStatus->text(), QStringLiteral("$ -5.00"));
  EXPECT_FALSE(DM().InStoreTransaction());

  // The menu item does the same; renaming another account leaves the selection alone.
  rename("Savings", "Rainy Day");
  w->Accounts1->trigger();
  EXPECT_EQ(w->cmbAccounts->currentText(), QStringLiteral("Wallet"));
  EXPECT_EQ(Entries(w->cmbAccounts), QStringList({"Rainy Day", "Wallet"}));
  Tool(w->tbNew);
  Tab(2);
  // The transfer list takes up the new name too, and the shown account is left out under the name
  // "Wallet".
  EXPECT_EQ(Entries(w->cmbTransferTo), QStringList{"Rainy Day"});
}

TEST_F(TEntryTest, OptionsMenuRefusesWhileEnteringAndReloadsAfterwards) {
  Start();
  Tool(w->tbNew);
  prompt->Clear();
  w->Programoptions1->trigger();  // no window shows: the test would hang otherwise
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList{"Please Save or Cancel the current transaction to change program options."});
  Click(w->btnCancel);

  // Three decimals, saved in the window, are in force in the register at once.
  Add(QDate(2023, 5, 8), "-1.5");
  WhenModal<TfrmOptions>([](TfrmOptions* o) {
    // One step up takes the number of decimals from 2 to 3.
    Click(o->UpDown1->btnUp);
    Click(o->btnOK);
  });
  prompt->AnswerYes();  // "save the settings?"
  w->Programoptions1->trigger();
  EXPECT_EQ(DM().Digits(), 3);
  EXPECT_EQ(w->RegisterModel()->CellText(0, M::colPay), QStringLiteral("1.500"));
  // The reload after the options must bring back the account that was selected before.
  EXPECT_EQ(w->cmbAccounts->currentText(), QStringLiteral("Cash"));

  // Password protection: set, then removed by an empty answer.
  prompt->Clear();
  // One password is queued for the first call. The second call finds none waiting, which amounts
  // to the empty answer.
  prompt->passwords.push_back(QStringLiteral("s3cret"));
  w->Passwordprotectthisfile1->trigger();
  // Only whether something is stored is checked, not its form.
  EXPECT_FALSE(ReadSetting(SettingColumn::Password).isEmpty());
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Password has been set"});
  prompt->Clear();
  w->Passwordprotectthisfile1->trigger();
  EXPECT_TRUE(ReadSetting(SettingColumn::Password).isEmpty());
  // Removal reports twice, first that the password has been set and then that it has been removed.
  // The record was cleared in between, so the first message does not stem from the earlier call.
  EXPECT_EQ(prompt->BarTexts(0), QStringList({"Password has been set", "Password has been removed"}));
}

// ---------------------------------------------------------------- screenshots

// Pictures of the panel in each type and mode for a person to look at (only
// when TW_SHOTS_DIR names a folder).
TEST_F(TCalcEntryTest, Screenshots) {
  const QString shots = qEnvironmentVariable("TW_SHOTS_DIR");
  if (shots.isEmpty()) GTEST_SKIP() << "TW_SHOTS_DIR not set";
  QDir().mkpath(shots);
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  AddPayee(QStringLiteral("Greengrocer"));
  AddCategory(QStringLiteral("Groceries"));
  Add(QDate(2024, 2, 28), "2500");
  // Twelve rows on the odd days from 1 to 23. For i = 3, 7 and 11 the remainder by 4 is 3, which
  // gives a receipt of 310.25; the other nine are payments of 23.40.
  for (int i = 0; i < 12; ++i)
    Add(QDate(2024, 3, 1 + 2 * i), i % 4 == 3 ? "310.25" : "-23.40", QStringLiteral("Cash"),
        QStringLiteral("Greengrocer"), QStringLiteral("Groceries"));
  // Dated the 27th, after all the rows above, so the register opens on the transfer and the first
  // picture shows it in the panel.
  InsertTransaction(Transfer(QStringLiteral("Cash"), 3, QDate(2024, 3, 27), "200"));
  Start(3, 2024);
  tw::SetTimeScale(1.0);  // the bar stays up for the picture
  w->resize(1000, 700);
  const auto shot = [&](const QString& name) {
    // Lets pending layout and painting finish, so the picture shows the state the user would see.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/entry_") + name + QStringLiteral(".png")));
  };
  shot(QStringLiteral("browse_transfer"));
  Tool(w->tbNew);
  Type(w->cmbPayee, QStringLiteral("Greengrocer"));
  Type(w->txtAmt, QStringLiteral("12.50"));
  shot(QStringLiteral("new_pay"));
  Tab(1);
  shot(QStringLiteral("new_receive"));
  Tab(2);
  Choose(w->cmbTransferTo, QStringLiteral("Euro Account"));
  shot(QStringLiteral("new_transfer"));
  Tab(0);
  // An empty amount makes the save fail on purpose, to get a refusal on the bar for the picture.
  w->txtAmt->clear();
  Save();
  shot(QStringLiteral("refused_blank"));
  // Called directly so that the pictures do not have to wait for the timer.
  w->WarningTimerTimer();
  Click(w->btnCancel);
  // Row 2 is the payment of 5 March. The current row could not be used, since a transfer is
  // refused by Edit.
  QTest::mouseClick(w->strGridTransactions->viewport(), Qt::LeftButton, {},
                    w->strGridTransactions->visualRect(w->RegisterModel()->index(2, 1)).center());
  Tool(w->tbEdit);
  shot(QStringLiteral("edit_pay"));
  // The calculator over the amount box, drawn into the window's picture.
  WhenModal<TCalcForm>([&](TCalcForm* calc) {
    QTest::keyClicks(calc->Entry, "+2");
    QApplication::processEvents();
    // grab() takes only the main window. The calculator is a window of its own, so it is grabbed
    // separately and drawn at its offset from the main window's corner.
    QPixmap picture = w->grab();
    QPainter p(&picture);
    p.drawPixmap(calc->pos() - w->mapToGlobal(QPoint(0, 0)), calc->grab());
    // Painting has to be finished before the pixmap is saved.
    p.end();
    EXPECT_TRUE(picture.save(shots + QStringLiteral("/entry_calculator.png")));
    // Esc leaves the amount as it was, so the save below stores the payment unchanged.
    QTest::keyClick(calc->Entry, Qt::Key_Escape);
  });
  Click(w->btnCalculator);
  Save();
  shot(QStringLiteral("saved"));
}
