// The report windows as a screen reader and a keyboard-only user meet them:
// every control named, mnemonics that move the focus or do their command,
// Tab chains that visit every control once and leave the grids, the focus
// kept after the preview, readable colours under a dark palette.
#include "common/accessibility.h"
#include "common/keyboard.h"
#include "engine/ulookups.h"
#include "reports/pagelayout/ureportpreview.h"
#include "reports/reportsfixture.h"
#include "reports/rpt_graphbudget.h"
#include "reports/uaccountsummary.h"
#include "reports/udateselect.h"
#include "reports/ugraphreport.h"
#include "reports/ureporting.h"
#include "ui/ucontrast.h"
#include "ui/uregistermodel.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QtCharts/QChartView>
#include <functional>
#include <memory>

using namespace tw::test;

namespace {

const QDate kToday(2024, 3, 14);

class ReportAccess : public TReportsTest {
 protected:
  void SetUp() override {
    TReportsTest::SetUp();
    AddPayee(QStringLiteral("Grocer"));
    AddCategory(QStringLiteral("Food"));
    Add("Cash", QDate(2024, 2, 2), "-45.5", "Grocer", "Food", "bread");
    Add("Cash", QDate(2024, 3, 2), "12", "Grocer", "Food", "refund");
  }
  std::unique_ptr<TfrmReportCentre> Centre() {
    auto w = std::make_unique<TfrmReportCentre>(nullptr, kToday);
    w->SetStartingAccount(IdByName(NameTables::Accounts, QStringLiteral("Cash")),
                          QStringLiteral("Cash"));
    return w;
  }
};

const TWindowCase kWindows[] = {
    {"report centre", [] { return new TfrmReportCentre(nullptr, kToday); }},
    {"date dialog", [] { return new TfrmDateSelect(nullptr, kToday); }},
    {"graph", [] { return new TfrmGraphReports(nullptr, kToday); }},
    {"budget", [] { return new TfrmGraphBudget(nullptr, kToday); }},
    {"account summary", [] { return new TfrmAccountSummary; }},
};

}  // namespace

// Every control has a name without the "&" of its mnemonic, each combo box a
// label the reader announces with it, the grids too; no mnemonic twice.
TEST_F(ReportAccess, EveryControlNamedAndNoMnemonicTwice) {
  ExpectNoReaderFaults(kWindows, true);
  auto centre = Centre();
  EXPECT_EQ(AccessibleName(centre->strGridTransactions), "Transactions");
  TfrmAccountSummary summary;
  ASSERT_TRUE(ShowActive(&summary));
  EXPECT_EQ(AccessibleName(summary.StringGridAccounts), "Account balances");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(summary.StringGridAccounts)
                ->text(QAccessible::Description),
            "A summary of your accounts in you local currency. Values are in local currency");
  // The total row's empty name cell is read as "Total".
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(summary.StringGridAccounts);
  ASSERT_TRUE(grid->tableInterface());
  QAccessibleInterface* total =
      grid->tableInterface()->cellAt(summary.StringGridAccounts->rowCount() - 1, 0);
  ASSERT_TRUE(total);
  EXPECT_EQ(total->text(QAccessible::Name), "Total");
}

// Alt and an underlined letter: the focus moves to the label's box, a choice
// is made, the tick box ticks, and the window follows as after a click.
TEST_F(ReportAccess, MnemonicsMoveTheFocusOrDoTheirCommand) {
  struct Case {
    Qt::Key key;
    const char* focus;
  };
  {
    auto w = Centre();
    ASSERT_TRUE(ShowActive(w.get()));
    const Case cases[] = {{Qt::Key_F, "dtFrom"},     {Qt::Key_T, "dtTo"},
                          {Qt::Key_Y, "cmbPayee"},   {Qt::Key_G, "cmbCategory"},
                          {Qt::Key_A, "cmbAccount"}, {Qt::Key_S, "edtSearch"},
                          {Qt::Key_I, "cmbColNames"}};
    for (const Case& c : cases) {
      QTest::keyClick(w.get(), c.key, Qt::AltModifier);
      ASSERT_TRUE(w->focusWidget());
      EXPECT_EQ(w->focusWidget()->objectName(), c.focus);
    }
  }
  {
    TfrmDateSelect d(nullptr, kToday);
    ASSERT_TRUE(ShowActive(&d));
    QTest::keyClick(&d, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(d.focusWidget(), d.dtTo);
  }
  {
    TfrmGraphReports g(nullptr, kToday);
    ASSERT_TRUE(ShowActive(&g));
    // A button's mnemonic clicks it a moment later, as Qt animates the click.
    QTest::keyClick(&g, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.rdCategories->isChecked(); }, 2000));
    EXPECT_EQ(g.Kind(), TTotalsKind::Categories);
    EXPECT_EQ(g.Chart()->title(), "Category Income vs Expenses");
    QTest::keyClick(&g, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.rdPayee->isChecked(); }, 2000));
    EXPECT_EQ(g.Chart()->title(), "Payee Income vs Expenses");
  }
  {
    TfrmGraphBudget b(nullptr, kToday);
    ASSERT_TRUE(ShowActive(&b));
    QTest::keyClick(&b, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(b.focusWidget(), b.cmbLists);
    QTest::keyClick(b.cmbLists, Qt::Key_Down);  // the first payee, by keys alone
    EXPECT_EQ(b.cmbLists->currentText(), "Grocer");
    EXPECT_EQ(b.SelectedItem(), IdByName(NameTables::Payees, QStringLiteral("Grocer")));
    QTest::keyClick(&b, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.chkGroupByMonth->isChecked(); }, 2000));
    QTest::keyClick(&b, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.Kind() == TTotalsKind::Categories; }, 2000));
    EXPECT_EQ(b.cmbLists->currentIndex(), -1);  // the other list, nothing chosen yet
  }
}

