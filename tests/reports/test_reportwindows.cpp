// The date dialog, the payee and category totals (filled, printed, read back
// from the PDF) and the account summary, driven as a user would.
#include "engine/ulookups.h"
#include "reports/pagelayout/ureportpreview.h"
#include "reports/reportsfixture.h"
#include "reports/rpt_incomeexpensetext.h"
#include "reports/uaccountsummary.h"
#include "reports/rpt_graphbudget.h"
#include "reports/udateselect.h"
#include "reports/ugraphreport.h"
#include "reports/ureporting.h"
#include "ui/uregistermodel.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class ReportWindows : public TReportsTest {
 protected:
  // The menu command as the user runs it: the range in the date dialog (years
  // stepped from the current year's defaults), "&Preview", then the PDF saved
  // from the preview. Empty when the dialog was closed.
  QStringList RunTotals(TTotalsKind kind, int fromYear, int toYear, bool preview = true) {
    const QString path = Pdf(kind == TTotalsKind::Payees ? QStringLiteral("payees.pdf")
                                                         : QStringLiteral("categories.pdf"));
    QFile::remove(path);
    prompt->saveFiles.push_back(path);
    bool previewed = false;
    WhenShown<TfrmDateSelect>([&, fromYear, toYear, preview](TfrmDateSelect* d) {
      const int year = QDate::currentDate().year();
      // A picker moved past the other comes back: the later bound moves
      // first when going forward, the earlier one when going back.
      if (fromYear > year) {
        StepYear(d->dtTo, toYear - year);
        StepYear(d->dtFrom, fromYear - year);
      } else {
        StepYear(d->dtFrom, fromYear - year);
        StepYear(d->dtTo, toYear - year);
      }
      Shot(d, QStringLiteral("date-select"));
      if (!preview) {
        Click(d->btnClose);
        return;
      }
      WhenShown<TReportPreview>([&, kind, fromYear](TReportPreview* p) {
        previewed = true;
        p->SaveAsPdfAction()->trigger();
        p->resize(1100, 800);
        Shot(p, QStringLiteral("preview-totals-%1-%2").arg(int(kind)).arg(fromYear));
        p->reject();
      });
      Click(d->btnPreview);
    });
    ShowTotalsReport(kind, nullptr);
    EXPECT_EQ(previewed, preview);
    return QFile::exists(path) ? PdfPages(path) : QStringList();
  }
};

const QDate kToday(2024, 3, 14);

// Each window with date pickers, as a test drives it.
struct TPickerWindow {
  std::unique_ptr<QDialog> window;
  QDateEdit* from = nullptr;
  QDateEdit* to = nullptr;
  std::function<QString()> shown;  // what the window shows for the range
};

TPickerWindow OpenPickerWindow(int kind) {
  TPickerWindow p;
  switch (kind) {
    case 0: {
      auto w = std::make_unique<TfrmReportCentre>(nullptr, kToday);
      w->SetStartingAccount(IdByName(NameTables::Accounts, QStringLiteral("Cash")),
                            QStringLiteral("Cash"));
      p.from = w->dtFrom;
      p.to = w->dtTo;
      p.shown = [m = w->Model()] { return m->CellText(m->rowCount() - 1, TRegisterModel::colPay); };
      p.window = std::move(w);
      break;
    }
    case 1: {
      auto w = std::make_unique<TfrmDateSelect>(nullptr, kToday);
      p.from = w->dtFrom;
      p.to = w->dtTo;
      p.shown = [w = w.get()] { return w->To().toString(QStringLiteral("dd/MM/yyyy")); };
      p.window = std::move(w);
      break;
    }
    case 2: {
      auto w = std::make_unique<TfrmGraphReports>(nullptr, kToday);
      p.from = w->dtFrom;
      p.to = w->dtTo;
      p.shown = [w = w.get()] {
        return w->Series1.Points.empty() ? QString() : w->Series1.Points.back().Value.PlainText();
      };
      p.window = std::move(w);
      break;
    }
    default: {
      auto w = std::make_unique<TfrmGraphBudget>(nullptr, kToday);
      p.from = w->dtFrom;
      p.to = w->dtTo;
      p.shown = [w = w.get()] {
        return w->Series1.Points.empty() ? QString() : w->Series1.Points.back().Label;
      };
      p.window = std::move(w);
      break;
    }
  }
  p.window->show();
  QApplication::processEvents();
  if (auto* budget = qobject_cast<TfrmGraphBudget*>(p.window.get()))
    Choose(budget->cmbLists, QStringLiteral("Shop"));
  return p;
}

