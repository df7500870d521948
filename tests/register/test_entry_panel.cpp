// The entry panel's controls, looks, key filters and keyboard.
#include "register/entryfixture.h"

// ---------------------------------------------------------------- controls

TEST_F(TEntryTest, PanelControlsCommandsAndTabOrder) {
  // The checks on names, hints and captions run while the window is browsing. Only the tab order
  // and Alt keys at the end need an open entry, so the New command comes after them.
  Start();
  // One row per control: the widget the panel exposes, the object name it must carry and its
  // complete tooltip. Names matter beyond this table, because FindControl and findChild look
  // controls up by them.
  struct Control {
    QWidget* widget;
    const char* name;
    QString hint;
  };
  const Control controls[] = {
      {w->Entry()->tbPayReceive, "tbPayReceive", "Choose the transaction type."},
      {w->Entry()->txtTrnNumber, "txtTrnNumber",
       "The transaction number is automatically generated and can be used as your reference."},
      {w->Entry()->TrnDate, "TrnDate", "This is the date when the transaction will be effected."},
      {w->Entry()->cmbPayee, "cmbPayee",
       "Type your new Payee or select one from the drop down list."},
      {w->Entry()->btnPayee1, "btnPayee1", "Create/Edit a Payee"},
      {w->Entry()->cmbCategory, "cmbCategory",
       "Type your new Category or select one from the drop down list."},
      {w->Entry()->btnCategory1, "btnCategory1", "Create/Edit a Category"},
      {w->Entry()->memoNote, "memoNote", "Type a note as further reference for your transaction."},
      {w->Entry()->txtAmt, "txtAmt", "Enter the amount for the transaction."},
      {w->Entry()->btnCalculator, "btnCalculator", "Click this button to launch the calculator."},
      {w->Entry()->cmbReconciled, "cmbReconciled", "Set the type of the transaction."},
      {w->Entry()->cmbTransferTo, "cmbTransferTo",
       "Which account do you wish to transfer the money to."},
      {w->Entry()->btnSave, "btnSave", "Save the current entry posting for the transaction."},
      {w->Entry()->btnCancel, "btnCancel",
       "Cancel the current entry posting for the transaction.\nYou will loose all the information "
       "that you have entered for this transaction."},
      {FindControl<QPushButton>(*w, "btnNewAccount"), "btnNewAccount", "Create/Edit account lists"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
    EXPECT_EQ(c.widget->toolTip(), c.hint) << c.name;
  }
  // Every button that opens something is there to be used.
  for (QWidget* b : {static_cast<QWidget*>(w->Entry()->btnPayee1),
                     static_cast<QWidget*>(w->Entry()->btnCategory1),
                     static_cast<QWidget*>(FindControl<QPushButton>(*w, "btnNewAccount")),
                     static_cast<QWidget*>(FindControl<QToolBar>(*w, "tbUserOptions"))})
    EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
  // The limit sits on the combo box's inner line edit, since a combo box has no length property of
  // its own.
  EXPECT_EQ(w->Entry()->cmbPayee->lineEdit()->maxLength(), 75);
  EXPECT_EQ(w->Entry()->cmbCategory->lineEdit()->maxLength(), 75);
  // The limit counts the point and a minus as well as the digits, so 1234567.50 just fits. Stored
  // amounts that are longer can still be shown in the box.
  EXPECT_EQ(w->Entry()->txtAmt->maxLength(), 10);
  EXPECT_TRUE(w->Entry()->txtTrnNumber->isReadOnly());
  EXPECT_EQ(w->Entry()->TrnDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
  // The first entry is one space, not an empty string. A transaction saved without a mark stores
  // that same space as its status.
  EXPECT_EQ(Entries(w->Entry()->cmbReconciled),
            QStringList({" ", "Void", "Cleared", "Reconciled"}));
  EXPECT_EQ(w->Entry()->tbPayReceive->tabText(0), QStringLiteral("Pay / Buy"));
  EXPECT_EQ(w->Entry()->tbPayReceive->tabText(1), QStringLiteral("Receive / Sell"));
  EXPECT_EQ(w->Entry()->tbPayReceive->tabText(2), QStringLiteral("Transfer"));
  for (const char* label : {"lblPayee", "lblCategory"})
    EXPECT_NE(w->findChild<QLabel*>(QLatin1String(label)), nullptr);
  // The "&" marks the letter that Alt works with: P here, G in the category label and A in the
  // amount label. The last loop of this test presses those three.
  EXPECT_EQ(w->findChild<QLabel*>("lblPayee")->text(), QStringLiteral("&Payee"));
  EXPECT_EQ(w->findChild<QLabel*>("lblCategory")->text(), QStringLiteral("Cate&gory"));
  // The currency sign belongs to the caption and follows the account on show: "$" for Cash, and
  // "€" once a euro account is chosen.
  EXPECT_EQ(w->Entry()->lblAmount->text(), QStringLiteral("&Amount $"));

  // The commands, their captions and keys.
  struct Command {
    QAction* action;
    const char* name;
    const char* text;
    // An empty sequence in the table means that the command has no key at all, so giving one of
    // those commands a shortcut fails the comparison below.
    QKeySequence key;
  };
  // Take care with the mark commands, whose object names mislead: MarkAsCleared1 is "Mark as Void"
  // and MarkedAsCleared1 is "Mark as Cleared". The marking tests trigger them by these names and
  // expect the statuses "Void" and "Cleared".
  const Command commands[] = {
      {FindControl<QAction>(*w, "tbNew"), "tbNew", "&New Transaction", {}},
      {FindControl<QAction>(*w, "tbEdit"), "tbEdit", "&Edit Transaction", {}},
      {FindControl<QAction>(*w, "tbDelete"), "tbDelete", "&Delete Transaction", {}},
      {FindControl<QAction>(*w, "NewTransaction1"), "NewTransaction1", "New Transaction",
       QKeySequence(Qt::CTRL | Qt::Key_N)},
      {FindControl<QAction>(*w, "EditTransaction1"), "EditTransaction1", "Edit Transaction",
       QKeySequence(Qt::CTRL | Qt::Key_E)},
      {FindControl<QAction>(*w, "DeleteTransaction1"), "DeleteTransaction1", "Delete Transaction",
       QKeySequence(Qt::CTRL | Qt::Key_D)},
      {FindControl<QAction>(*w, "MarkAsUnset"), "MarkAsUnset", "Mark as Unset",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
      {FindControl<QAction>(*w, "MarkAsCleared1"), "MarkAsCleared1", "Mark as Void",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
      {FindControl<QAction>(*w, "MarkedAsCleared1"), "MarkedAsCleared1", "Mark as Cleared",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {FindControl<QAction>(*w, "MarkasReconciled1"), "MarkasReconciled1", "Mark as Reconciled",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
      {FindControl<QAction>(*w, "Currencylist1"), "Currencylist1", "Currencies", {}},
      {FindControl<QAction>(*w, "Accounts1"), "Accounts1", "Accounts", {}},
      {FindControl<QAction>(*w, "PAyee1"), "PAyee1", "Payees and Budgets", {}},
      {FindControl<QAction>(*w, "Categories1"), "Categories1", "Categories and Budgets", {}},
      {FindControl<QAction>(*w, "Programoptions1"), "Programoptions1", "Program options", {}},
      {FindControl<QAction>(*w, "Passwordprotectthisfile1"),
       "Passwordprotectthisfile1",
       "Password protection",
       {}},
  };
  for (const Command& c : commands) {
    EXPECT_EQ(c.action->objectName(), QLatin1String(c.name));
    EXPECT_EQ(c.action->text(), QLatin1String(c.text)) << c.name;
    EXPECT_EQ(c.action->shortcut(), c.key) << c.name;
  }
  EXPECT_EQ(FindControl<QAction>(*w, "tbDelete")->toolTip(),
            QStringLiteral("Deletes a selected transaction."));
  EXPECT_TRUE(
      FindControl<QAction>(*w, "tbNew")->toolTip().contains(QStringLiteral("double-click")));
  // The captions are gathered into one list, so that a missing, added or moved menu fails a single
  // comparison that prints the complete row.
  QStringList menus;
  for (QAction* a : w->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus,
            QStringList({"&File", "&Setup", "&Options", "&Tools", "&Misc", "&Reports", "&Help"}));
  // The four marks, then Find under a separator (the month commands follow
  // under another).
  QList<QAction*> misc = FindControl<QMenu>(*w, "Misc1")->actions().mid(0, 6);
  // mid() returns fewer items when the menu is shorter, so the size is asserted before takeAt(4)
  // reaches for the fifth.
  ASSERT_EQ(misc.size(), 6);
  // takeAt removes the separator while it is being checked. What stays in the list is the four
  // marks and Find, ready for the comparison that follows.
  EXPECT_TRUE(misc.takeAt(4)->isSeparator());
  EXPECT_EQ(misc,
            (QList<QAction*>{
                FindControl<QAction>(*w, "MarkAsUnset"), FindControl<QAction>(*w, "MarkAsCleared1"),
                FindControl<QAction>(*w, "MarkedAsCleared1"),
                FindControl<QAction>(*w, "MarkasReconciled1"), FindControl<QAction>(*w, "Find1")}));

  // Tab order through the panel.
  Tool(FindControl<QAction>(*w, "tbNew"));
  // The transfer list is visible only on this tab. On another one the walk below would pass over
  // it as hidden, and the step from txtAmt to cmbTransferTo would fail.
  Tab(2);
  const QList<QWidget*> order = {
      w->Entry()->txtTrnNumber, w->Entry()->TrnDate,     w->Entry()->cmbPayee,
      w->Entry()->btnPayee1,    w->Entry()->cmbCategory, w->Entry()->btnCategory1,
      w->Entry()->memoNote,     w->Entry()->txtAmt,      w->Entry()->cmbTransferTo,
      w->Entry()->btnSave,      w->Entry()->btnCancel,   w->Entry()->cmbReconciled};
  // Checks neighbouring pairs: twelve controls make eleven steps. Each walk starts from its own
  // control, so one wrong link does not spoil the steps after it.
  for (int i = 0; i + 1 < order.size(); ++i) {
    // Qt's focus chain is a ring. If the expected control is not next, the walk stops at the first
    // other visible tab stop, at the latest back at order[i], and the failure message names it.
    QWidget* next = order[i]->nextInFocusChain();
    // Skip the inner parts of a compound control (the date box's edit, a list's
    // edit) and what takes no focus from the Tab key (labels, scroll bars).
    while (next && next != order[i + 1] &&
           (order[i]->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
            !next->isVisibleTo(w.get())))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString() << " -> "
                                  << (next ? next->objectName().toStdString() : "none") << " "
                                  << (next ? next->metaObject()->className() : "");
  }

  // Alt+P, Alt+G and Alt+A put the focus in the payee, category and amount boxes.
  struct Accel {
    Qt::Key key;
    QWidget* target;
  };
  // The target changes from one row to the next. Alt+A therefore has to move the focus out of the
  // category box, and Alt+P back from the amount box, so neither passes by standing still.
  for (const Accel& a :
       {Accel{Qt::Key_G, w->Entry()->cmbCategory}, Accel{Qt::Key_A, w->Entry()->txtAmt},
        Accel{Qt::Key_P, w->Entry()->cmbPayee}}) {
    // The key goes to whatever holds the focus at that moment, as a real press would, so the
    // shortcut has to work from inside the previous target.
    QTest::keyClick(QApplication::focusWidget(), a.key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), a.target) << a.target->objectName().toStdString();
  }
}

// Goes through the three tabs of a new entry and compares the amount box's colour, the Save
// caption and the transfer list. It then repeats the list check from another account, because the
// list depends on which register is shown.
TEST_F(TEntryTest, EachTypeHasItsLookAndTheTransferListNeverHoldsTheOwnAccount) {
  AddAccount(QStringLiteral("Holiday"), 1);
  Start();
  Tool(FindControl<QAction>(*w, "tbNew"));
  struct Look {
    int tab;
    QColor colour;
    const char* save;
    bool transfer;
  };
  // Transfer stands in the middle on purpose of order: going on to tab 0 shows that its yellow
  // box, its caption and its list are all taken back when the tab is left.
  const Look looks[] = {{1, QColor(192, 220, 192), "&Save", false},
                        {2, QColor(255, 255, 0), "Transfer", true},
                        {0, QColor(166, 202, 240), "&Save", false}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.tab);
    Tab(l.tab);
    EXPECT_EQ(w->Entry()->tbPayReceive->currentIndex(), l.tab);
    EXPECT_EQ(w->Entry()->txtAmt->palette().color(QPalette::Base), l.colour);
    EXPECT_EQ(w->Entry()->btnSave->text(), QLatin1String(l.save));
    EXPECT_EQ(w->Entry()->cmbTransferTo->isVisible(), l.transfer);
    EXPECT_EQ(w->Entry()->lblTransferText->isVisible(), l.transfer);
    if (l.transfer) {
      EXPECT_EQ(w->Entry()->lblTransferText->text(), QStringLiteral("Transfer To"));
      EXPECT_EQ(w->Entry()->cmbTransferTo->currentIndex(),
                -1);  // nothing chosen until the user picks
      // Cash is missing because it is the account on show, and the remaining names stand in
      // alphabetical order.
      EXPECT_EQ(Entries(w->Entry()->cmbTransferTo), QStringList({"Holiday", "Savings"}));
      // Wide while the list is open, 124 pixels when it has closed.
      w->Entry()->cmbTransferTo->showPopup();
      EXPECT_GE(w->Entry()->cmbTransferTo->view()->width(), 250);
      w->Entry()->cmbTransferTo->hidePopup();
      // Pending events are handled before the width is read, so that whatever closing the list has
      // queued is done by then.
      QApplication::processEvents();
      EXPECT_EQ(w->Entry()->cmbTransferTo->width(), 124);
    }
  }
  // Another account's register never offers that account.
  Click(w->Entry()->btnCancel);
  // The entry is cancelled before this step, as the account is locked while one is open.
  userhand::Choose(FindControl<QComboBox>(*w, "cmbAccounts"), QStringLiteral("Savings"));
  Tool(FindControl<QAction>(*w, "tbNew"));
  Tab(2);
  EXPECT_EQ(Entries(w->Entry()->cmbTransferTo), QStringList({"Cash", "Holiday"}));
}

// Follows the amount box by typing, editing keys and clipboard, then the quote filter of the three
// text boxes. One entry stays open throughout, so each part first sets or clears the text it
// depends on.
TEST_F(TEntryTest, AmountKeyFilterAndQuoteFilter) {
  Start();
  Tool(FindControl<QAction>(*w, "tbNew"));
  struct Case {
    int tab;
    const char* typed;
    const char* shown;
  };
  // Row two traced on Receive / Sell: "-" and "a" are dropped, "," becomes the point, "b" and the
  // space are dropped, 5 is taken, the second "." is ignored and the last 5 is taken. That leaves
  // 7.55.
  const Case cases[] = {
      {0, "-12.3.4", "12.34"},   // no "-" on Pay / Buy, a second "." ignored
      {1, "-7a,b 5.5", "7.55"},  // nor on Receive / Sell; other characters dropped, "," is "."
      {2, "-12.5.0", "-12.50"},  // "-" passes on Transfer
      {2, "1-2", "1-2"},         // also inside the digits (refused later, when read)
      {0, "12345678901", "1234567890"},  // at most 10 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Tab(c.tab);
    // Cleared after the tab is chosen, so that each row starts from an empty box under the rules
    // of its own tab.
    w->Entry()->txtAmt->clear();
    // The characters have to arrive as typing. QLineEdit's setText skips the validator and sends
    // no key events, so it would show nothing about the filter.
    userhand::TypeInto(w->Entry()->txtAmt, QLatin1String(c.typed));
    EXPECT_EQ(w->Entry()->txtAmt->text(), QLatin1String(c.shown));
  }
  // Backspace and editing keys pass; a paste meets the same rules (the
  // amount box's validator), so digits come in and a "-" does not.
  Tab(0);
  w->Entry()->txtAmt->setText(QStringLiteral("12"));
  w->Entry()->txtAmt->setFocus();
  QTest::keyClick(w->Entry()->txtAmt, Qt::Key_Backspace);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("1"));
  w->Entry()->txtAmt->selectAll();
  w->Entry()->txtAmt->copy();
  // End drops the selection and puts the cursor behind the 1. The copied "1" is then added to the
  // text instead of replacing it, which gives "11".
  QTest::keyClick(w->Entry()->txtAmt, Qt::Key_End);
  QTest::keySequence(w->Entry()->txtAmt, QKeySequence::Paste);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("11"));
  QApplication::clipboard()->setText(QStringLiteral("-1"));
  // The paste is refused as a whole. Were only the minus dropped, the 1 behind it would come in
  // and the box would read "111".
  QTest::keySequence(w->Entry()->txtAmt, QKeySequence::Paste);
  EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("11"));

  // Double quotes become spaces, with the message.
  prompt->Clear();
  w->Entry()->cmbPayee->setFocus();
  // The quote is replaced where it stands and not removed, so the name keeps its length: A, quote,
  // B becomes A, space, B.
  userhand::TypeInto(w->Entry()->cmbPayee, QStringLiteral("A\"B"));
  w->Entry()->cmbCategory->setFocus();
  userhand::TypeInto(w->Entry()->cmbCategory, QStringLiteral("C\""));
  w->Entry()->memoNote->setFocus();
  userhand::TypeInto(w->Entry()->memoNote, QStringLiteral("\"n"));
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("A B"));
  EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QStringLiteral("C "));
  EXPECT_EQ(w->Entry()->memoNote->toPlainText(), QStringLiteral(" n"));
  // One message for each quote typed, in the order of the boxes. Payee and category share the
  // wording about the name, and the note has its own.
  EXPECT_EQ(prompt->BarTexts(0), QStringList({"You cannot use \"\" quotes in the name.",
                                              "You cannot use \"\" quotes in the name.",
                                              "You cannot use \"\" quotes in the note."}));
}

