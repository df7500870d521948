// Delete and Mark, and the Setup and Options menus while entering.
#include "register/entryfixture.h"

// ---------------------------------------------------------------- delete and mark

TEST_F(TEntryTest, NothingSelectedLeavesNoStoreTransactionOpenAndALaterSaveSurvivesReopening) {
  Start(6, 2031);  // an empty month: no current transaction
  ASSERT_EQ(w->CurrentTransaction(), -1);
  // The prompts are cleared before each command, so a missing message or a store transaction left
  // open is pinned on the command that caused it.
  for (QAction* a :
       {FindControl<QAction>(*w, "DeleteTransaction1"), FindControl<QAction>(*w, "MarkAsUnset"),
        FindControl<QAction>(*w, "MarkAsCleared1"), FindControl<QAction>(*w, "MarkedAsCleared1"),
        FindControl<QAction>(*w, "MarkasReconciled1")}) {
    prompt->Clear();
    a->trigger();
    EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."})
        << a->objectName().toStdString();
    EXPECT_FALSE(DM().InStoreTransaction());
  }
  // Typed as 42 on the payment side, the amount is stored as -42.
  Enter(QDate(2031, 6, 9), QStringLiteral("Kept"), QString(), QStringLiteral("42"));
  Save();
  const std::int32_t id = w->CurrentTransaction();
  ASSERT_GT(id, 0);
  EXPECT_FALSE(DM().InStoreTransaction());
  // Closed and opened again, the file holds it.
  DM().CloseConnection();
  // Only committed work is there after reopening. A save caught in a transaction that an earlier
  // command had left open would be missing.
  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_EQ(Stored(id).Amount, Money::Parse("-42"));
}

// Both ways to the command are used: the menu action is answered with No, the toolbar button with
// Yes. The refusal comes first, so the row is still there to be deleted.
TEST_F(TEntryTest, DeleteAsksAndReloadsAShortRegister) {
  const auto first = Add(QDate(2023, 5, 1), "-1");
  const auto last = Add(QDate(2023, 5, 2), "-2");
  Start();
  ASSERT_EQ(w->CurrentTransaction(), last);

  prompt->Clear();
  prompt->AnswerNo();
  FindControl<QAction>(*w, "DeleteTransaction1")->trigger();
  // The question carries the id, so it shows that the current transaction is the one about to go.
  EXPECT_EQ(prompt->Texts(), QStringList{QStringLiteral("Delete Transaction [%1]?").arg(last)});
  EXPECT_TRUE(TransactionExists(last));
  EXPECT_FALSE(DM().InStoreTransaction());

  prompt->AnswerYes();
  Tool(FindControl<QAction>(*w, "tbDelete"));
  EXPECT_FALSE(TransactionExists(last));
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  // Loaded again: one row left, none current (the cursor already stands on it).
  EXPECT_EQ(w->RegisterModel()->TransactionCount(), 1);
  EXPECT_EQ(w->RegisterModel()->RowOf(first), 0);
  EXPECT_EQ(w->CurrentTransaction(), -1);
  EXPECT_TRUE(w->Entry()->txtTrnNumber->text().isEmpty());
  // Of -1 and -2 only the first is left, so the status line must have been worked out again after
  // the delete.
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ -1.00"));
}

TEST_F(TEntryTest, DeleteInALongRegisterKeepsTheRowsAndTheDeletedIdIsNothingSelected) {
  std::vector<std::int32_t> ids;
  // The days run from 1 to 28, and the last two rows fall on 1 and 2 May again, so the rows differ
  // only by id where the dates repeat.
  for (int i = 0; i < 30; ++i) ids.push_back(Add(QDate(2023, 5, 1 + i % 28), "-1"));
  Start();
  const std::int32_t current = w->CurrentTransaction();
  ASSERT_NE(current, -1);
  prompt->AnswerYes();
  Tool(FindControl<QAction>(*w, "tbDelete"));
  TRegisterModel* m = w->RegisterModel();
  EXPECT_EQ(m->TransactionCount(), 29);
  EXPECT_EQ(m->RowOf(current), -1);
  // The balance adds up down the rows, so 29 rows of -1 end at -29.00. A balance not worked out
  // again after the delete would show here.
  EXPECT_EQ(m->CellText(m->rowCount() - 1, M::colBalance), QStringLiteral("-29.00"));
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ -29.00"));
  // The current transaction keeps the deleted id: later commands find nothing.
  EXPECT_EQ(w->CurrentTransaction(), current);
  prompt->Clear();
  FindControl<QAction>(*w, "MarkasReconciled1")->trigger();
  FindControl<QAction>(*w, "DeleteTransaction1")->trigger();
  // One message comes from each of the two commands, and the row count below shows that no other
  // row was deleted in place of the missing one.
  EXPECT_EQ(prompt->BarTexts(0), QStringList({"Nothing Selected.", "Nothing Selected."}));
  EXPECT_EQ(RowCount(), 29);
}

