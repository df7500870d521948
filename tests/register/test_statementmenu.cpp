// File > "Import Bank Statement..." on the main window: an OFX statement read,
// given a book account, one row unticked, stored; the register then shows
// the account and the month of the latest imported row.
#include "common/modal.h"
#include "register/mainfixture.h"
#include "tools/ustatementform.h"
#include "ui/uregistermodel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

// Takes one small statement through the import dialog and compares three views of the result: the
// dialog's own counts and balances, the transactions table and the register. The dialog's part
// runs inside the WhenModal handler while trigger() waits, so the checks on the main window start
// only after the dialog has closed.
TEST_F(TMainTest, BankStatementImportStoresTickedRowsAndShowsTheirMonth) {
  auto w = StartOnBook();
  ASSERT_NE(FindControl<QAction>(*w, "ImportBankStatement1"), nullptr);
  EXPECT_EQ(FindControl<QAction>(*w, "ImportBankStatement1")->text(), "Import Bank Statement...");
  const QList<QAction*> items = FindControl<QMenu>(*w, "File1")->actions();
  EXPECT_EQ(items.indexOf(FindControl<QAction>(*w, "ImportBankStatement1")) + 1,
            items.indexOf(FindControl<QAction>(*w, "Import1")));

  const QString path = home.File(QStringLiteral("Documents/march.OFX"));
  QDir().mkpath(home.File(QStringLiteral("Documents")));
  // The ledger balance of -4.25 equals the Baker row alone. The Butcher row of -9.00 is unticked
  // later, so bank and book agree at the end.
  WriteAll(
      path,
      QByteArray(
          "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><"
          "SIGNONMSGSRSV1>"
          "<SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20110401<LANGUAGE>ENG</SONRS>"
          "</SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO"
          "</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>99887766<ACCTTYPE>SAVINGS"
          "</BANKACCTFROM><BANKTRANLIST><DTSTART>20110301<DTEND>20110331"
          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20110302<TRNAMT>-4.25<FITID>F1<NAME>Baker</STMTTRN>"
          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20110303<TRNAMT>-9.00<FITID>F2<NAME>Butcher</STMTTRN>"
          "</BANKTRANLIST><LEDGERBAL><BALAMT>-4.25<DTASOF>20110331</LEDGERBAL></STMTRS>"
          "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n"));
  // Starting from January 2020 makes sure that March 2011 at the end comes from the import.
  w->SetMonth(1, 2020);
  // A failed ASSERT inside the handler leaves only the handler, so this flag shows that it got
  // through to its end.
  bool ran = false;
  WhenModal<TfrmStatementImport>([&](TfrmStatementImport* f) {
    // The answer to the file prompt is queued before the click that asks for it.
    prompt->openFiles.push_back(path);
    Click(f->btnBrowse);
    ASSERT_EQ(f->grdStatements->rowCount(), 1);
    // Only the last four digits of the account number are shown: 99887766 becomes four bullets and
    // 7766.
    EXPECT_EQ(f->grdStatements->item(0, 0)->text(),
              QString::fromUtf8("\u2022\u2022\u2022\u20227766"));
    EXPECT_EQ(f->grdStatements->item(0, 1)->text(), "Savings");
    auto* account = qobject_cast<QComboBox*>(f->grdStatements->cellWidget(0, 5));
    ASSERT_NE(account, nullptr);
    account->setCurrentIndex(account->findText("Savings"));
    ASSERT_EQ(f->grdRows->rowCount(), 2);
    EXPECT_EQ(f->grdRows->item(1, 5)->text(), "New");
    // Column 0 holds the tick and column 5 the state; row 1 is Butcher.
    f->grdRows->item(1, 0)->setCheckState(Qt::Unchecked);
    Click(f->btnImport);
    EXPECT_EQ(f->lblResult->text(),
              "Stored: 1. Skipped as already imported: 0. Skipped by you: 1.");
    // The stored row changes its state while the dialog is still open.
    EXPECT_EQ(f->grdRows->item(0, 5)->text(), "Already imported");
    EXPECT_EQ(f->lblBalance->text(),
              "Ledger balance on 31/03/2011: -4.25. Balance in the book on that day: -4.25.");
    ran = true;
    Click(f->btnClose);
  });
  FindControl<QAction>(*w, "ImportBankStatement1")->trigger();
  EXPECT_TRUE(ran);
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), "Savings");
  EXPECT_EQ(w->ShownMonth(), 3);
  EXPECT_EQ(w->ShownYear(), "2011");
  ASSERT_EQ(w->RegisterModel()->rowCount(), 1);
  EXPECT_EQ(w->RegisterModel()
                ->data(w->RegisterModel()->index(0, TRegisterModel::colPayee), Qt::DisplayRole)
                .toString(),
            "Baker");
  // findText returns -1 for a missing text, so this requires Baker in the entry panel's payee list
  // without a restart.
  EXPECT_GE(w->Entry()->cmbPayee->findText("Baker"), 0);
}
