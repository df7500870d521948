// The Reports menu, the toolbar's Reports button with its drop-down, and the
// register grid's cell hint, on the main window.
#include "common/modal.h"
#include "register/mainfixture.h"
#include "reports/pagelayout/ureportpreview.h"
#include "reports/uaccountsummary.h"
#include "reports/udateselect.h"
#include "reports/ureporting.h"
#include "tools/ucellhint.h"
#include "ui/uregistermodel.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// Drives the main window as a user would and reads the result from object names, enabled states
// and tooltips. Entries turns a menu into one string per action, "name=text" or "-" for a
// separator, so a single comparison covers the names, the texts and their order. Each test puts
// its transaction in with Add before StartOnBook creates the window. A modal dialog's handler is
// given to WhenModal before the click or trigger that opens the dialog, because the lines after
// that call already read what the handler recorded.
QStringList Entries(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-")
                             : a->objectName() + QLatin1Char('=') + a->text());
  return out;
}

}  // namespace

TEST_F(TMainTest, ReportsMenuAndToolbarButtonOpenEachReportWindow) {
  Add(QDate(QDate::currentDate().year(), 1, 1), "-5", "Savings");
  auto w = StartOnBook();
  ASSERT_TRUE(FindControl<QMenu>(*w, "Reports1") && FindControl<QMenu>(*w, "PopupMenu1") &&
              FindControl<QAction>(*w, "tbReports"));
  EXPECT_EQ(FindControl<QMenu>(*w, "Reports1")->title(), "&Reports");
  EXPECT_TRUE(w->menuBar()->actions().contains(FindControl<QMenu>(*w, "Reports1")->menuAction()));
  // Both menus hold the same entries, and their object names differ only in the last digit: 1 in
  // the toolbar's PopupMenu1, 2 in the menu bar's Reports1, despite that menu's own name. For n =
  // "2", "PayeeList#=Payee List" becomes "PayeeList2=Payee List".
  for (const char* n : {"1", "2"}) {
    const QMenu* menu = QString(n) == "1" ? FindControl<QMenu>(*w, "PopupMenu1")
                                          : FindControl<QMenu>(*w, "Reports1");
    QStringList expected = {"ReportCentre#=Report Centre",
                            "-",
                            "ViewAccountSummary#=View Account Summary",
                            "-",
                            "PayeeIncomeandExpenseChart#=Payee Income and Expense Chart",
                            "CategoriesIncomeVsExpenseChart#=Categories Income and Expense Chart",
                            "-",
                            "PayeeList#=Payee List",
                            "CategoryList#=Category List",
                            "-",
                            "Graphics#=Category and Payee Graphs",
                            "-",
                            "BudgetAnalysis#=Budget Analysis"};
    expected.replaceInStrings("#", n);
    EXPECT_EQ(Entries(menu), expected);
  }
  EXPECT_EQ(FindControl<QAction>(*w, "tbReports")->text(), "Reports");
  EXPECT_EQ(FindControl<QAction>(*w, "tbReports")->menu(), FindControl<QMenu>(*w, "PopupMenu1"));
  auto* button =
      qobject_cast<QToolButton*>(FindControl<QToolBar>(*w, "tbUserOptions")
                                     ->widgetForAction(FindControl<QAction>(*w, "tbReports")));
  ASSERT_TRUE(button);

  // The button opens the report centre on the main window's account.
  FindControl<QComboBox>(*w, "cmbAccounts")->setFocus();
  // End selects the last account in the list, so the test relies on Savings being last; the
  // assertion below stops it if another account comes up.
  QTest::keyClick(FindControl<QComboBox>(*w, "cmbAccounts"), Qt::Key_End);
  const QString account = FindControl<QComboBox>(*w, "cmbAccounts")->currentText();
  ASSERT_EQ(account, "Savings");
  QString shown;
  // The handler has to close the dialog itself, as the click that opens it does not return before
  // that. It joins account and transaction count, so "Savings/1" stands for the one transaction
  // added above.
  WhenModal<TfrmReportCentre>([&](TfrmReportCentre* r) {
    shown = r->cmbAccount->currentText() + QLatin1Char('/') +
            QString::number(r->Model()->TransactionCount());
    Click(r->btnClose);
  });
  // A point near the left edge at half height hits the face of the button; the drop-down arrow at
  // its other end would open the menu instead.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  EXPECT_EQ(shown, "Savings/1");

  // Each menu entry opens its window.
  struct Case {
    QAction* entry;
    const char* window;
  };
  const Case cases[] = {
      {FindControl<QAction>(*w, "ReportCentre1"), "frmReportCentre"},
      {FindControl<QAction>(*w, "ReportCentre2"), "frmReportCentre"},
      {FindControl<QAction>(*w, "ViewAccountSummary1"), "frmAccountSummary"},
      {FindControl<QAction>(*w, "ViewAccountSummary2"), "frmAccountSummary"},
      {FindControl<QAction>(*w, "PayeeList1"), "frmDateSelect"},
      {FindControl<QAction>(*w, "PayeeList2"), "frmDateSelect"},
      {FindControl<QAction>(*w, "CategoryList1"), "frmDateSelect"},
      {FindControl<QAction>(*w, "CategoryList2"), "frmDateSelect"},
      {FindControl<QAction>(*w, "PayeeIncomeandExpenseChart1"), "frmDateSelect"},
      {FindControl<QAction>(*w, "PayeeIncomeandExpenseChart2"), "frmDateSelect"},
      {FindControl<QAction>(*w, "CategoriesIncomeVsExpenseChart1"), "frmDateSelect"},
      {FindControl<QAction>(*w, "CategoriesIncomeVsExpenseChart2"), "frmDateSelect"},
      {FindControl<QAction>(*w, "Graphics1"), "frmGraphReports"},
      {FindControl<QAction>(*w, "Graphics2"), "frmGraphReports"},
      {FindControl<QAction>(*w, "BudgetAnalysis1"), "frmGraphBudget"},
      {FindControl<QAction>(*w, "BudgetAnalysis2"), "frmGraphBudget"}};
  for (const Case& c : cases) {
    // Declared anew for each case, so an entry that opens no window leaves it empty and fails
    // instead of passing on the previous case's name.
    QString opened;
    // Waiting for the base class QDialog catches whichever window comes up, even a wrong one, and
    // the object name then tells which it was.
    WhenModal<QDialog>([&](QDialog* d) {
      opened = d->objectName();
      if (auto* s = qobject_cast<TfrmDateSelect*>(d))
        Click(s->btnClose);
      else
        d->reject();
    });
    c.entry->trigger();
    EXPECT_EQ(opened, c.window) << c.entry->objectName().toStdString();
  }

  // An entry under way keeps the reports shut.
  FindControl<QAction>(*w, "tbNew")->trigger();
  EXPECT_FALSE(FindControl<QAction>(*w, "tbReports")->isEnabled());
  Click(w->Entry()->btnCancel);
  EXPECT_TRUE(FindControl<QAction>(*w, "tbReports")->isEnabled());
}

