// New, Edit, Cancel and Save: refusals, transfers between currencies, errors and
// amounts as stored.
#include "register/entryfixture.h"

// ---------------------------------------------------------------- New and Save

TEST_F(TEntryTest, APaymentIsStoredNegativeShownAgainAndTheRegisterMovesToItsMonth) {
  // Opens in May while the entry is dated August, so the save has to change the month on show to
  // pass the checks further down.
  Start(5, 2023);
  const QDate day(2023, 8, 15);
  Enter(day, QStringLiteral("Corner Shop"), QStringLiteral("Groceries"), QStringLiteral("12.50"));
  // Enter starts the new transaction and fills the panel but does not save. That leaves room for
  // the note to be typed before Save.
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(prompt->BarTexts(2), QStringList{"New Transaction"});
  w->Entry()->memoNote->setFocus();
  userhand::TypeInto(w->Entry()->memoNote, QStringLiteral("weekly shop"));
  Save();

  EXPECT_EQ(prompt->BarTexts(2), QStringList({"New Transaction", "Transaction has been saved."}));
  EXPECT_TRUE(prompt->BarTexts(0).isEmpty());
  // The store transaction that the save opened must be closed again, or later writes would become
  // part of it.
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  ASSERT_EQ(RowCount(), 1);
  const std::int32_t id = w->CurrentTransaction();
  const TTransaction t = Stored(id);
  // Typed as 12.50 on Pay / Buy and stored as -12.5: the tab gives the sign, and the user types
  // none.
  EXPECT_EQ(t.Amount, Money::Parse("-12.5"));
  EXPECT_EQ(t.TransactionDate, day);
  EXPECT_EQ(t.PayeeName, QStringLiteral("Corner Shop"));
  EXPECT_EQ(t.CategoryDescription, QStringLiteral("Groceries"));
  EXPECT_EQ(t.strNote, QStringLiteral("weekly shop"));
  EXPECT_EQ(t.Status, QStringLiteral(" "));
  // Zero in both link fields marks an ordinary transaction. The halves of a transfer hold each
  // other's id here.
  EXPECT_EQ(t.LinkedTransactionID, 0);
  EXPECT_EQ(t.OtherAccountID, 0);
  EXPECT_TRUE(t.InternalDescription.isEmpty());
  // Payee and category made from the typed names: expenses on "Pay / Buy", no budget.
  EXPECT_EQ(
      Count("tbPayee", "PayeeName='Corner Shop' AND Type='Expense' AND Amt=0 AND Frequency=' '"),
      1);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Groceries' AND Type='Expense'"), 1);
  // The new payee must also be in the drop-down list at once, without the window being opened
  // again.
  EXPECT_NE(w->Entry()->cmbPayee->findText(QStringLiteral("Corner Shop")), -1);

  // The register moved to August and shows the saved row as current.
  EXPECT_EQ(w->ShownMonth(), 8);
  EXPECT_EQ(w->ShownYear(), QStringLiteral("2023"));
  // The window keeps one model for its lifetime of saves: this pointer is read again after the
  // second save and must show the new rows.
  TRegisterModel* m = w->RegisterModel();
  ASSERT_EQ(m->RowOf(id), 0);
  EXPECT_EQ(m->CellText(0, M::colPay), QStringLiteral("12.50"));
  // The pay column shows the amount without a sign, while the balance beside it keeps the minus.
  EXPECT_EQ(m->CellText(0, M::colBalance), QStringLiteral("-12.50"));
  EXPECT_EQ(m->CurrentTransaction(), id);
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ -12.50"));
  // The panel shows it again as a payment of 12.50.
  EXPECT_EQ(w->Entry()->txtTrnNumber->text(), QString::number(id));
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 0);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("12.50"));
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Corner Shop"));
  EXPECT_EQ(w->Entry()->TrnDate->date(), day);

  // A receipt: the typed names become income items and the amount stays positive.
  prompt->Clear();
  Enter(QDate(2023, 8, 1), QStringLiteral("Employer"), QString(), QStringLiteral("1000"), 1);
  Save();
  const std::int32_t second = w->CurrentTransaction();
  EXPECT_EQ(Stored(second).Amount, Money::Parse("1000"));
  // An empty category box is stored as an empty text.
  EXPECT_TRUE(Stored(second).CategoryDescription.isEmpty());
  EXPECT_EQ(Count("tbPayee", "PayeeName='Employer' AND Type='Income'"), 1);
  // Earlier in the month: first in the register; the saved one stays current.
  EXPECT_EQ(m->RowOf(second), 0);
  EXPECT_EQ(m->CurrentTransaction(), second);
  EXPECT_EQ(w->Entry()->txtTrnNumber->text(), QString::number(second));
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 1);
  // The balance runs in date order and not in the order of entry: 1000.00 on the first of August,
  // then the earlier saved payment of 12.50 on the fifteenth, which leaves 987.50 on row 1.
  EXPECT_EQ(m->CellText(1, M::colBalance), QStringLiteral("987.50"));
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ 987.50"));
}

