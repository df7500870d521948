// The report centre driven as a user would: opening defaults, filters, the
// range rules, search and Cancel, the layout rule, the cell hint, the export
// and the printed listing read back from its PDF.
#include "engine/ulookups.h"
#include "reports/pagelayout/ureportpreview.h"
#include "reports/reportsfixture.h"
#include "reports/rpt_defaultreport.h"
#include "reports/ureporting.h"
#include "tools/ucellhint.h"
#include "tools/ugridexport.h"
#include "ui/uregistermodel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A fixed today for the windows, so the opening range runs from 01/01/2024 to 31/12/2024 whatever
// the clock says. The dates in the tests are chosen around it: 31/12/2023 falls one day before the
// range and 01/01/2025 one day after it.
const QDate kToday(2024, 3, 14);

// Tests add their transactions first, open the window, work its controls and then read the result
// from the grid's model or from a saved PDF. The Cash and Savings accounts come from the base
// fixture; the payees and categories are added here.
class ReportCentre : public TReportsTest {
 protected:
  void SetUp() override {
    TReportsTest::SetUp();
    AddPayee(QStringLiteral("Rent Co"));
    // Differs from "Rent Co" in the case of its first letter, which lets the search test tell a
    // case-sensitive match from one that ignores case.
    AddPayee(QStringLiteral("rent shop"));
    AddPayee(QStringLiteral("Grocer"));
    AddCategory(QStringLiteral("Housing"));
    AddCategory(QStringLiteral("Food"));
  }

  // The starting account is set before show(), because the opening fill selects it in the account
  // box. processEvents() lets that fill run, so the caller gets a window whose lists and grid are
  // ready to read.
  std::unique_ptr<TfrmReportCentre> Open(const QString& account = QStringLiteral("Cash")) {
    auto w = std::make_unique<TfrmReportCentre>(nullptr, kToday);
    w->SetStartingAccount(IdByName(NameTables::Accounts, account), account);
    w->show();
    QApplication::processEvents();
    return w;
  }

  // Gives one column's text for every row in grid order, so a single comparison checks the number
  // of rows, their order and their contents.
  static QStringList Column(const TfrmReportCentre& w, int column) {
    QStringList out;
    for (int r = 0; r < w.Model()->rowCount(); ++r) out << w.Model()->CellText(r, column);
    return out;
  }

  // Clicks "&Preview", saves the PDF from the preview and closes it.
  QStringList PreviewPages(TfrmReportCentre& w, const QString& name) {
    const QString path = Pdf(name);
    // The answer for the save prompt must be queued before the preview's save action asks for a
    // file name.
    prompt->saveFiles.push_back(path);
    // The handler has to be in place before the click: the file is expected to exist as soon as
    // Click returns, so the preview must have been saved and closed by then. The name is captured
    // by value, so the handler holds its own copy.
    WhenShown<TReportPreview>([name](TReportPreview* preview) {
      EXPECT_EQ(preview->ZoomFactor(), 1);  // opens at 100 %
      preview->SaveAsPdfAction()->trigger();
      preview->resize(1100, 800);
      // remove() changes the string it is called on, so it works on a copy of the captured name.
      // "listing.pdf" gives a picture called "preview-listing".
      Shot(preview, QStringLiteral("preview-") + QString(name).remove(QStringLiteral(".pdf")));
      preview->reject();
    });
    Click(w.btnPreview);
    EXPECT_TRUE(QFile::exists(path));
    return PdfPages(path);
  }
};

}  // namespace