// On a desktop whose decimal point is ",": a "," or the keypad's decimal key
// (whatever text the layout gives it) types "." while the box holds none; a
// second one is refused with a hint. "12,50" is saved as 12.50, not 1,250.00.
TEST_F(TEntryTest, ACommaTypesTheDecimalPoint) {
  Start();
  const QString hint =
      QStringLiteral("The decimal point is \".\", and this box already holds one.");
  struct Key {
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  // The third row is the special one: the key code is a period but its text is a comma, as a
  // keypad gives under such a layout. Going by the key code alone or by the text alone would not
  // cover all four rows.
  const Key keys[] = {{Qt::Key_Comma, ",", Qt::NoModifier},
                      {Qt::Key_Comma, ",", Qt::KeypadModifier},
                      {Qt::Key_Period, ",", Qt::KeypadModifier},
                      {Qt::Key_Period, ".", Qt::KeypadModifier}};
  for (const Key& k : keys) {
    SCOPED_TRACE(std::string(k.text) + (k.modifiers ? " keypad" : ""));
    Tool(FindControl<QAction>(*w, "tbNew"));
    Tab(0);
    w->Entry()->txtAmt->setFocus();
    // sendKeyEvent takes the key and its text separately. The third row needs that, as its text
    // differs from what its key would normally type.
    const auto press = [&] {
      QTest::sendKeyEvent(QTest::Click, w->Entry()->txtAmt, k.key, QLatin1String(k.text),
                          k.modifiers);
    };
    userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("12"));
    press();
    userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("50"));
    EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("12.50"));
    // Forgets earlier messages, so the one hint expected below can only come from the second
    // press.
    prompt->Clear();
    press();
    EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("12.50"));
    EXPECT_EQ(prompt->BarTexts(0), QStringList{hint});
    Save();
    // Has to hold before the next round, because the New command is disabled while an entry is
    // open.
    ASSERT_EQ(w->EditMode(), TEditMode::Browse);
    // The minus is the sign of a payment on tab 0. Had the comma been dropped, the digits 1250
    // would have been stored as -1250.
    EXPECT_EQ(Stored(w->CurrentTransaction()).Amount, Money::Parse("-12.5"));
  }
}