// Tab visits every control once in reading order and comes back; a grid is
// one stop, left by Tab.
TEST_F(ReportAccess, TabVisitsEveryControlOnceAndLeavesTheGrids) {
  struct Case {
    const char* what;
    std::function<QWidget*()> make;
    QStringList chain;
  };
  const Case cases[] = {
      {"report centre",
       [this] { return Centre().release(); },
       {"dtFrom", "dtTo", "cmbPayee", "cmbCategory", "cmbAccount", "strGridTransactions",
        "edtSearch", "cmbColNames", "btnSearch", "btnCancel", "btnPreview", "btnClose"}},
      {"date dialog",
       [] { return new TfrmDateSelect(nullptr, kToday); },
       {"dtFrom", "dtTo", "btnPreview", "btnClose"}},
      {"graph",
       [] { return new TfrmGraphReports(nullptr, kToday); },
       {"dtFrom", "dtTo", "rdPayee|rdCategories", "btnPrint", "btnClose", "Chart1"}},
      {"budget",
       [] { return new TfrmGraphBudget(nullptr, kToday); },
       // Nothing chosen: the notice stands in the chart's place.
       {"dtFrom", "dtTo", "rdPayee|rdCategories", "cmbLists", "chkGroupByMonth", "btnPrint",
        "btnClose"}},
      {"account summary", [] { return new TfrmAccountSummary; }, {"StringGridAccounts", "btnOK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> w(c.make());
    ASSERT_TRUE(ShowActive(w.get()));
    ExpectTabChain(w.get(), c.chain);
  }
}

// The pickers' calendars by keys (typing and the arrows are tested with the
// range rules): F4 or Alt+Down opens, the arrows move, Enter takes the day.
TEST_F(ReportAccess, DatePickersByKeys) {
  TfrmDateSelect d(nullptr, kToday);
  ASSERT_TRUE(ShowActive(&d));
  d.dtTo->setFocus();
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}}) {
    QTest::keyClick(d.dtTo, key, modifiers);
    auto* calendar = d.dtTo->calendarWidget();
    ASSERT_TRUE(calendar);
    ASSERT_TRUE(calendar->isVisible());
    // One day back, taken with Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
  }
  EXPECT_EQ(d.To(), QDate(2024, 12, 29));
}

// The preview opened from the report centre by its mnemonic and closed by
// Escape leaves the focus where it was.
TEST_F(ReportAccess, FocusStaysAfterThePreviewCloses) {
  auto w = Centre();
  ASSERT_TRUE(ShowActive(w.get()));
  QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
  ASSERT_EQ(w->focusWidget(), w->edtSearch);
  bool shown = false;
  WhenShown<TReportPreview>([&shown](TReportPreview* p) {
    shown = true;
    QTest::keyClick(p, Qt::Key_Escape);
  });
  QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown; }, 5000));
  QApplication::processEvents();
  EXPECT_EQ(w->focusWidget(), w->edtSearch);
}

// Given colours keep 4.5:1 text contrast, under the light palette and a dark one.
TEST_F(ReportAccess, ColouredTextReadsUnderALightAndADarkPalette) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    std::unique_ptr<TAppPalette> palette;
    if (dark) palette = std::make_unique<TAppPalette>(DarkPalette());
    TfrmGraphBudget b(nullptr, kToday);
    const QPalette warning = b.lblBudgetNotSet->palette();
    EXPECT_GE(
        tw::ui::ContrastRatio(warning.color(QPalette::WindowText), warning.color(QPalette::Window)),
        4.5);
    EXPECT_GT(warning.color(QPalette::WindowText).redF(),
              warning.color(QPalette::WindowText).greenF() + 0.2);  // still red
    auto centre = Centre();
    const QPalette title = centre->Label4->palette();
    EXPECT_GE(
        tw::ui::ContrastRatio(title.color(QPalette::WindowText), title.color(QPalette::Window)),
        4.5);
  }
}