// Types a whole date into a picker by keys, as a user does: the box, entered,
// selects its day, and "/" moves on to the month and the year.
void TypeDate(QDateEdit* picker, const QString& text) {
  if (picker->hasFocus()) picker->clearFocus();
  picker->setFocus();
  QTest::keyClicks(picker, text);
}

}  // namespace

// A date typed by keys is kept: with 01/06/2024 to 31/12/2024, 15/03/2025
// typed into To stays, and once taken (Enter, or leaving the box) the window
// shows the new range. Until then the window shows the range before.
TEST_F(ReportWindows, ATypedDateIsKeptAndTakenWithEnterOrLeavingTheBox) {
  AddPayee(QStringLiteral("Shop"));
  Add("Cash", QDate(2024, 7, 1), "-5", "Shop");
  Add("Cash", QDate(2025, 2, 1), "-7", "Shop");
  const char* names[] = {"report centre", "date dialog", "graph window", "budget window"};
  const QString before[] = {"5.00", "31/12/2024", "-5", "01/07/2024"};
  const QString after[] = {"7.00", "15/03/2025", "-12", "01/02/2025"};
  for (int kind = 0; kind < 4; ++kind) {
    TPickerWindow w = OpenPickerWindow(kind);
    TypeDate(w.from, QStringLiteral("01/06/2024"));
    QTest::keyClick(w.from, Qt::Key_Tab);
    TypeDate(w.to, QStringLiteral("15/03/2025"));
    EXPECT_EQ(w.to->text(), "15/03/2025") << names[kind];
    EXPECT_EQ(w.shown(), before[kind]) << names[kind];
    // The dialog's Enter is its "&Preview": there the box is left with Tab.
    QTest::keyClick(w.to, kind == 1 || kind == 3 ? Qt::Key_Tab : Qt::Key_Return);
    EXPECT_EQ(w.from->date(), QDate(2024, 6, 1)) << names[kind];
    EXPECT_EQ(w.to->date(), QDate(2025, 3, 15)) << names[kind];
    EXPECT_EQ(w.shown(), after[kind]) << names[kind];
  }
}

// A window destroyed while shown, a typed date not yet taken in the picker
// that has the focus: the date is taken as the window goes and reaches
// nobody (no slot of a half-destroyed window runs; the sanitized build
// checks it).
TEST_F(ReportWindows, WindowsCloseWithTheFocusInAPicker) {
  AddPayee(QStringLiteral("Shop"));
  for (int kind = 0; kind < 4; ++kind) {
    TPickerWindow w = OpenPickerWindow(kind);
    w.window->activateWindow();
    QApplication::processEvents();
    QApplication::setActiveWindow(w.window.get());
    TypeDate(w.to, QStringLiteral("15/03/2030"));
    EXPECT_EQ(w.to->text(), "15/03/2030") << kind;
    ASSERT_TRUE(w.to->hasFocus()) << kind;
    ASSERT_EQ(QApplication::activeWindow(), w.window.get()) << kind;
    w.window.reset();
  }
}