// Tab and Shift+Tab leave the register grid; the arrow keys move within it.
// In the entry panel Enter in a single-line box saves and Escape cancels,
// while Enter and Escape in an open list or calendar stay theirs.
TEST_F(TEntryTest, TabLeavesTheGridEnterSavesEscapeCancels) {
  AddPayee(QStringLiteral("Baker"));
  AddPayee(QStringLiteral("Grocer"));
  Add(QDate(2023, 5, 1), "-1");
  Add(QDate(2023, 5, 2), "-2");
  Start();
  QTableView* grid = FindControl<QTableView>(*w, "strGridTransactions");
  grid->setFocus();
  // With two rows in the month the newer one, row 1, is current after Start. That leaves Up a row
  // to move to, from 1 to 0.
  const int last = grid->currentIndex().row();
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->currentIndex().row(), last - 1);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    grid->setFocus();
    // Qt reports Shift+Tab as its own key, Backtab, with Shift held, so both parts are sent.
    QTest::keyClick(grid, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_NE(QApplication::focusWidget(), grid) << key;
    // Leaving the grid is not enough: the focus must also land on some widget, or the keyboard
    // user would be stranded.
    EXPECT_NE(QApplication::focusWidget(), nullptr) << key;
  }

  // Enter in each single-line box saves.
  for (QWidget* box :
       std::initializer_list<QWidget*>{w->Entry()->txtAmt, w->Entry()->cmbPayee,
                                       w->Entry()->cmbCategory, w->Entry()->TrnDate}) {
    SCOPED_TRACE(box->objectName().toStdString());
    // Counted anew in each round, as the round before has added a row.
    const int rows = RowCount();
    Tool(FindControl<QAction>(*w, "tbNew"));
    userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("5"));
    // The amount is typed first and the focus moved afterwards, so that Enter arrives in the box
    // under test with an entry that can be saved. An amount is all a save needs; payee and
    // category stay blank.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->EditMode(), TEditMode::Browse);
    EXPECT_EQ(RowCount(), rows + 1);
  }
  // The count to hold from here on: nothing after this point saves, whichever way Enter and Escape
  // are used.
  const int rows = RowCount();
  // Enter in the note is a new line; Escape anywhere in the panel cancels.
  Tool(FindControl<QAction>(*w, "tbNew"));
  userhand::TypeInto(w->Entry()->txtAmt, QStringLiteral("7"));
  w->Entry()->memoNote->setFocus();
  QTest::keyClick(w->Entry()->memoNote, Qt::Key_Return);
  EXPECT_EQ(w->Entry()->memoNote->toPlainText(), QStringLiteral("\n"));
  EXPECT_EQ(w->EditMode(), TEditMode::New);

  // An open payee list takes Enter (picks) and Escape (closes).
  w->Entry()->cmbPayee->setFocus();
  w->Entry()->cmbPayee->showPopup();
  QAbstractItemView* list = w->Entry()->cmbPayee->view();
  ASSERT_TRUE(list->isVisible());
  // Highlights Grocer first, so that Enter has a definite row to pick. The row is looked up by
  // name and does not depend on the order of the list.
  list->setCurrentIndex(
      list->model()->index(w->Entry()->cmbPayee->findText(QStringLiteral("Grocer")), 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(w->Entry()->cmbPayee->currentText(), QStringLiteral("Grocer"));
  // Still entering: the open list used up the Enter, which would have saved the entry had it
  // reached the closed box.
  EXPECT_EQ(w->EditMode(), TEditMode::New);
  w->Entry()->cmbPayee->showPopup();
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(w->EditMode(), TEditMode::New);

  // The date box's calendar: Escape closes it, Enter picks its day.
  w->Entry()->TrnDate->setFocus();
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    // Its drop-down arrow, at the right edge.
    QTest::mouseClick(w->Entry()->TrnDate, Qt::LeftButton, {},
                      QPoint(w->Entry()->TrnDate->width() - 6, w->Entry()->TrnDate->height() / 2));
    // Null when the click missed the arrow or no calendar opened. The assertion stops the test
    // before the pointer is used.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // The key goes to the part of the popup that has the focus, or to the popup itself when no
    // part has it.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << key;
    EXPECT_EQ(w->EditMode(), TEditMode::New) << key;
  }
  EXPECT_EQ(RowCount(), rows);

  w->Entry()->txtAmt->setFocus();
  QTest::keyClick(w->Entry()->txtAmt, Qt::Key_Escape);
  EXPECT_EQ(w->EditMode(), TEditMode::Browse);
  EXPECT_EQ(RowCount(), rows);
}

