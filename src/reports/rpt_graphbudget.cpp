/*
 * Draws the window that sets the actual figures of one payee or category against its budget.
 * FormShow sets the opening range, fills the name list and redraws; after that a change of kind,
 * name or grouping ends in Redraw. RefreshBudget picks the grouping from the check box and hands
 * it to Show, which queries the points, stores them in Series1 and Series2 and rebuilds the chart.
 * Printing shares those two series, so they must keep the result last shown.
 */
#include "reports/rpt_graphbudget.h"

#include "engine/ulookups.h"
#include "reports/udaterange.h"
#include "ui/ucombo.h"
#include "store/udatamodule.h"
#include "ui/uerrors.h"
#include "ui/ucontrast.h"
#include "ui/uwidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

// The base constructor must already have built Panel2, Chart1, the radio buttons and the push
// buttons, because the body adds to them and chains their tab order. The name list and both series
// stay empty until FormShow.
TfrmGraphBudget::TfrmGraphBudget(QWidget* parent, QDate today)
    : TChartWindow(parent, today, "frmGraphBudget", QStringLiteral("Budgets"),
                   {QStringLiteral("List Payees only"), QStringLiteral("List Categories only"),
                    QStringLiteral("Print the chart")}) {
  lblSelect = tw::ui::NewLabel(QStringLiteral("Select"), Panel2, "lblSelect");
  cmbLists = new QComboBox(Panel2);
  cmbLists->setObjectName(QStringLiteral("cmbLists"));
  cmbLists->setToolTip(
      QStringLiteral("Select an item from the drop down list to view its current budget status."));
  // With the adjust policy below, the box is sized for about 20 characters and not for its longest
  // entry, so a long payee name cannot stretch the panel.
  cmbLists->setMinimumContentsLength(20);
  cmbLists->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lblSelect->setBuddy(cmbLists);
  chkGroupByMonth = new QCheckBox(QStringLiteral("Group by Month"), Panel2);
  chkGroupByMonth->setObjectName(QStringLiteral("chkGroupByMonth"));
  auto* item = new QHBoxLayout;
  item->setSpacing(6);
  item->addWidget(lblSelect);
  item->addWidget(cmbLists);
  item->addSpacing(16);
  item->addWidget(chkGroupByMonth);
  item->addStretch(1);
  PanelGrid()->addLayout(item, 2, 0);
  setTabOrder(rdCategories, cmbLists);
  setTabOrder(cmbLists, chkGroupByMonth);

  Chart1->setToolTip(QStringLiteral(
      "Your income will be listed as a negative figure and your expense will be positive,\n"
      "as they will be values below and above the budget."));
  // Drag a rectangle to zoom in; a right click zooms out again.
  Chart1->setRubberBand(QChartView::RectangleRubberBand);
  lblNoTransactions = tw::ui::NewEmptyGridNotice(
      QStringLiteral("No Transactions available for the above dates"), this, "lblNoTransactions");
  lblBudgetNotSet =
      new QLabel(QStringLiteral("Budget may have not been set and will be shown as 0"), this);
  lblBudgetNotSet->setObjectName(QStringLiteral("lblBudgetNotSet"));
  lblBudgetNotSet->setAlignment(Qt::AlignCenter);
  {
    QFont f = lblBudgetNotSet->font();
    f.setBold(true);
    lblBudgetNotSet->setFont(f);
    QPalette p = lblBudgetNotSet->palette();
    p.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblBudgetNotSet->setPalette(p);
  }
  lblBudgetNotSet->hide();

  // The empty result's notice stands in place of the chart.
  m_chartStack = new QStackedLayout;
  m_chartStack->addWidget(Chart1);
  m_chartStack->addWidget(lblNoTransactions);
  m_chartStack->setCurrentWidget(Chart1);
  Body()->addLayout(m_chartStack, 1);
  Body()->addWidget(lblBudgetNotSet);
  Body()->addSpacing(6);
  // An empty chart until the first query. With no series the value axis falls back to a span of 1,
  // which gives a range of -0.05 to 0.15 before rounding to nice numbers.
  FillLineChart(NewChart(), {}, Look());

  connect(cmbLists, &QComboBox::currentIndexChanged, this,
          [this] { ReportErrors([this] { cmbListsChange(); }); });
  // The clicked signal comes from the user's click and not from setChecked, so code that sets the
  // tick must ask for the redraw itself.
  connect(chkGroupByMonth, &QCheckBox::clicked, this,
          [this] { ReportErrors([this] { chkGroupByMonthClick(); }); });

  // Keyboard and reader: mnemonics for the list and the tick box, Tab through
  // the panel left to right before the buttons, and the warning in a red
  // that reads on the palette's background.
  lblSelect->setText(QStringLiteral("&Select"));
  chkGroupByMonth->setText(QStringLiteral("Group by &Month"));
  QWidget* order[] = {rdCategories, cmbLists, chkGroupByMonth, btnPrint, btnClose, Chart1};
  // Six widgets make five links, from rdCategories to cmbLists up to btnClose to Chart1. The bound
  // is written out, so it has to change together with the array.
  for (int i = 1; i < 6; ++i) setTabOrder(order[i - 1], order[i]);
  QPalette warning = lblBudgetNotSet->palette();
  warning.setColor(QPalette::WindowText,
                   tw::ui::ReadableOn(warning.color(QPalette::Window), QColor(192, 0, 0)));
  lblBudgetNotSet->setPalette(warning);
}