// Each case is a fresh entry that the save must turn down. The message, the focus, the typed text
// and the store are all checked, because a refusal must cost the user nothing and leave no trace
// in the file.
TEST_F(TEntryTest, SaveRefusalsStoreNothingAndKeepTheEntry) {
  Start();
  struct Case {
    const char* name;
    int tab;
    QString amount;
    // Picks Savings as the target where the case is about the amount. Without a target the save
    // would stop at the missing account first.
    bool chooseTarget;
    const char* message;
  };
  // The rows also fix the order of the checks. "-5" with a target is refused for its sign, but
  // "-5" without one is refused for the missing account. 0.00001 counts as zero because at four
  // decimals nothing of it is left.
  const Case cases[] = {
      {"empty", 0, "", false, "Transaction amount cannot be left blank"},
      {"zero", 0, "0", false, "Transaction amount cannot be 0"},
      {"zero with decimals", 1, "0.00", false, "Transaction amount cannot be 0"},
      {"rounds to zero", 1, "0.00001", false, "Transaction amount cannot be 0"},
      {"transfer without a target", 2, "5", false, "Please choose an account to Transfer to"},
      {"negative transfer", 2, "-5", true, "A transfer cannot be a negative amount"},
      {"negative transfer without a target", 2, "-5", false,
       "Please choose an account to Transfer to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tool(FindControl<QAction>(*w, "tbNew"));
    Tab(c.tab);
    userhand::TypeInto(w->Entry()->cmbPayee, QStringLiteral("Typed Payee"));
    userhand::TypeInto(w->Entry()->txtAmt, c.amount);
    if (c.chooseTarget) userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Savings"));
    // Drops the messages of starting the entry and of the round before, so exactly one refusal is
    // expected.
    prompt->Clear();
    Save();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{QLatin1String(c.message)});
    // The focus goes to the control that has to be corrected: the transfer list for a missing
    // account, the amount box for the other refusals.
    QWidget* focus =
        QLatin1String(c.message) == QLatin1String("Please choose an account to Transfer to")
            ? static_cast<QWidget*>(w->Entry()->cmbTransferTo)
            : static_cast<QWidget*>(w->Entry()->txtAmt);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    // The text stays exactly as typed. "0.00001" is not rewritten as the rounded 0.00, so the user
    // can see what was wrong.
    EXPECT_EQ(w->Entry()->txtAmt->text(), c.amount);
    EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Typed Payee"));
    EXPECT_EQ(RowCount(), 0);
    // A payee that is not yet known is created by a save, so a refusal must not leave the name
    // behind in the table.
    EXPECT_EQ(Count("tbPayee", "PayeeName='Typed Payee'"), 0);
    EXPECT_FALSE(DM().InStoreTransaction());
    // Ends the entry, as the New command at the top of the next round is disabled while one is
    // open.
    Click(w->Entry()->btnCancel);
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  }
  // No account chosen (the shown one was deleted): nowhere to store it.
  FindControl<QComboBox>(*w, "cmbAccounts")->setCurrentIndex(-1);
  Enter(QDate(2023, 5, 1), QString(), QString(), QStringLiteral("5"));
  prompt->Clear();
  Save();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Please choose an account first."});
  // The entry remains open here too, so choosing an account and saving again would lose nothing.
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(RowCount(), 0);
}

