// The main window for a keyboard user and a screen reader: every control
// named (through Qt's accessibility interface), the register read as
// "column: value", shortcuts sent as keys, the Tab order, where the focus goes
// after a command, the warning bar's announcements, and readable colours
// under a dark palette. Controls are reached by their objectName.
#include "common/accessibility.h"
#include "common/modal.h"
#include "register/entryfixture.h"
#include "register/mainfixture.h"
#include "tools/ucalcform.h"
#include "tools/ufind.h"
#include "ui/ucontrast.h"
#include "ui/uregistermodel.h"

#include <QAccessible>
// The platform's accessibility switch: events reach an update handler only
// while it is on, which a screen reader turns on through the bus.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using tw::test::AccessibleName;
using tw::test::TabCycle;
using tw::test::UnnamedControls;

// Helpers for driving the window by objectName and by keys. Key sends to whatever holds the focus
// at that moment, so a test's steps depend on where the step before left it; FocusName reads that
// place, and FocusComesTo waits for it after a dialog or menu has taken the activation away.
class AccessTest : public TEntryTest {
 protected:
  template <class T = QWidget>
  T* Find(const char* name) {
    // Find returns a value, where gtest's ASSERT macros cannot be used, so a missing control is
    // reported by name as a failure and null goes back to the caller.
    T* found = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QTableView* Grid() { return Find<QTableView>("strGridTransactions"); }
  QString FocusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(nowhere)");
  }
  // Sends a key to whatever has the focus, as the keyboard does.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Looked up at each call, so the key after a focus change goes to the new control. With no
    // focus at all the window itself gets it, where its shortcuts can still be tried.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }
  // What the window manager does when a dialog or menu closes: the window is
  // active again (the offscreen platform leaves that to the test).
  void Reactivate() {
    // Lets the events of the closing window run first, so that the check below sees the state they
    // leave.
    QTest::qWait(20);
    if (!w->isActiveWindow()) {
      w->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
  }
  // Qt reports no focus widget while none of the program's windows is active, so the window is
  // made active before the polling starts; otherwise the name would stay "(nowhere)" for the whole
  // three seconds.
  bool FocusComesTo(const char* name) {
    Reactivate();
    return WaitFor([&] { return FocusName() == QLatin1String(name); }, 3000);
  }
  QString Month() { return QStringLiteral("%1/%2").arg(w->ShownMonth()).arg(w->ShownYear()); }
};

// The update handler is a plain function pointer and can capture nothing, so the events are
// gathered here. The object pointers are only compared, never followed, so an entry may outlive
// its object.
std::vector<std::pair<QAccessible::Event, QObject*>> g_events;
void Record(QAccessibleEvent* event) { g_events.emplace_back(event->type(), event->object()); }

}  // namespace

// ---------------------------------------------------------------- names

TEST_F(AccessTest, EveryControlIsNamedAsItsLabelSaysWithItsHintAsDescription) {
  // A month without rows hides the grid; this row keeps it on show while the names are checked.
  Add(QDate(2023, 5, 3), "-12.5");
  Start();
  EXPECT_EQ(UnnamedControls(w.get()), QStringList()) << "frmMain, browsing";
  // An entry with the transfer controls shown.
  Find<QAction>("NewTransaction1")->trigger();
  auto* tabs = Find<QTabBar>("tbPayReceive");
  // Index 2 turns the open entry into a transfer. The table below relies on it: btnSave is then
  // called "Transfer", and cmbTransferTo is on show.
  tabs->setCurrentIndex(2);
  EXPECT_EQ(UnnamedControls(w.get()), QStringList()) << "frmMain, entering a transfer";

  const struct {
    const char* control;
    const char* name;  // the start of it (the amount's carries the currency)
  } names[] = {{"cmbAccounts", "Account"},
               {"btnLessDate", "Previous Month"},
               {"btnMoreDate", "Next Month"},
               {"btnNewAccount", "Edit Accounts"},
               {"strGridTransactions", "Register"},
               {"txtTrnNumber", "Transaction Number"},
               {"TrnDate", "Date"},
               {"cmbPayee", "Payee"},
               {"btnPayee1", "Edit Payees"},
               {"cmbCategory", "Category"},
               {"btnCategory1", "Edit Categories"},
               {"memoNote", "Note"},
               {"txtAmt", "Amount $"},
               {"btnCalculator", "Calculator"},
               {"cmbReconciled", "Type"},
               {"cmbTransferTo", "Transfer To"},
               {"btnSave", "Transfer"},
               {"btnCancel", "Cancel"}};
  // Names are compared whole, not by their start: the amount box must give exactly "Amount $",
  // currency sign included.
  for (const auto& n : names)
    EXPECT_EQ(AccessibleName(Find(n.control)), QLatin1String(n.name)) << n.control;

  // The hints are read as descriptions.
  for (const char* control : {"txtAmt", "cmbPayee", "memoNote", "btnCalculator", "cmbAccounts"}) {
    QWidget* c = Find(control);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Description), c->toolTip()) << control;
    // Without this a control with neither hint nor description would pass the comparison above, as
    // two empty texts are equal.
    EXPECT_FALSE(c->toolTip().isEmpty()) << control;
  }
}

