// The register: the main window's month panel, row selection, warning bar
// and register modes, driven as a user would.
#include "ui/ucontrast.h"
#include "register/mainfixture.h"
#include "ui/uregistermodel.h"
#include "common/registerrows.h"
#include "store/uclock.h"
#include "store/uprompt.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using M = TRegisterModel;

using registerrows::Background;
using registerrows::Row;

}  // namespace

// ---------------------------------------------------------------- the window

TEST_F(TMainTest, RegisterShowsTheMonthInDateAndNumberOrderWithRunningBalances) {
  AddPayee(QStringLiteral("Shop"));
  AddCategory(QStringLiteral("Food"));
  Add(QDate(2023, 4, 30), "100");  // before the month: the opening balance
  const auto a = Add(QDate(2023, 5, 20), "-10.00", QStringLiteral("Cash"), QStringLiteral("Shop"),
                     QStringLiteral("Food"));
  // Added after the first entry but dated earlier, so the order of insertion cannot pass for the
  // order by date.
  const auto b = Add(QDate(2023, 5, 3), "5.00");
  const auto c = Add(QDate(2023, 5, 20), "-2.50");
  Add(QDate(2023, 5, 10), "7", QStringLiteral("Savings"));  // another account
  // Outside the month's rows but inside the account's total: 92.50 - 1000 gives the -907.50 of the
  // balance label.
  Add(QDate(2023, 6, 1), "-1000");                          // a later month

  auto w = StartOnBook();
  ASSERT_FALSE(w->EndRequested());
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Cash"));
  w->SetMonth(5, 2023);
  TRegisterModel* m = w->RegisterModel();
  ASSERT_EQ(m->rowCount(), 3);
  // The date decides first, then the number: b is of 3 May, while a and c share 20 May and a has
  // the lower number. Starting from the opening 100, the balances are 100 + 5 = 105, 105 - 10 = 95
  // and 95 - 2.50 = 92.50.
  const std::int32_t order[] = {b, a, c};
  const char* balances[] = {"105.00", "95.00", "92.50"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(m->CellText(r, M::colNumber), QString::number(order[r]));
    EXPECT_EQ(m->CellText(r, M::colBalance), QLatin1String(balances[r]));
  }
  EXPECT_EQ(m->CellText(1, M::colPayee), QStringLiteral("Shop"));
  EXPECT_EQ(m->CellText(1, M::colCategory), QStringLiteral("Food"));
  // The balance label counts every row of the account, whatever its date.
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ -907.50"));
  EXPECT_EQ(w->Entry()->lblAmount->text(), QStringLiteral("&Amount $"));
  EXPECT_FALSE(FindControl<QTableView>(*w, "strGridTransactions")->isHidden());
  EXPECT_TRUE(FindControl<QLabel>(*w, "lblNoTransactions")->isHidden());

  // The month's last transaction is current, highlighted and in the panel.
  EXPECT_EQ(w->CurrentTransaction(), c);
  EXPECT_EQ(Background(*m, 2), QGuiApplication::palette().color(QPalette::Highlight));
  EXPECT_EQ(w->Entry()->txtTrnNumber->text(), QString::number(c));
  // The stored amount is -2.50. The panel shows it without its sign, and the first tab, index 0,
  // says that the money went out.
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("2.50"));
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 0);
  EXPECT_EQ(w->Entry()->TrnDate->date(), QDate(2023, 5, 20));

  // Clicking a row makes it current.
  userhand::ClickRow(FindControl<QTableView>(*w, "strGridTransactions"), 1);
  EXPECT_EQ(w->CurrentTransaction(), a);
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Shop"));
  EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QStringLiteral("Food"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("10.00"));

  // Another account through the account list.
  FindControl<QComboBox>(*w, "cmbAccounts")
      ->setCurrentIndex(
          FindControl<QComboBox>(*w, "cmbAccounts")->findText(QStringLiteral("Savings")));
  // Only the 7 of the other account is left, which also shows that the rows of Cash are gone from
  // the model.
  ASSERT_EQ(m->TransactionCount(), 1);
  EXPECT_EQ(m->CellText(0, M::colReceive), QStringLiteral("7.00"));
  // An account cannot be its own transfer target, so the shown one is missing from the list.
  // findText gives -1 for a text it does not find.
  EXPECT_EQ(w->Entry()->cmbTransferTo->findText(QStringLiteral("Savings")), -1);
  EXPECT_NE(w->Entry()->cmbTransferTo->findText(QStringLiteral("Cash")), -1);
}