// Starts with one transfer and one payment in the same month. The payment is turned into a
// receipt, the transfer is refused by three routes, and at the end the payment is removed from the
// store without the window knowing.
TEST_F(TEntryTest, EditRewritesTheRowAndRefusesTransfersAndTheTransferTab) {
  AddPayee(QStringLiteral("Garage"));
  const auto transfer =
      InsertTransaction(Transfer(QStringLiteral("Cash"), 2, QDate(2023, 5, 2), "40"));
  const auto paid = Add(QDate(2023, 5, 9), "-10", QStringLiteral("Cash"), QStringLiteral("Garage"));
  Start();
  // The newest row of the month is current after loading, so the payment of the ninth can be
  // edited without a click.
  ASSERT_EQ(w->CurrentTransaction(), paid);

  // The shown payment: Edit, the Transfer tab snaps back.
  Tool(FindControl<QAction>(*w, "tbEdit"));
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_EQ(prompt->BarTexts(2), QStringList{"Edit Transaction"});
  EXPECT_EQ(QApplication::focusWidget(), w->Entry()->cmbPayee);
  Tab(2);
  // The strip returns to the tab that the entry had, Pay / Buy, and the transfer list stays
  // hidden. The edit itself goes on.
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 0);
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList{"Cannot change a normal transaction to an account transfer."});
  EXPECT_FALSE(w->Entry()->cmbTransferTo->isVisible());
  // A receipt now, of 15.
  Tab(1);
  w->Entry()->txtAmt->clear();
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("15"));
  userhand::Choose(w->Entry()->cmbReconciled, QStringLiteral("Cleared"));
  Save();
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  // Still three: the two halves of the transfer and the payment, which was rewritten in place
  // under its old id and not added again.
  EXPECT_EQ(RowCount(), 3);
  const TTransaction t = Stored(paid);
  // The amount turns from -10 to 15 because the tab is now Receive / Sell; the sign is taken from
  // the tab at the moment of saving.
  EXPECT_EQ(t.Amount, Money::Parse("15"));
  EXPECT_EQ(t.PayeeName, QStringLiteral("Garage"));
  EXPECT_EQ(t.Status, QStringLiteral("Cleared"));
  EXPECT_EQ(w->CurrentTransaction(), paid);
  const int row = w->RegisterModel()->RowOf(paid);
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colReceive), QStringLiteral("15.00"));
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colStatus), QStringLiteral("C"));
  // The transfer of the second takes 40 out, and the changed row brings 15 in: -40 + 15 = -25.00.
  EXPECT_EQ(w->RegisterModel()->CellText(row, M::colBalance), QStringLiteral("-25.00"));

  // The transfer: refused, by the toolbar, the menu and a double-click on its row.
  QTest::mouseClick(
      FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton, {},
      FindControl<QTableView>(*w, "strGridTransactions")
          ->visualRect(w->RegisterModel()->index(w->RegisterModel()->RowOf(transfer), 1))
          .center());
  // The three attempts below mean nothing unless the transfer is really the current row.
  ASSERT_EQ(w->CurrentTransaction(), transfer);
  prompt->Clear();
  Tool(FindControl<QAction>(*w, "tbEdit"));
  FindControl<QAction>(*w, "EditTransaction1")->trigger();
  // Row 0 is the transfer, dated the second, ahead of the payment of the ninth.
  QTest::mouseDClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                     {},
                     FindControl<QTableView>(*w, "strGridTransactions")
                         ->visualRect(w->RegisterModel()->index(0, 1))
                         .center());
  const QString refused = QStringLiteral("Transfers cannot be edited, but can only be deleted.");
  // One message per attempt. A shorter list would mean that one of the routes does not reach the
  // refusal.
  EXPECT_EQ(prompt->BarTexts(0), QStringList({refused, refused, refused}));
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);

  // A double-click on a payment's row edits it.
  QTest::mouseClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                    {},
                    FindControl<QTableView>(*w, "strGridTransactions")
                        ->visualRect(w->RegisterModel()->index(row, 1))
                        .center());
  // The single click has already made the row current, so the double-click that follows tests the
  // edit and not the selection.
  ASSERT_EQ(w->CurrentTransaction(), paid);
  QTest::mouseDClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                     {},
                     FindControl<QTableView>(*w, "strGridTransactions")
                         ->visualRect(w->RegisterModel()->index(row, 1))
                         .center());
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_EQ(w->CurrentTransaction(), paid);
  Click(w->Entry()->btnCancel);

  // A row deleted behind the register's back: nothing selected.
  DeleteTransaction(Stored(paid));
  prompt->Clear();
  FindControl<QAction>(*w, "EditTransaction1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."});
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
}

// A double-click on the panel edits or starts a transaction depending on whether the panel is
// filled. Both ways are taken here, followed by the tab strip and the locks that hold during an
// entry.
TEST_F(TEntryTest, CancelAndTheShortcutsIntoNewAndEdit) {
  const auto id = Add(QDate(2023, 5, 3), "-8");
  Add(QDate(2023, 5, 4), "-9");
  Start();
  QWidget* box = w->Entry()->GroupBoxTransaction;
  // The group box's centre in the coordinates of pnlSection, because the double-clicks are sent to
  // the panel and not to the group box.
  const QPoint inBox = box->mapTo(w->Entry()->pnlSection, box->rect().center());

  // A double-click on a filled panel edits what it shows.
  ASSERT_FALSE(w->Entry()->txtAmt->text().isEmpty());
  QTest::mouseDClick(w->Entry()->pnlSection, Qt::LeftButton, {}, inBox);
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  // Cancel empties the panel and loads the register again.
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("5"));
  // The 5 typed above must vanish. After the reload the row is still stored as -9, and the panel
  // shows it again as 9.00.
  Click(w->Entry()->btnCancel);
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-9"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("9.00"));

  // On an empty panel it starts a new transaction.
  w->SetMonth(1, 2031);
  // An empty panel is what makes the same double-click start a new transaction; January 2031 holds
  // no rows.
  ASSERT_TRUE(w->Entry()->txtAmt->text().isEmpty());
  QTest::mouseDClick(w->Entry()->pnlSection, Qt::LeftButton, {}, inBox);
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  // -1 stands for no current transaction, which keeps a new entry apart from the row that was
  // shown before.
  EXPECT_EQ(w->CurrentTransaction(), -1);
  Click(w->Entry()->btnCancel);

  // A press on the tab strip while browsing starts one too, on the shown tab.
  w->SetMonth(5, 2023);
  // Makes sure that a row is selected, so the -1 further down is the result of the press on the
  // tab.
  ASSERT_EQ(w->CurrentTransaction() >= 0, true);
  QTest::mouseClick(w->Entry()->tbPayReceive, Qt::LeftButton, {},
                    w->Entry()->tbPayReceive->tabRect(1).center());
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_TRUE(w->Entry()->txtAmt->text().isEmpty());
  EXPECT_EQ(w->CurrentTransaction(), -1);
  // While entering, the register, its month and account and the commands are locked.
  for (QAction* a :
       {FindControl<QAction>(*w, "tbNew"), FindControl<QAction>(*w, "tbEdit"),
        FindControl<QAction>(*w, "tbDelete"), FindControl<QAction>(*w, "NewTransaction1"),
        FindControl<QAction>(*w, "EditTransaction1"),
        FindControl<QAction>(*w, "DeleteTransaction1")})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  // With the grid disabled the user cannot move to another row while the panel holds unsaved
  // input.
  EXPECT_FALSE(FindControl<QTableView>(*w, "strGridTransactions")->isEnabled());
  Click(w->Entry()->btnCancel);
  EXPECT_TRUE(TransactionExists(id));
  EXPECT_EQ(RowCount(), 2);
}