TEST_F(ReportCentre, OpensOnTheCurrentYearAllPayeesAndCategoriesAndTheMainWindowsAccount) {
  Add("Savings", QDate(2024, 2, 1), "5", "Grocer");
  auto w = Open(QStringLiteral("Savings"));
  EXPECT_EQ(w->windowTitle(), "Report Centre");
  EXPECT_EQ(w->dtFrom->text(), "01/01/2024");
  EXPECT_EQ(w->dtTo->text(), "31/12/2024");
  EXPECT_EQ(w->cmbPayee->currentText(), "<ALL>");
  EXPECT_EQ(w->cmbPayee->itemText(0), "<ALL>");
  EXPECT_EQ(w->cmbCategory->currentText(), "<ALL>");
  EXPECT_EQ(w->cmbCategory->itemText(0), "<ALL>");
  EXPECT_EQ(w->cmbAccount->currentText(), "Savings");
  EXPECT_EQ(w->cmbAccount->findText("<ALL>"), -1);
  // Cash and Savings, with no extra entry for all accounts.
  EXPECT_EQ(w->cmbAccount->count(), 2);
  // One entry for each grid column, in the same order, so entry 7 is the first of the three amount
  // columns.
  EXPECT_EQ(w->cmbColNames->count(), 10);
  EXPECT_EQ(w->cmbColNames->currentText(), "Date");
  EXPECT_EQ(w->cmbColNames->itemText(7), "Pay - ");
  EXPECT_EQ(w->edtSearch->maxLength(), 100);
  // One model type for the register and the report grid.
  EXPECT_TRUE(qobject_cast<TRegisterModel*>(w->strGridTransactions->model()));
  EXPECT_EQ(Column(*w, TRegisterModel::colPayee), QStringList{"Grocer"});
  Shot(w.get(), QStringLiteral("report-centre"));

  // Every control by its name, with its text and hint.
  struct Expect {
    const char* name;
    QString text;
    QString hint;
  };
  // An empty text means the text is not compared, as for the pickers and boxes. The hint is
  // compared for every entry, so an empty hint states that the control has no tooltip.
  const Expect controls[] = {
      {"Label4", " Reporting Options", ""},
      {"Label7", "Select the date range to generate the report from", ""},
      {"Label5", "&From", ""},
      {"Label6", "&to", ""},
      {"Label1", "Choose a pa&yee", ""},
      {"Label2", "Choose a cate&gory", ""},
      {"Label9", "Choose an &account", ""},
      {"Label3", "&Search Filter", ""},
      {"Label8", "Search &in", ""},
      {"lblNoTransactions", "No Transactions are present with the selected filter(s).", ""},
      {"btnSearch", "Search", "Search for the entered details"},
      {"btnCancel", "Cancel", ""},
      {"btnPreview", "&Preview", "Preview the report"},
      {"btnClose", "&Close", "Close this window"},
      {"dtFrom", "", "Select from date"},
      {"dtTo", "", "Select to date"},
      {"cmbPayee", "", "Filter by Payee or choose all"},
      {"cmbCategory", "", "Filter by Category or choose all"},
      {"cmbAccount", "", "Choose an account from the list or select all"},
      {"edtSearch", "", "Search for a particular entry or entries"},
      {"cmbColNames", "", "Where do you wish to search?"},
      {"strGridTransactions", "", ""},
  };
  for (const Expect& e : controls) {
    QWidget* c = w->findChild<QWidget*>(QLatin1String(e.name));
    // Stops the test here if the control is missing, as the lines below use the pointer.
    ASSERT_TRUE(c) << e.name;
    if (!e.text.isEmpty()) {
      if (auto* l = qobject_cast<QLabel*>(c)) {
        EXPECT_EQ(l->text(), e.text) << e.name;
      }
      if (auto* b = qobject_cast<QPushButton*>(c)) {
        EXPECT_EQ(b->text(), e.text) << e.name;
      }
    }
    EXPECT_EQ(c->toolTip(), e.hint) << e.name;
  }
  EXPECT_EQ(w->dtFrom->displayFormat(), "dd/MM/yyyy");
  EXPECT_EQ(w->strGridTransactions->verticalHeader()->defaultSectionSize(), 18);
}