// Covers the two cases in which showing a month leaves no transaction current, unlike a fuller
// month, where the last one is chosen at once.
TEST_F(TMainTest, EmptyMonthAndMonthWithOneTransaction) {
  Add(QDate(2023, 4, 2), "100");
  const auto only = Add(QDate(2023, 7, 4), "-3");
  auto w = StartOnBook();

  // An empty month: the label, no current transaction, the opening balance
  // written into the hidden grid's one row.
  w->SetMonth(6, 2023);
  EXPECT_TRUE(FindControl<QTableView>(*w, "strGridTransactions")->isHidden());
  EXPECT_FALSE(FindControl<QLabel>(*w, "lblNoTransactions")->isHidden());
  EXPECT_EQ(FindControl<QLabel>(*w, "lblNoTransactions")->text(),
            QStringLiteral("No Transactions are present in this account or during this month."));
  // The one row holds the opening balance and no transaction, so rowCount() does not tell whether
  // a month is empty; TransactionCount() does.
  EXPECT_EQ(w->RegisterModel()->rowCount(), 1);
  EXPECT_EQ(w->RegisterModel()->CellText(0, M::colBalance), QStringLiteral("100.00"));
  // -1 stands for no current transaction.
  EXPECT_EQ(w->CurrentTransaction(), -1);
  EXPECT_FALSE(FindControl<QAction>(*w, "tbEdit")->isEnabled());
  EXPECT_FALSE(FindControl<QAction>(*w, "tbDelete")->isEnabled());

  // One transaction: shown, but none current until the user selects it.
  w->SetMonth(7, 2023);
  EXPECT_FALSE(FindControl<QTableView>(*w, "strGridTransactions")->isHidden());
  // The actions follow the presence of transactions in the month, not the selection: here they are
  // enabled while nothing is current.
  EXPECT_TRUE(FindControl<QAction>(*w, "tbEdit")->isEnabled());
  EXPECT_EQ(w->CurrentTransaction(), -1);
  EXPECT_TRUE(w->Entry()->txtTrnNumber->text().isEmpty());
  // With nothing current, the row keeps its plain cream background instead of the highlight.
  EXPECT_EQ(Background(*w->RegisterModel(), 0), QColor(255, 251, 240));
  userhand::ClickRow(FindControl<QTableView>(*w, "strGridTransactions"), 0);
  EXPECT_EQ(w->CurrentTransaction(), only);
  EXPECT_EQ(w->Entry()->txtTrnNumber->text(), QString::number(only));
}