// ---------------------------------------------------------------- transfers and currencies

TEST_F(TEntryTest, ATransferBetweenCurrenciesShowsInBothRegistersAndIsDeletedAndMarkedAsOne) {
  // The last argument is the rate. Cash has rate 1, so an amount sent from there arrives
  // multiplied by 1.5.
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  // Dated in April, before the month on show. The balance carries it into May, where 500 less the
  // transfer of 100 gives the 400.00 checked below.
  Add(QDate(2023, 4, 1), "500");
  Start();

  // 100 from Cash ($, rate 1) to the euro account (rate 1.5).
  Enter(QDate(2023, 5, 20), QStringLiteral("Bureau"), QString(), QStringLiteral("100"), 2);
  userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Euro Account"));
  Save();
  // The deposit of April and the two halves of the transfer, one row in each account.
  ASSERT_EQ(RowCount(), 3);
  const std::int32_t source = w->CurrentTransaction();
  const TTransaction s = Stored(source);
  // The other half is reached only through the link stored in the first, so a missing or wrong
  // link fails here.
  const TTransaction d = Stored(s.LinkedTransactionID);
  EXPECT_EQ(s.Amount, Money::Parse("-100"));
  // 100 at rate 1 becomes 100 x 1.5 = 150 at the target. The minus stays with the account that
  // pays.
  EXPECT_EQ(d.Amount, Money::Parse("150"));
  EXPECT_EQ(d.AccountDescription, QStringLiteral("Euro Account"));
  EXPECT_EQ(d.LinkedTransactionID, source);
  // A payee first named in a transfer is stored as an income payee, as on the Receive / Sell tab.
  // Only Pay / Buy makes it an expense in these tests.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Bureau' AND Type='Income'"), 1);

  TRegisterModel* m = w->RegisterModel();
  int r = m->RowOf(source);
  EXPECT_EQ(m->CellText(r, M::colTransfer), QStringLiteral("T"));
  EXPECT_EQ(m->CellText(r, M::colPay), QStringLiteral("100.00"));
  EXPECT_EQ(m->CellText(r, M::colBalance), QStringLiteral("400.00"));
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ 400.00"));
  EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), 2);
  EXPECT_EQ(w->Entry()->cmbTransferTo->currentText(), QStringLiteral("Euro Account"));
  // A transfer shows its sign in the amount box, unlike a payment, so the leaving half reads
  // -100.00 and not 100.00.
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("-100.00"));

  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Euro Account"));
  r = m->RowOf(d.TransactionID);
  ASSERT_GE(r, 0);
  EXPECT_EQ(m->CellText(r, M::colReceive), QStringLiteral("150.00"));
  EXPECT_EQ(m->CellText(r, M::colBalance), QStringLiteral("150.00"));
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("€ 150.00"));
  // Choosing the account has changed the currency in the caption as well; it read "$" for Cash.
  EXPECT_EQ(w->Entry()->lblAmount->text(), QStringLiteral("&Amount €"));

  // Marking the euro half marks both halves.
  ASSERT_EQ(w->CurrentTransaction(), -1);  // one row in the month: nothing current yet
  QTest::mouseClick(
      FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton, {},
      FindControl<QTableView>(*w, "strGridTransactions")->visualRect(m->index(r, 1)).center());
  ASSERT_EQ(w->CurrentTransaction(), d.TransactionID);
  FindControl<QAction>(*w, "MarkedAsCleared1")->trigger();
  EXPECT_EQ(Stored(source).Status, QStringLiteral("Cleared"));
  EXPECT_EQ(Stored(d.TransactionID).Status, QStringLiteral("Cleared"));
  // Marking from the euro side writes to the cash half too, and that must change the status
  // without touching the amount.
  EXPECT_EQ(Stored(source).Amount, Money::Parse("-100"));
  EXPECT_EQ(m->CellText(r, M::colStatus), QStringLiteral("C"));
  EXPECT_EQ(w->Entry()->cmbReconciled->currentText(), QStringLiteral("Cleared"));
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Cash"));
  // Read through the register after switching back, to see that the mark also appears on screen
  // and not just in the store.
  EXPECT_EQ(m->CellText(m->RowOf(source), M::colStatus), QStringLiteral("C"));

  // Deleting the euro half removes both; the cash register and balance no longer show it.
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Euro Account"));
  QTest::mouseClick(
      FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton, {},
      FindControl<QTableView>(*w, "strGridTransactions")->visualRect(m->index(0, 1)).center());
  prompt->Clear();
  prompt->AnswerYes();
  Tool(FindControl<QAction>(*w, "tbDelete"));
  // The question names the id of the half that was selected, although its partner is deleted with
  // it.
  EXPECT_EQ(prompt->shown.at(0).text,
            QStringLiteral("Delete Transaction [%1]?").arg(d.TransactionID));
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("€ 0.00"));
  // The grid is hidden, not just empty, when the account has no row to show.
  EXPECT_TRUE(FindControl<QTableView>(*w, "strGridTransactions")->isHidden());
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Cash"));
  EXPECT_EQ(m->RowOf(source), -1);
  // Both halves are gone, so the April deposit alone makes up the balance again.
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ 500.00"));

  // Deleting the source half removes the destination half too.
  Enter(QDate(2023, 5, 21), QString(), QString(), QStringLiteral("10"), 2);
  userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Euro Account"));
  Save();
  // Three once more: the deposit and the two halves of the new transfer. This time the delete
  // begins from the paying half.
  ASSERT_EQ(RowCount(), 3);
  const std::int32_t second = w->CurrentTransaction();
  prompt->AnswerYes();
  Tool(FindControl<QAction>(*w, "tbDelete"));
  EXPECT_FALSE(TransactionExists(second));
  EXPECT_EQ(RowCount(), 1);
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Euro Account"));
  // The euro register loses its half although the delete was made in the cash register.
  EXPECT_EQ(m->TransactionCount(), 0);
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("€ 0.00"));
}

