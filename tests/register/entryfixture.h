#pragma once
// The entry panel tests' fixture: a main window on a small book, driven as a
// user would: toolbar and menu clicks, keys typed into the boxes, modal
// windows answered while they are up, questions answered by the scripted
// prompt.
#include "common/modal.h"
#include "common/pasteroutes.h"
#include "register/mainfixture.h"
#include "ui/uregistermodel.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/ucurrencyedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/uoptions.h"
#include "ui/upassword.h"
#include "store/uclock.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/usettings.h"
#include "tools/ucalcform.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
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
#include <vector>

using M = TRegisterModel;

inline const QString kError = QStringLiteral("An error has occured, please re-try");

inline QStringList Entries(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// The texts of the dialogs that reported an error, with their details.
inline QStringList ErrorDetails(const TScriptedPrompt& p) {
  QStringList out;
  for (const TShownMessage& m : p.shown)
    if (m.what == TShownMessage::Dialog && m.text == kError) out << m.detail;
  return out;
}

// Clicks the register row of transaction `id`, which becomes current.
inline void ClickRow(TfrmMain* w, std::int32_t id) {
  const int r = w->RegisterModel()->RowOf(id);
  ASSERT_GE(r, 0) << id;
  QTest::mouseClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                    {},
                    FindControl<QTableView>(*w, "strGridTransactions")
                        ->visualRect(w->RegisterModel()->index(r, 1))
                        .center());
  ASSERT_EQ(w->CurrentTransaction(), id);
}

class TEntryTest : public TMainTest {
 protected:
  void TearDown() override {
    w.reset();
    TMainTest::TearDown();
  }

  // Starts on the book showing `month` of `year`, the prompt's record emptied.
  void Start(int month = 5, int year = 2023) {
    w = StartOnBook();
    ASSERT_FALSE(w->EndRequested());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SetMonth(month, year);
    prompt->Clear();
  }

  void Tool(QAction* a) { Click(FindControl<QToolBar>(*w, "tbUserOptions")->widgetForAction(a)); }
  void Tab(int index) {
    QTest::mouseClick(w->Entry()->tbPayReceive, Qt::LeftButton, {},
                      w->Entry()->tbPayReceive->tabRect(index).center());
  }
  void Save() { Click(w->Entry()->btnSave); }

  // New on the shown tab with the given date, payee, category and amount.
  void Enter(const QDate& date, const QString& payee, const QString& category,
             const QString& amount, int tab = 0) {
    Tool(FindControl<QAction>(*w, "tbNew"));
    if (tab != w->Entry()->tbPayReceive->currentIndex()) Tab(tab);
    w->Entry()->TrnDate->setDate(date);
    userhand::TypeInto(w->Entry()->cmbPayee, payee);
    userhand::TypeInto(w->Entry()->cmbCategory, category);
    userhand::TypeInto(w->Entry()->txtAmt, amount);
  }

  TTransaction Stored(std::int32_t id) {
    TTransaction t;
    EXPECT_TRUE(FetchTransaction(id, t)) << id;
    return t;
  }

  int RowCount() { return Count("tbTransactions"); }

  std::unique_ptr<TfrmMain> w;
};

class TCalcEntryTest : public TEntryTest {
 protected:
  void SetUp() override {
    TEntryTest::SetUp();
    ResetCalcState();
  }
  // Opens the calculator on the amount box, runs `keys` in it and reports
  // what it showed just before it closed.
  QString Calculate(const std::function<void(TCalcForm*)>& keys) {
    QString display;
    WhenModal<TCalcForm>([&, keys](TCalcForm* calc) {
      // Placed over the amount box: its left edge, 100 pixels above it.
      EXPECT_EQ(calc->pos(), w->Entry()->txtAmt->mapToGlobal(QPoint(0, 0)) - QPoint(0, 100));
      EXPECT_EQ(calc->DisplayFormat, QStringLiteral("0.00"));
      keys(calc);
      display = calc->Text();
      if (calc->isVisible()) calc->close();
    });
    Click(w->Entry()->btnCalculator);
    return display;
  }
};