TEST_F(TEntryTest, MarkCommandsStoreTheirStatusAndChangeNothingWhileEntering) {
  Add(QDate(2023, 5, 1), "-1");
  const auto id = Add(QDate(2023, 5, 2), "-2");
  Start();
  ASSERT_EQ(w->CurrentTransaction(), id);
  // The same status has three forms: status is the stored text, column the letter in the register,
  // and item the position in the panel's list.
  struct Case {
    const char* command;
    Qt::Key key;
    const char* status;
    const char* column;
    int item;
  };
  // The object names do not tell the status: MarkAsCleared1 stores Void and MarkedAsCleared1
  // stores Cleared. The blank status comes last, so it has Reconciled to remove, and the checks
  // after the loop count on finding it.
  const Case cases[] = {
      {"MarkAsCleared1", Qt::Key_V, "Void", "V", 1},
      {"MarkedAsCleared1", Qt::Key_C, "Cleared", "C", 2},
      {"MarkasReconciled1", Qt::Key_R, "Reconciled", "R", 3},
      {"MarkAsUnset", Qt::Key_X, " ", " ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The menu item, then its key on the register.
    FindControl<QAction>(*w, c.command)->trigger();
    EXPECT_EQ(Stored(id).Status, QLatin1String(c.status));
    EXPECT_EQ(w->RegisterModel()->CellText(1, M::colStatus), QLatin1String(c.column));
    EXPECT_EQ(w->Entry()->cmbReconciled->currentIndex(), c.item);
    EXPECT_FALSE(DM().InStoreTransaction());
    // Overwrites what the menu item has just stored. Without this the key could do nothing and the
    // next check would still pass.
    DM().Exec("UPDATE tbTransactions SET Status='?'");
    QTest::keyClick(FindControl<QTableView>(*w, "strGridTransactions"), c.key,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Stored(id).Status, QLatin1String(c.status));
  }
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);

  // While a new transaction is entered nothing is current.
  Tool(FindControl<QAction>(*w, "tbNew"));
  prompt->Clear();
  FindControl<QAction>(*w, "MarkedAsCleared1")->trigger();
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Nothing Selected."});
  // Still the blank from the last case. Cleared here would mean that the command had reached the
  // row selected before the new entry.
  EXPECT_EQ(Stored(id).Status, QStringLiteral(" "));
  Click(w->Entry()->btnCancel);
  // While one is edited the command changes nothing either.
  Tool(FindControl<QAction>(*w, "tbEdit"));
  ASSERT_EQ(w->EditMode(), TEditMode::Edit);
  FindControl<QAction>(*w, "MarkasReconciled1")->trigger();
  EXPECT_EQ(Stored(id).Status, QStringLiteral(" "));
  EXPECT_EQ(w->EditMode(), TEditMode::Edit);
  EXPECT_FALSE(DM().InStoreTransaction());
}

// Marking changes the status only: the row keeps the rate it was saved with.
TEST_F(TEntryTest, MarkingAfterARateChangeKeepsTheStoredRate) {
  const auto euro = AddCurrency(QStringLiteral("€"), QStringLiteral("EUR"), 1.5);
  AddAccount(QStringLiteral("Euro Account"), euro);
  const auto id = Add(QDate(2023, 5, 1), "-3", QStringLiteral("Euro Account"));
  // A later row, so that the one to be marked has to be made current by the click below.
  Add(QDate(2023, 5, 2), "-4", QStringLiteral("Euro Account"));
  Start();
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Euro Account"));
  // Changes the currency without touching the stored rows. If marking wrote the row again with the
  // rate now in force, 1.25 would replace its 1.5.
  DM().Exec("UPDATE tbCurrency SET CurrencyRate=1.25 WHERE InternationalCurrencySymbol='EUR'");
  QTest::mouseClick(FindControl<QTableView>(*w, "strGridTransactions")->viewport(), Qt::LeftButton,
                    {},
                    FindControl<QTableView>(*w, "strGridTransactions")
                        ->visualRect(w->RegisterModel()->index(0, 1))
                        .center());
  ASSERT_EQ(w->CurrentTransaction(), id);
  FindControl<QAction>(*w, "MarkedAsCleared1")->trigger();
  EXPECT_EQ(Stored(id).Status, QStringLiteral("Cleared"));
  EXPECT_DOUBLE_EQ(Stored(id).CurrencyRate, 1.5);
}

// ---------------------------------------------------------------- Setup and Options menus