TEST_F(ReportWindows, DateDialogDefaultsRangeRuleAndItsTwoEndings) {
  TfrmDateSelect d(nullptr, kToday);
  EXPECT_EQ(d.windowTitle(), "Select dates");
  EXPECT_EQ(d.dtFrom->text(), "01/01/2024");
  EXPECT_EQ(d.dtTo->text(), "31/12/2024");
  EXPECT_EQ(d.Label7->text(), "Select the date range to generate the report from");
  EXPECT_EQ(d.Label5->text(), "&From");  // shown "From", F underlined
  EXPECT_EQ(d.Label6->text(), "&to");
  EXPECT_EQ(d.dtFrom->toolTip(), "Select from date");
  EXPECT_EQ(d.dtTo->toolTip(), "Select to date");
  EXPECT_EQ(d.btnPreview->text(), "&Preview");
  EXPECT_EQ(d.btnPreview->toolTip(), "Preview the report");
  EXPECT_EQ(d.btnClose->text(), "&Close");
  EXPECT_EQ(d.btnClose->toolTip(), "Close this window");
  d.show();
  StepYear(d.dtFrom, +1);  // past To: back to To
  EXPECT_EQ(d.From(), QDate(2024, 12, 31));
  StepYear(d.dtFrom, -1);
  StepYear(d.dtTo, -1);  // before From: up to From
  EXPECT_EQ(d.To(), QDate(2023, 12, 31));
  EXPECT_EQ(d.From(), QDate(2023, 12, 31));
  Click(d.btnPreview);
  EXPECT_FALSE(d.Cancelled());
  EXPECT_FALSE(d.isVisible());

  for (const int ending : {0, 1}) {
    TfrmDateSelect e(nullptr, kToday);
    e.show();
    if (ending == 0)
      Click(e.btnClose);
    else
      QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_TRUE(e.Cancelled()) << ending;
    EXPECT_FALSE(e.isVisible()) << ending;
  }
}

TEST_F(ReportWindows, PayeeTotalsPrintPayReceiveSettledAndUnnamedOverTheRangeOnly) {
  AddPayee(QStringLiteral("Landlord"));
  AddPayee(QStringLiteral("Employer"), QStringLiteral("Income"));
  AddPayee(QStringLiteral("Friend"));
  AddCategory(QStringLiteral("Rent"));
  AddCategory(QStringLiteral("Salary"), QStringLiteral("Income"));
  const int year = QDate::currentDate().year();
  const QDate first(year - 1, 1, 1), last(year - 1, 12, 31);
  Add("Cash", first, "-40", "Landlord", "Rent");
  Add("Cash", last, "-5.5", "Landlord", "Rent");
  Add("Cash", first.addDays(-1), "-1000", "Landlord", "Rent");  // before From
  Add("Cash", last.addDays(1), "-1000", "Landlord", "Rent");    // after To
  Add("Cash", QDate(year - 1, 6, 1), "2500", "Employer", "Salary");
  Add("Cash", QDate(year - 1, 6, 2), "-20", "Friend");
  Add("Cash", QDate(year - 1, 6, 3), "20", "Friend");
  Add("Cash", QDate(year - 1, 6, 4), "-3");  // no payee, no category

  const QStringList pages = RunTotals(TTotalsKind::Payees, year - 1, year - 1);
  ASSERT_EQ(pages.size(), 1);
  const QString page = pages[0];
  const QString from = first.toString("dd/MM/yyyy"), to = last.toString("dd/MM/yyyy");
  EXPECT_TRUE(page.contains("Payee transactions list (All accounts)")) << page.toStdString();
  EXPECT_TRUE(page.contains("Payee transactions from " + from + " to " + to)) << page.toStdString();
  EXPECT_TRUE(page.contains("Name Pay - Receive +")) << page.toStdString();
  EXPECT_TRUE(page.contains("\n(Payee name not set) 3.00\n")) << page.toStdString();
  EXPECT_TRUE(page.contains("\nEmployer 2,500.00\n")) << page.toStdString();
  EXPECT_TRUE(page.contains("\nFriend (Settled)\n")) << page.toStdString();
  EXPECT_TRUE(page.contains("\nLandlord 45.50\n")) << page.toStdString();
  EXPECT_TRUE(page.contains("Page 1"));
  EXPECT_TRUE(page.contains("Tillwick - https://tillwick.example/"));
  // Name order, without regard to case.
  EXPECT_LT(page.indexOf("(Payee"), page.indexOf("Employer"));
  EXPECT_LT(page.indexOf("Employer"), page.indexOf("Friend"));
  EXPECT_LT(page.indexOf("Friend"), page.indexOf("Landlord"));

  const QString cats = RunTotals(TTotalsKind::Categories, year - 1, year - 1).join('\n');
  EXPECT_TRUE(cats.contains("Category transactions list (All accounts)")) << cats.toStdString();
  EXPECT_TRUE(cats.contains("Category transactions from " + from + " to " + to));
  EXPECT_TRUE(cats.contains("\n(Category name not set) 3.00\n")) << cats.toStdString();
  EXPECT_TRUE(cats.contains("\nRent 45.50\n"));
  EXPECT_TRUE(cats.contains("\nSalary 2,500.00\n"));

  // A range without transactions: titles and headings, no detail line.
  const QString empty = RunTotals(TTotalsKind::Payees, year + 3, year + 3).join('\n');
  EXPECT_TRUE(empty.contains("Name Pay - Receive +"));
  EXPECT_FALSE(empty.contains("Landlord"));
  EXPECT_FALSE(empty.contains("(Payee name not set)"));

  // Closing the dialog shows no report.
  EXPECT_TRUE(RunTotals(TTotalsKind::Payees, year, year, false).isEmpty());
}