// The opening balance is 100.00, from the row of 31/12/2023. With no filter the rows run 100 - 10
// = 90, 90 - 500 = -410 and -410 - 10 = -420.
TEST_F(ReportCentre, APayeeFilterRunsFromTheAccountsOpeningBalanceOnTheDayBeforeFrom) {
  Add("Cash", QDate(2023, 12, 31), "100");
  Add("Cash", QDate(2024, 1, 1), "-10", "Rent Co", "Housing", "first day");
  Add("Cash", QDate(2024, 2, 3), "-500", "Grocer", "Food");
  Add("Cash", QDate(2024, 12, 31), "-10", "Rent Co", "Food", "last day");
  Add("Cash", QDate(2025, 1, 1), "-10", "Rent Co");     // after To
  Add("Savings", QDate(2024, 5, 5), "-10", "Rent Co");  // another account
  auto w = Open();
  // Both range bounds count; the day before From is the opening balance.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), (QStringList{"90.00", "-410.00", "-420.00"}));

  Choose(w->cmbPayee, QStringLiteral("Rent Co"));
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), (QStringList{"first day", "last day"}));
  // The balance is counted again over the rows that pass the filter: Grocer's -500 drops out, so
  // the second row is 90 - 10 = 80.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), (QStringList{"90.00", "80.00"}));

  Choose(w->cmbCategory, QStringLiteral("Food"));
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), QStringList{"last day"});
  // Payee and category apply together. Only the last row passes both, and it starts from the
  // opening balance: 100 - 10 = 90.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), QStringList{"90.00"});

  // Nothing left: the label instead of the grid; the one empty row holds the opening balance.
  Choose(w->cmbCategory, QStringLiteral("Housing"));
  // Grocer's only row in the range is under Food, so with Housing still chosen nothing matches.
  Choose(w->cmbPayee, QStringLiteral("Grocer"));
  EXPECT_TRUE(w->lblNoTransactions->isVisible());
  EXPECT_FALSE(w->strGridTransactions->isVisible());
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), QStringList{"100.00"});
  // The listing prints that one line.
  EXPECT_EQ(TrptDefaultReport(*w->Model()).Document().Page(0).rows.size(), 1u);

  Choose(w->cmbCategory, QStringLiteral("<ALL>"));
  EXPECT_TRUE(w->strGridTransactions->isVisible());
  EXPECT_EQ(Column(*w, TRegisterModel::colPayee), QStringList{"Grocer"});
  // Grocer stays chosen when the category is released: 100 - 500 = -400.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), QStringList{"-400.00"});
}

TEST_F(ReportCentre, AnOpeningFillThatFailsLeavesTheCentreToFillAgain) {
  Add("Cash", QDate(2024, 2, 3), "-5", "Grocer", "Food");
  Add("Cash", QDate(2024, 2, 4), "-7", "Rent Co", "Housing");
  // Built here and not through Open(), which would show the window and run the opening fill before
  // the table is renamed.
  TfrmReportCentre w(nullptr, kToday);
  w.SetStartingAccount(IdByName(NameTables::Accounts, QStringLiteral("Cash")),
                       QStringLiteral("Cash"));
  // The category list cannot be read: the fill throws halfway.
  DM().Exec("ALTER TABLE tbCategory RENAME TO tbCategoryAway");
  EXPECT_ANY_THROW(w.FormActivate());
  // The table must be back before the window is shown, or the next fill would fail in the same
  // way.
  DM().Exec("ALTER TABLE tbCategoryAway RENAME TO tbCategory");

  // The next activation fills the lists, and each change refills the grid.
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.cmbCategory->currentText(), "<ALL>");
  EXPECT_EQ(w.cmbAccount->currentText(), "Cash");
  EXPECT_EQ(Column(w, TRegisterModel::colPayee), (QStringList{"Grocer", "Rent Co"}));
  // A change that still refills the grid proves that the failed fill did not leave the boxes
  // without effect.
  Choose(w.cmbPayee, QStringLiteral("Rent Co"));
  EXPECT_EQ(Column(w, TRegisterModel::colPayee), QStringList{"Rent Co"});
}