// A currency other than the base one with rate 1 may simply have no real rate yet, so the save
// asks first. The test answers No, then Yes to the same entry, then saves in the base currency,
// where no question may appear.
TEST_F(TEntryTest, TheRateQuestionForANonBaseCurrencyAtRateOne) {
  const auto yen = AddCurrency(QStringLiteral("¥"), QStringLiteral("JPY"), 1.0);
  AddAccount(QStringLiteral("Yen Wallet"), yen);
  Start();
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Yen Wallet"));
  Enter(QDate(2023, 5, 6), QStringLiteral("Noodle Bar"), QStringLiteral("Lunch"),
        QStringLiteral("900"));
  const QString question =
      QStringLiteral("The current currency rate for this account is 1, Continue?");

  // No: everything begun by the save is undone, the new names included; the entry stays.
  prompt->Clear();
  // The reply must be waiting before Save, which shows the question and needs an answer before it
  // returns.
  prompt->AnswerNo();
  Save();
  EXPECT_EQ(prompt->Texts(), QStringList{question});
  EXPECT_EQ(RowCount(), 0);
  // Payee and category are new names, and making them belongs to the same store transaction as the
  // row. Rolling it back takes them away too.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Noodle Bar'"), 0);
  EXPECT_EQ(Count("tbCategory", "CategoryDescription='Lunch'"), 0);
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Noodle Bar"));
  EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QStringLiteral("Lunch"));
  // The name is still in the edit line but no longer in the list. A list that kept it would offer
  // a payee that the store does not have.
  EXPECT_EQ(w->Entry()->cmbPayee->findText(QStringLiteral("Noodle Bar")), -1);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("900"));

  // Yes: stored.
  prompt->Clear();
  prompt->AnswerYes();
  Save();
  // Texts holds questions and bar messages together in the order shown: first the question, then
  // the confirmation.
  EXPECT_EQ(prompt->Texts(), QStringList({question, "Transaction has been saved."}));
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Count("tbPayee", "PayeeName='Noodle Bar'"), 1);

  // The base currency at rate 1 asks nothing.
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Cash"));
  prompt->Clear();
  Enter(QDate(2023, 5, 6), QString(), QString(), QStringLiteral("1"));
  Save();
  // The list is complete, so the rate question would show up here as an extra entry between the
  // two messages.
  EXPECT_EQ(prompt->Texts(), QStringList({"New Transaction", "Transaction has been saved."}));
}

// ---------------------------------------------------------------- errors

TEST_F(TEntryTest, UnreadableAmountsAndDatesOutsideTheYearsAreReportedAndStoreNothing) {
  Start();
  struct Case {
    const char* name;
    int tab;
    const char* amount;
    QDate date;
    const char* detailPart;
  };
  // The first two amounts pass the key filter, which looks at single characters, but do not form a
  // number. The two dates lie one day outside the accepted span, which runs from 1 January 1950 to
  // 31 December 2500.
  const Case cases[] = {
      {"a lone point", 0, ".", QDate(2023, 5, 5), "."},
      {"a minus inside the digits", 2, "1-2", QDate(2023, 5, 5), "1-2"},
      {"the year 2501", 0, "5", QDate(2501, 1, 1), "2501"},
      {"the year 1949", 1, "5", QDate(1949, 12, 31), "1949"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.date, QStringLiteral("Fresh Payee"), QStringLiteral("Fresh Category"),
          QLatin1String(c.amount), c.tab);
    // The target is chosen so that the save gets as far as reading the amount. Without it the
    // missing account would be refused first.
    if (c.tab == 2) userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Savings"));
    prompt->Clear();
    Save();
    const QStringList details = ErrorDetails(*prompt);
    // Asserted because the next line reads the first entry, and so that one failed save reports
    // one error and not several.
    ASSERT_EQ(details.size(), 1);
    // Only the offending value is looked for, so the rest of the wording may change freely.
    EXPECT_TRUE(details[0].contains(QLatin1String(c.detailPart))) << details[0].toStdString();
    EXPECT_TRUE(prompt->BarTexts(2).isEmpty());
    EXPECT_EQ(RowCount(), 0);
    // Both names are new in each round. Finding either would mean that a failed save had left part
    // of its work in the store.
    EXPECT_EQ(Count("tbPayee", "PayeeName='Fresh Payee'"), 0);
    EXPECT_EQ(Count("tbCategory", "CategoryDescription='Fresh Category'"), 0);
    EXPECT_FALSE(DM().InStoreTransaction());
    // The entry stays, so the user can put it right.
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.amount));
    EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Fresh Payee"));
    EXPECT_EQ(w->Entry()->cmbPayee->findText(QStringLiteral("Fresh Payee")), -1);
    Click(w->Entry()->btnCancel);
  }
  // Tillwick goes on: a good save afterwards is stored.
  Enter(QDate(2023, 5, 5), QStringLiteral("Fresh Payee"), QString(), QStringLiteral("5"));
  Save();
  // One row, from this save alone. The four failures before it neither stored anything nor blocked
  // the store.
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(DM().InStoreTransaction());
}

