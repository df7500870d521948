#include "reports/uchartwindow.h"

#include "ui/ubusycursor.h"
#include "reports/uchartpack.h"
#include "reports/ucalendarkey.h"
#include "reports/udaterange.h"
#include "store/udatamodule.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

namespace {

using tw::ui::NewLabel;

constexpr int kButtonWidth = 75;

}  // namespace

TChartWindow::TChartWindow(QWidget* parent, QDate today, const char* name, const QString& caption,
                           const THints& hints)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_today(today) {
  tw::ui::Named(this, name);
  setWindowTitle(caption);
  setModal(true);
  setMinimumSize(640, 420);
  resize(900, 600);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  m_grid = new QGridLayout(Panel2);
  // The right edge belongs to "Print" and "Close", placed by FormResize.
  m_grid->setContentsMargins(10, 8, 2 * kButtonWidth + 20, 8);
  m_grid->setHorizontalSpacing(6);
  m_grid->setVerticalSpacing(6);
  Label7 = NewLabel(QStringLiteral("Select the date range to generate the report from"), Panel2,
                    "Label7");
  Label5 = NewLabel(QStringLiteral("From"), Panel2, "Label5");
  Label6 = NewLabel(QStringLiteral("to"), Panel2, "Label6");
  m_dates = std::make_unique<TDateRangePicker>(Panel2);
  dtFrom = m_dates->From();
  dtTo = m_dates->To();
  Label5->setBuddy(dtFrom);
  Label6->setBuddy(dtTo);
  rdPayee = new QRadioButton(QStringLiteral("Payees"), Panel2);
  rdPayee->setObjectName(QStringLiteral("rdPayee"));
  rdPayee->setToolTip(hints.payee);
  rdPayee->setChecked(true);
  rdCategories = new QRadioButton(QStringLiteral("Categories"), Panel2);
  rdCategories->setObjectName(QStringLiteral("rdCategories"));
  rdCategories->setToolTip(hints.categories);
  btnPrint = tw::ui::MakeButton(Panel2, "btnPrint", QStringLiteral("Print"), hints.print);
  btnClose = tw::ui::MakeButton(Panel2, "btnClose", QStringLiteral("Close"),
                                QStringLiteral("Close this window"));

  QHBoxLayout* dates = DateRangeRow(Label5, dtFrom, Label6, dtTo);
  dates->addSpacing(16);
  dates->addWidget(rdPayee);
  dates->addWidget(rdCategories);
  dates->addStretch(1);
  m_grid->addWidget(Label7, 0, 0, 1, 2);
  m_grid->addLayout(dates, 1, 0);
  m_grid->setColumnStretch(2, 1);

  Chart1 = new QChartView(this);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);

  m_body = new QVBoxLayout(this);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  m_body->addWidget(Panel2);

  // The tab order follows the panel, left to right, then the buttons.
  setTabOrder(dtFrom, dtTo);
  setTabOrder(dtTo, rdPayee);

  // A date taken (and the range kept in order) redraws the chart.
  connect(m_dates.get(), &TDateRangePicker::RangeTaken, this,
          [this] { ReportErrors([this] { Redraw(); }); });
  connect(rdPayee, &QRadioButton::clicked, this,
          [this] { ReportErrors([this] { rdPayeeClick(); }); });
  connect(rdCategories, &QRadioButton::clicked, this,
          [this] { ReportErrors([this] { rdCategoriesClick(); }); });
  connect(btnPrint, &QPushButton::clicked, this,
          [this] { ReportErrors([this] { btnPrintClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &TChartWindow::btnCloseClick);

  // Keyboard and reader: the labels' mnemonics move the focus to the pickers
  // (whose calendars open by keys), the choices have their own; the chart is
  // named (its hint describes it).
  Label5->setText(QStringLiteral("&From"));
  Label6->setText(QStringLiteral("&to"));
  rdPayee->setText(QStringLiteral("&Payees"));
  rdCategories->setText(QStringLiteral("&Categories"));
  Chart1->setAccessibleName(QStringLiteral("Chart"));
  new tw::reports::TCalendarKey(dtFrom);
  new tw::reports::TCalendarKey(dtTo);
}

TChartWindow::~TChartWindow() {
  // QDialog's destructor hides the window, which takes the focus from its
  // boxes: nothing they send may reach this half-destroyed window.
  DisconnectChildren(this);
}

QChart* TChartWindow::Chart() const { return Chart1->chart(); }

QChart* TChartWindow::NewChart() {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  QChart* old = Chart1->chart();
  Chart1->setChart(chart);
  delete old;
  return chart;
}

TDateRange TChartWindow::Range() const { return m_dates->Range(); }

TTotalsKind TChartWindow::Kind() const {
  return rdCategories->isChecked() ? TTotalsKind::Categories : TTotalsKind::Payees;
}

void TChartWindow::SetOpeningRange() { m_dates->SetYear(m_today.year()); }

void TChartWindow::Redraw() {
  const tw::ui::TBusyCursor busy;
  Refresh();
}

QString TChartWindow::PrintedSubtitle() const {
  const TDateRange r = Range();
  return PrintedItem() + QStringLiteral(", ") + ReportDateText(r.From) + QStringLiteral(" to ") +
         ReportDateText(r.To);
}

void TChartWindow::btnPrintClick() {
  // The page names what it shows under the chart's title: the item and the range.
  const QString subtitle = PrintedSubtitle();
  PrintChart(this, windowTitle(), QSizeF(Chart1->size()), [this, subtitle](QChart* chart) {
    FillForPrint(chart);
    chart->setTitle(chart->title().toHtmlEscaped() +
                    QStringLiteral("<br/><span style=\"font-weight:normal\">") +
                    subtitle.toHtmlEscaped() + QStringLiteral("</span>"));
  });
}

void TChartWindow::btnCloseClick() { close(); }

void TChartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_shownOnce) return;
  m_shownOnce = true;
  tw::ui::CentreOnScreen(this);
  ReportErrors([this] { FormShow(); });
}

void TChartWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TChartWindow::FormResize() {
  // "Close" 5 pixels in from the panel's right edge, "Print" 5 pixels left of it.
  const int h = btnClose->sizeHint().height();
  const int y = 8;
  btnClose->setGeometry(Panel2->width() - 5 - kButtonWidth, y, kButtonWidth, h);
  btnPrint->setGeometry(btnClose->x() - 5 - kButtonWidth, y, kButtonWidth, h);
}
