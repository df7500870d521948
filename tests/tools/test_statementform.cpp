// The bank statement window and its CSV mapping window driven as a user
// would, over a real data file and a CSV file the test writes: the guessed
// mapping, a wrong column refused naming its line while the window stays
// open, the live preview, the mapping saved by name, the rows stored.
#include "common/accessibility.h"
#include "common/bookfixture.h"
#include "common/modal.h"
#include "store/udatamodule.h"
#include "engine/uofxreader.h"
#include "tools/ustatementform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

TEST_F(TBookTest, CsvMappingWindowRefusesAnUnreadableRowAndSavesTheMapping) {
  const QString path = folder.File("bank.csv");
  WriteAll(
      path,
      "Date;Payee;Amount;Balance\r\n01.02.2024;Shop;-1,50;10\r\n02.02.2024;Work;1.000,00;n/a\r\n");
  TfrmStatementImport f;
  ASSERT_TRUE(f.OpenFile(path)) << f.Importer().Error().toStdString();
  EXPECT_TRUE(f.btnMapping->isEnabled());
  ASSERT_EQ(f.grdRows->rowCount(), 2);
  EXPECT_EQ(f.grdRows->item(1, 4)->text(), "1,000.00");

  bool ran = false;
  WhenModal<TfrmCsvMapping>([&](TfrmCsvMapping* m) {
    EXPECT_EQ(m->cmbDelimiter->currentText(), "Semicolon ;");
    EXPECT_EQ(m->cmbDateFormat->currentText(), "dd.mm.yyyy");
    EXPECT_EQ(m->cmbAmount->currentText(), "3: Amount");
    EXPECT_EQ(m->grdPreview->rowCount(), 3);
    // The balance column as the amount: the third line cannot be read.
    m->cmbAmount->setCurrentIndex(m->cmbAmount->findText("4: Balance"));
    EXPECT_EQ(m->lblProblem->text(), "Line 3: the amount \"n/a\" cannot be read");
    Click(m->btnOK);
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(prompt->Saw("The file cannot be read with this mapping."));
    m->cmbAmount->setCurrentIndex(m->cmbAmount->findText("3: Amount"));
    EXPECT_EQ(m->lblProblem->text(), "Rows: 2");
    m->cmbName->setCurrentText("Giro");
    ran = true;
    Click(m->btnOK);
  });
  Click(f.btnMapping);
  ASSERT_TRUE(ran);
  EXPECT_EQ(f.Importer().MappingName(), "Giro");

  auto* account = qobject_cast<QComboBox*>(f.grdStatements->cellWidget(0, 5));
  ASSERT_NE(account, nullptr);
  account->setCurrentIndex(account->findText("Cash"));
  Click(f.btnImport);
  EXPECT_EQ(f.lblResult->text(), "Stored: 2. Skipped as already imported: 0. Skipped by you: 0.");
  EXPECT_EQ(Count("tbTransactions"), 2);
  EXPECT_EQ(Count("tbCsvMapping", "MappingName='Giro'"), 1);
  EXPECT_TRUE(f.Imported());
}