// Leaving the payee box fills an empty category from that payee's past transactions. Each case
// starts a new entry, types category and payee, leaves with Tab and looks at what the category box
// then holds.
TEST_F(TEntryTest, UsualCategoryOnLeavingThePayeeBox) {
  AddPayee(QStringLiteral("Baker"));
  AddCategory(QStringLiteral("Bread"));
  AddCategory(QStringLiteral("Cakes"));
  // Stored first but with the later date. The category expected below is Bread, from the row added
  // second and dated a day earlier, so "newest" goes by the order of storing and not by the date.
  Add(QDate(2023, 5, 2), "-3", QStringLiteral("Cash"), QStringLiteral("Baker"),
      QStringLiteral("Cakes"));
  Add(QDate(2023, 5, 1), "-2", QStringLiteral("Cash"), QStringLiteral("Baker"),
      QStringLiteral("Bread"));
  Start();
  struct Case {
    bool autoTransaction;
    const char* payee;
    const char* typedCategory;
    const char* expected;
  };
  const Case cases[] = {
      {true, "Baker", "", "Bread"},   // the payee's newest transaction
      {true, "baker", "", "Bread"},   // names compare without regard to case
      {true, "Baker", "Own", "Own"},  // a category already typed is left alone
      {true, "Stranger", "", ""},     // not a listed payee
      {false, "Baker", "", ""},       // the switch is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payee) + (c.autoTransaction ? " on" : " off"));
    DM().SetAutoTransaction(c.autoTransaction);
    Tool(FindControl<QAction>(*w, "tbNew"));
    // The category is typed before the payee, because it must already be there when the payee box
    // is left. That is what the "Own" case depends on.
    userhand::TypeInto(w->Entry()->cmbCategory, QLatin1String(c.typedCategory));
    w->Entry()->cmbPayee->setFocus();
    userhand::TypeInto(w->Entry()->cmbPayee, QLatin1String(c.payee));
    QTest::keyClick(w->Entry()->cmbPayee, Qt::Key_Tab);  // leave the box
    EXPECT_NE(QApplication::focusWidget(), w->Entry()->cmbPayee);
    EXPECT_EQ(w->Entry()->cmbCategory->currentText(), QLatin1String(c.expected));
    Click(w->Entry()->btnCancel);
  }
  DM().SetAutoTransaction(true);
}

