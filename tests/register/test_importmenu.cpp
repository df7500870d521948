// The File menu's "Import ..." on the main window: the item and its
// separator, the refusal while a transaction is entered, and the register
// moved to the current month after a file has been imported.
#include "common/modal.h"
#include "register/mainfixture.h"
#include "setup/uchooseaccount.h"
#include "tools/uimport.h"
#include "ui/uregistermodel.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Both tests write a small QIF file dated today, take it through the import window and then check
// the database, the register and the account box. Triggering Import1 returns only after that
// window has closed, so the steps inside it are handed to WhenModal beforehand. The account
// chooser opens from within the import window and needs a second, nested WhenModal. The file
// dialog's answer comes from the openFiles queue of the shared scripted prompt, which has to be
// filled before Browse is clicked.
TEST_F(TMainTest, ImportIsInTheFileMenuAndMovesTheRegisterToToday) {
  auto w = StartOnBook();
  ASSERT_NE(FindControl<QAction>(*w, "Import1"), nullptr);
  EXPECT_EQ(FindControl<QAction>(*w, "Import1")->objectName(), "Import1");
  EXPECT_EQ(FindControl<QAction>(*w, "Import1")->text(), "Import ...");
  EXPECT_TRUE(FindControl<QAction>(*w, "Import1")->isVisible());
  const QList<QAction*> items = FindControl<QMenu>(*w, "File1")->actions();
  // indexOf gives -1 for a missing action. The two assertions below stop the test before items[at
  // + 1] could read outside the list.
  const qsizetype at = items.indexOf(FindControl<QAction>(*w, "Import1"));
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, items.size());
  EXPECT_EQ(items[at + 1], FindControl<QAction>(*w, "N4"));
  EXPECT_EQ(FindControl<QAction>(*w, "N4")->objectName(), "N4");
  EXPECT_TRUE(FindControl<QAction>(*w, "N4")->isSeparator());
  EXPECT_TRUE(FindControl<QAction>(*w, "N4")->isVisible());
  EXPECT_GT(at, items.indexOf(FindControl<QAction>(*w, "OpenTillwickfile1")));

  const QDate today = QDate::currentDate();
  const QString qifPath = home.File(QStringLiteral("Documents/today.qif"));
  QDir().mkpath(home.File(QStringLiteral("Documents")));
  // The date is written month/day'year: 5 March 2024 becomes D3/5'2024. It has to be today's,
  // since the register is later expected to show the current month.
  WriteAll(qifPath, QStringLiteral("!Type:Cash\nD%1/%2'%3\nT-4.25\nPBaker\nLFood\n^\n")
                        .arg(today.month())
                        .arg(today.day())
                        .arg(today.year())
                        .toUtf8());

  // While a transaction is entered, Browse only warns.
  FindControl<QAction>(*w, "tbNew")->trigger();
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  // Drops whatever the start recorded, so that shown.front() further down is the warning itself.
  prompt->Clear();
  // Set inside the callback and checked after the trigger; without it the test would pass even if
  // the window never appeared and its expectations never ran.
  bool ran = false;
  WhenModal<TfrmImport>([&](TfrmImport* f) {
    prompt->openFiles.push_back(qifPath);
    Click(f->btnBrowse);
    // A path was queued, yet no file dialog was asked for: the refusal comes before the dialog,
    // and with no file chosen Import stays disabled.
    EXPECT_TRUE(prompt->fileDialogs.empty());
    EXPECT_FALSE(f->btnImport->isEnabled());
    ran = true;
    Click(f->btnClose);
  });
  FindControl<QAction>(*w, "Import1")->trigger();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(prompt->Saw("You must cancel an editing of transactions before importing a file"));
  EXPECT_EQ(prompt->shown.front().kind, 0);
  EXPECT_EQ(Count("tbTransactions"), 0);
  // The entry must be cancelled first, because Browse would refuse again in the second half.
  Click(w->Entry()->btnCancel);
  ASSERT_EQ(w->EditMode(), TEditMode::Browse);

  // In Browse mode: the file is read, linked, processed; the register shows today.
  w->SetMonth(3, 2011);
  // Starting from March 2011 makes the later move to the current month visible.
  ASSERT_EQ(w->ShownYear(), "2011");
  // The refused Browse never took its queued path, so it is removed before the same path is queued
  // again.
  prompt->openFiles.clear();
  ran = false;
  WhenModal<TfrmImport>([&](TfrmImport* f) {
    prompt->openFiles.push_back(qifPath);
    Click(f->btnBrowse);
    Click(f->btnImport);
    ASSERT_EQ(f->lstAccountList->topLevelItemCount(), 1);
    // Registered before the double click below, which opens the chooser and does not return until
    // it is closed.
    WhenModal<TfrmChooseAccount>([](TfrmChooseAccount* c) {
      c->cmbAccounts->setCurrentIndex(c->cmbAccounts->findText("Cash"));
      Click(c->btnChoose);
    });
    // visualItemRect is in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the tree widget.
    const QPoint row =
        f->lstAccountList->visualItemRect(f->lstAccountList->topLevelItem(0)).center();
    QTest::mouseClick(f->lstAccountList->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(f->lstAccountList->viewport(), Qt::LeftButton, {}, row);
    Click(f->btnProcess);
    EXPECT_TRUE(f->lblReady->isVisible());
    // The register behind the window has moved already.
    EXPECT_EQ(w->ShownMonth(), today.month());
    EXPECT_EQ(w->ShownYear(), QString::number(today.year()));
    ran = true;
    Click(f->btnClose);
  });
  FindControl<QAction>(*w, "Import1")->trigger();
  EXPECT_TRUE(ran);
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(w->ShownMonth(), today.month());
  ASSERT_EQ(w->RegisterModel()->rowCount(), 1);
  EXPECT_EQ(w->RegisterModel()
                ->data(w->RegisterModel()->index(0, TRegisterModel::colPayee), Qt::DisplayRole)
                .toString(),
            "Baker");
  // The new payee is offered in the entry panel's list.
  EXPECT_GE(w->Entry()->cmbPayee->findText("Baker"), 0);
}

