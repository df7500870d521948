// The QIF import window driven as a user would, over a real data file and
// real QIF files in a temporary folder: Browse, Import, linking by
// double-click through the account chooser, Process with its progress bar,
// Cancel, and the refusals. Checked by what the data file holds afterwards.
#include "common/accessibility.h"
#include "common/bookfixture.h"
#include "common/modal.h"
#include "common/userhand.h"
#include "setup/uchooseaccount.h"
#include "store/udatamodule.h"
#include "store/usettings.h"
#include "tools/uimport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray out;
  for (const char* l : lines) out += QByteArray(l) + "\r\n";
  return out;
}

// Adds an import window, a private home folder and a folder for QIF files to the book fixture.
// Tests drive the controls, then compare the link list, the recorded messages and the rows in the
// data file.
class ImportWindow : public TBookTest {
 protected:
  // The base setup comes first because AddAccount writes to the book it prepares.
  void SetUp() override {
    TBookTest::SetUp();
    checking = AddAccount("Checking", 1);
    // The documents folder is the test's own.
    QDir().mkpath(home.File(QStringLiteral("Documents")));
    // The old value is saved before it is replaced, so TearDown can put it back. Pointing HOME at
    // the temporary folder makes DocumentsFolder() resolve inside it, which the first test checks.
    savedHome = qgetenv("HOME");
    qputenv("HOME", home.Path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.File(QStringLiteral(".config")).toUtf8());
  }
  void TearDown() override {
    // The window goes before the base class takes down the book it works on.
    w.reset();
    qputenv("HOME", savedHome);
    TBookTest::TearDown();
  }

  // Opens the window as the File menu does (shown, not blocking the test).
  TfrmImport* Open() {
    // Both callbacks refer back to the fixture: a test can set `editing` while the window is open,
    // and `todays` counts how often the window asks for the register to go to today.
    w = std::make_unique<TfrmImport>([this] { return editing; }, [this] { ++todays; });
    // show() returns at once, so a test can go on clicking in the window, which exec() would not
    // allow.
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w.get();
  }

  // Returns the full path, the form in which the scripted file dialog takes its answer. Reusing a
  // name within a test replaces the earlier file.
  QString WriteQif(const QString& name, const QByteArray& bytes) {
    const QString path = files.File(name);
    WriteAll(path, bytes);
    return path;
  }

  // Browse answered with `path` in the file dialog.
  void Browse(const QString& path) {
    // The answer has to be queued before the click, since the file dialog is asked for during it.
    // An empty path stands for Cancel.
    prompt->openFiles.push_back(path);
    Click(w->btnBrowse);
  }
  // Browse, then Import.
  void Read(const QString& path) {
    Browse(path);
    // A failed ASSERT here ends this helper, not the test that called it. It catches a file that
    // Browse refused before Import is clicked on a disabled button.
    ASSERT_TRUE(w->btnImport->isEnabled()) << path.toStdString();
    Click(w->btnImport);
  }

  // Double-clicks a row of the link list and answers the chooser with
  // `account` (an empty text: Cancel).
  void Link(int row, const QString& account) {
    // Set by the chooser's handler; if the double-click opens no chooser, the last check of this
    // helper fails.
    bool chose = false;
    // Registered before the double-click, because the chooser is modal and must be answered while
    // the click is still being handled.
    WhenModal<TfrmChooseAccount>([&](TfrmChooseAccount* c) {
      chose = true;
      if (account.isEmpty()) {
        Click(c->btnCancel);
        return;
      }
      // findText gives -1 when the book has no account of that name, and the check then names the
      // missing account.
      const int i = c->cmbAccounts->findText(account);
      EXPECT_GE(i, 0) << account.toStdString();
      c->cmbAccounts->setCurrentIndex(i);
      Click(c->btnChoose);
    });
    QTreeWidgetItem* item = w->lstAccountList->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    // visualItemRect is in viewport coordinates, so the clicks below go to the viewport and not to
    // the tree widget itself.
    const QPoint at = w->lstAccountList->visualItemRect(item).center();
    // A real double-click starts with a single click, which also makes this row the current one.
    QTest::mouseClick(w->lstAccountList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->lstAccountList->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(chose);
  }

  // One pair for each row, in list order: the account named in the file, then the account it is
  // linked to. An empty second text means no link yet.
  std::vector<std::pair<QString, QString>> LinkRows() const {
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < w->lstAccountList->topLevelItemCount(); ++i)
      out.emplace_back(w->lstAccountList->topLevelItem(i)->text(0),
                       w->lstAccountList->topLevelItem(i)->text(1));
    return out;
  }

