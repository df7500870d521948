// The income and expense chart report, the graph window and the budget
// window, driven as a user would; the series read back through the chart
// objects, the printed charts read back from their PDF files.
#include "reports/pagelayout/ureportpreview.h"
#include "reports/reportsfixture.h"
#include "reports/rpt_graphbudget.h"
#include "reports/rpt_incomeexpense.h"
#include "reports/ugraphreport.h"
#include "reports/udateselect.h"
#include "engine/uitemstore.h"
#include "store/udatamodule.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QWindow>
#include "engine/ulookups.h"
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <gtest/gtest.h>

namespace {

class Charts : public TReportsTest {
 protected:
  void SetUp() override {
    TReportsTest::SetUp();
    year = QDate::currentDate().year();
  }
  void TearDown() override {
    SetPrinterQuestion({});
    TReportsTest::TearDown();
  }
  QDate Day(int month, int day) const { return QDate(year, month, day); }
  // The book of the worked examples: Shop -30 and +50 in the range, Rent -200
  // in euros at rate 2 (-100 in the base currency), Salary +1000, an unnamed
  // payee and category -5, one row a year before, and a transfer of 300
  // from Cash to the euro account under the payee Move and the category
  // Food (neither income nor expense: no chart shows it).
  void MakeBook() {
    AddAccount("Euro", AddCurrency("E", "EUR", 2.0));
    for (const char* p : {"Shop", "Rent", "Salary", "Move"}) AddPayee(p);
    for (const char* c : {"Food", "Home", "Pay"}) AddCategory(c);
    Add("Cash", Day(3, 1), "-30", "Shop", "Food");
    Add("Cash", Day(3, 2), "50", "Shop", "Food");
    Add("Euro", Day(4, 1), "-200", "Rent", "Home");
    Add("Savings", Day(5, 1), "1000", "Salary", "Pay");
    Add("Cash", Day(6, 1), "-5", "", "");
    Add("Cash", QDate(year - 1, 6, 1), "-7777", "Shop", "Food");
    TTransaction move = Transfer("Cash", IdByName(NameTables::Accounts, "Euro"), Day(3, 3), "-300");
    move.PayeeName = "Move";
    move.CategoryDescription = "Food";
    InsertTransaction(move);
  }
  // Prints go to a PDF file instead of a printer.
  QString PrintToPdf(const QString& name) {
    const QString path = Pdf(name);
    QFile::remove(path);
    SetPrinterQuestion([path](QPrinter& printer, QWidget*) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      return true;
    });
    return path;
  }
  int year = 0;
};

QStackedBarSeries* Bars(QChart* chart) {
  for (QAbstractSeries* s : chart->series())
    if (auto* bars = qobject_cast<QStackedBarSeries*>(s)) return bars;
  return nullptr;
}

// "label=value" of each point, in order.
QStringList Points(const TChartSeries& s) {
  QStringList out;
  for (const auto& p : s.Points) out << p.Label + QLatin1Char('=') + p.Value.PlainText();
  return out;
}

// The bars' values in axis order, whichever colour set holds them.
QList<double> BarValues(QStackedBarSeries* bars) {
  QList<double> out;
  const int n = bars->barSets().isEmpty() ? 0 : int(bars->barSets().front()->count());
  for (int i = 0; i < n; ++i) {
    double v = 0;
    for (QBarSet* set : bars->barSets()) v += set->at(i);
    out << v;
  }
  return out;
}

QColor GradientEnd(const QBarSet* set) {
  const QGradient* g = set->brush().gradient();
  return g ? g->stops().back().second : set->brush().color();
}

QString Joined(const QStringList& pages) { return pages.join(QLatin1Char('\n')); }

}  // namespace

