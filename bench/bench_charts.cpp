// Chart benchmarks on the generated 1,000,000-row book: the chart report's
// payments and receipts per payee over all years, and the budget window's
// monthly points of the busiest payee over all years, each against the bare
// SQL that computes the same points; the graph window filled with every
// payee (about 2,000 bars), its chart laid out and painted, beside the query
// it stands on. Each side runs several times; the ratios use the fastest run.
#include "bench_main.h"
#include "generate_book.h"

#include "engine/ubudgetanalysis.h"
#include "engine/ureportqueries.h"
#include "reports/ugraphreport.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QtCharts/QChartView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr long long kBookRows = 1000000;
const TDateRange kAllYears{QDate(1900, 1, 1), QDate(2999, 12, 31)};
const char* const kAllFrom = "1900-01-01";
const char* const kAllTo = "2999-12-31";
std::int32_t g_busiest = -1;
size_t g_bars = 0;

void Open() {
  const QString path = BenchBookPath(kBookRows);
  if (DM().Connected() && DM().ConnectionPath() == path) return;
  if (!OpenDataFile(path)) throw std::runtime_error("cannot open " + path.toStdString());
  SQLite::Statement q(
      DM().Db(),
      "SELECT PayeeId FROM tbTransactions GROUP BY PayeeId ORDER BY count(*) DESC LIMIT 1");
  if (q.executeStep()) g_busiest = q.getColumn(0).getInt();
}

// Reads every row of a statement: a text and a double per row.
size_t Drain(SQLite::Statement& q, double& sum) {
  size_t rows = 0;
  while (q.executeStep()) {
    benchmark::DoNotOptimize(q.getColumn(0).getText());
    sum += q.getColumn(q.getColumnCount() - 1).getDouble();
    ++rows;
  }
  q.reset();
  return rows;
}

// ------------------------------------------------------------- chart report

void BM_PayeeChart(benchmark::State& state) {
  Open();
  size_t points = 0;
  for (auto _ : state) {
    const TIncomeExpenseTotals t = IncomeExpenseTotals(TTotalsKind::Payees, kAllYears);
    points = t.Expense.size() + t.Income.size();
    benchmark::DoNotOptimize(t.Expense.data());
  }
  state.counters["points"] = static_cast<double>(points);
}

// The report's two statements, payments then receipts, ordered by sum.
void BM_BarePayeeChart(benchmark::State& state) {
  Open();
  const char* head =
      "SELECT PayeeName,Sum(Amount/CurrencyRate) As AmountSum FROM tbTransactions,tbPayee "
      "WHERE tbTransactions.PayeeId=tbPayee.PayeeId AND tbTransactions.Amount";
  const std::string tail =
      " AND (tbTransactions.TransactionDate BETWEEN ?1 AND ?2) Group By PayeeName Order by 2";
  SQLite::Statement expense(DM().Db(), std::string(head) + "<0" + tail);
  SQLite::Statement income(DM().Db(), std::string(head) + ">0" + tail);
  size_t points = 0;
  for (auto _ : state) {
    double sum = 0;
    points = 0;
    for (SQLite::Statement* q : {&expense, &income}) {
      q->bind(1, kAllFrom);
      q->bind(2, kAllTo);
      points += Drain(*q, sum);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(points);
}

// ------------------------------------------------------------- budget by month

void BM_BudgetByMonth(benchmark::State& state) {
  Open();
  size_t points = 0;
  for (auto _ : state) {
    const TBudgetAnalysis a =
        BudgetPoints(TItemKind::Payee, g_busiest, kAllYears, TBudgetGrouping::ByMonth);
    points = a.Points.size();
    benchmark::DoNotOptimize(a.Points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}

// The window's statement (year and month from the stored ISO date) and the
// item's budget row.
void BM_BareBudgetByMonth(benchmark::State& state) {
  Open();
  SQLite::Statement q(
      DM().Db(),
      "SELECT YearTrans,MonthTrans,Sum(TotAmount)*-1 As TotAmount FROM "
      "(SELECT substr(TransactionDate,1,4) As YearTrans,substr(TransactionDate,6,2) As MonthTrans,"
      "(Amount/CurrencyRate) As TotAmount From tbTransactions WHERE PayeeID=?1 "
      "AND (TransactionDate BETWEEN ?2 AND ?3) ORDER By TransactionDate) "
      "GROUP By YearTrans,MonthTrans");
  SQLite::Statement budget(DM().Db(), "SELECT Amt, Frequency FROM tbPayee WHERE PayeeID=?1");
  size_t points = 0;
  for (auto _ : state) {
    double sum = 0;
    budget.bind(1, g_busiest);
    if (budget.executeStep()) sum += budget.getColumn(0).getDouble();
    budget.reset();
    q.bind(1, g_busiest);
    q.bind(2, kAllFrom);
    q.bind(3, kAllTo);
    points = Drain(q, sum);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(points);
}

// ------------------------------------------------------------- graph window

void BM_NetTotals(benchmark::State& state) {
  Open();
  for (auto _ : state) {
    const auto t = NetTotalsByValue(TTotalsKind::Payees, kAllYears);
    g_bars = t.size();
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["bars"] = static_cast<double>(g_bars);
}

// The window's refill over all years: the same query, every bar in its own
// colour with its mark, the chart laid out and painted once.
void BM_GraphWindowFill(benchmark::State& state) {
  Open();
  TfrmGraphReports w;
  w.resize(1000, 650);
  w.show();
  QApplication::processEvents();
  {
    const QSignalBlocker a(w.dtFrom), b(w.dtTo);
    w.dtFrom->setDate(kAllYears.From);
    w.dtTo->setDate(kAllYears.To);
  }
  for (auto _ : state) {
    w.FillGraph();
    QApplication::processEvents();  // the chart's layout
    benchmark::DoNotOptimize(w.Chart1->grab());
  }
  state.counters["bars"] = static_cast<double>(w.Series1.Points.size());
  // TW_SHOTS=<folder>: how the window looks with every payee.
  if (const QString shots = qEnvironmentVariable("TW_SHOTS"); !shots.isEmpty())
    w.grab().save(shots + QStringLiteral("/graph-all-payees.png"));
}

}  // namespace

TW_FASTEST_OF(BM_PayeeChart, 1, 5);
TW_FASTEST_OF(BM_BarePayeeChart, 1, 5);
TW_FASTEST_OF(BM_BudgetByMonth, 1, 5);
TW_FASTEST_OF(BM_BareBudgetByMonth, 1, 5);
TW_FASTEST_OF(BM_NetTotals, 1, 5);
TW_FASTEST_OF(BM_GraphWindowFill, 1, 5);

int main(int argc, char** argv) {
  return RunBookBenchmarks(argc, argv, {kBookRows}, [](const TRatioReporter& reporter) {
    reporter.PrintRatio("payee chart, all years, 1M book: IncomeExpenseTotals / bare statements",
                        "BM_PayeeChart", "BM_BarePayeeChart", 1.5);
    reporter.PrintRatio("budget by month, busiest payee, all years: BudgetPoints / bare statement",
                        "BM_BudgetByMonth", "BM_BareBudgetByMonth", 1.5);
    const double query = reporter.Nanoseconds("BM_NetTotals");
    const double window = reporter.Nanoseconds("BM_GraphWindowFill");
    if (query > 0 && window > 0)
      std::printf(
          "graph window, %zu bars: query %.0f ms, fill + layout + paint %.0f ms (window total %.0f "
          "ms)\n",
          g_bars, query / 1e6, (window - query) / 1e6, window / 1e6);
  });
}