// While a chart report's preview is open, the four chart-report entries of
// both menus are off and the main window takes the user's hand (the preview
// is not modal); closing the preview gives them back.
TEST_F(TMainTest, ChartReportPreviewKeepsTheChartEntriesOffUntilItCloses) {
  Add(QDate(QDate::currentDate().year(), 1, 1), "-5", "Savings");
  auto w = StartOnBook();
  const QList<QAction*> charts = {FindControl<QAction>(*w, "PayeeIncomeandExpenseChart1"),
                                  FindControl<QAction>(*w, "PayeeIncomeandExpenseChart2"),
                                  FindControl<QAction>(*w, "CategoriesIncomeVsExpenseChart1"),
                                  FindControl<QAction>(*w, "CategoriesIncomeVsExpenseChart2")};
  // One digit per action in the order of the list above, so a failure shows which entry is wrong:
  // "0100" would mean that only PayeeIncomeandExpenseChart2 is on.
  const auto enabled = [&] {
    QString out;
    for (QAction* a : charts) out += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
  };
  WhenModal<TfrmDateSelect>([](TfrmDateSelect* d) { Click(d->btnPreview); });
  FindControl<QAction>(*w, "CategoriesIncomeVsExpenseChart2")->trigger();
  TReportPreview* preview = nullptr;
  // The preview is looked up among the application's top-level windows, and the visibility test
  // passes over any that exist but are not shown.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TReportPreview*>(top); p && p->isVisible()) preview = p;
  ASSERT_TRUE(preview);
  EXPECT_EQ(enabled(), "0000");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(FindControl<QAction>(*w, "Graphics1")->isEnabled());
  EXPECT_TRUE(FindControl<QAction>(*w, "tbReports")->isEnabled());
  // The main window still works: the account summary opens and closes.
  QString opened;
  WhenModal<QDialog>([&](QDialog* d) {
    opened = d->objectName();
    d->reject();
  });
  FindControl<QAction>(*w, "ViewAccountSummary1")->trigger();
  EXPECT_EQ(opened, "frmAccountSummary");
  // Opening and closing another report's dialog must not switch the chart entries back on while
  // the preview is still there.
  EXPECT_EQ(enabled(), "0000");

  preview->close();
  // Closing can leave the deletion of a widget to a posted event, and no event loop runs here to
  // deliver it. This call carries out pending deletions at once, so the entries are read after
  // them. The preview pointer must not be used from here on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(enabled(), "1111");
  // The Cancel of the date dialog leaves them on.
  WhenModal<TfrmDateSelect>([](TfrmDateSelect* d) { Click(d->btnClose); });
  FindControl<QAction>(*w, "PayeeIncomeandExpenseChart1")->trigger();
  EXPECT_EQ(enabled(), "1111");
}