  // "date account payee category note amount status" of every stored row.
  QStringList Stored() {
    // Left joins keep transactions without a payee or category, which then show empty fields.
    // Ordering by id gives the order of storing, so the expected lists also check that order.
    TQuery q = DM().Query(
        "SELECT t.TransactionDate, a.AccountDescription, p.PayeeName, c.CategoryDescription, "
        "t.strNote, t.Amount, t.Status FROM tbTransactions t "
        "LEFT JOIN tbAccount a ON a.AccountId=t.AccountId LEFT JOIN tbPayee p ON "
        "p.PayeeId=t.PayeeId "
        "LEFT JOIN tbCategory c ON c.CategoryId=t.CategoryId ORDER BY t.TransactionId");
    QStringList rows;
    while (q->executeStep()) {
      QStringList cells;
      // The count must match the seven columns selected above. Amounts appear as stored, in
      // ten-thousandths: -12.50 reads as -125000.
      for (int i = 0; i < 7; ++i) cells << ColumnText(q->getColumn(i));
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  QString ItemType(const char* table, const char* column, const QString& name) {
    // Table and column names cannot be bound as parameters, so they are joined into the statement,
    // while the name searched for is bound.
    TQuery q = DM().Query(std::string("SELECT Type FROM ") + table + " WHERE " + column + "=?");
    q->bind(1, name.toStdString());
    // The text "(none)" tells a missing row apart from a row whose type is empty.
    return q->executeStep() ? ColumnText(q->getColumn(0)) : QStringLiteral("(none)");
  }

  // Keeps the dialogs with caption, text and detail; plain boxes are left out and are read through
  // prompt->Texts().
  std::vector<TShownMessage> Dialogs() const {
    std::vector<TShownMessage> out;
    for (const auto& s : prompt->shown)
      if (s.what == TShownMessage::Dialog) out.push_back(s);
    return out;
  }

  // The window is ready for another try: Browse and Close usable, no run going.
  void ExpectReady() {
    // The Process button is not checked here since its state differs: it stays enabled after a
    // refused date or a cancel, but is disabled after a finished import or an unreadable file.
    EXPECT_FALSE(w->Processing());
    EXPECT_TRUE(w->btnBrowse->isEnabled());
    EXPECT_TRUE(w->btnClose->isEnabled());
    EXPECT_TRUE(w->lstAccountList->isEnabled());
    EXPECT_FALSE(w->btnCancel->isVisible());
  }

  // Two separate folders, so the QIF files do not lie in the folder that stands for the user's
  // home.
  TTempFolder home, files;
  QByteArray savedHome;
  std::unique_ptr<TfrmImport> w;
  bool editing = false;
  int todays = 0;
  std::int32_t checking = 0;
};

TEST_F(ImportWindow, TheFormatsExampleFromBrowseToProcess) {
  Open();
  // The window and its controls.
  EXPECT_EQ(w->objectName(), "frmImport");
  EXPECT_EQ(w->windowTitle(), "Import");
  EXPECT_TRUE(w->isModal());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_LE(
      (w->frameGeometry().center() - w->screen()->availableGeometry().center()).manhattanLength(),
      2);
  // Entries pair by index with `texts` below. The link list has no text of its own, so its two
  // column titles are joined with a bar.
  const struct {
    QWidget* widget;
    const char* name;
    QString text;
  } controls[] = {
      {w->GroupBox1, "GroupBox1", w->GroupBox1->title()},
      {w->lblChooseFile, "lblChooseFile", w->lblChooseFile->text()},
      {w->edtImport, "edtImport", w->edtImport->text()},
      {w->btnBrowse, "btnBrowse", w->btnBrowse->text()},
      {w->lblSetAccount, "lblSetAccount", w->lblSetAccount->text()},
      {w->lstAccountList, "lstAccountList",
       w->lstAccountList->headerItem()->text(0) + "|" + w->lstAccountList->headerItem()->text(1)},
      {w->btnProcess, "btnProcess", w->btnProcess->text()},
      {w->btnImport, "btnImport", w->btnImport->text()},
      {w->btnClose, "btnClose", w->btnClose->text()},
      {w->lblReady, "lblReady", w->lblReady->text()},
      {w->chkSkipDuplicates, "chkSkipDuplicates", w->chkSkipDuplicates->text()},
  };
  const QStringList texts = {
      "Options",
      "Choose the file you wish to import from :",
      "",
      "Browse",
      "Please set the account to import transactions to below (double-click to set account)",
      "Account in Import File|Account in Tillwick",
      "Process",
      "&Import",
      "&Close",
      "Importation is ready.",
      "Skip transactions already in the book"};
  for (size_t i = 0; i < std::size(controls); ++i) {
    EXPECT_EQ(controls[i].widget->objectName(), controls[i].name);
    EXPECT_EQ(controls[i].text, texts[static_cast<int>(i)]) << controls[i].name;
    EXPECT_EQ(w->findChild<QWidget*>(controls[i].name), controls[i].widget) << controls[i].name;
  }
  EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1"), w->ProgressBar1);
  EXPECT_EQ(w->lstAccountList->selectionMode(), QAbstractItemView::SingleSelection);
  // Before a file is chosen neither Import nor Process can be used; each becomes available after
  // the step before it.
  EXPECT_FALSE(w->btnProcess->isEnabled());
  EXPECT_FALSE(w->btnImport->isEnabled());
  EXPECT_FALSE(w->ProgressBar1->isVisible());
  EXPECT_FALSE(w->lblReady->isVisible());
  EXPECT_TRUE(w->chkSkipDuplicates->isChecked());
  EXPECT_TRUE(w->rdMonthFirst->isChecked());

  // The day is padded with a space and the year follows an apostrophe. With month first, the
  // preset order, 1/ 5'03 is 5 January 2003.
  const QString path =
      WriteQif("example.qif", Lines({"!Type:Bank", "D1/ 5'03", "T-12.50", "PShop", "LFood", "^"}));
  Browse(path);
  // Asserted, not just expected, because the next lines index into the list and would read past
  // its end if no dialog had been opened.
  ASSERT_EQ(prompt->fileDialogs.size(), 1u);
  EXPECT_EQ(prompt->fileDialogs[0].title, "Open a QIF file to import");
  EXPECT_EQ(prompt->fileDialogs[0].folder, DocumentsFolder());
  EXPECT_TRUE(prompt->fileDialogs[0].folder.startsWith(home.Path()));
  EXPECT_TRUE(prompt->fileDialogs[0].filter.startsWith("Quicken Interchange Format (*.QIF"));
  // The box may show the path with the platform's own separators, so it is turned back to forward
  // slashes for the comparison.
  EXPECT_EQ(QDir::fromNativeSeparators(w->edtImport->text()), path);
  ASSERT_TRUE(w->btnImport->isEnabled());
  Click(w->btnImport);
  // A reading uses up Import until a file is chosen again, and hands over to Process.
  EXPECT_FALSE(w->btnImport->isEnabled());
  ASSERT_TRUE(w->btnProcess->isEnabled());
  // The file names no account, so the link takes its name from the section type: "!Type:Bank"
  // gives "[Bank]".
  EXPECT_EQ(LinkRows(), (std::vector<std::pair<QString, QString>>{{"[Bank]", ""}}));

  // Process refuses while the link is missing, and stores nothing.
  Click(w->btnProcess);
  // Asserted before the first element is read. The refusal must also keep Process enabled, so the
  // user can add the link and try again.
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, "Problem with import");
  EXPECT_EQ(Dialogs()[0].text, "Please specify all account links");
  EXPECT_EQ(Dialogs()[0].detail,
            "Double click on the account displayed in the list, and select an associated account.");
  EXPECT_EQ(Dialogs()[0].icon, TIconKind::Warning);
  EXPECT_EQ(Dialogs()[0].left, "OK");
  EXPECT_TRUE(Stored().isEmpty());
  EXPECT_TRUE(w->btnProcess->isEnabled());
  EXPECT_EQ(todays, 0);

  Link(0, "Checking");
  EXPECT_EQ(LinkRows(), (std::vector<std::pair<QString, QString>>{{"[Bank]", "Checking"}}));
  // Forgets the refusal above, so that an empty list afterwards speaks for the second run alone.
  prompt->Clear();
  Click(w->btnProcess);
  EXPECT_TRUE(Dialogs().empty());
  // The empty field is the note, which the file does not give, and the status is stored as a
  // single space, hence the blank at the end.
  EXPECT_EQ(Stored(), QStringList{"2003-01-05|Checking|Shop|Food||-125000| "});
  // Neither name was added by this test; after an import with a negative amount both are found
  // with the type "Expense".
  EXPECT_EQ(ItemType("tbPayee", "PayeeName", "Shop"), "Expense");
  EXPECT_EQ(ItemType("tbCategory", "CategoryDescription", "Food"), "Expense");
  EXPECT_TRUE(w->lblReady->isVisible());
  EXPECT_EQ(w->lblResult->text(),
            "Records read: 1. Imported: 1. Skipped as already in the book: 0.");
  EXPECT_FALSE(w->ProgressBar1->isVisible());
  // The bar is hidden after the run but keeps its value, so the end of the run can still be
  // checked.
  EXPECT_EQ(w->ProgressBar1->value(), w->ProgressBar1->maximum());
  // The register went to today, and this reading cannot be stored twice.
  EXPECT_EQ(todays, 1);
  EXPECT_FALSE(w->btnProcess->isEnabled());
  EXPECT_TRUE(w->Imported());
  ExpectReady();
  Click(w->btnClose);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ImportWindow, BrowseTakesQifFilesInAnyCaseAndRefusesWhileAnEntryIsOpen) {
  Open();
  const QByteArray qif = Lines({"!Type:Cash", "D1/1'03", "T1", "^"});
  // The name has to end in ".qif" in any letter case. The extension in the middle, the bare word
  // without a dot and a longer extension are refused.
  const struct {
    const char* name;
    bool taken;
  } cases[] = {{"a.qif", true},      {"b.QIF", true}, {"c.Qif", true},  {"d.txt", false},
               {"e.qif.txt", false}, {"qif", false},  {"f.qifx", false}};
  // Holds the path the box should show. It moves on just for a taken file, so after "d.txt" the
  // box must still show "c.Qif".
  QString last;
  for (const auto& c : cases) {
    const QString path = WriteQif(c.name, qif);
    Browse(path);
    if (c.taken) last = path;
    EXPECT_EQ(w->btnImport->isEnabled(), c.taken) << c.name;
    // A refused file leaves the box as it was.
    EXPECT_EQ(QDir::fromNativeSeparators(w->edtImport->text()), last) << c.name;
  }
  // A chosen name that does not exist, and Cancel in the dialog, change nothing.
  Browse(last);
  // The last good path must survive an answer naming a file that is not there as well as the empty
  // answer for Cancel.
  Browse(files.File("missing.qif"));
  EXPECT_TRUE(w->btnImport->isEnabled());
  Browse(QString());
  EXPECT_TRUE(w->btnImport->isEnabled());
  EXPECT_EQ(QDir::fromNativeSeparators(w->edtImport->text()), last);

  // While a transaction is entered in the main window, Browse only warns.
  editing = true;
  // The earlier calls left their file dialogs on record. Once these are cleared, an empty list
  // proves that the warning comes before a file dialog is opened.
  prompt->Clear();
  Browse(WriteQif("g.qif", qif));
  EXPECT_TRUE(prompt->fileDialogs.empty());
  EXPECT_EQ(prompt->Texts(),
            QStringList{"You must cancel an editing of transactions before importing a file"});
  ASSERT_EQ(prompt->shown.size(), 1u);
  EXPECT_EQ(prompt->shown[0].kind, 0);
  EXPECT_EQ(QDir::fromNativeSeparators(w->edtImport->text()), last);
}

TEST_F(ImportWindow, LinksDateOrderAndSkippingDuplicates) {
  Open();
  AddAccount("Savings account", 1);
  // Day-first dates (a day above 12), two sections, a transfer named twice.
  const QString path = WriteQif(
      "two.qif",
      Lines({
          "!Type:Bank", "D25/1'03", "T-40",  "PRent",   "L[Savings]", "^",          "D3/2'03",
          "T-5",        "PCafe",    "LFood", "^",       "!Type:Cash", "D4/2'03",    "T-2",
          "PCafe",      "LFood",    "^",     "D5/2'03", "T-10",       "L[Savings]", "^",
      }));
  Read(path);
  // Links stand in order of first appearance: the first section, the transfer target inside it,
  // then the second section.
  EXPECT_EQ(LinkRows(), (std::vector<std::pair<QString, QString>>{
                            {"[Bank]", ""}, {"[Savings]", ""}, {"[Cash]", ""}}));
  EXPECT_TRUE(w->rdDayFirst->isChecked());
  EXPECT_FALSE(w->rdMonthFirst->isChecked());

  // Choose, change, and remove a link through the chooser's Cancel.
  Link(0, "Cash");
  // A second choice on the same row replaces the first, so "[Bank]" ends at "Checking".
  Link(0, "Checking");
  Link(1, "Savings account");
  Link(2, "Cash");
  // Cancel in the chooser removes a link already made; it does not keep the old one. Process must
  // therefore refuse again, although the other two rows are linked.
  Link(2, QString());
  EXPECT_EQ(LinkRows(),
            (std::vector<std::pair<QString, QString>>{
                {"[Bank]", "Checking"}, {"[Savings]", "Savings account"}, {"[Cash]", ""}}));
  Click(w->btnProcess);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "Please specify all account links");
  EXPECT_TRUE(Stored().isEmpty());
  Link(2, "Cash");

