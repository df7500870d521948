// The Reports menu, the toolbar's Reports button with its drop-down, and the
// register grid's cell hint, on the main window.
#include "common/modal.h"
#include "register/mainfixture.h"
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

QStringList Entries(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
  return out;
}

}  // namespace

TEST_F(TMainTest, ReportsMenuAndToolbarButtonOpenEachReportWindow) {
  Add(QDate(QDate::currentDate().year(), 1, 1), "-5", "Savings");
  auto w = StartOnBook();
  ASSERT_TRUE(w->Reports1 && w->PopupMenu1 && w->tbReports);
  EXPECT_EQ(w->Reports1->title(), "&Reports");
  EXPECT_TRUE(w->menuBar()->actions().contains(w->Reports1->menuAction()));
  EXPECT_EQ(Entries(w->Reports1),
            (QStringList{"ReportCentre2=Report Centre", "-", "ViewAccountSummary2=View Account Summary",
                         "-", "PayeeList2=Payee List", "CategoryList2=Category List"}));
  EXPECT_EQ(Entries(w->PopupMenu1),
            (QStringList{"ReportCentre1=Report Centre", "-", "ViewAccountSummary1=View Account Summary",
                         "-", "PayeeList1=Payee List", "CategoryList1=Category List"}));
  EXPECT_EQ(w->tbReports->text(), "Reports");
  EXPECT_EQ(w->tbReports->menu(), w->PopupMenu1);
  auto* button = qobject_cast<QToolButton*>(w->tbUserOptions->widgetForAction(w->tbReports));
  ASSERT_TRUE(button);

  // The button opens the report centre on the main window's account.
  w->cmbAccounts->setFocus();
  QTest::keyClick(w->cmbAccounts, Qt::Key_End);
  const QString account = w->cmbAccounts->currentText();
  ASSERT_EQ(account, "Savings");
  QString shown;
  WhenModal<TfrmReportCentre>([&](TfrmReportCentre* r) {
    shown = r->cmbAccount->currentText() + QLatin1Char('/') +
            QString::number(r->Model()->TransactionCount());
    Click(r->btnClose);
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  EXPECT_EQ(shown, "Savings/1");

  // Each menu entry opens its window.
  struct Case {
    QAction* entry;
    const char* window;
  };
  const Case cases[] = {{w->ReportCentre1, "frmReportCentre"},   {w->ReportCentre2, "frmReportCentre"},
                        {w->ViewAccountSummary1, "frmAccountSummary"},
                        {w->ViewAccountSummary2, "frmAccountSummary"},
                        {w->PayeeList1, "frmDateSelect"},        {w->PayeeList2, "frmDateSelect"},
                        {w->CategoryList1, "frmDateSelect"},     {w->CategoryList2, "frmDateSelect"}};
  for (const Case& c : cases) {
    QString opened;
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
  w->tbNew->trigger();
  EXPECT_FALSE(w->tbReports->isEnabled());
  Click(w->entry->btnCancel);
  EXPECT_TRUE(w->tbReports->isEnabled());
}

TEST_F(TMainTest, RegisterGridHintShowsTheWholeTextOfTheCellUnderTheMouse) {
  const QString longNote = QStringLiteral("Quarterly payment of the long-standing garden club fees");
  Add(QDate::currentDate(), "-5", "Cash", QString(), QString());
  auto w = StartOnBook();
  {
    // The note through the entry's record (the fixture's Add has no note).
    TTransaction t;
    ASSERT_TRUE(FetchTransaction(w->RegisterModel()->Row(0).t.TransactionID, t));
    t.strNote = longNote;
    UpdateTransaction(t);
  }
  w->LoadRegister();
  QTableView* g = w->strGridTransactions;
  const QPoint note = g->visualRect(g->model()->index(0, TRegisterModel::colNote)).center();
  const QPoint date = g->visualRect(g->model()->index(0, TRegisterModel::colDate)).center();
  QTest::mouseMove(g->viewport(), note);
  UpdateCellHint(g, note);
  EXPECT_EQ(g->viewport()->toolTip(), longNote);
  QHelpEvent help(QEvent::ToolTip, note, g->viewport()->mapToGlobal(note));
  QApplication::sendEvent(g->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), longNote);
  UpdateCellHint(g, date);
  EXPECT_EQ(g->viewport()->toolTip(), QDate::currentDate().toString("dd/MM/yyyy"));
}