TEST_F(TMainTest, MonthPanelStepsWithinTheYearsOfTheList) {
  auto w = StartOnBook();
  // Both ends are in the list: 2500 - 1950 + 1 = 551 years.
  ASSERT_EQ(FindControl<QComboBox>(*w, "edtYears")->count(), 551);
  EXPECT_EQ(FindControl<QComboBox>(*w, "edtYears")->itemText(0), QStringLiteral("1950"));
  EXPECT_EQ(FindControl<QComboBox>(*w, "edtYears")->itemText(550), QStringLiteral("2500"));
  const QDate today = QDate::currentDate();
  EXPECT_EQ(w->ShownMonth(), today.month());
  EXPECT_EQ(w->ShownYear(), QString::number(today.year()));

  struct Case {
    // month and year are where the window is put, the expect pair is where one click on the button
    // must lead.
    int month, year;
    const char* button;
    int expectMonth, expectYear;
  };
  // A step over the year's end changes both parts: 12/2023 forward gives 1/2024. In the first and
  // last year, the button that leads out of the range does nothing at all, so 6/2500 does not even
  // move on to July.
  const Case cases[] = {
      {12, 2499, "btnMoreDate", 1, 2500},  // into the last year
      {1, 2500, "btnMoreDate", 1, 2500},   // anywhere in 2500: nothing
      {6, 2500, "btnMoreDate", 6, 2500},
      {3, 1950, "btnLessDate", 3, 1950},  // anywhere in 1950: nothing
      {12, 1950, "btnLessDate", 12, 1950},
      {1, 1951, "btnLessDate", 12, 1950},  // into the first year
      {12, 2023, "btnMoreDate", 1, 2024},
      {5, 2023, "btnLessDate", 4, 2023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.month).arg(c.year).toStdString());
    // Each row sets its own starting month, so no row depends on where the one before it ended.
    w->SetMonth(c.month, c.year);
    QTest::mouseClick(FindControl<QPushButton>(*w, c.button), Qt::LeftButton);
    EXPECT_EQ(w->ShownMonth(), c.expectMonth);
    EXPECT_EQ(w->ShownYear(), QString::number(c.expectYear));
  }

  // "May" in the month menu shows May of the shown year, and loads it.
  const auto may = Add(QDate(2031, 5, 9), "-4");
  // Starts in January so that the menu has a month to change; the year must stay 2031.
  w->SetMonth(1, 2031);
  QAction* mayItem =
      FindControl<QMenu>(*w, "PopupMonths")->findChild<QAction*>(QStringLiteral("May1"));
  // findChild gives null when no child has that object name, and the next lines use the pointer.
  ASSERT_NE(mayItem, nullptr);
  EXPECT_EQ(mayItem->text(), QStringLiteral("May"));
  mayItem->trigger();
  EXPECT_EQ(w->ShownMonth(), 5);
  EXPECT_EQ(FindControl<QToolButton>(*w, "btnMonths")->text(), QStringLiteral("May"));
  EXPECT_EQ(w->ShownYear(), QStringLiteral("2031"));
  // The entry was added while the window was already open, so finding it in row 0 proves that the
  // menu read the month from the database again.
  EXPECT_EQ(w->RegisterModel()->RowOf(may), 0);

  // Choosing a year in the list loads that year's month.
  FindControl<QComboBox>(*w, "edtYears")
      ->setCurrentIndex(FindControl<QComboBox>(*w, "edtYears")->findText(QStringLiteral("2030")));
  // May 2031 had one transaction and May 2030 has none, so a count of 0 means that the new year
  // was really loaded.
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 0);

  QTest::mouseClick(FindControl<QPushButton>(*w, "btnToday"), Qt::LeftButton);
  EXPECT_EQ(w->ShownMonth(), today.month());
  EXPECT_EQ(w->ShownYear(), QString::number(today.year()));
}

TEST_F(TMainTest, TransferRowShowsInThePanelWithItsOtherAccount) {
  // The 2 is the number of the account "Savings", the name that the panel must show below. The
  // transfer is stored with a linked transaction, whose number is checked at the end.
  const auto id = InsertTransaction(Transfer(QStringLiteral("Cash"), 2, QDate(2023, 3, 3), "25"));
  auto w = StartOnBook();
  w->SetMonth(3, 2023);
  ASSERT_EQ(w->RegisterModel()->TransactionCount(), 1);
  EXPECT_EQ(w->RegisterModel()->CellText(0, M::colTransfer), QStringLiteral("T"));
  userhand::ClickRow(FindControl<QTableView>(*w, "strGridTransactions"), 0);
  EXPECT_EQ(w->CurrentTransaction(), id);
  // Index 2 is the transfer tab. It brings up the target account with its label and turns the text
  // of the save button into "Transfer".
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 2);
  EXPECT_EQ(w->Entry()->cmbTransferTo->currentText(), QStringLiteral("Savings"));
  EXPECT_FALSE(w->Entry()->cmbTransferTo->isHidden());
  EXPECT_FALSE(w->Entry()->lblTransferText->isHidden());
  EXPECT_EQ(w->Entry()->btnSave->text(), QStringLiteral("Transfer"));
  // A transfer keeps its sign in the amount box, unlike a payment: -25.00 here, while a payment of
  // -2.50 is shown as 2.50.
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("-25.00"));
  // The expected number is read back from the stored transaction, so the panel is compared with
  // the database and not with itself.
  TTransaction t;
  ASSERT_TRUE(FetchTransaction(id, t));
  EXPECT_EQ(w->Entry()->txtOtherTransactionNo->text(), QString::number(t.LinkedTransactionID));
}