  // Month first cannot read 25/1: the user's choice is refused with the line,
  // nothing stored, and the window is ready for another try.
  const QByteArray before = ReadAll(bookPath);
  prompt->Clear();
  Click(w->rdMonthFirst);
  ASSERT_TRUE(w->rdMonthFirst->isChecked());
  Click(w->btnProcess);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, "Problem with import");
  EXPECT_TRUE(Dialogs()[0].detail.startsWith("Line 2: the date 25/1'03 cannot be read"))
      << Dialogs()[0].detail.toStdString();
  EXPECT_EQ(ReadAll(bookPath), before);
  EXPECT_FALSE(w->ProgressBar1->isVisible());
  EXPECT_FALSE(w->lblReady->isVisible());
  EXPECT_EQ(todays, 0);
  ExpectReady();
  // The reading and its links outlast the refusal: below, switching the date order back is enough
  // and no account is linked again.
  ASSERT_TRUE(w->btnProcess->isEnabled());

  Click(w->rdDayFirst);
  prompt->Clear();
  Click(w->btnProcess);
  EXPECT_TRUE(Dialogs().empty());
  // A transfer is stored as two rows with opposite amounts: 40 leaves Checking as -400000 and
  // arrives in the savings account as 400000. Two transfers and two plain records therefore make
  // six rows.
  EXPECT_EQ(Stored(), (QStringList{
                          "2003-01-25|Checking|Rent|[Savings]||-400000| ",
                          "2003-01-25|Savings account|Rent|[Savings]||400000| ",
                          "2003-02-03|Checking|Cafe|Food||-50000| ",
                          "2003-02-04|Cash|Cafe|Food||-20000| ",
                          "2003-02-05|Cash||[Savings]||-100000| ",
                          "2003-02-05|Savings account||[Savings]||100000| ",
                      }));
  // The counts are of records in the file, not of stored rows, hence 4 and not 6.
  EXPECT_EQ(w->lblResult->text(),
            "Records read: 4. Imported: 4. Skipped as already in the book: 0.");
  EXPECT_EQ(todays, 1);

  // The same file again: with the box ticked nothing is added; links are asked afresh.
  Read(path);
  // A new reading takes back the "ready" notice of the run before it.
  EXPECT_FALSE(w->lblReady->isVisible());
  EXPECT_EQ(LinkRows()[0].second, "");
  Link(0, "Checking");
  Link(1, "Savings account");
  Link(2, "Cash");
  Click(w->btnProcess);
  // Still the six rows of the first run: both sides of a transfer are recognised as already
  // stored.
  EXPECT_EQ(Stored().size(), 6);
  EXPECT_EQ(w->lblResult->text(),
            "Records read: 4. Imported: 0. Skipped as already in the book: 4.");
  // Unticked, every record is stored once more.
  Read(path);
  Link(0, "Checking");
  Link(1, "Savings account");
  Link(2, "Cash");
  // Clicked near the left edge, on the indicator, since the centre of a wide check box can lie
  // outside the part that reacts.
  QTest::mouseClick(w->chkSkipDuplicates, Qt::LeftButton, {},
                    QPoint(6, w->chkSkipDuplicates->height() / 2));
  ASSERT_FALSE(w->chkSkipDuplicates->isChecked());
  Click(w->btnProcess);
  // All four records are stored again, adding six rows to the six already there.
  EXPECT_EQ(Stored().size(), 12);
  EXPECT_EQ(w->lblResult->text(),
            "Records read: 4. Imported: 4. Skipped as already in the book: 0.");
}