TEST_F(TEntryTest, TheFirstNewTransactionIsDatedTodayLaterOnesKeepTheDate) {
  Start(6, 2031);  // an empty month: nothing is shown in the panel
  // An old date that is neither today nor the later test date, so the next check can pass only if
  // New itself sets the date.
  w->Entry()->TrnDate->setDate(QDate(2020, 1, 1));
  Tool(FindControl<QAction>(*w, "tbNew"));
  EXPECT_EQ(w->Entry()->TrnDate->date(), QDate::currentDate());
  w->Entry()->TrnDate->setDate(QDate(2021, 2, 2));
  // Cancelling is enough: the date chosen in the abandoned entry is still the one that the next
  // New starts with.
  Click(w->Entry()->btnCancel);
  Tool(FindControl<QAction>(*w, "tbNew"));
  EXPECT_EQ(w->Entry()->TrnDate->date(), QDate(2021, 2, 2));
}

// ---------------------------------------------------------------- keyboard

TEST_F(TEntryTest, TabStopsOncePerControlInTheDescribedOrder) {
  // Presses the real Tab key, where the first test of this section only reads the focus chain. It
  // therefore also notices a compound control that needs two presses to get through.
  Start();
  Tool(FindControl<QAction>(*w, "tbNew"));
  Tab(2);
  const QList<QWidget*> order = {
      w->Entry()->txtTrnNumber, w->Entry()->TrnDate,     w->Entry()->cmbPayee,
      w->Entry()->btnPayee1,    w->Entry()->cmbCategory, w->Entry()->btnCategory1,
      w->Entry()->memoNote,     w->Entry()->txtAmt,      w->Entry()->cmbTransferTo,
      w->Entry()->btnSave,      w->Entry()->btnCancel,   w->Entry()->cmbReconciled};
  // The control a focus widget belongs to (the date box's edit, a list's edit).
  const auto owner = [&](QWidget* f) -> QWidget* {
    // Climbs from the focused widget to the first parent that is in the list, so the date box's
    // inner edit counts as TrnDate. With no such parent it returns the widget itself, which is
    // null when nothing has the focus.
    for (QWidget* p = f; p; p = p->parentWidget())
      if (order.contains(p)) return p;
    return f;
  };
  w->Entry()->txtTrnNumber->setFocus(Qt::TabFocusReason);
  QStringList visited{w->Entry()->txtTrnNumber->objectName()};
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* f = owner(QApplication::focusWidget());
    visited << (f ? f->objectName() : QStringLiteral("none"));
  }
  QStringList expected;
  for (QWidget* o : order) expected << o->objectName();
  // The names are compared as one list, so a failure prints the complete route taken instead of
  // the first wrong stop.
  EXPECT_EQ(visited, expected);
  // Shift+Tab goes back through the date box in one step too.
  w->Entry()->cmbPayee->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(owner(QApplication::focusWidget()), w->Entry()->TrnDate);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(owner(QApplication::focusWidget()), w->Entry()->txtTrnNumber);
  // Explains why the calculator button is missing from the order above: it takes no focus, and Tab
  // goes from the amount straight to the transfer list.
  EXPECT_EQ(w->Entry()->btnCalculator->focusPolicy(), Qt::NoFocus);
}