TEST_F(TMainTest, WarningBarLooksAndTimer) {
  auto w = StartOnBook();
  // The bar's own timer is not scaled down here, so it stays up while we look.
  tw::SetTimeScale(1.0);
  // Ends whatever message the start left on the bar. As a later message does not restart a running
  // timer, the first one below would otherwise get only the rest of the old time.
  w->Entry()->WarningTimerTimer();
  // Emptied here so that the positions in shown, used at the end, count from this test's first
  // message.
  prompt->Clear();

  ShowUserMessage(QStringLiteral("Nothing Selected."), 0);
  EXPECT_FALSE(w->Entry()->pnlWarning->isHidden());
  // Kind 0 shows the cross and red text, kind 2 the info picture and green text; the two pictures
  // are never up together here.
  EXPECT_FALSE(w->Entry()->picCross->isHidden());
  EXPECT_TRUE(w->Entry()->picInfo->isHidden());
  EXPECT_EQ(w->Entry()->WarningBar->text(), QStringLiteral("  Nothing Selected."));
  {
    // Red, deepened just enough to read on the cream bar (4.5:1).
    const QColor red = w->Entry()->WarningBar->palette().color(QPalette::WindowText);
    // A hue of 0 with no green fixes the colour as a pure red and leaves only its depth open.
    // Black and grey have the hue -1 in Qt, so they would fail.
    EXPECT_EQ(red.hue(), 0);
    EXPECT_EQ(red.green(), 0);
    // The lower limit keeps the red from being darkened until it looks black, the contrast check
    // below keeps it from staying too light.
    EXPECT_GT(red.red(), 150);
    EXPECT_GE(tw::ui::ContrastRatio(red, QColor(255, 251, 240)), 4.5);
  }
  // Has to hold before the time is read, since remainingTime() gives -1 for a timer that is not
  // running.
  ASSERT_TRUE(w->Entry()->WarningTimer->isActive());
  const int first = w->Entry()->WarningTimer->remainingTime();
  // A full second of slack below the five leaves room for a slow machine, yet a shortened timer
  // would still be noticed.
  EXPECT_GT(first, 4000);

  // A second message replaces the text but does not restart the five seconds.
  ShowUserMessage(QStringLiteral("Transaction has been saved."), 2);
  EXPECT_EQ(w->Entry()->WarningBar->text(), QStringLiteral("  Transaction has been saved."));
  EXPECT_EQ(w->Entry()->WarningBar->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_FALSE(w->Entry()->picInfo->isHidden());
  EXPECT_TRUE(w->Entry()->picCross->isHidden());
  // Less or equal, because both readings may fall within the same millisecond.
  EXPECT_LE(w->Entry()->WarningTimer->remainingTime(), first);

  // Calls the timer's handler directly instead of waiting. It has to hide the bar and also stop
  // the timer.
  w->Entry()->WarningTimerTimer();  // the five seconds are over
  EXPECT_TRUE(w->Entry()->pnlWarning->isHidden());
  EXPECT_FALSE(w->Entry()->WarningTimer->isActive());

  // Kinds 1, 3 and 4 are dialogs, not bar messages.
  ShowUserMessage(QStringLiteral("Could not write to settings file"), 1);
  ShowUserMessage(QStringLiteral("Info"), 4);
  EXPECT_TRUE(w->Entry()->pnlWarning->isHidden());
  // Four messages make six entries: one for each of the two on the bar and two for each dialog.
  // The dialogs themselves are therefore at positions 3 and 5.
  ASSERT_EQ(prompt->shown.size(), 6u);
  EXPECT_EQ(prompt->shown[3].what, TShownMessage::Dialog);
  EXPECT_EQ(prompt->shown[3].icon, TIconKind::Warning);
  EXPECT_EQ(prompt->shown[3].right, QStringLiteral("Ok"));
  EXPECT_EQ(prompt->shown[5].icon, TIconKind::Information);
}

// Register and panel are opposites: whatever the mode, one side can be used and the other is
// disabled, so that the user cannot move to another row or account in the middle of an entry.
TEST_F(TMainTest, EditModesEnableTheRegisterOrThePanelAndTheWidthStaysAtLeast790) {
  auto w = StartOnBook();
  struct Mode {
    // browse says which side must be enabled: true for the register, false for the entry panel.
    TEditMode mode;
    bool browse;
  };
  // Browse comes last, so the loop also checks that the register comes back after an edit.
  for (const Mode& m :
       {Mode{TEditMode::New, false}, Mode{TEditMode::Edit, false}, Mode{TEditMode::Browse, true}}) {
    w->SetEditMode(m.mode);
    EXPECT_EQ(w->EditMode(), m.mode);
    // The element type is spelled out because the pointers are of different widget classes, from
    // which the compiler could not deduce a common one.
    for (QWidget* c : std::initializer_list<QWidget*>{
             FindControl<QComboBox>(*w, "cmbAccounts"),
             FindControl<QPushButton>(*w, "btnNewAccount"), FindControl<QFrame>(*w, "pnlMonth"),
             FindControl<QTableView>(*w, "strGridTransactions")})
      EXPECT_EQ(c->isEnabled(), m.browse) << c->objectName().toStdString();
    for (QAction* a : {FindControl<QAction>(*w, "tbNew"), FindControl<QAction>(*w, "tbEdit"),
                       FindControl<QAction>(*w, "tbDelete")})
      EXPECT_EQ(a->isEnabled(), m.browse);
    for (QWidget* c : std::initializer_list<QWidget*>{
             w->Entry()->tbPayReceive, w->Entry()->GroupBoxTransaction, w->Entry()->btnSave,
             w->Entry()->btnCancel, w->Entry()->btnCalculator})
      EXPECT_EQ(c->isEnabled(), !m.browse) << c->objectName().toStdString();
    // The colour of the group's text changes with the mode as well: grey while browsing, black
    // while an entry is open.
    EXPECT_EQ(w->Entry()->GroupBoxTransaction->palette().color(QPalette::WindowText),
              m.browse ? QColor(160, 160, 164) : QColor(Qt::black));
  }
  // Asks for less than the minimum width; the window must stop at 790 instead of 600.
  w->resize(600, 500);
  QApplication::processEvents();
  EXPECT_EQ(w->width(), 790);
}

// Screenshots for a person to look at (only when TW_SHOTS names a folder).
TEST_F(TMainTest, Screenshots) {
  TW_SHOTS_OR_SKIP(shots);
  // Payees and categories belong together by position: index 2 pairs "Employer Ltd" with "Salary",
  // which is why that category alone is added as income.
  const QString payees[] = {"Greengrocer", "Landlord", "Employer Ltd",   "Fuel Station",
                            "Bookshop",    "Pharmacy", "Electricity Co", "Bakery"};
  const QString categories[] = {"Groceries", "Rent",   "Salary",    "Car",
                                "Books",     "Health", "Utilities", "Food"};
  for (int i = 0; i < 8; ++i) {
    AddPayee(payees[i]);
    AddCategory(categories[i], i == 2 ? QStringLiteral("Income") : QStringLiteral("Expense"));
  }
  // Dated before March, so it appears in the picture as the opening balance and not as a row.
  Add(QDate(2024, 2, 28), "2500");
  const char* amounts[] = {"-45.20", "-950",   "3200",   "-60.75", "-12.99", "-8.40", "-120.33",
                           "-3.10",  "-27.45", "-18",    "-5.25",  "-49.99", "-66",   "-14.80",
                           "-9.95",  "150",    "-31.20", "-7.70",  "-22.10", "-4.35"};
  // One entry a day from 1 to 20 March. The eight payees repeat, so entry 10 is again "Employer
  // Ltd", since 10 % 8 = 2.
  for (int i = 0; i < 20; ++i) {
    TTransaction t = Entry(QStringLiteral("Cash"), QDate(2024, 3, 1 + i), amounts[i], payees[i % 8],
                           categories[i % 8]);
    // Every third entry gets a note and the first ten are cleared, so the picture shows rows with
    // and without both.
    t.strNote = i % 3 == 0 ? QStringLiteral("Weekly shop, paid by card") : QString();
    t.Status = i < 10 ? QStringLiteral("Cleared") : QStringLiteral(" ");
    InsertTransaction(t);
  }
  InsertTransaction(Transfer(QStringLiteral("Cash"), 2, QDate(2024, 3, 25), "200"));
  auto w = StartOnBook();
  tw::SetTimeScale(1.0);  // the bar stays up for the picture
  w->resize(1000, 680);
  w->SetMonth(3, 2024);
  // Lets the event loop run so that the new size and month are laid out before the picture is
  // taken.
  QTest::qWait(50);
  ShowUserMessage(QStringLiteral("Backup complete."), 2);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/main_full_month.png")));
  // Takes the first message down, so that the second one starts with its full time on the bar.
  w->Entry()->WarningTimerTimer();
  // Nothing is dated in April, so this picture shows the label for an empty month.
  w->SetMonth(4, 2024);
  ShowUserMessage(QStringLiteral("Nothing Selected."), 0);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/main_empty_month.png")));
}