// A statement long enough that libofx reads it in several pieces: the
// window shows the reading's progress and answers while it runs; Cancel
// stops the reading and leaves nothing read, and the data file as it was.
TEST_F(TBookTest, LongStatementReadsWithProgressAndCancelStopsIt) {
  QByteArray rows;
  for (int i = 0; i < 4000; ++i)
    rows += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20240105<TRNAMT>-1.00<FITID>T" +
            QByteArray::number(i) + "<NAME>Shop " + QByteArray::number(i % 50) + "</STMTTRN>\r\n";
  const QString path = folder.File("long.ofx");
  WriteAll(path,
           "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>"
           "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131"
           "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
           "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>1234"
           "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20240101<DTEND>20240131"
           "\r\n" +
               rows +
               "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20240131</LEDGERBAL></STMTRS>"
               "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
  const QByteArray book = ReadAll(bookPath);
  TfrmStatementImport f;
  f.show();
  std::vector<int> values;
  QObject::connect(f.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
    values.push_back(v);
    EXPECT_TRUE(f.ProgressBar1->isVisible());
    EXPECT_TRUE(f.btnCancel->isVisible());
    EXPECT_FALSE(f.btnImport->isEnabled());
    EXPECT_FALSE(f.btnBrowse->isEnabled());
  });

  // Cancel pressed while the file is being read: the click is handled at
  // once (the window answers) and the reading stops.
  bool clicked = false;
  QTimer::singleShot(0, &f, [&] {
    clicked = true;
    Click(f.btnCancel);
  });
  prompt->openFiles.push_back(path);
  Click(f.btnBrowse);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(f.lblResult->text(), "The reading of long.ofx was cancelled.");
  EXPECT_TRUE(prompt->Saw("The reading of long.ofx was cancelled."));
  EXPECT_FALSE(f.Importer().Loaded());
  EXPECT_EQ(f.grdStatements->rowCount(), 0);
  EXPECT_EQ(f.grdRows->rowCount(), 0);
  EXPECT_FALSE(f.btnImport->isEnabled());
  EXPECT_FALSE(f.ProgressBar1->isVisible());
  EXPECT_FALSE(values.empty());
  EXPECT_LT(values.back(), kReadProgressTotal);
  EXPECT_EQ(ReadAll(bookPath), book);

  // Read again to the end: the bar moves forward to its end, then the rows show.
  values.clear();
  prompt->openFiles.push_back(path);
  Click(f.btnBrowse);
  ASSERT_TRUE(f.Importer().Loaded()) << f.Importer().Error().toStdString();
  EXPECT_EQ(f.grdRows->rowCount(), 4000);
  EXPECT_TRUE(f.btnImport->isEnabled());
  ASSERT_GE(values.size(), 2u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), kReadProgressTotal);
  EXPECT_EQ(ReadAll(bookPath), book);
}

// For a screen reader and the keyboard: every control of both windows named,
// and Tab leaves the grids.
TEST_F(TBookTest, StatementWindowsNameEveryControlAndTabLeavesTheGrids) {
  const QString path = folder.File("bank.csv");
  WriteAll(path, "Date;Payee;Amount\r\n01.02.2024;Shop;-1,50\r\n02.02.2024;Work;100\r\n");
  TfrmStatementImport f;
  ASSERT_TRUE(f.OpenFile(path)) << f.Importer().Error().toStdString();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_EQ(tw::test::UnnamedControls(&f), QStringList());
  f.grdRows->setFocus();
  const QStringList cycle = tw::test::TabCycle(&f);
  EXPECT_EQ(cycle.count("grdRows"), 1) << cycle.join(' ').toStdString();
  EXPECT_EQ(cycle.count("grdStatements"), 1) << cycle.join(' ').toStdString();
  bool ran = false;
  WhenModal<TfrmCsvMapping>([&](TfrmCsvMapping* m) {
    ran = true;
    EXPECT_EQ(tw::test::UnnamedControls(m), QStringList());
    EXPECT_EQ(tw::test::AccessibleName(m->cmbAmount), "Amount");
    m->reject();
  });
  Click(f.btnMapping);
  EXPECT_TRUE(ran);
}

