// Report benchmarks. On the generated 1,000,000-row book: the payee and
// category totals over all years and the account summary against the bare
// SQL GROUP BY statements that compute them. Without a book: the listing
// report written to PDF at 100 and at 1,000 pages, compared per page, and the
// preview of a listing of about 100,000 rows (6,000 pages) opened and its
// last page shown: its time, and the memory it takes beyond the rows
// themselves. Each side runs several times; the ratios use the fastest run
// of each.
#include "bench_main.h"
#include "generate_book.h"

#include "engine/ureportqueries.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/pagelayout/ureportpreview.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <algorithm>
#include <random>

namespace {

constexpr long long kBookRows = 1000000;
// Every date of the book lies inside.
const TDateRange kAllYears{QDate(1900, 1, 1), QDate(2999, 12, 31)};
const char* const kAllFrom = "1900-01-01";
const char* const kAllTo = "2999-12-31";

void Open() {
  const QString path = BenchBookPath(kBookRows);
  if (DM().Connected() && DM().ConnectionPath() == path) return;
  if (!OpenDataFile(path)) throw std::runtime_error("cannot open " + path.toStdString());
}

// ------------------------------------------------------------- totals

void Totals(benchmark::State& state, TTotalsKind kind) {
  Open();
  size_t groups = 0;
  for (auto _ : state) {
    const auto totals = NameTotals(kind, kAllYears);
    groups = totals.size();
    benchmark::DoNotOptimize(totals.data());
  }
  state.counters["groups"] = static_cast<double>(groups);
}

// The statement the totals report describes: one group per name, summed by SQLite.
void BareGroupBy(benchmark::State& state, const char* sql) {
  Open();
  SQLite::Statement q(DM().Db(), sql);
  size_t groups = 0;
  for (auto _ : state) {
    q.bind(1, kAllFrom);
    q.bind(2, kAllTo);
    groups = 0;
    double sum = 0;
    while (q.executeStep()) {
      benchmark::DoNotOptimize(q.getColumn(0).getText());
      sum += q.getColumn(1).getDouble();
      ++groups;
    }
    q.reset();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["groups"] = static_cast<double>(groups);
}

void BM_PayeeTotals(benchmark::State& state) { Totals(state, TTotalsKind::Payees); }
void BM_BarePayeeGroupBy(benchmark::State& state) {
  BareGroupBy(state,
              "SELECT PayeeName,Sum(Amount/CurrencyRate) As AmountSum FROM tbTransactions,tbPayee "
              "WHERE tbTransactions.PayeeId=tbPayee.PayeeId "
              "AND (tbTransactions.TransactionDate BETWEEN ?1 AND ?2) Group By PayeeName");
}
void BM_CategoryTotals(benchmark::State& state) { Totals(state, TTotalsKind::Categories); }
void BM_BareCategoryGroupBy(benchmark::State& state) {
  BareGroupBy(
      state,
      "SELECT CategoryDescription,Sum(Amount/CurrencyRate) As AmountSum FROM "
      "tbTransactions,tbCategory "
      "WHERE tbTransactions.CategoryId=tbCategory.CategoryId "
      "AND (tbTransactions.TransactionDate BETWEEN ?1 AND ?2) Group By CategoryDescription");
}

// ------------------------------------------------------------- account summary

void BM_AccountSummary(benchmark::State& state) {
  Open();
  for (auto _ : state) {
    const TAccountSummary s = AccountSummary();
    benchmark::DoNotOptimize(s.Total);
  }
}

// The window's two statements: per account name, then the grand total.
void BM_BareAccountSummary(benchmark::State& state) {
  Open();
  SQLite::Statement lines(
      DM().Db(),
      "Select AccountDescription,Sum(Amount/CurrencyRate) as Balance from tbTransactions,tbAccount "
      "WHERE tbTransactions.Accountid=tbAccount.AccountID group by AccountDescription");
  SQLite::Statement total(DM().Db(),
                          "Select Sum(Amount/CurrencyRate) as Balance from tbTransactions");
  for (auto _ : state) {
    double sum = 0;
    while (lines.executeStep()) {
      benchmark::DoNotOptimize(lines.getColumn(0).getText());
      sum += lines.getColumn(1).getDouble();
    }
    lines.reset();
    total.executeStep();
    sum += total.getColumn(0).getDouble();
    total.reset();
    benchmark::DoNotOptimize(sum);
  }
}

// ------------------------------------------------------------- listing PDF

// Rows as a busy account's year shows them: names from the book's ranges, a
// note on one row in three, running balances.
QString Amount(long long cents) {
  const long long a = cents < 0 ? -cents : cents;
  return (cents < 0 ? QStringLiteral("-") : QString()) +
         QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

std::vector<TReportRow> ListingRows(int count) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> payee(1, 2000), category(1, 200), cents(1, 500000);
  std::vector<TReportRow> rows;
  rows.reserve(static_cast<size_t>(count));
  long long balance = 100000000;
  for (int i = 0; i < count; ++i) {
    const bool pay = i % 4 != 0;
    // Receipts three times the size of payments keep the balance about level.
    const long long amount = pay ? cents(rng) : 3LL * cents(rng);
    balance += pay ? -amount : amount;
    rows.push_back(TReportRow{
        {QString::number(100000 + i),
         QDate(2024, 1, 1).addDays(i / 55).toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("Payee %1").arg(payee(rng), 4, 10, QLatin1Char('0')),
         QStringLiteral("Category %1").arg(category(rng), 3, 10, QLatin1Char('0')),
         i % 3 == 0 ? QStringLiteral("Note for entry %1").arg(i) : QString(), QStringLiteral("C"),
         i % 50 == 0 ? QStringLiteral("T") : QString(), pay ? Amount(amount) : QString(),
         pay ? QString() : Amount(amount), Amount(balance)},
        false});
  }
  return rows;
}

// The number of rows that fill exactly `pages` pages.
int RowsForPages(int pages) {
  TReportLayout probe =
      ListingLayout(QStringLiteral("Account 1 account"), QStringLiteral("x"), QStringLiteral("y"));
  probe.rows = ListingRows(400);
  const TReportDocument doc(probe);
  const int first = static_cast<int>(doc.Page(0).rows.size());
  const int later = static_cast<int>(doc.Page(1).rows.size());
  return first + later * (pages - 1);
}

std::map<int, int> g_pages;

void ListingPdf(benchmark::State& state, int pages) {
  const int rows = RowsForPages(pages);
  TReportLayout layout =
      ListingLayout(QStringLiteral("Account 1 account"),
                    QStringLiteral("Account 1 account transactions from 01/01/2024 to 31/12/2024"),
                    QStringLiteral("Tillwick - https://tillwick.example/"));
  layout.rows = ListingRows(rows);
  QDir().mkpath(QStringLiteral(TW_BENCH_DATA));
  const QString path = QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/listing-%1.pdf").arg(pages);
  int made = 0;
  for (auto _ : state) {
    const TReportDocument doc(layout);
    WriteReportPdf(doc, path);
    made = doc.PageCount();
  }
  g_pages[pages] = made;
  state.counters["pages"] = made;
  state.counters["rows"] = rows;
}

// The resident memory of the process, in MiB (Linux).
double ResidentMiB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// The rows stand in for the report grid, which holds them anyway; the
// preview reads them as it lays pages out.
void BM_ListingPreview6000Pages(benchmark::State& state) {
  const int rows = RowsForPages(6000);
  const std::vector<TReportRow> source = ListingRows(rows);
  double grown = 0;
  int pages = 0;
  for (auto _ : state) {
    const double before = ResidentMiB();
    TReportLayout layout = ListingLayout(QStringLiteral("Account 1 account"), QStringLiteral("x"),
                                         QStringLiteral("y"));
    layout.rowCount = rows;
    layout.rowSource = [&source](int r) { return source[static_cast<size_t>(r)]; };
    const TReportDocument doc(std::move(layout));
    TPreviewOptions options;
    options.zoom = 1;
    TReportPreview preview(doc, nullptr, options);
    preview.resize(1100, 800);
    preview.show();
    preview.repaint();
    preview.ShowPage(doc.PageCount());
    preview.repaint();
    pages = doc.PageCount();
    grown = std::max(grown, ResidentMiB() - before);
  }
  state.counters["pages"] = pages;
  state.counters["rows"] = rows;
  state.counters["MiB grown"] = grown;
}

void BM_ListingPdf100Pages(benchmark::State& state) { ListingPdf(state, 100); }
void BM_ListingPdf1000Pages(benchmark::State& state) { ListingPdf(state, 1000); }

}  // namespace

TW_FASTEST_OF(BM_PayeeTotals, 1, 5);
TW_FASTEST_OF(BM_BarePayeeGroupBy, 1, 5);
TW_FASTEST_OF(BM_CategoryTotals, 1, 5);
TW_FASTEST_OF(BM_BareCategoryGroupBy, 1, 5);
TW_FASTEST_OF(BM_AccountSummary, 1, 5);
TW_FASTEST_OF(BM_BareAccountSummary, 1, 5);
TW_FASTEST_OF(BM_ListingPdf100Pages, 1, 5);
TW_FASTEST_OF(BM_ListingPdf1000Pages, 1, 3);
TW_FASTEST_OF(BM_ListingPreview6000Pages, 1, 3);

void PrintRatios(const TRatioReporter& reporter) {
  reporter.PrintRatio("payee totals, all years, 1M book: NameTotals / bare GROUP BY",
                      "BM_PayeeTotals", "BM_BarePayeeGroupBy", 1.5);
  reporter.PrintRatio("category totals, all years, 1M book: NameTotals / bare GROUP BY",
                      "BM_CategoryTotals", "BM_BareCategoryGroupBy", 1.5);
  reporter.PrintRatio("account summary, 1M book: AccountSummary / bare statements",
                      "BM_AccountSummary", "BM_BareAccountSummary", 1.5);
  const double small = reporter.Nanoseconds("BM_ListingPdf100Pages");
  const double large = reporter.Nanoseconds("BM_ListingPdf1000Pages");
  if (small > 0 && large > 0 && g_pages[100] > 0 && g_pages[1000] > 0) {
    const double perSmall = small / g_pages[100], perLarge = large / g_pages[1000];
    std::printf("%-62s %6.2f  (goal <= %.1f)\n",
                "listing PDF, time per page: 1,000 pages / 100 pages", perLarge / perSmall, 1.2);
    std::printf("  (%.2f ms per page at 100 pages, %.2f ms at 1,000)\n", perSmall / 1e6,
                perLarge / 1e6);
  }
  const double preview = reporter.Nanoseconds("BM_ListingPreview6000Pages");
  if (preview > 0 && large > 0 && g_pages[1000] > 0)
    std::printf("%-62s %6.2f  (goal <= %.1f)\n",
                "listing preview, 6,000 pages / PDF of 1,000 pages", preview / large, 1.5);
}

int main(int argc, char** argv) {
  // --benchmark_filter=Listing runs the page benchmarks alone, without making the book.
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--benchmark_filter=Listing"))
      return RunBookBenchmarks(argc, argv, {}, PrintRatios);
  return RunBookBenchmarks(argc, argv, {kBookRows}, PrintRatios);
}