TEST_F(TEntryTest, SetupMenuOpensEachListInsideAStoreTransactionAndReloadsTheRegister) {
  Start();
  // Currencies: the list is up inside a store transaction; afterwards the register is loaded again.
  std::int32_t added = 0;
  WhenModal<TfrmCurrencyEdit>([&](TfrmCurrencyEdit* list) {
    EXPECT_TRUE(DM().InStoreTransaction());
    // Stored while the list is open and without telling the register, so the row can turn up there
    // only through loading again. Finding it in the store as well shows that the surrounding store
    // transaction was not rolled back.
    added = Add(QDate(2023, 5, 10), "-6");
    Click(list->btnClose);
  });
  FindControl<QAction>(*w, "Currencylist1")->trigger();
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_GE(w->RegisterModel()->RowOf(added), 0);
  EXPECT_TRUE(TransactionExists(added));

  // Categories: the item list in category mode.
  QString caption;
  WhenModal<TfrmEditForm>([&](TfrmEditForm* list) {
    // Copied out here because the title is compared after the window has closed. The same form
    // serves categories and payees, and the title tells which of them was opened.
    caption = list->windowTitle();
    EXPECT_TRUE(DM().InStoreTransaction());
    Click(list->btnClose);
  });
  FindControl<QAction>(*w, "Categories1")->trigger();
  EXPECT_EQ(caption, QStringLiteral("Edit Category"));
  EXPECT_FALSE(DM().InStoreTransaction());

  // Payees: an item made in the editor is listed and selected in the panel.
  WhenModal<TfrmEditForm>([&](TfrmEditForm* list) {
    caption = list->windowTitle();
    // Registered before btnNew is clicked, since that click opens the second window and returns
    // only when it is closed.
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      QTest::keyClicks(d->edtName, "Plumber");
      Click(d->btnOK);
    });
    Click(list->btnNew);
    Click(list->btnClose);
  });
  FindControl<QAction>(*w, "PAyee1")->trigger();
  EXPECT_EQ(caption, QStringLiteral("Edit Payee"));
  EXPECT_EQ(Count("tbPayee", "PayeeName='Plumber'"), 1);
  EXPECT_NE(w->Entry()->cmbPayee->findText(QStringLiteral("Plumber")), -1);
  EXPECT_FALSE(DM().InStoreTransaction());

  // While a transaction is being entered the lists open too, and the entry
  // under way is kept (the register follows when it is saved or cancelled).
  Enter(QDate(2023, 5, 11), QStringLiteral("Plumber"), QString(), QStringLiteral("64"));
  WhenModal<TfrmCurrencyEdit>([](TfrmCurrencyEdit* list) { Click(list->btnClose); });
  FindControl<QAction>(*w, "Currencylist1")->trigger();
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  // Still 64 as typed and not 64.00: the text was left alone.
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("64"));
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Plumber"));
  Save();
  EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-64"));
}

// A payee made through the panel's own button takes the place of the name typed before, while the
// category and the amount of the unsaved entry stay. The second half does the same with a rename
// instead of a new item.
TEST_F(TEntryTest, PayeeButtonWhileEnteringSelectsTheNewItemAndKeepsTheEntry) {
  AddCategory(QStringLiteral("Repairs"));
  Start();
  Enter(QDate(2023, 5, 3), QStringLiteral("Somebody"), QStringLiteral("Repairs"),
        QStringLiteral("80"));
  WhenModal<TfrmEditForm>([](TfrmEditForm* list) {
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      QTest::keyClicks(d->edtName, "Electrician");
      Click(d->btnOK);
    });
    Click(list->btnNew);
    Click(list->btnClose);
  });
  Click(w->Entry()->btnPayee1);
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Electrician"));
  EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QStringLiteral("Repairs"));
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("80"));

  // Renaming the category in the editor keeps it selected under its new name.
  WhenModal<TfrmEditForm>([](TfrmEditForm* list) {
    const auto found = list->lstItems->findItems(QStringLiteral("Repairs"), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    list->lstItems->setCurrentItem(found.first());
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      // Without the selection the typed text would be added to the old name instead of replacing
      // it.
      d->edtName->selectAll();
      QTest::keyClicks(d->edtName, "Home Repairs");
      Click(d->btnOK);
    });
    Click(list->btnRename);
    Click(list->btnClose);
  });
  Click(w->Entry()->btnCategory1);
  // Looking for the old text would find nothing now, so the selection has to follow the item and
  // not its name.
  EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QStringLiteral("Home Repairs"));
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Electrician"));
  Save();
  // Reading the row back shows that both changes made during the entry reached the store, not just
  // the panel.
  const TTransaction t = Stored(w->CurrentTransaction());
  EXPECT_EQ(t.PayeeName, QStringLiteral("Electrician"));
  EXPECT_EQ(t.CategoryDescription, QStringLiteral("Home Repairs"));
}