// The counterpart to the refused dates: the outermost days on the inside, 1950-01-01 and
// 2500-12-31, must both be stored unchanged.
TEST_F(TEntryTest, TheFirstAndLastDaysOfTheYearsAreSaved) {
  Start();
  for (const QDate day : {QDate(1950, 1, 1), QDate(2500, 12, 31)}) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
    Enter(day, QStringLiteral("Edge Payee"), QString(), QStringLiteral("5"));
    prompt->Clear();
    Save();
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
    EXPECT_EQ(Stored(w->CurrentTransaction()).TransactionDate, day);
  }
  // The condition "1" is true for any row, so this counts the complete table: one transaction for
  // each of the two days.
  EXPECT_EQ(Count("tbTransactions", "1"), 2);
}

// ---------------------------------------------------------------- amounts as stored

TEST_F(TEntryTest, StoredAmountsShowWholeAndAnEditThatLeavesTheAmountKeepsIt) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // What the box shows can differ from what is stored. 98765432.1251 is shown rounded as
  // 98765432.13, and the payments lose their minus on screen.
  const Case cases[] = {
      {"-12345678901", "12345678901.00"},  // longer than the typing limit
      {"98765432.1251", "98765432.13"},    // a receipt, rounded on screen
      {"-12.3456", "12.35"},               // four decimals, two shown
  };
  std::vector<std::int32_t> ids;
  // The dates run from the first to the third of May in table order, and the ids are kept to find
  // each row again.
  for (int i = 0; i < 3; ++i) ids.push_back(Add(QDate(2023, 5, 1 + i), cases[i].stored));
  Start();
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.stored);
    ClickRow(w.get(), ids[i]);
    // "12345678901.00" has fourteen characters. The limit of ten applies to typing and must not
    // cut off what the panel displays.
    EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.shown));
    // Every character in sight, not scrolled out of the box.
    EXPECT_LE(
        QFontMetrics(w->Entry()->txtAmt->font()).horizontalAdvance(w->Entry()->txtAmt->text()),
        w->Entry()->txtAmt->contentsRect().width());
    // Edit the note only.
    Tool(FindControl<QAction>(*w, "tbEdit"));
    ASSERT_EQ(w->EditMode(), TEditMode::Edit);
    w->Entry()->memoNote->setFocus();
    userhand::TypeInto(w->Entry()->memoNote, QStringLiteral("seen"));
    prompt->Clear();
    // The amount was not touched, so it must not be read back from the box. Doing that would turn
    // -12.3456 into the -12.35 seen on screen.
    Save();
    EXPECT_EQ(prompt->BarTexts(2), QStringList{"Transaction has been saved."});
    EXPECT_EQ(Stored(ids[i]).Amount, Money::Parse(c.stored));
    EXPECT_EQ(Stored(ids[i]).strNote, QStringLiteral("seen"));
  }
  // Typing stays limited to ten characters, also in a box that showed more.
  ClickRow(w.get(), ids[0]);
  Tool(FindControl<QAction>(*w, "tbEdit"));
  w->Entry()->txtAmt->setFocus();
  // Selecting the whole text first lets the typing replace it. Of the twelve digits typed, the
  // first ten are taken and "12" is refused.
  w->Entry()->txtAmt->selectAll();
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("123456789012"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("1234567890"));
  Save();
  // Once the amount has been changed, the new text counts, and the payment tab adds the minus
  // again.
  EXPECT_EQ(Stored(ids[0]).Amount, Money::Parse("-1234567890"));

  // A transfer's source half shows its sign and every digit.
  Enter(QDate(2023, 5, 20), QString(), QString(), QStringLiteral("1234567.5"), 2);
  userhand::Choose(w->Entry()->cmbTransferTo, QStringLiteral("Savings"));
  Save();
  // Eleven characters with the sign, one more than may be typed, and the two decimals are filled
  // in.
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("-1234567.50"));
  EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-1234567.5"));
}