TEST_F(ReportWindows, TotalsConvertEachRowToTheBaseCurrencyExactly) {
  AddPayee(QStringLiteral("Shop"));
  const std::int32_t triple = AddCurrency(QStringLiteral("T"), QStringLiteral("TTT"), 3);
  AddAccount(QStringLiteral("Abroad"), triple);
  for (int i = 0; i < 3; ++i) Add("Abroad", QDate(2024, 5, 1), "-10", "Shop");
  TrptIncomeExpenseText report(TTotalsKind::Payees, {QDate(2024, 1, 1), QDate(2024, 12, 31)});
  report.Fill(2);
  ASSERT_EQ(report.PubStrGrid1.size(), 1u);
  EXPECT_EQ(report.PubStrGrid1[0][0], "Shop");
  EXPECT_EQ(report.PubStrGrid1[0][1], "10.00");
  EXPECT_EQ(report.qrPageTitle, "Payee transactions from 01/01/2024 to 31/12/2024");
}

TEST_F(ReportWindows, AccountSummaryShowsEachAccountAndABoldTotalInTheBaseCurrency) {
  {
    TfrmAccountSummary empty;
    empty.show();
    QApplication::processEvents();
    EXPECT_TRUE(empty.lblStatus->isVisible());
    EXPECT_EQ(empty.lblStatus->text(), "No Transactions present to calculate balance.");
    EXPECT_FALSE(empty.StringGridAccounts->isVisible());
  }
  const std::int32_t two = AddCurrency(QStringLiteral("E"), QStringLiteral("EUR"), 2);
  AddAccount(QStringLiteral("Euro"), two);
  Add("Cash", QDate(2024, 1, 1), "500");
  Add("Cash", QDate(2024, 1, 2), "-200");
  Add("Euro", QDate(2024, 1, 3), "100");

  TfrmAccountSummary w;
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Account Summary");
  EXPECT_FALSE(w.lblStatus->isVisible());
  QTableWidget* g = w.StringGridAccounts;
  ASSERT_TRUE(g->isVisible());
  EXPECT_EQ(g->toolTip(), "A summary of your accounts in you local currency");
  EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Account Name");
  EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "Account Balance");
  ASSERT_EQ(g->rowCount(), 3);  // Savings has no transactions
  const QStringList expected[] = {{"  Cash", "  300.00"}, {"  Euro", "  50.00"}, {"", "  350.00"}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(g->item(r, 0)->text(), expected[r][0]) << r;
    EXPECT_EQ(g->item(r, 1)->text(), expected[r][1]) << r;
    EXPECT_EQ(g->item(r, 1)->font().bold(), r == 2) << r;
    EXPECT_TRUE(Qt::Alignment(g->item(r, 1)->textAlignment()) & Qt::AlignRight) << r;
  }
  EXPECT_EQ(w.Label1->text(), "Values are in local currency");
  EXPECT_EQ(w.btnOK->toolTip(), "Close this window");
  Shot(&w, QStringLiteral("account-summary"));
  Click(w.btnOK);
  EXPECT_FALSE(w.isVisible());
}