TEST_F(ImportWindow, ABadFileStoresNothingAndLeavesTheWindowReady) {
  Open();
  // Read first so that the window holds links and an enabled Process button, which each bad file
  // below must clear.
  const QString good = WriteQif("good.qif", Lines({"!Type:Bank", "D1/5'03", "T-3", "PShop", "^"}));
  Read(good);
  ASSERT_TRUE(w->btnProcess->isEnabled());
  const QByteArray before = ReadAll(bookPath);
  const struct {
    const char* name;
    QByteArray bytes;
    QString detail;
  } cases[] = {
      {"amount.qif", Lines({"!Type:Bank", "D1/5'03", "T-3", "^", "D1/6'03", "T12,34", "^"}),
       "Line 6: the amount 12,34 cannot be read"},
      {"date.qif", Lines({"!Type:Bank", "D13/45'03x", "T-3", "^"}), "Line 2: the date"},
      {"empty.qif", QByteArray(), "The file is empty."},
      {"binary.qif", QByteArray("\x00\x01\x02\xff\xfe\x00\x10", 7), ""},
      {"open.qif", Lines({"!Type:Bank", "D1/5'03", "T-3"}), ""},
  };
  for (const auto& c : cases) {
    prompt->Clear();
    // Browse accepts these files because it goes by the name; the contents are refused at Import.
    Read(WriteQif(c.name, c.bytes));
    ASSERT_EQ(Dialogs().size(), 1u) << c.name;
    EXPECT_EQ(Dialogs()[0].caption, "Problem with import") << c.name;
    // An empty expected start matches any text, so this check makes sure that those cases explain
    // the refusal too.
    EXPECT_FALSE(Dialogs()[0].detail.isEmpty()) << c.name;
    EXPECT_TRUE(Dialogs()[0].detail.startsWith(c.detail))
        << c.name << " " << Dialogs()[0].detail.toStdString();
    // The earlier file's links are gone with it: nothing can be processed.
    EXPECT_EQ(w->lstAccountList->topLevelItemCount(), 0) << c.name;
    EXPECT_FALSE(w->btnProcess->isEnabled()) << c.name;
    ExpectReady();
  }
  // A file removed between Browse and Import.
  prompt->Clear();
  // The file exists when Browse looks at it and is gone when Import opens it, so the failure has
  // to be reported by Import.
  const QString gone = WriteQif("gone.qif", Lines({"!Type:Bank", "D1/5'03", "T-3", "^"}));
  Browse(gone);
  QFile::remove(gone);
  Click(w->btnImport);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_TRUE(Dialogs()[0].detail.contains("cannot be opened"))
      << Dialogs()[0].detail.toStdString();
  // Taken over all the cases at once: no failed reading may have touched the data file.
  EXPECT_EQ(ReadAll(bookPath), before);

  // The window still imports a good file.
  Read(good);
  Link(0, "Checking");
  Click(w->btnProcess);
  // Stored with an empty category because the file has no L line, and with -3 as -30000.
  EXPECT_EQ(Stored(), QStringList{"2003-01-05|Checking|Shop|||-30000| "});
}