// A month with a single row opens with nothing current, and moving up or down has no second row to
// go to. Each of the four keys must still select that row and fill the panel.
TEST_F(TEntryTest, KeysOnTheGridSelectTheOnlyRowOfAMonth) {
  const auto id = Add(QDate(2023, 5, 9), "-4");
  Start();
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    // Loading the month again undoes the selection made in the previous round; otherwise the later
    // keys would find the row already current.
    w->SetMonth(5, 2023);  // loaded again: nothing current
    ASSERT_EQ(w->CurrentTransaction(), -1);
    FindControl<QTableView>(*w, "strGridTransactions")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FindControl<QTableView>(*w, "strGridTransactions"), key);
    EXPECT_EQ(w->CurrentTransaction(), id);
    // The stored -4 is a payment, and the panel shows payments without their sign.
    EXPECT_EQ(w->Entry()->txtAmt->text(), QStringLiteral("4.00"));
  }
}

TEST_F(TEntryTest, ToolbarMnemonicsAndTheNewFileHint) {
  const auto id = Add(QDate(2023, 5, 9), "-4");
  Add(QDate(2023, 5, 10), "-5");
  Start();
  for (QAction* a : {FindControl<QAction>(*w, "tbNew"), FindControl<QAction>(*w, "tbEdit"),
                     FindControl<QAction>(*w, "tbDelete")}) {
    // The toolbar makes its own button for an action; widgetForAction finds that button, whose
    // caption carries the Alt letter.
    auto* button =
        qobject_cast<QToolButton*>(FindControl<QToolBar>(*w, "tbUserOptions")->widgetForAction(a));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), a->text());  // the "&" stays: the letter is underlined
  }
  // A mnemonic clicks its button a moment later, as the button shows the press.
  QTest::keyClick(FindControl<QTableView>(*w, "strGridTransactions"), Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w->EditMode() == TEditMode::New; }, 3000));
  Click(w->Entry()->btnCancel);
  // Selected again because Cancel loads the register afresh, and the current row is then the newer
  // one of the tenth.
  ClickRow(w.get(), id);
  QTest::keyClick(FindControl<QTableView>(*w, "strGridTransactions"), Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w->EditMode() == TEditMode::Edit; }, 3000));
  Click(w->Entry()->btnCancel);
  ClickRow(w.get(), id);
  prompt->Clear();
  // The answer is set before the key is pressed, as the question appears while WaitFor is waiting
  // and the test cannot step in then.
  prompt->AnswerYes();
  QTest::keyClick(FindControl<QTableView>(*w, "strGridTransactions"), Qt::Key_D, Qt::AltModifier);
  // Waits until the row has gone from the store, the last thing that matters here, and returns as
  // soon as it has. The 3000 is only the upper limit.
  EXPECT_TRUE(WaitFor([&] { return !TransactionExists(id); }, 3000));
  EXPECT_EQ(prompt->Texts(), QStringList{QStringLiteral("Delete Transaction [%1]?").arg(id)});

  EXPECT_EQ(FindControl<QAction>(*w, "NewTillwickfile1")->toolTip(),
            QStringLiteral("Create a new Tillwick file where you may store your transactions\n\n"
                           "<Hint>\nIf you wish to skip the Wizard click cancel, in the Wizard "
                           "Dialog, after you save the file."));
}