TEST_F(TEntryTest, RenamingTheSelectedAccountKeepsItSelected) {
  const auto id = Add(QDate(2023, 5, 7), "-5");
  Start();
  // This only prepares the windows: nothing is renamed until a later click or menu command opens
  // the account list. The names are captured by value because the handlers run after this lambda
  // has returned.
  const auto rename = [](const char* from, const char* to) {
    WhenModal<TfrmAccountSetup>([from, to](TfrmAccountSetup* list) {
      const auto found = list->lstItems->findItems(QLatin1String(from), Qt::MatchExactly, 0);
      ASSERT_EQ(found.size(), 1);
      list->lstItems->setCurrentItem(found.first());
      WhenModal<TfrmAccountEdit>([to](TfrmAccountEdit* d) {
        d->txtAccountDescription->selectAll();
        QTest::keyClicks(d->txtAccountDescription, QLatin1String(to));
        Click(d->btnSave);
      });
      Click(list->btnEdit);
      Click(list->btnClose);
    });
  };
  rename("Cash", "Wallet");
  Click(FindControl<QPushButton>(*w, "btnNewAccount"));
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Wallet"));
  // The list is in alphabetical order, so the account moves from before Savings to after it.
  // Keeping the old position would have selected Savings.
  EXPECT_EQ(Entries(FindControl<QComboBox>(*w, "cmbAccounts")), QStringList({"Savings", "Wallet"}));
  EXPECT_GE(w->RegisterModel()->RowOf(id), 0);
  EXPECT_EQ(FindControl<QLabel>(*w, "lblAccountStatus")->text(), QStringLiteral("$ -5.00"));
  EXPECT_FALSE(DM().InStoreTransaction());

  // The menu item does the same; renaming another account leaves the selection alone.
  rename("Savings", "Rainy Day");
  FindControl<QAction>(*w, "Accounts1")->trigger();
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Wallet"));
  EXPECT_EQ(Entries(FindControl<QComboBox>(*w, "cmbAccounts")),
            QStringList({"Rainy Day", "Wallet"}));
  Tool(FindControl<QAction>(*w, "tbNew"));
  Tab(2);
  // The selected account is not offered as the target of its own transfer, and the other one
  // appears under its new name.
  EXPECT_EQ(Entries(w->Entry()->cmbTransferTo), QStringList{"Rainy Day"});
}

// The options stay closed while an entry is open, and once it is cancelled a changed setting must
// reach the register without a restart. The password command is tried at the end in the same
// window.
TEST_F(TEntryTest, OptionsMenuRefusesWhileEnteringAndReloadsAfterwards) {
  Start();
  Tool(FindControl<QAction>(*w, "tbNew"));
  prompt->Clear();
  FindControl<QAction>(*w, "Programoptions1")
      ->trigger();  // no window shows: the test would hang otherwise
  EXPECT_EQ(
      prompt->BarTexts(0),
      QStringList{"Please Save or Cancel the current transaction to change program options."});
  Click(w->Entry()->btnCancel);

  // Three decimals, saved in the window, are in force in the register at once.
  Add(QDate(2023, 5, 8), "-1.5");
  WhenModal<TfrmOptions>([](TfrmOptions* o) {
    // One step up from the two decimals in force until now.
    Click(o->UpDown1->btnUp);
    Click(o->btnOK);
  });
  // Queued before the command is triggered, because the question comes up before trigger returns.
  prompt->AnswerYes();  // "save the settings?"
  FindControl<QAction>(*w, "Programoptions1")->trigger();
  EXPECT_EQ(DM().Digits(), 3);
  // The row was added after Start, so 1.500 needs both a fresh load and the new number of
  // decimals.
  EXPECT_EQ(w->RegisterModel()->CellText(0, M::colPay), QStringLiteral("1.500"));
  EXPECT_EQ(FindControl<QComboBox>(*w, "cmbAccounts")->currentText(), QStringLiteral("Cash"));

  // Password protection: set, then removed by an empty answer.
  prompt->Clear();
  // The command takes its answer from this list, so it has to be filled before the trigger.
  prompt->passwords.push_back(QStringLiteral("s3cret"));
  FindControl<QAction>(*w, "Passwordprotectthisfile1")->trigger();
  EXPECT_FALSE(ReadSetting(SettingColumn::Password).isEmpty());
  EXPECT_EQ(prompt->BarTexts(0), QStringList{"Password has been set"});
  prompt->Clear();
  // No password is queued this time, which makes the answer empty.
  FindControl<QAction>(*w, "Passwordprotectthisfile1")->trigger();
  EXPECT_TRUE(ReadSetting(SettingColumn::Password).isEmpty());
  EXPECT_EQ(prompt->BarTexts(0),
            QStringList({"Password has been set", "Password has been removed"}));
}