// Converting an amount there and back can change it, by rounding or by a new rate. Marking
// therefore has to leave the amounts, rates and links of both halves as the save wrote them,
// whichever half is marked.
TEST_F(TEntryTest, MarkingChangesOnlyTheStatusOfBothHalves) {
  const auto three = AddCurrency(QStringLiteral("T"), QStringLiteral("TTT"), 3);
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 0.9);
  AddAccount(QStringLiteral("Three"), three);
  AddAccount(QStringLiteral("Euro"), euro);
  Start();
  struct Case {
    const char* from;
    const char* to;
    const char* amount;
    const char* rateChange;  // run after the save
    // Tells from which register the mark is made: the paying account's when true, the receiving
    // account's when false.
    bool markSource;
    const char* mark;
    const char* status;
    const char* sourceAmount;
    const char* destAmount;
  };
  // A fresh conversion would show in the last two rows. At 0.95 the 90 would become 95, and at 0.5
  // the 90 euros, converted back, would make the other half -180 in place of -100.
  const Case cases[] = {
      // Unchanged rates: 1 at rate 3 arrives as 0.3333; marking the arriving
      // half must not turn the leaving half into -0.9999.
      {"Three", "Cash", "1", nullptr, false, "MarkedAsCleared1", "Cleared", "-1", "0.3333"},
      // After a rate change the other half keeps its amount and rate.
      {"Cash", "Euro", "100", "UPDATE tbCurrency SET CurrencyRate=0.95 WHERE CurrencyID=%1", true,
       "MarkasReconciled1", "Reconciled", "-100", "90"},
      {"Cash", "Euro", "100", "UPDATE tbCurrency SET CurrencyRate=0.5 WHERE CurrencyID=%1", false,
       "MarkAsCleared1", "Void", "-100", "90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + c.status);
    // Sets the rate back to 0.9 at the start of each round, since the second row leaves 0.95
    // behind and the third expects 100 to arrive as 90.
    DM().Exec(QStringLiteral("UPDATE tbCurrency SET CurrencyRate=0.9 WHERE CurrencyID=%1")
                  .arg(euro)
                  .toStdString());
    userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QLatin1String(c.from));
    Enter(QDate(2023, 5, 20), QString(), QString(), QLatin1String(c.amount), 2);
    userhand::Choose(w->Entry()->cmbTransferTo, QLatin1String(c.to));
    Save();
    const std::int32_t source = w->CurrentTransaction();
    const TTransaction s = Stored(source);
    const TTransaction d = Stored(s.LinkedTransactionID);
    // Confirms the conversion at the time of saving, so a later difference can be put down to the
    // mark.
    ASSERT_EQ(d.Amount, Money::Parse(c.destAmount));
    // The new rate is written after the transfer is stored and before it is marked, the only
    // moment at which it could affect the marking.
    if (c.rateChange) DM().Exec(QString::fromLatin1(c.rateChange).arg(euro).toStdString());

    // A half can be clicked only in the register of its own account, so the receiving account is
    // opened first.
    if (!c.markSource)
      userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QLatin1String(c.to));
    ClickRow(w.get(), c.markSource ? source : d.TransactionID);
    FindControl<QAction>(*w, c.mark)->trigger();
    const TTransaction s2 = Stored(source);
    const TTransaction d2 = Stored(d.TransactionID);
    EXPECT_EQ(s2.Status, QLatin1String(c.status));
    EXPECT_EQ(d2.Status, QLatin1String(c.status));
    EXPECT_EQ(s2.Amount, Money::Parse(c.sourceAmount));
    EXPECT_EQ(d2.Amount, Money::Parse(c.destAmount));
    // Compared with the rate stored at the save, not with the currency's present rate, which the
    // last two rows have changed.
    EXPECT_DOUBLE_EQ(s2.CurrencyRate, s.CurrencyRate);
    EXPECT_DOUBLE_EQ(d2.CurrencyRate, d.CurrencyRate);
    EXPECT_EQ(s2.LinkedTransactionID, d.TransactionID);
    EXPECT_EQ(d2.LinkedTransactionID, source);
    EXPECT_FALSE(DM().InStoreTransaction());
  }
}

// A minus is allowed on Transfer but not on the other two tabs. The test types it there, changes
// the tab and saves, then puts a negative amount into the box in a way that avoids the filter.
TEST_F(TEntryTest, AMinusTypedOnTransferGoesWhenTheTabChanges) {
  Start();
  struct Case {
    int tab;
    const char* typed;
    const char* stored;
  };
  // In the second row the typed minus is removed as well; the -5 stored is the payment sign given
  // to a plain 5. The third row shows that two minuses both go.
  for (const Case& c : {Case{1, "-5", "5"}, Case{0, "-5", "-5"}, Case{1, "--7.5", "7.5"}}) {
    SCOPED_TRACE(std::to_string(c.tab) + " " + c.typed);
    Tool(FindControl<QAction>(*w, "tbNew"));
    Tab(2);
    userhand::TypeInto(w->Entry()->txtAmt, QLatin1String(c.typed));
    // Makes sure that the minus really got into the box, for otherwise its absence after the tab
    // change would prove nothing.
    ASSERT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.typed));
    Tab(c.tab);
    EXPECT_FALSE(w->Entry()->txtAmt->text().contains(QLatin1Char('-')));
    prompt->Clear();
    Save();
    EXPECT_EQ(prompt->BarTexts(2), QStringList{"Transaction has been saved."});
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse(c.stored));
  }
  // A negative amount that arrives another way is refused on both tabs.
  const int rows = RowCount();
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    Tool(FindControl<QAction>(*w, "tbNew"));
    Tab(tab);
    // setText passes by both the key filter and the validator, and it comes after the tab change,
    // which would have removed the minus. Only the check in the save is left to stop it.
    w->Entry()->txtAmt->setText(QStringLiteral("-5"));
    prompt->Clear();
    Save();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{"Transaction amount cannot be negative"});
    // A refusal in the bar, not an error: the amount can be read as a number and is turned down
    // for its sign.
    EXPECT_TRUE(ErrorDetails(*prompt).isEmpty());
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    EXPECT_EQ(QApplication::focusWidget(), w->Entry()->txtAmt);
    Click(w->Entry()->btnCancel);
  }
  EXPECT_EQ(RowCount(), rows);
}