// -30 and +50 for one payee: "Expense" holds -30, "Income" +50; the largest
// expense leads, the smallest income leads; the series as the chart draws them.
TEST_F(Charts, ChartReportSeriesSplitByTheRowsOwnSign) {
  MakeBook();
  Trptincomeexpense report(TTotalsKind::Payees, {Day(1, 1), Day(12, 31)});
  report.Fill(2);
  EXPECT_EQ(report.qrTitle, "All accounts");
  EXPECT_EQ(report.qrPageTitle,
            QString("All accounts - Payee Incomes vs Expenses transactions from 01/01/%1 "
                    "to 31/12/%1")
                .arg(year));
  EXPECT_EQ(report.Series1.Title, "Expense");
  EXPECT_EQ(report.Series2.Title, "Income");
  EXPECT_EQ(Points(report.Series1),
            QStringList({"Rent=-100", "Shop=-30", "(Payee name not set)=-5"}));
  EXPECT_EQ(Points(report.Series2), QStringList({"Shop=50", "Salary=1000"}));

  QChart chart;
  report.FillChart(&chart);
  EXPECT_EQ(chart.title(), "Income vs  Expenditure");
  EXPECT_TRUE(chart.titleFont().bold());
  EXPECT_TRUE(chart.legend()->isVisible());
  QStackedBarSeries* bars = Bars(&chart);
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->barSets().size(), 2);
  EXPECT_EQ(bars->barSets()[0]->label(), "Expense");
  EXPECT_EQ(GradientEnd(bars->barSets()[0]), QColor(255, 128, 128));
  EXPECT_EQ(bars->barSets()[1]->label(), "Income");
  EXPECT_EQ(GradientEnd(bars->barSets()[1]), QColor(0, 128, 0));
  EXPECT_EQ(BarValues(bars), (QList<double>{-100, -30, -5, 50, 1000}));
  ASSERT_TRUE(ChartMarks(&chart));
  EXPECT_EQ(ChartMarks(&chart)->Texts(),
            QStringList({"Rent -100.00", "Shop -30.00", "(Payee name not set) -5.00", "Shop 50.00",
                         "Salary 1,000.00"}));

  Trptincomeexpense categories(TTotalsKind::Categories, {Day(1, 1), Day(12, 31)});
  categories.Fill(3);
  EXPECT_TRUE(categories.qrPageTitle.startsWith(
      "All accounts - Categories Incomes vs Expenses transactions from "));
  EXPECT_EQ(Points(categories.Series1),
            QStringList({"Home=-100", "Food=-30", "(Category name not set)=-5"}));
  QChart three;
  categories.FillChart(&three);
  EXPECT_EQ(ChartMarks(&three)->Texts().front(), "Home -100.000");
}