TEST_F(TMainTest, RegisterGridHintShowsTheWholeTextOfTheCellUnderTheMouse) {
  const QString longNote =
      QStringLiteral("Quarterly payment of the long-standing garden club fees");
  Add(QDate::currentDate(), "-5", "Cash", QString(), QString());
  auto w = StartOnBook();
  {
    // The note through the entry's record (the fixture's Add has no note).
    TTransaction t;
    // Row 0 is the only transaction in the book. The whole record is fetched and written back with
    // just the note changed, so its other fields keep their values.
    ASSERT_TRUE(FetchTransaction(w->RegisterModel()->Row(0).t.TransactionID, t));
    t.strNote = longNote;
    UpdateTransaction(t);
  }
  w->LoadRegister();
  QTableView* g = FindControl<QTableView>(*w, "strGridTransactions");
  // visualRect gives viewport coordinates, which is why the mouse move, the hint and the help
  // event below all go to the viewport rather than to the grid. The points are taken after the
  // reload, from the rows then shown.
  const QPoint note = g->visualRect(g->model()->index(0, TRegisterModel::colNote)).center();
  const QPoint date = g->visualRect(g->model()->index(0, TRegisterModel::colDate)).center();
  QTest::mouseMove(g->viewport(), note);
  UpdateCellHint(g, note);
  EXPECT_EQ(g->viewport()->toolTip(), longNote);
  // A help event carries the position both in the widget and on the screen. sendEvent delivers it
  // before returning, so the tooltip's text can be read on the next line.
  QHelpEvent help(QEvent::ToolTip, note, g->viewport()->mapToGlobal(note));
  QApplication::sendEvent(g->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), longNote);
  // Moving to a second cell shows that the hint follows the mouse instead of keeping the note; 5
  // March 2024 would read 05/03/2024.
  UpdateCellHint(g, date);
  EXPECT_EQ(g->viewport()->toolTip(), QDate::currentDate().toString("dd/MM/yyyy"));
}