// An OFX file's rows show once its structure is read while libofx's check
// goes on (held here by its lock): a refusal by the check empties the window
// and says why; Import waits for the check, and Cancel pressed while it
// waits stores nothing.
TEST_F(TBookTest, OfxRowsShowWhileLibofxChecksAndImportWaitsForIt) {
  const auto file = [](const QByteArray& oddId) {
    QByteArray rows;
    for (int i = 0; i < 2500; ++i)
      rows += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20240105<TRNAMT>-1.00<FITID>" +
              (i == 2450 ? oddId : "T" + QByteArray::number(i)) + "<NAME>Shop " +
              QByteArray::number(i % 50) + "</STMTTRN>\r\n";
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>"
           "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS>"
           "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>1234<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
           "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\r\n" +
           rows +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20240131</LEDGERBAL></STMTRS>"
           "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  };
  const QString odd = folder.File("odd.ofx"), good = folder.File("good.ofx");
  WriteAll(odd, file(QByteArray(300, 'F')));
  WriteAll(good, file("T2450"));
  const QByteArray book = ReadAll(bookPath);
  TfrmStatementImport f;
  f.show();

  auto lock = LockLibofx();
  ASSERT_TRUE(f.OpenFile(odd)) << f.Importer().Error().toStdString();
  EXPECT_EQ(f.grdRows->rowCount(), 2500);
  EXPECT_EQ(f.lblResult->text(), "The OFX reader is checking the file.");
  EXPECT_TRUE(f.btnImport->isEnabled());
  lock.unlock();
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompt->Saw("The file cannot be imported."); }, 20000));
  EXPECT_EQ(f.grdRows->rowCount(), 0);
  EXPECT_EQ(f.grdStatements->rowCount(), 0);
  EXPECT_FALSE(f.btnImport->isEnabled());
  EXPECT_NE(f.lblResult->text().indexOf("odd.ofx: The file is damaged: the transaction"), -1)
      << f.lblResult->text().toStdString();

  lock.lock();
  ASSERT_TRUE(f.OpenFile(good));
  auto* account = qobject_cast<QComboBox*>(f.grdStatements->cellWidget(0, 5));
  ASSERT_NE(account, nullptr);
  account->setCurrentIndex(account->findText("Cash"));
  // Every row stored, the import waits for the check: Cancel.
  const auto connection = QObject::connect(f.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
    if (v == 2500) QTimer::singleShot(150, &f, [&] { Click(f.btnCancel); });
  });
  Click(f.btnImport);
  QObject::disconnect(connection);
  EXPECT_EQ(f.lblResult->text(), "The import was cancelled: nothing was stored.");
  EXPECT_EQ(ReadAll(bookPath), book);
  EXPECT_TRUE(f.btnImport->isEnabled());
  lock.unlock();
  Click(f.btnImport);
  EXPECT_EQ(f.lblResult->text(),
            "Stored: 2500. Skipped as already imported: 0. Skipped by you: 0.");
  EXPECT_EQ(Count("tbTransactions"), 2500);
}

// A new mapping reads the file again with the window's progress and Cancel:
// a Cancel there leaves nothing read and says so.
TEST_F(TBookTest, AMappingsReReadShowsProgressAndCancelStopsIt) {
  const QString path = folder.File("bank.csv");
  WriteAll(path, "Date;Payee;Amount\r\n01.02.2024;Shop;-1,50\r\n02.02.2024;Work;100\r\n");
  TfrmStatementImport f;
  ASSERT_TRUE(f.OpenFile(path)) << f.Importer().Error().toStdString();
  ASSERT_EQ(f.grdRows->rowCount(), 2);
  bool sawProgress = false;
  QTimer cancel;
  cancel.setInterval(0);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (f.ProgressBar1->isHidden()) return;  // shown only while a reading runs
    sawProgress = true;
    Click(f.btnCancel);
  });
  WhenModal<TfrmCsvMapping>([&](TfrmCsvMapping* m) {
    m->cmbName->setCurrentText("Giro");
    cancel.start();
    Click(m->btnOK);
  });
  Click(f.btnMapping);
  cancel.stop();
  EXPECT_TRUE(sawProgress);
  EXPECT_FALSE(f.Importer().Loaded());
  EXPECT_EQ(f.lblResult->text(), "The reading of bank.csv was cancelled.");
  EXPECT_EQ(f.grdRows->rowCount(), 0);
  EXPECT_FALSE(f.btnMapping->isEnabled());
  EXPECT_FALSE(f.btnImport->isEnabled());
}