// The menu command end to end: the range in the date dialog, the preview
// (at 80 %), its PDF read back: titles, legend, each bar's mark, the footer;
// the page as an image holds both series' colours.
TEST_F(Charts, ChartReportPreviewAndItsPdf) {
  MakeBook();
  const QString path = Pdf(QStringLiteral("chart.pdf"));
  prompt->saveFiles.push_back(path);
  WhenShown<TfrmDateSelect>([](TfrmDateSelect* d) { Click(d->btnPreview); });
  auto main = std::make_unique<QWidget>();
  main->show();
  TReportPreview* preview = OpenIncomeExpenseChart(TTotalsKind::Payees, main.get());
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(preview->isModal());
  EXPECT_TRUE(preview->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_DOUBLE_EQ(preview->ZoomFactor(), 0.8);  // opens at 80 %
  // A window of its own, not kept above the main window.
  EXPECT_EQ(preview->parentWidget(), nullptr);
  ASSERT_TRUE(preview->windowHandle());
  EXPECT_EQ(preview->windowHandle()->transientParent(), nullptr);
  preview->SaveAsPdfAction()->trigger();
  preview->resize(1100, 800);
  Shot(preview, QStringLiteral("preview-chart"));
  QPointer<TReportPreview> gone(preview);
  preview->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  // One still open goes with the main window.
  WhenShown<TfrmDateSelect>([](TfrmDateSelect* d) { Click(d->btnPreview); });
  QPointer<TReportPreview> open(OpenIncomeExpenseChart(TTotalsKind::Categories, main.get()));
  ASSERT_TRUE(open);
  main.reset();
  EXPECT_TRUE(open.isNull());

  const QStringList pages = PdfPages(path);
  ASSERT_EQ(pages.size(), 1);
  const QString text = pages[0];
  for (const QString& expected :
       {QString("All accounts - Payee Incomes vs Expenses transactions from 01/01/%1 to 31/12/%1")
            .arg(year),
        QString("All accounts"), QString("Income vs Expenditure"), QString("Expense"),
        QString("Income"), QString("Rent -100.00"), QString("Salary 1,000.00"),
        QString("Shop 50.00"), QString("Page 1"), QString("Tillwick - ")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("7,777")) << "a row outside the range";

  // Once as an image: the bars carry their series' colours.
  QProcess p;
  p.start("pdftoppm", {"-r", "50", "-png", "-singlefile", path, Pdf("chart")});
  ASSERT_TRUE(p.waitForFinished(60000));
  QImage page(Pdf("chart.png"));
  ASSERT_FALSE(page.isNull());
  int red = 0, green = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (qAbs(c.red() - 255) < 12 && qAbs(c.green() - 128) < 20 && qAbs(c.blue() - 128) < 20)
        ++red;
      if (c.red() < 40 && qAbs(c.green() - 128) < 25 && c.blue() < 40) ++green;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 20);
}

// An empty range still prints its page: a chart without bars.
TEST_F(Charts, ChartReportWithoutTransactionsPrintsAnEmptyChart) {
  Trptincomeexpense report(TTotalsKind::Categories, {Day(1, 1), Day(12, 31)});
  report.Fill(2);
  EXPECT_TRUE(report.Series1.Points.empty());
  EXPECT_TRUE(report.Series2.Points.empty());
  const QString path = Pdf("empty.pdf");
  WriteReportPdf(report.Document(), path);
  const QStringList pages = PdfPages(path);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Income vs Expenditure"));
  // Both series still stand in the legend.
  EXPECT_EQ(pages[0].count(QRegularExpression("\\bExpense\\b")), 1) << pages[0].toStdString();
  EXPECT_EQ(pages[0].count(QRegularExpression("\\bIncome\\b")), 2) << pages[0].toStdString();
  QChart chart;
  report.FillChart(&chart);
  QStringList sets;
  for (QBarSet* set : Bars(&chart)->barSets()) sets << set->label();
  EXPECT_EQ(sets, QStringList({"Expense", "Income"}));
}

// One bar of +20 for -30 and +50; bars by value, each its own colour; the
// choice and the range refill at once; an inverted range is corrected on both
// pickers; "Print" prints the chart.
TEST_F(Charts, GraphWindowFollowsTheRangeAndTheChoice) {
  MakeBook();
  TfrmGraphReports w(nullptr, Day(7, 1));
  EXPECT_EQ(w.windowTitle(), "Graphical Reports");
  EXPECT_EQ(w.Chart()->title(), "Income vs Expenses");
  EXPECT_EQ(w.rdPayee->toolTip(), "View all Payees");
  EXPECT_EQ(w.rdCategories->toolTip(), "View all categories");
  EXPECT_EQ(w.btnPrint->toolTip(), "Print this chart");
  EXPECT_EQ(w.btnClose->toolTip(), "Close this window");
  EXPECT_EQ(w.GroupBox1->title(), "Graph");
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.dtFrom->date(), Day(1, 1));
  EXPECT_EQ(w.dtTo->date(), Day(12, 31));
  EXPECT_TRUE(w.rdPayee->isChecked());
  EXPECT_EQ(w.Chart()->title(), "Payee Income vs Expenses");
  EXPECT_FALSE(w.Chart()->legend()->isVisible());
  EXPECT_EQ(Points(w.Series1),
            QStringList({"Rent=-100", "(Payee name not set)=-5", "Shop=20", "Salary=1000"}));
  QStackedBarSeries* bars = Bars(w.Chart());
  ASSERT_TRUE(bars);
  EXPECT_EQ(BarValues(bars), (QList<double>{-100, -5, 20, 1000}));
  EXPECT_EQ(bars->barSets().size(), 4);  // four bars, four colours
  QSet<QRgb> colours;
  for (QBarSet* set : bars->barSets()) colours << GradientEnd(set).rgb();
  EXPECT_EQ(colours.size(), 4);
  EXPECT_EQ(
      ChartMarks(w.Chart())->Texts(),
      QStringList({"Rent -100.00", "(Payee name not set) -5.00", "Shop 20.00", "Salary 1,000.00"}));
  // The bar under the mouse names itself, marks or not.
  QApplication::processEvents();
  const QPointF inBar = w.Chart()->mapToPosition(QPointF(3, 500), bars);
  const QPoint at = w.Chart1->mapFromScene(w.Chart()->mapToScene(inBar));
  QTest::mouseMove(w.Chart1->viewport(), at);
  QTest::mouseMove(w.Chart1->viewport(), at + QPoint(1, 1));
  EXPECT_EQ(QToolTip::text(), "Salary 1,000.00");
  // The buttons stand at the panel's right edge: Close 5 pixels in, Print 5 left of it.
  EXPECT_EQ(w.btnClose->geometry().right() + 1, w.Panel2->width() - 5);
  EXPECT_EQ(w.btnPrint->geometry().right() + 1, w.btnClose->x() - 5);
  Shot(&w, "graph-payees");

  Click(w.rdCategories);
  EXPECT_EQ(w.Chart()->title(), "Category Income vs Expenses");
  EXPECT_EQ(Points(w.Series1),
            QStringList({"Home=-100", "(Category name not set)=-5", "Food=20", "Pay=1000"}));

  // The year before holds only Shop's -7777; From moved past To comes back to it.
  StepYear(w.dtFrom, -1);
  StepYear(w.dtTo, -1);
  EXPECT_EQ(w.dtFrom->date(), QDate(year - 1, 1, 1));
  EXPECT_EQ(w.dtTo->date(), QDate(year - 1, 12, 31));
  EXPECT_EQ(Points(w.Series1), QStringList({"Food=-7777"}));
  StepYear(w.dtFrom, +2);  // past To: back to To, which stays
  EXPECT_EQ(w.dtFrom->date(), QDate(year - 1, 12, 31));
  EXPECT_EQ(w.dtTo->date(), QDate(year - 1, 12, 31));
  EXPECT_TRUE(w.Series1.Points.empty());
  StepYear(w.dtTo, -1);  // before From: up to From, which stays
  EXPECT_EQ(w.dtTo->date(), QDate(year - 1, 12, 31));
  EXPECT_EQ(w.dtFrom->date(), QDate(year - 1, 12, 31));

  const QString path = PrintToPdf("graph.pdf");
  StepYear(w.dtTo, +2);
  Click(w.rdPayee);
  Click(w.btnPrint);
  const QString text = Joined(PdfPages(path));
  for (const char* expected :
       {"Payee Income vs Expenses", "Rent -100.00", "Shop 20.00", "Salary 1,000.00"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
  // Under the title: what is shown, over which range.
  EXPECT_TRUE(
      text.contains(QString("All payees, 31/12/%1 to 31/12/%2").arg(year - 1).arg(year + 1)))
      << text.toStdString();
}

// The budget window: nothing chosen shows the notice; a payee by day and by
// month; switching to categories clears the choice.
TEST_F(Charts, BudgetWindowByDayAndByMonth) {
  AddPayee("Shop");
  AddCategory("Rent");
  ASSERT_TRUE(UpdateItem(TItemKind::Category, "Rent", "Monthly", Money::Parse("300"), true, "Rent")
                  .refusal.isEmpty());
  Add("Cash", QDate(2023, 1, 5), "-100", "Shop", "Rent");
  Add("Cash", QDate(2023, 1, 5), "40", "Shop", "Rent");
  Add("Cash", QDate(2023, 1, 31), "-200", "Shop", "Rent");
  Add("Cash", QDate(2023, 2, 28), "-280", "Shop", "Rent");
  Add("Cash", QDate(2023, 4, 1), "-25", "Shop", "Rent");

  TfrmGraphBudget w(nullptr, QDate(2023, 6, 15));
  EXPECT_EQ(w.windowTitle(), "Budgets");
  EXPECT_EQ(w.cmbLists->toolTip(),
            "Select an item from the drop down list to view its current budget status.");
  EXPECT_EQ(w.Chart1->toolTip(),
            "Your income will be listed as a negative figure and your expense will be "
            "positive,\nas they will be values below and above the budget.");
  EXPECT_EQ(w.rdPayee->toolTip(), "List Payees only");
  EXPECT_EQ(w.btnPrint->toolTip(), "Print the chart");
  EXPECT_FALSE(w.chkGroupByMonth->isChecked());
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.cmbLists->currentIndex(), -1);
  EXPECT_EQ(w.SelectedItem(), -1);
  EXPECT_TRUE(w.lblNoTransactions->isVisible());
  EXPECT_EQ(w.lblNoTransactions->text(), "No Transactions available for the above dates");
  EXPECT_FALSE(w.Chart1->isVisible());

  // The payee Shop has no budget: its daily points and the notice under the chart.
  Choose(w.cmbLists, "Shop");
  EXPECT_TRUE(w.Chart1->isVisible());
  EXPECT_FALSE(w.lblNoTransactions->isVisible());
  EXPECT_EQ(Points(w.Series1),
            QStringList({"05/01/2023=60", "31/01/2023=200", "28/02/2023=280", "01/04/2023=25"}));
  EXPECT_EQ(Points(w.Series2),
            QStringList({"05/01/2023=0", "31/01/2023=0", "28/02/2023=0", "01/04/2023=0"}));
  EXPECT_TRUE(w.lblBudgetNotSet->isVisible());
  EXPECT_EQ(w.lblBudgetNotSet->text(), "Budget may have not been set and will be shown as 0");

  // Categories: the choice is cleared and the notice returns.
  Click(w.rdCategories);
  EXPECT_EQ(w.cmbLists->currentIndex(), -1);
  EXPECT_TRUE(w.lblNoTransactions->isVisible());
  EXPECT_TRUE(w.Series1.Points.empty());

  // Rent, "Monthly" 300, by month: 310 for January, 280 for February, 300 for April.
  Choose(w.cmbLists, "Rent");
  EXPECT_FALSE(w.lblBudgetNotSet->isVisible());
  EXPECT_EQ(Points(w.Series2).first(), "05/01/2023=10");
  Click(w.chkGroupByMonth);
  ASSERT_TRUE(w.chkGroupByMonth->isChecked());
  EXPECT_EQ(Points(w.Series1), QStringList({"Jan-2023=260", "Feb-2023=280", "Apr-2023=25"}));
  EXPECT_EQ(Points(w.Series2), QStringList({"Jan-2023=310", "Feb-2023=280", "Apr-2023=300"}));

  // The chart objects: two lines, their colours and widths, the axis labels and value marks.
  QList<QLineSeries*> lines;
  for (QAbstractSeries* s : w.Chart()->series())
    if (auto* l = qobject_cast<QLineSeries*>(s)) lines << l;
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0]->name(), "Actual");
  EXPECT_EQ(lines[0]->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(lines[0]->pen().width(), 3);
  EXPECT_EQ(lines[1]->name(), "Budget");
  EXPECT_EQ(lines[1]->pen().color(), QColor(50, 205, 50));
  EXPECT_EQ(lines[1]->pen().width(), 3);
  EXPECT_EQ(lines[0]->points(), (QList<QPointF>{{0, 260}, {1, 280}, {2, 25}}));
  EXPECT_EQ(ChartMarks(w.Chart())->Texts(),
            QStringList({"260.00", "280.00", "25.00", "310.00", "280.00", "300.00"}));
  EXPECT_EQ(w.Chart()->title(), "Income vs Expenses");
  // February's actual and budget are both 280: the two marks stand apart.
  w.Chart1->grab();
  const std::vector<QRectF>& drawn = ChartMarks(w.Chart())->Drawn();
  EXPECT_EQ(drawn.size(), 6u);
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j)
      EXPECT_FALSE(drawn[i].intersects(drawn[j])) << i << " " << j;
  Shot(&w, "budget-month");

  // The range narrows to January's last day.
  w.dtFrom->setFocus();
  w.dtFrom->setDate(QDate(2023, 1, 31));
  w.dtTo->setDate(QDate(2023, 1, 31));
  EXPECT_EQ(Points(w.Series1), QStringList({"Jan-2023=200"}));

  const QString path = PrintToPdf("budget.pdf");
  Click(w.btnPrint);
  const QString text = Joined(PdfPages(path));
  for (const char* expected : {"Income vs Expenses", "Actual", "Budget", "Jan-2023", "200.00",
                               "310.00", "Category: Rent, by month, 31/01/2023 to 31/01/2023"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

// A budget whose frequency is not one of the eleven words counts as 0.
TEST_F(Charts, BudgetWindowShowsAnUnknownFrequencyAsZero) {
  AddPayee("Odd");
  DM().Exec("UPDATE tbPayee SET Amt=3000000, Frequency='Fortnightly' WHERE PayeeName='Odd'");
  Add("Cash", QDate(2023, 3, 7), "-25", "Odd");
  Add("Cash", QDate(2023, 3, 7), "40", "Odd");
  TfrmGraphBudget w(nullptr, QDate(2023, 1, 1));
  w.show();
  QApplication::processEvents();
  Choose(w.cmbLists, "Odd");
  EXPECT_EQ(Points(w.Series1), QStringList({"07/03/2023=-15"}));
  EXPECT_EQ(Points(w.Series2), QStringList({"07/03/2023=0"}));
  EXPECT_TRUE(w.lblBudgetNotSet->isVisible());
  Shot(&w, "budget-day");
}

// A window destroyed while shown, a typed year not yet taken in its picker,
// goes quietly (the picker's "editing finished" comes during the teardown).
TEST_F(Charts, ChartWindowsCloseWithTheFocusInAPicker) {
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TChartWindow> w;
    if (i == 0)
      w = std::make_unique<TfrmGraphReports>();
    else
      w = std::make_unique<TfrmGraphBudget>();
    w->show();
    QApplication::processEvents();
    w->activateWindow();
    w->dtTo->setFocus();
    QApplication::processEvents();
    QApplication::setActiveWindow(w.get());
    ASSERT_EQ(QApplication::activeWindow(), w.get());
    ASSERT_TRUE(w->dtTo->hasFocus());
    {
      // A later year waiting in the picker, not yet shown in the chart.
      const QSignalBlocker quiet(w->dtTo);
      w->dtTo->setDate(QDate(2030, 12, 31));
    }
    w.reset();
  }
}

// Without a scripted answer, "Print" asks through the print dialog; its
// Cancel prints nothing.
TEST_F(Charts, PrintAsksThroughThePrintDialog) {
  MakeBook();
  TfrmGraphReports w(nullptr, Day(7, 1));
  w.show();
  QApplication::processEvents();
  QString seen;
  WhenModal<QPrintDialog>([&](QPrintDialog* d) {
    seen = d->objectName();
    d->reject();
  });
  Click(w.btnPrint);
  EXPECT_EQ(seen, "dlgPrintChart");
  EXPECT_TRUE(prompt->shown.empty());
}
