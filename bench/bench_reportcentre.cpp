// The report centre over one full year of the busiest account of the
// 1,000,000-row book, filters "<ALL>": PopulateReport (the rows with their
// names into the register model, the opening balance on the day before From,
// the running balances, the column fitting) against the bare SQLite
// statements that fetch the same rows and the opening balance. Each side runs
// several times; the ratio uses the fastest run of each.
#include "bench_common.h"
#include "generate_book.h"

#include "reports/ureporting.h"
#include "store/udatamodule.h"
#include "store/ustore.h"
#include "ui/uregistermodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr long long kBookRows = 1000000;

struct TChoice {
  std::int32_t accountId = -1;
  QString accountName;
  int year = 0;
  long long rows = 0;
};
TChoice g_choice;

void Open() {
  const QString path = BenchBookPath(kBookRows);
  if (DM().Connected() && DM().ConnectionPath() == path) return;
  if (!OpenDataFile(path)) throw std::runtime_error("cannot open " + path.toStdString());
}

// The account with the most rows, and its fullest year.
TChoice Busiest() {
  TChoice c;
  SQLite::Statement a(DM().Db(),
                      "SELECT t.AccountId, a.AccountDescription, count(*) FROM tbTransactions t "
                      "JOIN tbAccount a ON a.AccountId=t.AccountId GROUP BY t.AccountId "
                      "ORDER BY 3 DESC LIMIT 1");
  if (!a.executeStep()) throw std::runtime_error("empty book");
  c.accountId = a.getColumn(0).getInt();
  c.accountName = QString::fromStdString(a.getColumn(1).getString());
  SQLite::Statement y(DM().Db(),
                      "SELECT substr(TransactionDate,1,4), count(*) FROM tbTransactions "
                      "WHERE AccountId=?1 GROUP BY 1 ORDER BY 2 DESC LIMIT 1");
  y.bind(1, c.accountId);
  if (!y.executeStep()) throw std::runtime_error("no year");
  c.year = std::stoi(y.getColumn(0).getString());
  c.rows = y.getColumn(1).getInt64();
  return c;
}

void BM_ReportCentreYear(benchmark::State& state) {
  Open();
  // Opened once (the defaults and the first fill), then refilled per run.
  auto w = std::make_unique<TfrmReportCentre>(nullptr, QDate(g_choice.year, 6, 1));
  w->SetStartingAccount(g_choice.accountId, g_choice.accountName);
  w->resize(1000, 700);
  w->show();
  QApplication::processEvents();
  if (w->cmbAccount->currentText() != g_choice.accountName)
    throw std::runtime_error("the account was not chosen");
  for (auto _ : state) {
    w->PopulateReport();
    benchmark::DoNotOptimize(w->Model()->rowCount());
  }
  state.counters["rows"] = w->Model()->TransactionCount();
}

// The engine and model part alone: LoadRegister into a model without a view.
void BM_LoadRegisterYear(benchmark::State& state) {
  Open();
  TRegisterModel model;
  const TRegisterFilter filter{
      g_choice.accountId, g_choice.accountName,       std::nullopt,
      std::nullopt,       QDate(g_choice.year, 1, 1), QDate(g_choice.year, 12, 31)};
  for (auto _ : state) {
    ::LoadRegister(model, filter);
    benchmark::DoNotOptimize(model.rowCount());
  }
}

// The same rows with their payee and category names in date, then number
// order, every column read, and the opening balance as a plain sum.
void BareYear(benchmark::State& state, bool withOpening) {
  Open();
  const std::string from = QDate(g_choice.year, 1, 1).toString(Qt::ISODate).toStdString();
  const std::string to = QDate(g_choice.year, 12, 31).toString(Qt::ISODate).toStdString();
  SQLite::Statement rows(
      DM().Db(),
      "SELECT t.TransactionId, t.TransactionDate, p.PayeeName, p.PayeeId, c.CategoryDescription, "
      "c.CategoryId, t.strNote, t.Amount, t.AccountId, t.LinkedTransactionID, "
      "t.InternalDescription, t.OtherAccountID, t.CurrencyID, t.CurrencyRate, t.Status "
      "FROM tbTransactions t JOIN tbPayee p ON t.PayeeId=p.PayeeId "
      "JOIN tbCategory c ON t.CategoryId=c.CategoryId "
      "WHERE t.CompanyId=1 AND t.AccountId=?1 AND t.TransactionDate>=?2 AND t.TransactionDate<=?3 "
      "ORDER BY t.TransactionDate, t.TransactionId");
  SQLite::Statement opening(DM().Db(),
                            "SELECT Sum(Amount) FROM tbTransactions WHERE AccountId=?1 "
                            "AND TransactionDate<?2");
  long long n = 0;
  for (auto _ : state) {
    rows.bind(1, g_choice.accountId);
    rows.bind(2, from);
    rows.bind(3, to);
    n = 0;
    long long sum = 0;
    while (rows.executeStep()) {
      for (int c = 0; c < 15; ++c) benchmark::DoNotOptimize(rows.getColumn(c).getText());
      sum += rows.getColumn(7).getInt64();
      ++n;
    }
    rows.reset();
    if (withOpening) {
      opening.bind(1, g_choice.accountId);
      opening.bind(2, from);
      if (opening.executeStep()) sum += opening.getColumn(0).getInt64();
      opening.reset();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(n);
}

void BM_BareReportCentreYear(benchmark::State& state) { BareYear(state, true); }
// The rows alone, for the record: how much of the floor the plain sum is.
void BM_BareRowsOnly(benchmark::State& state) { BareYear(state, false); }

}  // namespace

TW_FASTEST_OF(BM_ReportCentreYear, 3, 5);
TW_FASTEST_OF(BM_LoadRegisterYear, 3, 5);
TW_FASTEST_OF(BM_BareReportCentreYear, 3, 5);
TW_FASTEST_OF(BM_BareRowsOnly, 3, 5);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  return RunOnDataModule(
      true,
      [] {
        EnsureBenchBook(kBookRows);
        Open();
        g_choice = Busiest();
        std::printf("busiest account: %s (id %d), year %d: %lld rows\n",
                    qPrintable(g_choice.accountName), g_choice.accountId, g_choice.year,
                    g_choice.rows);
        return true;
      },
      [](const TRatioReporter& reporter) {
        reporter.PrintRatio(
            "report centre, busiest account, one year, 1M book: PopulateReport / bare",
            "BM_ReportCentreYear", "BM_BareReportCentreYear", 1.5);
        reporter.PrintRatio("  the same against the bare rows alone (no opening balance)",
                            "BM_ReportCentreYear", "BM_BareRowsOnly", 1.5);
      });
}