TEST_F(AccessTest, RegisterCellsAreReadAsColumnAndValueWithTheRowAsDescription) {
  AddPayee(QStringLiteral("Shop"));
  const auto id = Add(QDate(2023, 5, 3), "-12.5", QStringLiteral("Cash"), QStringLiteral("Shop"));
  Add(QDate(2023, 5, 4), "20");
  {
    // Add takes no status, so the stored row is fetched, changed and written back, all before the
    // window opens and reads it.
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(id, t));
    t.Status = QStringLiteral("Cleared");
    UpdateTransaction(t);
  }
  Start();
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Grid());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::Table);
  EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Register"));
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  // Rows stand in date order: 3 May is row 0, 4 May row 1. The sign picks the column: -12.5 is
  // read under Pay as 12.50 without its minus and leaves Receive at "none", while 20 is read under
  // Receive. An empty cell must say "none", so that the listener can tell it from one that was not
  // read.
  const struct {
    int row, column;
    const char* spoken;
  } cells[] = {{0, 1, "Date: 03/05/2023"}, {0, 2, "Payee: Shop"},    {0, 3, "Category: none"},
               {0, 5, "Status: Cleared"},  {0, 6, "Transfer: no"},   {0, 7, "Pay: 12.50"},
               {0, 8, "Receive: none"},    {1, 8, "Receive: 20.00"}, {1, 2, "Payee: none"}};
  for (const auto& c : cells) {
    QAccessibleInterface* cell = table->cellAt(c.row, c.column);
    ASSERT_NE(cell, nullptr) << c.spoken;
    EXPECT_EQ(cell->text(QAccessible::Name), QLatin1String(c.spoken));
  }
  // The figure is taken from the cell instead of being written out here, so the test fixes only
  // the wording. Below, mid() drops the nine characters of "Balance: " and the rest must end the
  // row's description.
  const QString balance = table->cellAt(0, 9)->text(QAccessible::Name);
  EXPECT_TRUE(balance.startsWith(QStringLiteral("Balance: "))) << balance.toStdString();
  EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Description),
            QStringLiteral("03/05/2023, Shop, pay 12.50, balance ") +
                balance.mid(QStringLiteral("Balance: ").size()));
}

// ---------------------------------------------------------------- keys

