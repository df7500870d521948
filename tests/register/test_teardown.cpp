// Windows destroyed while their signals still flow: the mouse over a grid (its
// cell hint and tooltip), focus and typing in a picker or an edit, events
// still queued. A slot of a window that runs during its own destruction, or a
// helper that takes a dying widget for what it was, is a finding for the
// sanitized build; in the ordinary build these windows must simply go.
#include "register/mainfixture.h"
#include "register/ubackupform.h"
#include "register/uhelpwindow.h"
#include "reports/uaccountsummary.h"
#include "reports/ugraphreport.h"
#include "reports/rpt_graphbudget.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/ucurrencyedit.h"
#include "setup/ucurrencyitemedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/uoptions.h"
#include "tools/uimport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

class Teardown : public TMainTest {};

// The first visible, enabled child of type T (a picker or an edit to type into).
template <typename T>
T* FirstEditable(QWidget* w) {
  for (T* c : w->findChildren<T*>())
    if (c->isVisible() && c->isEnabled()) return c;
  return nullptr;
}

// Leaves `w` as a user in the middle of something would, then destroys it with
// events still on their way to its grids and editors.
void StirAndDestroy(QWidget* w) {
  QPointer<QWidget> alive(w);
  w->show();
  w->activateWindow();
  QApplication::processEvents();
  for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
    if (!view->isVisible()) continue;
    QWidget* port = view->viewport();
    const QPoint at(8, 8);
    QTest::mouseMove(port, at);
    QHelpEvent tip(QEvent::ToolTip, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &tip);
    QApplication::postEvent(port, new QMouseEvent(QEvent::MouseMove, QPointF(at + QPoint(4, 4)),
                                                  port->mapToGlobal(QPointF(at + QPoint(4, 4))),
                                                  Qt::NoButton, Qt::NoButton, Qt::NoModifier));
  }
  QWidget* picker = FirstEditable<QDateEdit>(w);
  if (!picker) picker = FirstEditable<QLineEdit>(w);
  if (picker) {
    picker->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClicks(picker, "1");
    QApplication::postEvent(picker,
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2"));
  }
  delete w;
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace

TEST_F(Teardown, WindowsGoWhileTheirSignalsFlow) {
  for (int d = 1; d <= 12; ++d) Add(QDate(2024, 3, d), d % 2 ? "-12.50" : "40");
  struct TCase {
    const char* what;
    std::function<QWidget*()> make;
  } cases[] = {
      {"options", [] { return new TfrmOptions(); }},
      {"account setup", [] { return new TfrmAccountSetup(); }},
      {"account details", [] { return new TfrmAccountEdit(); }},
      {"currency setup", [] { return new TfrmCurrencyEdit(); }},
      {"currency details", [] { return new TfrmCurrencyItemEdit(); }},
      {"payee list", [] { return new TfrmEditForm(TItemKind::Payee); }},
      {"category list", [] { return new TfrmEditForm(TItemKind::Category); }},
      {"item details", [] { return new TfrmItemSetup(); }},
      {"import", [] { return new TfrmImport(); }},
      {"backup progress", [] { return new TfrmBackup(); }},
      {"user guide", [] { return new TfrmHelp(); }},
      {"account summary", [] { return new TfrmAccountSummary(); }},
      {"graph", [] { return new TfrmGraphReports(nullptr, QDate(2024, 3, 20)); }},
      {"budget graph", [] { return new TfrmGraphBudget(nullptr, QDate(2024, 3, 20)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    StirAndDestroy(c.make());
  }
}

// The main window, on every exit of the program: its register grid keeps a
// cell hint and the entry panel's date picker has the focus.
TEST_F(Teardown, MainWindowGoesWithTheHintAndThePickerBusy) {
  for (int d = 1; d <= 12; ++d) Add(QDate::currentDate().addDays(-d), "-3");
  auto w = StartOnBook();
  ASSERT_TRUE(w->FirstShowDone());
  // Leaving through the usual exit first, then destroying the window.
  bool ended = false;
  QObject::connect(w.get(), &TfrmMain::TillwickEnded, [&] { ended = true; });
  QTest::mouseMove(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), QPoint(8, 8));
  w->Entry()->TrnDate->setFocus(Qt::MouseFocusReason);
  w->close();
  EXPECT_TRUE(WaitFor([&] { return ended; }));
  StirAndDestroy(w.release());

  // And a window destroyed without leaving first (an error on the way out).
  auto again = StartOnBook();
  ASSERT_TRUE(again->FirstShowDone());
  StirAndDestroy(again.release());
}