// Qt deletes the child widgets in the base class destructor, after Series1 and Series2 are gone. A
// signal from the list at that point would run a slot on members that no longer exist, so the
// connections are cut first.
TfrmGraphBudget::~TfrmGraphBudget() {
  // The list and the check box are this window's own: they reach it no more.
  DisconnectChildren(this);
}

void TfrmGraphBudget::FormShow() {
  SetOpeningRange();
  FillList();
  Redraw();
}

void TfrmGraphBudget::FillList() {
  // Filling the box and resetting its index both change the current index, and each change would
  // start a redraw through cmbListsChange. The callers redraw once themselves when the list is
  // ready.
  const QSignalBlocker block(cmbLists);
  FillNameCombo(cmbLists, ListTable());
  cmbLists->setCurrentIndex(-1);
}

// The list's contents, the id lookup and the kind passed to the query must all follow Kind() in
// the same way; whatever is not Categories counts as payees here and in Show.
const TNameTable& TfrmGraphBudget::ListTable() const {
  return Kind() == TTotalsKind::Categories ? NameTables::Categories : NameTables::Payees;
}

// Looks the id up by the displayed text in the table for the current kind, so the list must have
// been refilled since the kind last changed.
std::int32_t TfrmGraphBudget::SelectedItem() const {
  if (cmbLists->currentIndex() < 0) return -1;
  return IdByName(ListTable(), cmbLists->currentText());
}

void TfrmGraphBudget::RefreshBudget() {
  if (chkGroupByMonth->isChecked())
    ShowByMonth();
  else
    ShowByDay();
}

void TfrmGraphBudget::ShowByMonth() { Show(TBudgetGrouping::ByMonth); }
void TfrmGraphBudget::ShowByDay() { Show(TBudgetGrouping::ByDay); }

// Both series are filled from the same points in one pass, so index i means the same day or month
// in each. The chart relies on this, as it takes its axis labels from the first series alone.
void TfrmGraphBudget::Show(TBudgetGrouping grouping) {
  Series1.Clear();
  Series2.Clear();
  const TItemKind kind = Kind() == TTotalsKind::Categories ? TItemKind::Category : TItemKind::Payee;
  const std::int32_t id = SelectedItem();
  const TBudgetAnalysis analysis = BudgetPoints(kind, id, Range(), grouping);
  const std::vector<TBudgetPoint>& points = analysis.Points;
  for (const TBudgetPoint& p : points) {
    Series1.Add(p.Actual, p.Label);
    Series2.Add(p.Budget, p.Label);
  }
  // The cast gives both branches a common type, since the label and the chart view are different
  // widget classes.
  m_chartStack->setCurrentWidget(points.empty() ? static_cast<QWidget*>(lblNoTransactions)
                                                : Chart1);
  // Runs for an empty result too, so the chart behind the notice is rebuilt without the previous
  // lines.
  FillLineChart(NewChart(), {Series1, Series2}, Look());
  // The warning is decided just for a daily chart with a name chosen: it is hidden first and comes
  // back if the daily budget is zero.
  if (grouping == TBudgetGrouping::ByDay && cmbLists->currentIndex() >= 0) {
    lblBudgetNotSet->hide();
    if (analysis.Daily.IsZero()) lblBudgetNotSet->show();
  }
}

// Shared by the screen and the printout, so both get the same title, marks and line width. The
// decimals are read again at each call. A mark shows the amount alone, because the day or month
// already stands on the axis.
TChartLook TfrmGraphBudget::Look() const {
  TChartLook look;
  look.title = QStringLiteral("Income vs Expenses");
  look.legend = true;
  look.whiteBackWall = false;
  look.digits = TMyDataModule::CurrentDigits();
  look.marks = TMarkStyle::Value;
  look.lineWidth = 3;
  return look;
}

void TfrmGraphBudget::KindClicked() {
  // The other list, nothing chosen until the user picks a name.
  FillList();
  // Must follow the refill: by then nothing is selected and SelectedItem gives -1, so an old payee
  // name is never looked up among the categories.
  Redraw();
}

void TfrmGraphBudget::rdPayeeClick() { KindClicked(); }
void TfrmGraphBudget::rdCategoriesClick() { KindClicked(); }
void TfrmGraphBudget::cmbListsChange() { Redraw(); }
void TfrmGraphBudget::chkGroupByMonthClick() { Redraw(); }

// Draws from the stored series without a new query, so the paper carries the figures of the last
// Show.
void TfrmGraphBudget::FillForPrint(QChart* chart) const {
  FillLineChart(chart, {Series1, Series2}, Look());
}

// Describes the selection in words, such as "Payee: none chosen, by day" when the list has no
// current entry and the box is not ticked.
QString TfrmGraphBudget::PrintedItem() const {
  const bool payees = Kind() == TTotalsKind::Payees;
  const QString item =
      cmbLists->currentIndex() >= 0 ? cmbLists->currentText() : QStringLiteral("none chosen");
  return (payees ? QStringLiteral("Payee: ") : QStringLiteral("Category: ")) + item +
         (chkGroupByMonth->isChecked() ? QStringLiteral(", by month") : QStringLiteral(", by day"));
}