TEST_F(AccessTest, ShortcutsDoTheirCommands) {
  // Both months need a row: in an empty one the grid is hidden and the focus moves to the account
  // box, which would upset the first two steps below.
  Add(QDate(2023, 5, 3), "-1");
  Add(QDate(2023, 6, 3), "-2");
  Start();
  Grid()->setFocus();
  const QDate today = QDate::currentDate();
  // The steps run in order, each from where the last one ended: Ctrl+PageDown takes May to June,
  // Ctrl+PageUp goes back to May, Alt+C moves the focus but not the month, and Ctrl+T therefore
  // starts from the account box. Reordering them changes the expected values.
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString month;      // the month shown afterwards
    const char* focus;  // the control focused afterwards
  } keys[] = {
      {Qt::Key_PageDown, Qt::ControlModifier, "6/2023", "strGridTransactions"},
      {Qt::Key_PageUp, Qt::ControlModifier, "5/2023", "strGridTransactions"},
      {Qt::Key_C, Qt::AltModifier, "5/2023", "cmbAccounts"},
      {Qt::Key_T, Qt::ControlModifier, QStringLiteral("%1/%2").arg(today.month()).arg(today.year()),
       "cmbAccounts"},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
    Key(k.key, k.modifiers);
    EXPECT_EQ(Month(), k.month);
    EXPECT_EQ(FocusName(), QLatin1String(k.focus));
  }

  // Ctrl+G: a typed month; a text naming none keeps the box open with a reason.
  w->SetMonth(5, 2023);
  Grid()->setFocus();
  QString problem;
  // Set up before Ctrl+G is sent, because the handler has to run while the dialog is up. The
  // window shows May at this point, so 6/2023 afterwards can only come from the "jun 2023" typed
  // here.
  WhenModal<QDialog>([&](QDialog* ask) {
    EXPECT_EQ(ask->objectName(), QStringLiteral("frmGoToMonth"));
    EXPECT_EQ(UnnamedControls(ask), QStringList());
    auto* box = ask->findChild<QLineEdit*>(QStringLiteral("edtMonth"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(AccessibleName(box), QStringLiteral("Month and year:"));
    QTest::keyClicks(box, QStringLiteral("Smarch 2024"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(ask->isVisible());
    // Copied out as text, since the label belongs to the dialog and the check comes after that has
    // closed.
    problem = ask->findChild<QLabel*>(QStringLiteral("lblProblem"))->text();
    EXPECT_EQ(box->text(), QStringLiteral("Smarch 2024"));  // kept for correcting
    box->clear();
    QTest::keyClicks(box, QStringLiteral("jun 2023"));
    QTest::keyClick(box, Qt::Key_Return);
  });
  Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_FALSE(problem.isEmpty());
  EXPECT_EQ(Month(), QStringLiteral("6/2023"));
  // Back in the window once it is active again.
  EXPECT_TRUE(FocusComesTo("strGridTransactions")) << FocusName().toStdString();

  // The month keys stand in the Misc menu with their shortcuts.
  for (const char* name : {"PreviousMonth1", "NextMonth1", "CurrentMonth1", "GoToMonth1"}) {
    auto* a = Find<QAction>(name);
    EXPECT_TRUE(Find<QMenu>("Misc1")->actions().contains(a)) << name;
    EXPECT_FALSE(a->shortcut().isEmpty()) << name;
  }
  // While an entry is open the month stays.
  Key(Qt::Key_N, Qt::ControlModifier);
  // Ends the test if no entry opened: the key below would then rightly move June to July, and the
  // failure would point at the wrong thing.
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Month(), QStringLiteral("6/2023"));
}

TEST_F(AccessTest, EntryByKeyboardAloneWithThePanelMnemonicsAheadOfTheMenus) {
  Add(QDate(2023, 5, 3), "-1");
  Start(5, 2023);
  // Browsing, Alt+S is the Setup menu's.
  Grid()->setFocus();
  Key(Qt::Key_S, Qt::AltModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_NE(popup, nullptr);
  // The Escapes are sent only if a menu did open; otherwise they would go to the main window and
  // blur the focus check that follows.
  if (popup) {
    EXPECT_EQ(popup->objectName(), QStringLiteral("Setup1"));
    // Escape closes the menu, a second one leaves the menu bar.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
  }
  // Escape gives the focus back to where it was.
  EXPECT_TRUE(FocusComesTo("strGridTransactions")) << FocusName().toStdString();

  Key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(FocusName(), QStringLiteral("cmbPayee"));
  Find<QDateEdit>("TrnDate")->setDate(QDate(2023, 5, 9));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Grocer"));
  const struct {
    int key;
    const char* focus;
  } mnemonics[] = {{Qt::Key_A, "txtAmt"}, {Qt::Key_G, "cmbCategory"}, {Qt::Key_P, "cmbPayee"}};
  for (const auto& m : mnemonics) {
    Key(m.key, Qt::AltModifier);
    EXPECT_EQ(FocusName(), QLatin1String(m.focus));
  }
  // The loop above ended on the payee box, so the focus has to go back to the amount before
  // typing; the digits go wherever the focus is.
  Key(Qt::Key_A, Qt::AltModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7.25"));
  // Alt+S in the panel presses Save, not the Setup menu.
  const int before = Count("tbTransactions");
  Key(Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Count("tbTransactions"), before + 1);
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  TTransaction saved;
  ASSERT_TRUE(FetchTransaction(w->CurrentTransaction(), saved));
  // Typed as 7.25 and stored as -7.25: the entry stayed on the tab it opened on, which is for
  // paying, and money paid out is kept as a negative amount.
  EXPECT_EQ(saved.Amount, Money::Parse("-7.25"));
  EXPECT_EQ(saved.PayeeName, QStringLiteral("Grocer"));
  // Focus after Save: the grid with the saved row.
  EXPECT_EQ(FocusName(), QStringLiteral("strGridTransactions"));

  // F9 opens the calculator over the amount box; Escape cancels the entry.
  Key(Qt::Key_N, Qt::ControlModifier);
  bool calculator = false;
  // The handler sets a flag that the test then waits for, so it does not matter whether the key
  // press returns before or after the calculator has been up. The flag is captured by reference,
  // so the wait must stay in the same scope.
  WhenShown<TCalcForm>([&](TCalcForm* calc) {
    calculator = true;
    EXPECT_EQ(UnnamedControls(calc), QStringList());
    calc->close();
  });
  Key(Qt::Key_F9);
  EXPECT_TRUE(WaitFor([&] { return calculator; }, 3000));
  // The Escape further down is meant for the entry, so it must not be sent while the calculator
  // can still receive it.
  EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 3000));
  EXPECT_TRUE(FocusComesTo("cmbPayee")) << FocusName().toStdString();  // where it was
  Key(Qt::Key_Escape);
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  EXPECT_EQ(FocusName(), QStringLiteral("strGridTransactions"));
}

TEST_F(AccessTest, TabVisitsEveryControlOnceAndLeavesTheGrid) {
  Add(QDate(2023, 5, 3), "-1");
  Add(QDate(2023, 5, 4), "-2");
  Start();
  // Browsing comes first, because the second round opens an entry and leaves it open.
  for (const bool entering : {false, true}) {
    SCOPED_TRACE(entering ? "entering" : "browsing");
    if (entering) {
      Key(Qt::Key_N, Qt::ControlModifier);
      // The order check below expects this box ahead of all the others, so the focus is put on it
      // before the cycle is walked.
      Find("txtTrnNumber")->setFocus();
    } else {
      Find("cmbAccounts")->setFocus();
    }
    const QStringList cycle = TabCycle(w.get());
    // A set drops repeats, so the two sizes differ as soon as Tab reaches one name twice.
    EXPECT_EQ(cycle.size(), QSet<QString>(cycle.begin(), cycle.end()).size())
        << cycle.join(' ').toStdString();
    // These controls must be reached, but the cycle may hold others too; a new control does not
    // break the test unless it disturbs the order.
    const QStringList expected =
        entering ? QStringList{"txtTrnNumber", "TrnDate",      "cmbPayee",     "btnPayee1",
                               "cmbCategory",  "btnCategory1", "memoNote",     "txtAmt",
                               "btnSave",      "btnCancel",    "cmbReconciled"}
                 : QStringList{"cmbAccounts", "btnNewAccount", "edtYears",           "btnLessDate",
                               "btnToday",    "btnMoreDate",   "strGridTransactions"};
    for (const QString& c : expected)
      EXPECT_TRUE(cycle.contains(c)) << c.toStdString() << " in " << cycle.join(' ').toStdString();
    if (entering) {
      // In the panel's own order.
      int last = -1;
      // Positions must grow strictly from -1 on, though other controls may stand between. A
      // missing control has index -1, which is never greater than last, so it fails here as well.
      for (const QString& c : expected) {
        EXPECT_GT(cycle.indexOf(c), last) << c.toStdString();
        last = cycle.indexOf(c);
      }
    }
  }
}

// ---------------------------------------------------------------- focus

TEST_F(AccessTest, FocusAfterCancelDeleteMonthChangeAndADialogIsNeverNowhere) {
  // May and April get one row each and March none. The test goes down through them: it empties
  // May, moves to April with its row, then to March, where the grid has nothing to show.
  const auto only = Add(QDate(2023, 5, 3), "-1");
  Add(QDate(2023, 4, 3), "-1");
  Start();
  Grid()->setFocus();

  // Cancel in a month with rows: the grid.
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(FocusName(), QStringLiteral("cmbPayee"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(FocusName(), QStringLiteral("strGridTransactions"));

  // Find closed with Escape: back on the grid.
  bool found = false;
  // The flag proves that the handler ran; had Find not opened, the checks inside would have been
  // skipped without a failure.
  WhenModal<TFind>([&](TFind* find) {
    found = true;
    EXPECT_EQ(UnnamedControls(find), QStringList());
    QWidget* focus = QApplication::focusWidget();
    // The focus may be nowhere or still in the main window when the dialog comes up. Escape then
    // goes to the dialog itself, so that it closes in either case.
    QTest::keyClick(focus && focus->window() == find ? focus : find, Qt::Key_Escape);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(found);
  EXPECT_TRUE(FocusComesTo("strGridTransactions")) << FocusName().toStdString();

  // Delete of the month's only row hides the grid: the account box.
  Grid()->setFocus();
  // Delete works on the current transaction, so the row is clicked first, and the check below
  // makes sure that it is the one whose removal is tested.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                    Grid()->visualRect(w->RegisterModel()->index(0, 1)).center());
  ASSERT_EQ(w->CurrentTransaction(), only);
  // The answer has to be waiting before the key is sent, since the question is asked while the
  // delete command runs.
  prompt->AnswerYes();
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(TransactionExists(only));
  EXPECT_EQ(FocusName(), QStringLiteral("cmbAccounts"));

  // A month change from the grid to an empty month: the account box, not
  // whatever came next in the chain.
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(Month(), QStringLiteral("4/2023"));
  // The focus was left on the account box, which is also where the last step should end. It is
  // moved to the grid and checked there, or that step would pass without the focus having moved at
  // all. April's row makes this possible, as a hidden grid cannot take the focus.
  Grid()->setFocus();
  ASSERT_EQ(FocusName(), QStringLiteral("strGridTransactions"));
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(Month(), QStringLiteral("3/2023"));
  EXPECT_EQ(FocusName(), QStringLiteral("cmbAccounts"));
}

// ---------------------------------------------------------------- messages

TEST_F(AccessTest, WarningBarMessagesAreAnnouncedToTheReader) {
  Start();
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  if (!platform) GTEST_SKIP() << "this Qt platform has no accessibility";
  const bool wasActive = platform->isActive();
  platform->setActive(true);
  // Undoes both process-wide changes however the test ends: the handler is taken off first, then
  // the platform's switch goes back to its former state, so later tests record nothing here.
  struct TOff {
    QPlatformAccessibility* p;
    bool was;
    ~TOff() {
      QAccessible::installUpdateHandler(nullptr);
      p->setActive(was);
    }
  } off{platform, wasActive};
  QAccessible::installUpdateHandler(&Record);
  auto* bar = Find<QLabel>("WarningBar");
  auto* panel = Find("pnlWarning");
  // Matches the object as well as the type, because other widgets send events of the same types
  // while a message is shown.
  const auto count = [](QAccessible::Event type, QObject* object) {
    return std::count(g_events.begin(), g_events.end(), std::make_pair(type, object));
  };
  // Each message, a repeated one too, is told; an error as an alert as well.
  const struct {
    const char* text;
    TMessageKind kind;
    const char* spoken;
  } messages[] = {
      {"Nothing Selected.", TMessageKind::BarError, "Error: Nothing Selected."},
      {"Transaction has been saved.", TMessageKind::BarConfirmation, "Transaction has been saved."},
      {"Transaction has been saved.", TMessageKind::BarConfirmation, "Transaction has been saved."},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.spoken);
    // Emptied for each message: the third repeats the second, and events left over from that one
    // would otherwise count as its announcement.
    g_events.clear();
    ShowUserMessage(QLatin1String(m.text), m.kind);
    EXPECT_GE(count(QAccessible::NameChanged, bar), 1);
    // The alert comes from the panel, the change of name from the label inside it. Alerts are
    // counted exactly, so a confirmation that raised one would fail; name changes need only occur.
    EXPECT_EQ(count(QAccessible::Alert, panel), m.kind == TMessageKind::BarError ? 1 : 0);
    // The kind must be heard in the words too: an error gains "Error: " in front, a confirmation
    // is read as it stands.
    EXPECT_EQ(AccessibleName(bar), QLatin1String(m.spoken));
  }
}

// ---------------------------------------------------------------- colours

TEST_F(AccessTest, UnderADarkPaletteTheRegisterBarAndAmountKeepReadableText) {
  // The palette belongs to the whole application. It is kept here for TRestore to put back, and
  // the dark one is set before Start so that the window is built under it.
  const QPalette saved = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(235, 235, 235));
  dark.setColor(QPalette::Button, QColor(60, 60, 64));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  // A hard case on purpose of the check: white on this light blue has a contrast of only about
  // 2.2, so the current row passes only if the register picks a text colour other than the
  // palette's HighlightedText.
  dark.setColor(QPalette::Highlight, QColor(120, 180, 250));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  QApplication::setPalette(dark);
  struct TRestore {
    QPalette p;
    ~TRestore() { QApplication::setPalette(p); }
  } restore{saved};

  const auto id = Add(QDate(2023, 5, 3), "-1");
  Add(QDate(2023, 5, 4), "-2");
  Start();
  const auto readable = [](const QColor& text, const QColor& back, const std::string& what) {
    // The ratio runs from 1 for equal colours to 21 for black on white; 4.5 is the least that WCAG
    // level AA asks for text of normal size.
    const double ratio = tw::ui::ContrastRatio(text, back);
    EXPECT_GE(ratio, 4.5) << what << ": " << text.name().toStdString() << " on "
                          << back.name().toStdString();
  };
  TRegisterModel* m = w->RegisterModel();
  // Makes row 0 the current one, so that the loop meets both a highlighted row and an ordinary
  // one.
  m->SetCurrentTransaction(id);
  for (int row = 0; row < m->rowCount(); ++row) {
    const QModelIndex i = m->index(row, 2);
    // Text and ground are both asked of the model, since they must fit each other: the palette's
    // light text (235, 235, 235) on the money green (192, 220, 192) would reach only about 1.2.
    readable(i.data(Qt::ForegroundRole).value<QBrush>().color(),
             i.data(Qt::BackgroundRole).value<QBrush>().color(),
             "register row " + std::to_string(row));
  }
  // The given colours stay: cream and money green, the highlight.
  EXPECT_EQ(m->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 220, 192));
  // Row 0 is current and takes the palette's highlight, while row 1 keeps its green even under the
  // dark palette.
  EXPECT_EQ(m->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(120, 180, 250));

  auto* bar = Find<QLabel>("WarningBar");
  // One label serves both kinds of message, so its colours are read again after each one is shown.
  for (const auto kind : {TMessageKind::BarError, TMessageKind::BarConfirmation}) {
    ShowUserMessage(QStringLiteral("Look"), kind);
    readable(bar->palette().color(QPalette::WindowText), bar->palette().color(QPalette::Window),
             "warning bar");
  }

  Key(Qt::Key_N, Qt::ControlModifier);
  auto* amount = Find<QLineEdit>("txtAmt");
  auto* tabs = Find<QTabBar>("tbPayReceive");
  // The entry opened above stays open while the tabs change, and the box is measured on each, so a
  // colour that goes with one tab cannot escape the check.
  for (int tab = 0; tab < 3; ++tab) {
    tabs->setCurrentIndex(tab);
    readable(amount->palette().color(QPalette::Text), amount->palette().color(QPalette::Base),
             "amount box, tab " + std::to_string(tab));
  }
  auto* number = Find<QLineEdit>("txtTrnNumber");
  readable(number->palette().color(QPalette::Text), number->palette().color(QPalette::Base),
           "transaction number");
  // A picture to look at, on request (TW_SCREENSHOT=path.png).
  if (const QString shot = qEnvironmentVariable("TW_SCREENSHOT"); !shot.isEmpty()) {
    ShowUserMessage(QStringLiteral("Transaction amount cannot be left blank"),
                    TMessageKind::BarError);
    // Gives the message just shown time to be laid out and painted before the picture is taken.
    QTest::qWait(200);
    w->grab().save(shot);
  }
  // The caption is measured against the panel, not the box's own ground, so the two colours come
  // from different widgets. The Active group is named because palette().color(role) alone follows
  // the palette's current group.
  auto* box = Find<QGroupBox>("GroupBoxTransaction");
  readable(box->palette().color(QPalette::Active, QPalette::WindowText),
           Find("pnlSection")->palette().color(QPalette::Window), "group box caption");
}