TEST_F(ImportWindow, CancelDuringProcessRollsBackAndRefusesOtherWork) {
  Open();
  QByteArray qif = "!Type:Bank\n";
  // The remainder keeps the days between 1 and 28, so the file covers 28 different dates in
  // January 2004. Every amount from 1 to 2000 differs, so no record can pass for a duplicate of
  // another.
  for (int i = 0; i < 2000; ++i)
    qif += QStringLiteral("D1/%1'04\nT-%2\nPPayee %3\nLCat %4\n^\n")
               .arg(i % 28 + 1)
               .arg(i + 1)
               .arg(i % 50)
               .arg(i % 7)
               .toUtf8();
  Read(WriteQif("big.qif", qif));
  Link(0, "Checking");
  // Taken after the link is made and before the first run, for comparison once the run has been
  // rolled back.
  const QByteArray before = ReadAll(bookPath);

  // While the run goes on the user tries everything else, then presses Cancel.
  int rowsSeen = 0, barMax = 0;
  bool checked = false;
  // Click on Process does not return until the run is over, so the checks must come from a timer
  // that fires while the run lets events through. The function starts itself again until the
  // moment is right, which is why it is a named std::function captured by reference.
  std::function<void()> poll = [&] {
    // Past the look for rows already in the book (28 days): rows are being written.
    if (!w->Processing() || w->ProgressBar1->value() <= 28) {
      QTimer::singleShot(0, poll);
      return;
    }
    checked = true;
    barMax = w->ProgressBar1->maximum();
    // Counted in the middle of the run, so it sees rows that are not yet final; the checks after
    // the run compare it with the count after the rollback.
    rowsSeen = Count("tbTransactions");
    EXPECT_TRUE(w->ProgressBar1->isVisible());
    EXPECT_TRUE(w->btnCancel->isVisible());
    EXPECT_FALSE(w->btnProcess->isEnabled());
    EXPECT_FALSE(w->btnImport->isEnabled());
    EXPECT_FALSE(w->btnBrowse->isEnabled());
    EXPECT_FALSE(w->btnClose->isEnabled());
    // Handlers refuse even when reached without the mouse.
    w->btnProcessClick();
    w->btnImportClick();
    w->lstAccountListDblClick();
    w->btnCloseClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Importer().Links()[0].account, "Checking");
    // Comes last because all the checks above need the run to be still going.
    Click(w->btnCancel);
  };
  // Queued before Process is clicked; queued afterwards it would find the run already over.
  QTimer::singleShot(0, poll);
  prompt->Clear();
  Click(w->btnProcess);
  // If the function did not reach its checks, the values it collected would still be zero and the
  // comparisons below would mean nothing.
  ASSERT_TRUE(checked);
  // The bar counts one step for each of the 28 dates looked up and one for each of the 2000
  // records.
  EXPECT_EQ(barMax, 28 + 2000);
  EXPECT_GT(rowsSeen, 0);                 // rows were written before the cancel...
  EXPECT_EQ(Count("tbTransactions"), 0);  // ...and rolled back
  // Payees created during the run go with the transactions, so they have to be part of the same
  // rollback.
  EXPECT_EQ(Count("tbPayee", "PayeeName LIKE 'Payee %'"), 0);
  EXPECT_EQ(ReadAll(bookPath), before);
  // Exactly one message: the handlers called during the run refused without showing anything.
  EXPECT_EQ(prompt->Texts(), QStringList{"The import was cancelled: nothing was stored."});
  EXPECT_TRUE(Dialogs().empty() || Dialogs()[0].caption != "Problem with import");
  EXPECT_FALSE(w->lblReady->isVisible());
  EXPECT_EQ(todays, 0);
  ExpectReady();

  // Escape cancels too rather than closing under the run.
  std::function<void()> esc = [&] {
    if (!w->Processing()) return QTimer::singleShot(0, esc);
    QTest::keyClick(w.get(), Qt::Key_Escape);
  };
  QTimer::singleShot(0, esc);
  Click(w->btnProcess);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Count("tbTransactions"), 0);

  // Processed to its end the second time round.
  ASSERT_TRUE(w->btnProcess->isEnabled());
  // Works without a new reading or new links, since a cancel keeps both.
  Click(w->btnProcess);
  // Duplicates are still being skipped here, so the full 2000 also shows that the two cancelled
  // runs left nothing to be matched.
  EXPECT_EQ(Count("tbTransactions"), 2000);
  EXPECT_EQ(w->ProgressBar1->value(), 28 + 2000);
  EXPECT_EQ(todays, 1);
}