// After an import the Account box and the register show the same account,
// the one the file went into, and a new entry is stored where it is seen.
TEST_F(TMainTest, AfterAnImportTheAccountBoxAndTheRegisterAgree) {
  const std::int32_t checking = AddAccount("Checking", 1);
  const QDate today = QDate::currentDate();
  AddPayee(QStringLiteral("Savings row"));
  // This row gives Savings a payee of its own, so the first register row tells which account is in
  // view: "Savings row" before the import, "Baker" after it.
  Add(today, "-3.00", QStringLiteral("Savings"), QStringLiteral("Savings row"));
  auto w = StartOnBook();
  FindControl<QComboBox>(*w, "cmbAccounts")
      ->setCurrentIndex(FindControl<QComboBox>(*w, "cmbAccounts")->findText("Savings"));
  ASSERT_EQ(w->RegisterModel()
                ->data(w->RegisterModel()->index(0, TRegisterModel::colPayee), Qt::DisplayRole)
                .toString(),
            "Savings row");

  const QString qifPath = home.File(QStringLiteral("Documents/checking.qif"));
  QDir().mkpath(home.File(QStringLiteral("Documents")));
  WriteAll(qifPath, QStringLiteral("!Type:Bank\nD%1/%2'%3\nT-4.25\nPBaker\n^\n")
                        .arg(today.month())
                        .arg(today.day())
                        .arg(today.year())
                        .toUtf8());
  WhenModal<TfrmImport>([&](TfrmImport* f) {
    prompt->openFiles.push_back(qifPath);
    Click(f->btnBrowse);
    Click(f->btnImport);
    WhenModal<TfrmChooseAccount>([](TfrmChooseAccount* c) {
      c->cmbAccounts->setCurrentIndex(c->cmbAccounts->findText("Checking"));
      Click(c->btnChoose);
    });
    const QPoint row =
        f->lstAccountList->visualItemRect(f->lstAccountList->topLevelItem(0)).center();
    QTest::mouseClick(f->lstAccountList->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(f->lstAccountList->viewport(), Qt::LeftButton, {}, row);
    Click(f->btnProcess);
    Click(f->btnClose);
  });
  FindControl<QAction>(*w, "Import1")->trigger();
  // Savings was selected when the import began; the row still has to land in Checking, the account
  // picked in the chooser.
  ASSERT_EQ(Count("tbTransactions", ("AccountId=" + std::to_string(checking)).c_str()), 1);
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), "Checking");
  ASSERT_EQ(w->RegisterModel()->rowCount(), 1);
  EXPECT_EQ(w->RegisterModel()
                ->data(w->RegisterModel()->index(0, TRegisterModel::colPayee), Qt::DisplayRole)
                .toString(),
            "Baker");

  // Ctrl+N and Save: the entry goes into the account in view.
  w->activateWindow();
  // A window shortcut such as Ctrl+N fires only in the active window, so the key press has to wait
  // for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  w->Entry()->txtAmt->setFocus();
  QTest::keyClicks(w->Entry()->txtAmt, "7");
  Click(w->Entry()->btnSave);
  // The typed 7 is stored as -70000: amounts are kept in ten-thousandths, and a new entry with no
  // sign typed counts as money going out.
  EXPECT_EQ(Count("tbTransactions",
                  ("AccountId=" + std::to_string(checking) + " AND Amount=-70000").c_str()),
            1);
  EXPECT_EQ(w->RegisterModel()->rowCount(), 2);
}