TEST_F(ReportCentre, ThePickersKeepTheRangeOrderedAndEachChangeRefillsTheGrid) {
  Add("Cash", QDate(2024, 1, 1), "1", "", "", "jan");
  Add("Cash", QDate(2024, 12, 31), "2", "", "", "dec");
  auto w = Open();
  // From moved past To comes back to To: a one-day range.
  StepYear(w->dtFrom, +1);
  // One year on from 01/01/2024 is 01/01/2025, past To, so From is set to 31/12/2024. To itself
  // does not move.
  EXPECT_EQ(w->dtFrom->date(), QDate(2024, 12, 31));
  EXPECT_EQ(w->dtTo->date(), QDate(2024, 12, 31));
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), QStringList{"dec"});
  // The January row now lies before From and counts towards the opening balance: 1 + 2 = 3.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), QStringList{"3.00"});

  StepYear(w->dtFrom, -1);
  EXPECT_EQ(w->dtFrom->date(), QDate(2023, 12, 31));
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), (QStringList{"jan", "dec"}));
  // To moved before From comes back up to From.
  StepYear(w->dtTo, -2);
  // Two years back from 31/12/2024 is 31/12/2022, before From, so To is set to 31/12/2023. No
  // transaction falls on that one day, and the label replaces the grid.
  EXPECT_EQ(w->dtTo->date(), QDate(2023, 12, 31));
  EXPECT_EQ(w->dtFrom->date(), QDate(2023, 12, 31));
  EXPECT_TRUE(w->lblNoTransactions->isVisible());
}

// The full listing has the balances -10, -30, -60 and -100. A search hides rows but leaves these
// figures as they are, unlike the payee and category filters, which count the balance again over
// the rows left.
TEST_F(ReportCentre, SearchKeepsCaseSensitiveMatchesWithTheirBalancesAndCancelRestores) {
  Add("Cash", QDate(2024, 1, 5), "-10", "Rent Co", "", "a");
  Add("Cash", QDate(2024, 1, 6), "-20", "rent shop", "", "b");
  Add("Cash", QDate(2024, 1, 7), "-30", "Grocer", "", "c");
  Add("Cash", QDate(2024, 1, 8), "-40", "Rent Co", "", "d");
  auto w = Open();
  // Watches the model through every search and Cancel below. In Fatal mode a change that breaks
  // Qt's model rules aborts the run at once.
  QAbstractItemModelTester tester(w->Model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  Choose(w->cmbColNames, QStringLiteral("Payee"));
  w->edtSearch->setFocus();
  QTest::keyClicks(w->edtSearch, QStringLiteral("Rent"));
  Click(w->btnSearch);
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), (QStringList{"a", "d"}));
  // Row d keeps -100.00, its balance among all four rows; a sum over the two matches would give
  // -50.00.
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), (QStringList{"-10.00", "-100.00"}));

  // Another column: the notes.
  Click(w->btnCancel);
  EXPECT_EQ(Column(*w, TRegisterModel::colNote), (QStringList{"a", "b", "c", "d"}));
  Choose(w->cmbColNames, QStringLiteral("Note"));
  // Clears "Rent" first, as the typed keys would otherwise be added to it.
  w->edtSearch->clear();
  QTest::keyClicks(w->edtSearch, QStringLiteral("c"));
  // Return in the search box starts the search just as the button does.
  QTest::keyClick(w->edtSearch, Qt::Key_Return);
  EXPECT_EQ(Column(*w, TRegisterModel::colBalance), QStringList{"-60.00"});

  // An empty text keeps nothing, and the listing prints no blank line.
  w->edtSearch->clear();
  Click(w->btnSearch);
  // A search that keeps nothing leaves no row at all, while a filter that matches nothing leaves
  // one row with the opening balance. The listing follows the model in both cases.
  EXPECT_TRUE(w->Model()->IsEmpty());
  const TPageItems page = TrptDefaultReport(*w->Model()).Document().Page(0);
  EXPECT_TRUE(page.rows.empty());
  EXPECT_TRUE(page.rulesMm.empty());
  Click(w->btnCancel);
  EXPECT_EQ(w->Model()->TransactionCount(), 4);
}