TEST_F(ImportWindow, Screenshot) {
  // Skips the test when no folder for pictures is available; otherwise `shots` names that folder.
  TW_SHOTS_OR_SKIP(shots);
  Open();
  Read(
      WriteQif("statement.qif", Lines({"!Type:Bank", "D25/1'03", "T-40", "PRent", "L[Savings]", "^",
                                       "!Type:CCard", "D3/2'03", "T-5", "PCafe", "LFood", "^"})));
  // One of the three links is made before the first picture, so it shows a linked row beside open
  // ones. The second picture shows the window after Process.
  Link(0, "Checking");
  // Gives the window time to repaint before it is grabbed.
  QTest::qWait(100);
  EXPECT_TRUE(w->grab().save(shots + "/import_window.png"));
  Link(1, "Savings");
  Link(2, "Cash");
  Click(w->btnProcess);
  QTest::qWait(100);
  EXPECT_TRUE(w->grab().save(shots + "/import_done.png"));
}

}  // namespace

// By keyboard alone: every control named, the link list reached after Import,
// Enter on its row links it, Tab reaches Process.
TEST_F(ImportWindow, ByKeyboardAloneWithEveryControlNamed) {
  Open();
  w->activateWindow();
  // Focus can be checked just in the active window, so the test stops here if the window does not
  // become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_EQ(tw::test::UnnamedControls(w.get()), QStringList());
  EXPECT_EQ(tw::test::AccessibleName(w->edtImport), "Choose the file you wish to import from :");
  // "[Bank]" appears both as the section and as the target of the first transfer, and must still
  // give one row; with "[Savings]" that makes two.
  Read(WriteQif("two.qif", Lines({"!Type:Bank", "D1/ 5'03", "T-12.50", "PShop", "L[Bank]", "^",
                                  "D1/ 6'03", "T-1.00", "PShop", "L[Savings]", "^"})));
  ASSERT_EQ(w->lstAccountList->topLevelItemCount(), 2);
  // Import itself moves the focus to the list, so a keyboard user can link at once without
  // pressing Tab.
  EXPECT_EQ(QApplication::focusWidget(), w->lstAccountList);
  // Each key links a row of its own: Return row 0, then Space row 1 after one Down. A key that did
  // nothing would leave its row without an account.
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
    const int row = key == Qt::Key_Return ? 0 : 1;
    if (row == 1) QTest::keyClick(w->lstAccountList, Qt::Key_Down);
    bool chose = false;
    // Registered before the key is pressed, because the chooser opens while the key is being
    // handled.
    WhenModal<TfrmChooseAccount>([&](TfrmChooseAccount* c) {
      chose = true;
      c->cmbAccounts->setCurrentIndex(c->cmbAccounts->findText("Checking"));
      Click(c->btnChoose);
    });
    QTest::keyClick(w->lstAccountList, static_cast<Qt::Key>(key));
    EXPECT_TRUE(chose) << row;
    // Both rows may point to the same account; the list sets no limit on that.
    EXPECT_EQ(LinkRows()[static_cast<size_t>(row)].second, "Checking") << row;
  }
  // Tab goes on from the list and reaches Process.
  w->activateWindow();  // the window manager's part once the chooser closed
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // Puts the focus at a known place before the cycle is followed.
  w->lstAccountList->setFocus();
  const QStringList cycle = tw::test::TabCycle(w.get());
  // A count of 0 would mean that Tab cannot reach the control, and a higher count that it stops
  // there more than once in a round.
  EXPECT_EQ(cycle.count("btnProcess"), 1) << cycle.join(' ').toStdString();
  EXPECT_EQ(cycle.count("lstAccountList"), 1) << cycle.join(' ').toStdString();
}