// A press on the empty part of the panel starts a transaction. The warning bar lies on that same
// panel, so clicks on it and its parts must stop there, both during an entry and while browsing.
TEST_F(TEntryTest, APressOnTheWarningBarIsTheBarsOwn) {
  Add(QDate(2023, 5, 1), "-1");
  Start();
  tw::SetTimeScale(1);  // the bar's five seconds, so it is still up when clicked
  // Entering: the red message of a refused save; the typed entry stays.
  Tool(FindControl<QAction>(*w, "tbNew"));
  userhand::TypeInto(w->Entry()->cmbPayee, QStringLiteral("Grocer"));
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("0"));
  Save();
  // The bar has to be up before it is clicked; presses on a hidden one would say nothing about who
  // handles them.
  ASSERT_TRUE(w->Entry()->pnlWarning->isVisible());
  w->Entry()->WarningTimer->stop();  // the bar stays while it is clicked
  for (QWidget* target :
       {static_cast<QWidget*>(w->Entry()->WarningBar), static_cast<QWidget*>(w->Entry()->picCross),
        static_cast<QWidget*>(w->Entry()->pnlWarning)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    // Three pixels from the left edge and halfway down, a point that lies inside each of the
    // targets.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() / 2));
    EXPECT_EQ(w->EditMode(), TEditMode::New);
    EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Grocer"));
    EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("0"));
  }
  Click(w->Entry()->btnCancel);

  // Browsing: a green confirmation does not start a new transaction either.
  const std::int32_t current = w->CurrentTransaction();
  // The 2 is the kind used for confirmations, the same number by which BarTexts(2) picks them out.
  ShowUserMessage(QStringLiteral("Backup complete."), 2);
  ASSERT_TRUE(w->Entry()->WarningBar->isVisible());
  w->Entry()->WarningTimer->stop();
  for (QWidget* target : {static_cast<QWidget*>(w->Entry()->WarningBar),
                          static_cast<QWidget*>(w->Entry()->picInfo)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() / 2));
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
    // The selected row must stay as well, since starting a new transaction would set it to -1.
    EXPECT_EQ(w->CurrentTransaction(), current);
  }
  // The bare strip between the tabs and the bar still starts one.
  const QPoint bare(w->Entry()->tbPayReceive->geometry().right() + 3,
                    w->Entry()->pnlPayReceive->height() / 2);
  // Confirms that no child widget lies under the point, so the click belongs to the panel itself
  // and not to the tabs or the bar.
  ASSERT_EQ(w->Entry()->pnlPayReceive->childAt(bare), nullptr);
  QTest::mouseClick(w->Entry()->pnlPayReceive, Qt::LeftButton, {}, bare);
  EXPECT_EQ(w->EditMode(), TEditMode::New);
}

// The text arrives here in one piece and not key by key. Each route for bringing it in must keep
// to the rules of the current tab and either take the text as a whole or leave the box as it was.
TEST_F(TEntryTest, TheAmountBoxTakesByEveryRouteOnlyWhatTheKeyFilterTakes) {
  Start();
  Tool(FindControl<QAction>(*w, "tbNew"));
  struct Case {
    int tab;
    const char* start;
    const char* pasted;
    const char* after;
  };
  // Pasting is stricter than typing. Typed after a 1, "2abc,5" would lose its letters and give
  // 12.5, but as a paste it is refused entirely and the 1 stays.
  const Case cases[] = {
      {0, "", "-0.8", ""},      // no "-" on "Pay / Buy"
      {1, "1", "-2", "1"},      // nor on "Receive / Sell"
      {0, "1", "2abc,5", "1"},  // nothing but digits and "."
      {1, "1.5", ".5", "1.5"},  // a second "."
      {0, "1", "2.5", "12.5"},  // digits and one "." come in
      {2, "", "-5", "-5"},      // "-" on "Transfer"
      {2, "1", "x", "1"},
  };
  for (const TPasteRoute route : kPasteRoutes) {
    // Routes that cannot be used where the test runs are passed over and do not count as failures.
    if (!RouteAvailable(route)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RouteName(route)) + " " + std::to_string(c.tab) + " " + c.pasted);
      // The tab comes before the text, because changing it removes a minus from the box and
      // decides which rules the paste meets.
      Tab(c.tab);
      // setText leaves the cursor at the end, so a paste is added behind the start text: "1" and
      // "2.5" make "12.5".
      w->Entry()->txtAmt->setText(QLatin1String(c.start));
      PasteInto(w->Entry()->txtAmt, QLatin1String(c.pasted), route);
      EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.after));
    }
  }
}