TEST_F(ReportCentre, CellLookLayoutRuleCellHintAndExport) {
  const QString longNote =
      QStringLiteral("A very long note that no column shows whole, word after word");
  Add("Cash", QDate(2024, 1, 5), "-10", "Rent Co", "", longNote);
  Add("Cash", QDate(2024, 1, 6), "25", "Grocer", "", "short");
  auto w = Open();
  TRegisterModel* m = w->Model();
  // Row colours alternate, so the first two rows cover both backgrounds.
  EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(255, 251, 240));
  EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(192, 220, 192));
  EXPECT_EQ(m->data(m->index(1, 3), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
  // The report grid aligns its cells itself: the amounts right, every other column left.
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(w->strGridTransactionsGetAlignment(c) & Qt::AlignHorizontal_Mask,
              c >= 7 ? Qt::AlignRight : Qt::AlignLeft)
        << c;

  // Both buttons keep their distance from the right edge: Preview stands at 700 and Close at 800
  // in a window 900 wide, at 1000 and 1100 in one 1200 wide.
  for (const int width : {900, 1200}) {
    w->resize(width, 600);
    // The resize has to reach the layout before the positions are read.
    QApplication::processEvents();
    EXPECT_EQ(w->btnPreview->x(), width - 200);
    EXPECT_EQ(w->btnClose->x(), width - 100);
  }

  // The hint follows the mouse from cell to cell and shows the whole text.
  QTableView* g = w->strGridTransactions;
  // visualRect() answers in viewport coordinates, which the mouse move, the hint and the help
  // event below all use.
  const QPoint note = g->visualRect(m->index(0, TRegisterModel::colNote)).center();
  const QPoint payee = g->visualRect(m->index(1, TRegisterModel::colPayee)).center();
  QTest::mouseMove(g->viewport(), note);
  UpdateCellHint(g, note);
  EXPECT_EQ(g->viewport()->toolTip(), longNote);
  // UpdateCellHint only sets the viewport's tooltip text; this event makes Qt show it. It needs
  // the same point twice, in viewport and in screen coordinates.
  QHelpEvent help(QEvent::ToolTip, note, g->viewport()->mapToGlobal(note));
  QApplication::sendEvent(g->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), longNote);
  UpdateCellHint(g, payee);
  EXPECT_EQ(g->viewport()->toolTip(), "Grocer");
  // Qt may hide a tooltip after a short delay, so the test waits for it to go instead of checking
  // at once.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));

  // The export pop-up writes the rows shown.
  auto* menu = g->findChild<TExportMenu*>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->objectName(), "ExportMenu");
  const QString csv = Pdf(QStringLiteral("rows.csv"));
  prompt->saveFiles.push_back(csv);
  menu->ExporttoCSV1->trigger();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines =
      QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // A heading line and the two transactions. The check must stop the test on failure, since
  // lines[2] is read next.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,06/01/2024,Grocer,")))
      << lines[2].toStdString();
}

TEST_F(ReportCentre, PreviewPrintsTheChosenAccountsRowsAndKeepsTheFilters) {
  AddAccount(QStringLiteral("Cheque"), 1);
  // Lies before the range, so it only sets the opening balance of 1000.00.
  Add("Cheque", QDate(2023, 6, 1), "1000");
  Add("Cheque", QDate(2024, 2, 2), "-45.5", "Rent Co", "Housing", "February rent");
  Add("Cheque", QDate(2024, 3, 2), "12", "Grocer", "Food", "refund");
  Add("Cash", QDate(2024, 3, 3), "-7", "Grocer", "Food", "cash only");
  auto w = Open();
  Choose(w->cmbAccount, QStringLiteral("Cheque"));
  Choose(w->cmbCategory, QStringLiteral("Housing"));
  const QStringList pages = PreviewPages(*w, QStringLiteral("listing.pdf"));
  ASSERT_EQ(pages.size(), 1);
  const QString page = pages[0];
  EXPECT_TRUE(page.contains("Cheque account transactions from 01/01/2024 to 31/12/2024"))
      << page.toStdString();
  // The account's name must stand on a line of its own, either first on the page or after a line
  // break; the longer title above would otherwise satisfy a plain search.
  EXPECT_TRUE(page.contains("\nCheque account\n") || page.startsWith("Cheque account\n"))
      << page.toStdString();
  EXPECT_TRUE(page.contains("Number Date Payee Category Note C T Pay - Receive + Balance"))
      << page.toStdString();
  // 1000 - 45.50 = 954.50. The payment is printed without a sign, as its column already says it is
  // one.
  EXPECT_TRUE(page.contains("02/02/2024 Rent Co Housing February rent 45.50 954.50"))
      << page.toStdString();
  // This row is held back by the category filter, the next one by the account.
  EXPECT_FALSE(page.contains("refund"));
  EXPECT_FALSE(page.contains("cash only"));
  EXPECT_TRUE(page.contains("Tillwick - https://tillwick.example/"));
  EXPECT_TRUE(page.contains("Page 1"));
  // Closing the preview keeps the user's filters.
  EXPECT_EQ(w->cmbAccount->currentText(), "Cheque");
  EXPECT_EQ(w->cmbCategory->currentText(), "Housing");
  EXPECT_EQ(w->Model()->TransactionCount(), 1);

  // After a search the listing prints the rows kept, and nothing else.
  Choose(w->cmbCategory, QStringLiteral("<ALL>"));
  Choose(w->cmbColNames, QStringLiteral("Note"));
  QTest::keyClicks(w->edtSearch, QStringLiteral("refund"));
  Click(w->btnSearch);
  const QString searched = PreviewPages(*w, QStringLiteral("searched.pdf")).join('\n');
  // With all categories back the balance runs 954.50 + 12 = 966.50, and the search leaves that
  // figure on the row although the rent row is hidden.
  EXPECT_TRUE(searched.contains("refund 12.00 966.50")) << searched.toStdString();
  EXPECT_FALSE(searched.contains("February rent"));
}

TEST_F(ReportCentre, TwoHundredRowsPrintOverSeveralPagesEachRowOnce) {
  // The days run from 02/01/2024 to 19/07/2024, all inside the opening range. The numbers are
  // padded to three digits so that no note is part of another: "row2" would also be found in
  // "row20", but "row002" is not found in "row020".
  for (int i = 1; i <= 200; ++i)
    Add("Cash", QDate(2024, 1, 1).addDays(i), "1", "Grocer", "Food",
        QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0')));
  auto w = Open();
  ASSERT_EQ(w->Model()->rowCount(), 200);
  const QStringList pages = PreviewPages(*w, QStringLiteral("long.pdf"));
  ASSERT_GT(pages.size(), 1);
  const QString all = pages.join('\n');
  for (int i = 1; i <= 200; ++i) {
    const QString note = QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0'));
    // Exactly one: a count of 0 means a row lost at a page break, 2 a row printed on both sides of
    // it.
    EXPECT_EQ(all.count(note), 1) << note.toStdString();
  }
  // The balance carries on across the pages: 200 rows of 1.00 end at 200.00.
  EXPECT_TRUE(all.contains("Food row200 1.00 200.00"));
  // Title, column headings, footer and page number are repeated on every page, not just on the
  // first.
  for (int p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1").arg(p + 1))) << p;
    EXPECT_TRUE(pages[p].contains("Cash account transactions from 01/01/2024 to 31/12/2024")) << p;
    EXPECT_TRUE(pages[p].contains("Tillwick - https://tillwick.example/")) << p;
    EXPECT_TRUE(pages[p].contains("Pay - Receive + Balance")) << p;
  }
}
