// The setup windows driven as a user would: clicks and keys, rows picked with
// the mouse, questions answered by the scripted prompt.
#include "common/modal.h"
#include "common/pasteroutes.h"
#include "common/bookfixture.h"
#include "common/userhand.h"
#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/usetupstore.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/uchooseaccount.h"
#include "setup/ucurrencyedit.h"
#include "setup/ucurrencyitemedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/umoveto.h"
#include "setup/usetupcommands.h"
#include "ui/uerrors.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

using userhand::Choose;
using userhand::TypeInto;

// Works the setup windows with simulated clicks and keys and checks both what they show and what
// the tables hold afterwards. A click that opens a modal dialog does not return until that dialog
// closes, so the handler is handed to WhenModal beforehand and must end by closing the dialog.
// Answers to questions are likewise queued in the prompt before the click that asks them, and the
// messages shown collect there until Clear. Actions on a row start with PickRow, since a window
// opens with nothing selected and a refresh drops the selection.
constexpr Qt::MatchFlags kExact = Qt::MatchExactly | Qt::MatchCaseSensitive;

// Picks the row whose first column reads `text` with the mouse.
void PickRow(QTreeWidget* list, const QString& text) {
  // Matches the whole text and its case, so "old" and "Old" are told apart even where the store
  // treats them as one item.
  const auto found = list->findItems(text, kExact, 0);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  // The click is aimed at viewport coordinates, so the row has to be scrolled into view first.
  list->scrollToItem(found.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(found.first()).center());
  // Confirms that the click really selected the row. A failed ASSERT leaves this helper only, and
  // the calling test runs on.
  ASSERT_EQ(list->selectedItems().value(0), found.first());
}

// Each row's columns joined with "|".
QStringList Rows(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList cols;
    for (int c = 0; c < list->columnCount(); ++c) cols << list->topLevelItem(i)->text(c);
    // Empty columns keep their separator, so a currency without a date ends in a bar, as in
    // "$|USD|1|Y|".
    out << cols.join('|');
  }
  return out;
}

QStringList Headers(QTreeWidget* list) {
  QStringList out;
  for (int c = 0; c < list->columnCount(); ++c) out << list->headerItem()->text(c);
  return out;
}

QStringList Entries(QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// objectName -> text and hint of every named control of a window.
struct TControl {
  const char* name;
  QString text, hint;
};
// The text is compared for buttons and group boxes only. For edits, combo boxes and labels the
// tables pass an empty text, and just the hint is checked.
void ExpectControls(QWidget* w, std::initializer_list<TControl> controls) {
  for (const TControl& c : controls) {
    auto* widget = w->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->toolTip(), c.hint) << c.name;
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(b->text(), c.text) << c.name;
    }
    if (auto* g = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_EQ(g->title(), c.text) << c.name;
    }
  }
}

// Checks what the setup lists have in common. Sorting and header clicks are off, so the rows stay
// in the order in which the window filled them.
void ExpectListBox(QTreeWidget* list, const QStringList& headers) {
  EXPECT_EQ(list->objectName(), "lstItems");
  EXPECT_EQ(Headers(list), headers);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_FALSE(list->rootIsDecorated());
  EXPECT_FALSE(list->header()->sectionsClickable());
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

// Looks the currency up by its own symbol and gives -1 if there is none.
double Rate(const char* symbol) {
  TQuery q = DM().Query("SELECT CurrencyRate FROM tbCurrency WHERE CurrencySymbol=?");
  q->bind(1, symbol);
  return q->executeStep() ? q->getColumn(0).getDouble() : -1;
}

const QDate kDay(2024, 3, 5);

class SetupWindows : public TBookTest {};

}  // namespace

// ---------------------------------------------------------------- currencies

TEST_F(SetupWindows, CurrencyDialogControlsAndKeyFilters) {
  // Built and shown directly instead of run as a modal dialog, so the test can work on it line by
  // line without WhenModal.
  TfrmCurrencyItemEdit dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Currency Setup");
  EXPECT_EQ(dlg.focusWidget(), dlg.txtCurrencySymbol);
  ExpectControls(&dlg, {{"GroupBox1", "Currency Details", ""},
                        {"txtCurrencySymbol", "",
                         "Enter the currency symbol that you recognise as your currency"},
                        {"txtIntCurrencySymbol", "", "Enter the International Currency Symbol"},
                        {"txtCurrencyRate", "",
                         "Enter the rate for the currency against your local currency, if this is "
                         "the base currency that this should be 1"},
                        {"lblLastUpdated", "", "Last updated on"},
                        {"btnSave", "Save", "Save the current currency details."},
                        {"btnCancel", "Cancel", "Cancel and do not save changes"}});
  for (QLineEdit* e : {dlg.txtCurrencySymbol, dlg.txtIntCurrencySymbol, dlg.txtCurrencyRate})
    EXPECT_EQ(e->maxLength(), 10);

  // The filter drops a character it does not take and goes on with the next. In "12-3e4,5" the
  // minus and the e are dropped and the comma becomes a point, giving 1234.5; in "1.2.5" the
  // second point is dropped, giving 1.25. The last case is cut at ten characters.
  struct Case {
    const char* typed;
    QString rate;
  } cases[] = {{"1.2.5", "1.25"}, {"a1b.c0", "1.0"}, {"12-3e4,5", "1234.5"},        {".5.", ".5"},
               {"1,2,5", "1.25"}, {"1 2", "12"},     {"123456789012", "1234567890"}};
  for (const auto& c : cases) {
    dlg.txtCurrencyRate->clear();
    TypeInto(dlg.txtCurrencyRate, c.typed);
    EXPECT_EQ(dlg.txtCurrencyRate->text(), c.rate) << c.typed;
  }
  // Editing keys must pass the filter. The box still holds the ten digits of the last case, and
  // one of them goes.
  QTest::keyClick(dlg.txtCurrencyRate, Qt::Key_Backspace);
  EXPECT_EQ(dlg.txtCurrencyRate->text(), "123456789");

  // The international symbol is turned into capitals while typing; the currency's own symbol keeps
  // its case.
  TypeInto(dlg.txtIntCurrencySymbol, "usd");
  EXPECT_EQ(dlg.txtIntCurrencySymbol->text(), "USD");
  TypeInto(dlg.txtCurrencySymbol, "us$");
  EXPECT_EQ(dlg.txtCurrencySymbol->text(), "us$");
}

TEST_F(SetupWindows, CurrencyDialogSaveRefusesZeroAndEmptyRates) {
  // The smallest rate accepted is 0.0001. The text 0.00004 is above zero but less than that step,
  // and is refused like a zero.
  struct Case {
    QString rate;
    bool accepted;
  } cases[] = {{"", false},
               {"0", false},
               {"0.00004", false},
               {".", false},
               {"0.000", false},
               {"0.0001", true},
               {"1.25", true},
               {"1e-05", false},
               // A rate below zero (one arriving other than by typing) is refused too.
               {"-0.8", false},
               {"-1", false},
               {"-0.0001", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.toStdString());
    prompt->Clear();
    TfrmCurrencyItemEdit dlg;
    dlg.show();
    // Setting the text goes around the key filter, so texts that cannot be typed still reach the
    // check made on saving.
    dlg.txtCurrencyRate->setText(c.rate);
    Click(dlg.btnSave);
    EXPECT_EQ(dlg.isVisible(), !c.accepted);
    // Cancelled still reads true after a refused save and turns false only when the values are
    // accepted.
    EXPECT_EQ(dlg.Cancelled, !c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(prompt->shown.empty());
    } else {
      EXPECT_EQ(prompt->Texts(), QStringList{"Please set proper currency rate."});
      EXPECT_EQ(dlg.focusWidget(), dlg.txtCurrencyRate);
    }
  }
}

// The rate and budget boxes take by paste, context menu, middle click and drop
// only what their key filter takes; their saves check the value again.
TEST_F(SetupWindows, RateAndBudgetBoxesTakeOnlyNumbersByEveryRoute) {
  TfrmCurrencyItemEdit currency;
  currency.show();
  TfrmItemSetup item;
  item.show();
  // Text that comes in by these routes is taken or refused as a whole, unlike typed characters:
  // "2abc,5" after "1" leaves "1" and not "12.5".
  struct Case {
    const char* start;
    const char* pasted;
    const char* after;
  };
  const Case cases[] = {
      {"", "-0.8", ""},                              // no minus
      {"1", "2abc,5", "1"},                          // nothing but digits and "."
      {"1", "e3", "1"},     {"1.5", ".5", "1.5"},    // a second "."
      {"1.5", ",5", "1.5"}, {"", "12,50", "12.50"},  // "," is the decimal point, never dropped
      {"1", "2.5", "12.5"},                          // digits and one "." come in
      {"", "0.8", "0.8"},
  };
  for (QLineEdit* box : {currency.txtCurrencyRate, item.txtAmt}) {
    for (const TPasteRoute route : kPasteRoutes) {
      // Skips a route that is not available where the test runs, so the number of combinations
      // checked can differ.
      if (!RouteAvailable(route)) continue;
      for (const Case& c : cases) {
        SCOPED_TRACE(box->objectName().toStdString() + " " + RouteName(route) + " " + c.pasted);
        // Setting the text also puts the cursor at its end, so what comes in is appended: "1" and
        // "2.5" make "12.5".
        box->setText(QLatin1String(c.start));
        PasteInto(box, QLatin1String(c.pasted), route);
        EXPECT_EQ(box->text(), QLatin1String(c.after));
      }
    }
  }
}

// A "," or the keypad's decimal key (whatever text the layout gives it) types
// "." in the rate and budget boxes while they hold none, and is refused with a
// hint after; a rate typed "1,25" is stored as 1.25, not 125.
TEST_F(SetupWindows, ACommaTypesTheDecimalPointInRateAndBudgetBoxes) {
  TfrmCurrencyItemEdit currency;
  currency.show();
  TfrmItemSetup item;
  item.show();
  // Key code and text are given separately because they can disagree: on some layouts the keypad's
  // decimal key reports a period but carries a comma as its text.
  struct Key {
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  const Key keys[] = {{Qt::Key_Comma, ",", Qt::NoModifier},
                      {Qt::Key_Comma, ",", Qt::KeypadModifier},
                      {Qt::Key_Period, ",", Qt::KeypadModifier},
                      {Qt::Key_Period, ".", Qt::KeypadModifier}};
  for (QLineEdit* box : {currency.txtCurrencyRate, item.txtAmt}) {
    for (const Key& k : keys) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + k.text + (k.modifiers ? " keypad" : ""));
      box->clear();
      TypeInto(box, "12");
      // The event is sent with an explicit text, since a plain key click would derive the text
      // from the key code and lose that difference.
      QTest::sendKeyEvent(QTest::Click, box, k.key, QLatin1String(k.text), k.modifiers);
      TypeInto(box, "5");
      EXPECT_EQ(box->text(), "12.5");
      // Clears what came before, so that the hint read below belongs to the second press alone.
      prompt->Clear();
      QTest::sendKeyEvent(QTest::Click, box, k.key, QLatin1String(k.text), k.modifiers);
      EXPECT_EQ(box->text(), "12.5");
      EXPECT_EQ(prompt->BarTexts(0),
                QStringList{"The decimal point is \".\", and this box already holds one."});
    }
  }
  TfrmCurrencyEdit w;
  w.show();
  // Follows a typed comma through to the table: the dialog has to turn it into a point before the
  // rate is parsed and stored.
  WhenModal<TfrmCurrencyItemEdit>([](TfrmCurrencyItemEdit* d) {
    TypeInto(d->txtCurrencySymbol, "£");
    TypeInto(d->txtIntCurrencySymbol, "gbp");
    TypeInto(d->txtCurrencyRate, "1,25");
    Click(d->btnSave);
  });
  Click(w.btnNew);
  EXPECT_DOUBLE_EQ(Rate("£"), 1.25);
}

TEST_F(SetupWindows, BudgetSavesRefuseWhatIsNoBudget) {
  // The dialog: a text that is no amount, or one below zero, keeps it open.
  struct Case {
    const char* text;
    bool accepted;
  };
  // Unlike a rate, a budget may be zero, and an empty box counts as zero. A point alone is no
  // number, and a value below zero is refused down to the smallest step.
  for (const Case& c : {Case{"12abc,5", false}, Case{"-5", false}, Case{"-0.0001", false},
                        Case{".", false}, Case{"0", true}, Case{"", true}, Case{"12.5", true}}) {
    SCOPED_TRACE(c.text);
    prompt->Clear();
    TfrmItemSetup d;
    d.show();
    // Goes around the key filter, which would not let a minus or letters in.
    d.txtAmt->setText(QLatin1String(c.text));
    Click(d.btnOK);
    EXPECT_EQ(d.isVisible(), !c.accepted);
    EXPECT_EQ(d.Cancelled, !c.accepted);
    EXPECT_EQ(prompt->Texts(),
              c.accepted ? QStringList{} : QStringList{"Please set a proper budget amount."});
    if (!c.accepted) {
      EXPECT_EQ(d.focusWidget(), d.txtAmt);
    }
  }
  // The store: no negative budget and no rate at or below zero is ever written.
  const TItemTable payees = ItemTable(TItemKind::Payee);
  prompt->Clear();
  // From here the store routines are called without a dialog, so the refusals must come from their
  // own checks.
  EXPECT_FALSE(ShowRefusal(
      InsertItem(payees.table, payees.nameColumn, "Rent", "", Money::Parse("-5"), true)));
  EXPECT_EQ(Count("tbPayee", "PayeeName='Rent'"), 0);
  ASSERT_TRUE(InsertItem(payees.table, payees.nameColumn, "Rent", "", Money::Parse("5"), true));
  EXPECT_FALSE(ShowRefusal(
      UpdateItem(payees.table, payees.nameColumn, "Rent", "", Money::Parse("-1"), true, "Rent")));
  // The budget of 5 is stored as 50000 ten-thousandths, and the refused update to -1 has left it
  // as it was.
  EXPECT_EQ(Count("tbPayee", "PayeeName='Rent' AND Amt=50000"), 1);
  // Each rate is tried as a new currency and as an edit of the base currency, which makes six
  // refusals from three rates.
  for (const char* rate : {"-0.8", "0", "-1e3"}) {
    EXPECT_FALSE(ShowRefusal(SaveCurrency(TDetailsMode::New, QLatin1String(rate), "NEG", "n", "")))
        << rate;
    EXPECT_FALSE(
        ShowRefusal(SaveCurrency(TDetailsMode::Edit, QLatin1String(rate), "USD", "$", "USD")))
        << rate;
  }
  EXPECT_EQ(Count("tbCurrency", "InternationalCurrencySymbol='NEG'"), 0);
  EXPECT_EQ(Count("tbCurrency", "CurrencyRate<=0"), 0);
  // Two budget messages, from the insert and the update, then six for the rates.
  EXPECT_EQ(prompt->Texts(),
            QStringList({"Please set a proper budget amount.", "Please set a proper budget amount.",
                         "Please set proper currency rate.", "Please set proper currency rate.",
                         "Please set proper currency rate.", "Please set proper currency rate.",
                         "Please set proper currency rate.", "Please set proper currency rate."}));
}

TEST_F(SetupWindows, CurrencyListNewEditAndRefusals) {
  AddCurrency("B$", "BBB", 1.25);
  TfrmCurrencyEdit w;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Currency list");
  ExpectListBox(w.lstItems, {"Currency Symbol", "International Symbol", "Rate", "Base Currency",
                             "Last Updated"});
  ExpectControls(&w, {{"btnSetBaseCurrency", "Set as Base currency",
                       "Set the currency as the base currency for your transactions"},
                      {"btnNew", "New", "Create a New currency"},
                      {"btnEdit", "Edit", "Edit the current selected currency from the list"},
                      {"btnDelete", "Delete", "Delete the current selected currency"},
                      {"btnClose", "Close", "Close this window"}});
  // The base currency stands first and carries the Y. Both rows end in an empty date.
  EXPECT_EQ(Rows(w.lstItems), QStringList({"$|USD|1|Y|", "B$|BBB|1.25||"}));

  // New, with the base currency selected: the rate box stays enabled.
  PickRow(w.lstItems, "$");
  // Carries the state of the rate box out of the handlers. The expected value alternates from one
  // dialog to the next, true, false, true, so a handler that did not run would leave the old value
  // and fail the check.
  bool rateEnabled = false;
  WhenModal<TfrmCurrencyItemEdit>([&](TfrmCurrencyItemEdit* d) {
    rateEnabled = d->txtCurrencyRate->isEnabled();
    EXPECT_EQ(d->txtCurrencySymbol->text(), "");
    TypeInto(d->txtCurrencySymbol, "€");
    TypeInto(d->txtIntCurrencySymbol, "eur");
    // The second point is dropped while typing, so 0.92 is stored.
    TypeInto(d->txtCurrencyRate, "0.9.2");
    Click(d->btnSave);
  });
  Click(w.btnNew);
  EXPECT_TRUE(rateEnabled);
  EXPECT_EQ(prompt->Texts(), QStringList{"Currency Saved."});
  const QString today = QDate::currentDate().toString("dd/MM/yyyy");
  EXPECT_EQ(Rows(w.lstItems), QStringList({"$|USD|1|Y|", "B$|BBB|1.25||", "€|EUR|0.92||" + today}));
  // Saving reloads the list without a selection, which is why a row is picked again before each
  // further action.
  EXPECT_TRUE(w.lstItems->selectedItems().isEmpty());

  // Editing the base currency: announced, rate locked; Cancel saves nothing.
  prompt->Clear();
  PickRow(w.lstItems, "$");
  WhenModal<TfrmCurrencyItemEdit>([&](TfrmCurrencyItemEdit* d) {
    rateEnabled = d->txtCurrencyRate->isEnabled();
    EXPECT_EQ(d->txtIntCurrencySymbol->text(), "USD");
    EXPECT_EQ(d->txtCurrencyRate->text(), "1");
    Click(d->btnCancel);
  });
  Click(w.btnEdit);
  EXPECT_FALSE(rateEnabled);
  // The announcement stands alone: no "Currency Saved." follows, because the dialog was cancelled.
  EXPECT_EQ(prompt->Texts(), QStringList{"This is the base currency that you will be editing."});

  // Editing another currency by double-click.
  prompt->Clear();
  const auto b = w.lstItems->findItems("B$", kExact, 0).first();
  WhenModal<TfrmCurrencyItemEdit>([&](TfrmCurrencyItemEdit* d) {
    rateEnabled = d->txtCurrencyRate->isEnabled();
    // Selects the old rate so that typing replaces it instead of adding to it.
    d->txtCurrencyRate->selectAll();
    TypeInto(d->txtCurrencyRate, "1.5");
    Click(d->btnSave);
  });
  PickRow(w.lstItems, "B$");
  QTest::mouseDClick(w.lstItems->viewport(), Qt::LeftButton, Qt::NoModifier,
                     w.lstItems->visualItemRect(b).center());
  EXPECT_TRUE(rateEnabled);
  EXPECT_EQ(prompt->Texts(), QStringList{"Currency Saved."});
  EXPECT_DOUBLE_EQ(Rate("B$"), 1.5);

  // The base currency can be neither deleted nor set as base again.
  prompt->Clear();
  PickRow(w.lstItems, "$");
  // The question comes before the check for the base currency, so Yes has to be queued even though
  // the delete is then refused.
  prompt->AnswerYes();
  Click(w.btnDelete);
  PickRow(w.lstItems, "$");
  Click(w.btnSetBaseCurrency);
  // Setting the base currency as base again is refused at once, without the question or the
  // recommendation.
  EXPECT_EQ(prompt->Texts(), QStringList({"Delete $?", "Cannot delete base currency.",
                                          "Currency is already set as base currency."}));
  EXPECT_EQ(Count("tbCurrency", "IsBaseCurrency=1"), 1);

  // Deleting another: No keeps it, Yes removes it.
  prompt->Clear();
  PickRow(w.lstItems, "€");
  prompt->AnswerNo();
  Click(w.btnDelete);
  EXPECT_EQ(Count("tbCurrency"), 3);
  PickRow(w.lstItems, "€");
  prompt->AnswerYes();
  Click(w.btnDelete);
  // No leaves the question as the only message; Yes is followed by the confirmation.
  EXPECT_EQ(prompt->Texts(), QStringList({"Delete €?", "Delete €?", "Currency deleted."}));
  // The edit made above has stamped B$ with today's date; the base currency, whose edit was
  // cancelled, still has none.
  EXPECT_EQ(Rows(w.lstItems), QStringList({"$|USD|1|Y|", "B$|BBB|1.5||" + today}));

  // Nothing selected: nothing asked.
  prompt->Clear();
  for (QPushButton* b : {w.btnEdit, w.btnDelete, w.btnSetBaseCurrency}) Click(b);
  EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(SetupWindows, ChangeOfBaseAsksRecommendsAndRescales) {
  AddCurrency("B$", "BBB", 1.25);
  AddCurrency("C$", "CCC", 0.8);
  TfrmCurrencyEdit w;
  w.show();

  // Cancel at the recommendation changes nothing.
  PickRow(w.lstItems, "B$");
  // Answers are used up in order, one for each dialog: the plain question first, then the
  // recommendation.
  prompt->dialogAnswers = {"Yes", "Cancel"};
  Click(w.btnSetBaseCurrency);
  EXPECT_DOUBLE_EQ(Rate("B$"), 1.25);
  // Has to stop the test if a message is missing, because both entries are read by index below.
  ASSERT_EQ(prompt->shown.size(), 2u);
  EXPECT_EQ(prompt->shown[0].text, "Set B$ as base currency?");
  // A reference into the prompt's list, so all its fields are read before the prompt is cleared.
  const TShownMessage& rec = prompt->shown[1];
  EXPECT_EQ(rec.caption, "Recommendation");
  EXPECT_EQ(rec.text,
            "It is recommended to take a backup,\nbefore you set another currency as "
            "base currency.\nPress cancel and take a backup if you have not already done so.");
  EXPECT_EQ(rec.detail, "Rounding of values may occur when changing from a currency to another.");
  EXPECT_EQ(rec.icon, TIconKind::Warning);
  EXPECT_EQ(rec.left, "Continue");
  EXPECT_EQ(rec.right, "Cancel");
  EXPECT_EQ(rec.bottom, "Make sure you have set the proper Currency Rates");

  prompt->Clear();
  PickRow(w.lstItems, "B$");
  prompt->dialogAnswers = {"Yes", "Continue"};
  Click(w.btnSetBaseCurrency);
  EXPECT_EQ(prompt->Texts().last(), "Currency B$ set as base currency.");
  // The new base moves to the top. The others are divided by 1.25, so $ gets 1 / 1.25 = 0.8 and C$
  // gets 0.8 / 1.25 = 0.64. The date column stays empty, as a change of base does not count as an
  // update by hand.
  EXPECT_EQ(Rows(w.lstItems), QStringList({"B$|BBB|1|Y|", "$|USD|0.8||", "C$|CCC|0.64||"}));
}

TEST_F(SetupWindows, FailingChangeOfBaseIsReportedAndChangesNothing) {
  AddCurrency("B$", "BBB", 1.25);
  InsertTransaction(Entry("Cash", kDay, "-10"));
  // Makes the update of the transactions fail inside the database, so the window meets an error it
  // cannot foresee.
  DM().Exec(
      "CREATE TEMP TRIGGER tFail BEFORE UPDATE OF CurrencyRate ON tbTransactions "
      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  // Stands in for the transaction that surrounds the window when it is run as a command. It is
  // committed after the failure, so that a partial change would be kept and be seen.
  TStoreTransaction tx;
  TfrmCurrencyEdit w;
  w.show();
  PickRow(w.lstItems, "B$");
  prompt->dialogAnswers = {"Yes", "Continue"};
  Click(w.btnSetBaseCurrency);
  EXPECT_TRUE(w.isVisible());
  ASSERT_FALSE(prompt->shown.empty());
  EXPECT_EQ(prompt->shown.back().text, "An error has occured, please re-try");
  // The database's own message goes into the detail, beneath a general text for the user.
  EXPECT_EQ(prompt->shown.back().detail, "disk says no");
  tx.Commit();
  EXPECT_DOUBLE_EQ(Rate("B$"), 1.25);
  EXPECT_DOUBLE_EQ(Rate("$"), 1.0);
  EXPECT_EQ(Count("tbCurrency", "IsBaseCurrency=1 AND CurrencySymbol='$'"), 1);
  // The transaction still has the rate it was entered with, that of the old base currency.
  EXPECT_EQ(Count("tbTransactions", "CurrencyRate=1"), 1);
}

// RunCurrencyList opens the store transaction, runs the window inside it and ends it when the
// window closes. The saved rate is read after that, which shows that the end was a commit and not
// a rollback.
TEST_F(SetupWindows, RunCurrencyListCommitsWhenTheWindowCloses) {
  WhenModal<TfrmCurrencyEdit>([](TfrmCurrencyEdit* w) {
    EXPECT_TRUE(DM().InStoreTransaction());
    // Set up inside the outer handler, since the list has to be open before its New button can
    // bring up the details dialog.
    WhenModal<TfrmCurrencyItemEdit>([](TfrmCurrencyItemEdit* d) {
      TypeInto(d->txtCurrencySymbol, "£");
      TypeInto(d->txtIntCurrencySymbol, "gbp");
      TypeInto(d->txtCurrencyRate, "0.8");
      Click(d->btnSave);
    });
    Click(w->btnNew);
    Click(w->btnClose);
  });
  RunCurrencyList(nullptr);
  EXPECT_FALSE(DM().InStoreTransaction());
  EXPECT_DOUBLE_EQ(Rate("£"), 0.8);
}

// ---------------------------------------------------------------- accounts

TEST_F(SetupWindows, AccountDialogListsAndChecks) {
  // Added in the reverse of the order expected in the combo box, so the order of insertion alone
  // cannot satisfy the check.
  AddCurrency("€", "EUR", 0.9);
  AddCurrency("A$", "AUD", 1.5);
  TfrmAccountEdit dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Account Setup");
  EXPECT_EQ(dlg.focusWidget(), dlg.txtAccountDescription);
  EXPECT_EQ(dlg.txtAccountDescription->maxLength(), 75);
  ExpectControls(&dlg, {{"GroupBox1", "Account Details", ""},
                        {"txtAccountDescription", "", "Enter an account name"},
                        {"cmbAccountType", "", "Choose the type of the account"},
                        {"cmbAccountCurrency", "", "Choose a currency for the account"},
                        {"btnSave", "Save", "Save the enter details"},
                        {"btnCancel", "Cancel", "Cancel the entered details"}});
  EXPECT_EQ(
      Entries(dlg.cmbAccountType),
      QStringList({"Asset", "Bank", "Cash", "Checking", "Credit Card", "Employee Stock Option",
                   "Home", "Investment", "Liability", "Line of Credit", "Loan", "Mortgage", "Other",
                   "Retirement", "Savings", "Vehicle", "Watch"}));
  EXPECT_EQ(Entries(dlg.cmbAccountCurrency), QStringList({"$", "A$", "€"}));  // base first
  // Neither box has a preset choice, so an account cannot get a type or a currency that nobody
  // picked.
  EXPECT_EQ(dlg.cmbAccountType->currentIndex(), -1);
  EXPECT_EQ(dlg.cmbAccountCurrency->currentIndex(), -1);

  // The checks run in order, name first and then currency, and each refusal moves the focus to the
  // field it complains about.
  Click(dlg.btnSave);
  EXPECT_EQ(dlg.focusWidget(), dlg.txtAccountDescription);
  TypeInto(dlg.txtAccountDescription, "Holiday");
  Click(dlg.btnSave);
  EXPECT_EQ(dlg.focusWidget(), dlg.cmbAccountCurrency);
  EXPECT_EQ(prompt->Texts(),
            QStringList({"Please set proper account name.", "Please set proper currency."}));
  EXPECT_TRUE(dlg.isVisible());
  Choose(dlg.cmbAccountCurrency, "€");
  // Opened by itself, the dialog closes without a type. Opened from the account list, the same
  // click is refused with the message for incomplete details.
  Click(dlg.btnSave);  // the type is not tested here
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(dlg.Cancelled);
}

TEST_F(SetupWindows, AccountListNewEditAndCloseBox) {
  // Inserted by direct SQL, because "Boat" is not among the types the dialog offers.
  DM().Exec(
      "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) "
      "VALUES ('Boat fund', 'Boat', 1)");
  TfrmAccountSetup w;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Account Setup");
  ExpectListBox(w.lstItems, {"Account Description", "Category", "Currency"});
  ExpectControls(&w, {{"btnNew", "New", "Create a new account"},
                      {"btnEdit", "Edit", "Edit the account select from the list"},
                      {"btnDelete", "Delete", "Delete the account select from the list"},
                      {"btnClose", "Close", "Close this window"}});
  EXPECT_EQ(Rows(w.lstItems),
            QStringList({"Boat fund|Boat|$", "Cash|Cash|$", "Savings|Savings|$"}));

  WhenModal<TfrmAccountEdit>([](TfrmAccountEdit* d) {
    TypeInto(d->txtAccountDescription, "O'Neil's \"100%\" Kasse");
    Choose(d->cmbAccountType, "Credit Card");
    Choose(d->cmbAccountCurrency, "$");
    Click(d->btnSave);
  });
  Click(w.btnNew);
  EXPECT_EQ(prompt->Texts(), QStringList{"Account Saved."});
  EXPECT_TRUE(w.lstItems->findItems("O'Neil's \"100%\" Kasse", kExact).size() == 1);

  // A stored type outside the list opens with no type; saving it is refused.
  prompt->Clear();
  PickRow(w.lstItems, "Boat fund");
  // Starts at 0, so the -1 checked later proves that the handler ran and found no type selected.
  int typeIndex = 0;
  WhenModal<TfrmAccountEdit>([&](TfrmAccountEdit* d) {
    typeIndex = d->cmbAccountType->currentIndex();
    EXPECT_EQ(d->cmbAccountCurrency->currentText(), "$");
    Click(d->btnSave);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->cmbAccountType);
    // The refused save has left the dialog open, and it has to be closed here or the click on Edit
    // would not return.
    Click(d->btnCancel);
  });
  Click(w.btnEdit);
  EXPECT_EQ(typeIndex, -1);
  EXPECT_EQ(prompt->Texts(), QStringList{"You have not entered all account details."});
  EXPECT_EQ(Count("tbAccount", "RecordDescription='Boat'"), 1);

  // The close box saves what the dialog holds; Cancel does not.
  prompt->Clear();
  PickRow(w.lstItems, "Cash");
  WhenModal<TfrmAccountEdit>([](TfrmAccountEdit* d) {
    d->txtAccountDescription->selectAll();
    TypeInto(d->txtAccountDescription, "Wallet");
    // Closing the window by its close box takes the same path as Save, unlike the Cancel button.
    d->close();
  });
  Click(w.btnEdit);
  PickRow(w.lstItems, "Savings");
  WhenModal<TfrmAccountEdit>([](TfrmAccountEdit* d) {
    d->txtAccountDescription->selectAll();
    TypeInto(d->txtAccountDescription, "Not saved");
    Click(d->btnCancel);
  });
  Click(w.btnEdit);
  // One message for two edits: the one ended by the close box was saved, the cancelled one was
  // not.
  EXPECT_EQ(prompt->Texts(), QStringList{"Account Saved."});
  // The list is sorted by name, so the renamed Cash account moves to the end as Wallet. Its type
  // is still Cash.
  EXPECT_EQ(Rows(w.lstItems),
            QStringList({"Boat fund|Boat|$", "O'Neil's \"100%\" Kasse|Credit Card|$",
                         "Savings|Savings|$", "Wallet|Cash|$"}));
}

// A save the store refuses keeps the details dialog open with what was typed
// and the focus on the field at fault; mended, it saves and closes.
TEST_F(SetupWindows, RefusedSavesKeepTheDialogOpenWithWhatWasTyped) {
  // A currency without its international symbol.
  TfrmCurrencyEdit currencies;
  currencies.show();
  // Both attempts happen in one handler, because the refused save keeps the same dialog open. The
  // second click closes it and lets the click on New return.
  WhenModal<TfrmCurrencyItemEdit>([this](TfrmCurrencyItemEdit* d) {
    TypeInto(d->txtCurrencySymbol, "£");
    TypeInto(d->txtCurrencyRate, "0.8");
    Click(d->btnSave);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->txtCurrencySymbol->text(), "£");
    EXPECT_EQ(d->txtCurrencyRate->text(), "0.8");
    EXPECT_EQ(d->focusWidget(), d->txtIntCurrencySymbol);
    // Read while the dialog is still open: the base currency is the only row, so the refusal has
    // stored nothing.
    EXPECT_EQ(Count("tbCurrency"), 1);
    TypeInto(d->txtIntCurrencySymbol, "gbp");
    Click(d->btnSave);
  });
  Click(currencies.btnNew);
  EXPECT_EQ(prompt->Texts(),
            QStringList({"You cannot have an empty currency symbol.", "Currency Saved."}));
  EXPECT_DOUBLE_EQ(Rate("£"), 0.8);

  // An account without a type, by Save and by the close box.
  prompt->Clear();
  TfrmAccountSetup accounts;
  accounts.show();
  WhenModal<TfrmAccountEdit>([this](TfrmAccountEdit* d) {
    TypeInto(d->txtAccountDescription, "Travel");
    Choose(d->cmbAccountCurrency, "$");
    Click(d->btnSave);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->cmbAccountType);
    // The close box saves too, so it is refused in the same way and the window stays open with its
    // contents.
    d->close();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->txtAccountDescription->text(), "Travel");
    EXPECT_EQ(d->cmbAccountCurrency->currentText(), "$");
    EXPECT_EQ(Count("tbAccount", "AccountDescription='Travel'"), 0);
    Choose(d->cmbAccountType, "Bank");
    // Now that a type is chosen, closing saves the account and the dialog goes away.
    d->close();
  });
  Click(accounts.btnNew);
  EXPECT_EQ(prompt->Texts(),
            QStringList({"You have not entered all account details.",
                         "You have not entered all account details.", "Account Saved."}));
  EXPECT_EQ(Count("tbAccount", "AccountDescription='Travel' AND RecordDescription='Bank'"), 1);

  // A payee whose name exists, with a budget typed.
  prompt->Clear();
  ASSERT_TRUE(InsertItem(TItemKind::Payee, "Grocer", "", Money(), true));
  TfrmEditForm payees(TItemKind::Payee);
  payees.show();
  WhenModal<TfrmItemSetup>([this](TfrmItemSetup* d) {
    // Differs from the stored name in case only, which counts as the same item.
    TypeInto(d->edtName, "grocer");
    // The box opens with 0, which would otherwise stay in front of the typed digits.
    d->txtAmt->clear();
    TypeInto(d->txtAmt, "40");
    Choose(d->cmbFrequency, "Weekly");
    Click(d->btnOK);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->edtName);
    EXPECT_EQ(d->txtAmt->text(), "40");
    EXPECT_EQ(d->cmbFrequency->currentText(), "Weekly");
    d->edtName->selectAll();
    TypeInto(d->edtName, "Greengrocer");
    Click(d->btnOK);
  });
  Click(payees.btnNew);
  EXPECT_EQ(prompt->Texts(), QStringList{"Item already exists."});
  EXPECT_EQ(payees.NewItemName, "Greengrocer");
  // The type is Income because a new item starts that way and the handler did not touch the
  // choice.
  EXPECT_TRUE(Rows(payees.lstItems).contains("Greengrocer|Income|40|Weekly"));
}

TEST_F(SetupWindows, AccountDeleteAsksTwiceThenCascades) {
  const std::int32_t savings = 2;
  // The transfer writes a row in each account, and the entry below adds a third row that belongs
  // to Savings alone.
  InsertTransaction(Transfer("Cash", savings, kDay, "10"));
  InsertTransaction(Entry("Savings", kDay, "5"));
  TfrmAccountSetup w;
  w.show();
  const QString first =
      "Are you sure you want to delete an Account, all transactions linked to the account will be "
      "deleted as well. Transfers linked to the account will also be removed.";
  // The cases share one window and one book, so the one that really deletes the account has to
  // come last.
  struct Case {
    QStringList answers;
    bool deleted;
  } cases[] = {{{"No"}, false}, {{"Yes", "No"}, false}, {{"Yes", "Yes"}, true}};
  for (const auto& c : cases) {
    prompt->Clear();
    PickRow(w.lstItems, "Cash");
    prompt->dialogAnswers.assign(c.answers.begin(), c.answers.end());
    Click(w.btnDelete);
    QStringList expected{first};
    // The second question is asked only after a Yes to the first, and "Account deleted." follows
    // only a Yes to both.
    if (c.answers.size() > 1) expected << "Delete Cash?";
    if (c.deleted) expected << "Account deleted.";
    EXPECT_EQ(prompt->Texts(), expected);
    EXPECT_EQ(w.lstItems->findItems("Cash", kExact).isEmpty(), c.deleted);
    // A refresh (after the second question) leaves nothing selected.
    EXPECT_EQ(w.lstItems->selectedItems().isEmpty(), c.answers.size() > 1);
  }
  // Both sides of the transfer are gone and the entry of 5 is left. Had the partner row stayed,
  // Savings would show 15.
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(CurrentBalance(savings), Money::Parse("5"));
}

TEST_F(SetupWindows, RunAccountSetupReselectsTheRenamedAccount) {
  // The cases build on one another: the first renames Savings to Rainy Day, the second and fourth
  // refer to it by that name, and the fourth deletes it.
  struct Case {
    const char* name;
    QString selected;
    std::function<void(TfrmAccountSetup*)> act;
    QString expected;
  } cases[] = {
      {"renamed", "Savings",
       [](TfrmAccountSetup* w) {
         PickRow(w->lstItems, "Savings");
         WhenModal<TfrmAccountEdit>([](TfrmAccountEdit* d) {
           d->txtAccountDescription->selectAll();
           TypeInto(d->txtAccountDescription, "Rainy Day");
           Click(d->btnSave);
         });
         Click(w->btnEdit);
       },
       "Rainy Day"},
      {"untouched", "Rainy Day", [](TfrmAccountSetup*) {}, "Rainy Day"},
      {"none selected", "", [](TfrmAccountSetup*) {}, ""},
      {"deleted", "Rainy Day",
       [this](TfrmAccountSetup* w) {
         PickRow(w->lstItems, "Rainy Day");
         prompt->dialogAnswers = {"Yes", "Yes"};
         Click(w->btnDelete);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WhenModal<TfrmAccountSetup>([&](TfrmAccountSetup* w) {
      EXPECT_TRUE(DM().InStoreTransaction());
      c.act(w);
      Click(w->btnClose);
    });
    // The second argument is the account selected before the window opens, and the result is the
    // name to select afterwards. It follows a rename and is empty once the account has been
    // deleted.
    EXPECT_EQ(RunAccountSetup(nullptr, c.selected), c.expected);
    EXPECT_FALSE(DM().InStoreTransaction());
  }
  // Only Cash is left, since the last case deleted the renamed account.
  EXPECT_EQ(AccountList().size(), 1u);
}

// ---------------------------------------------------------------- payees and categories

TEST_F(SetupWindows, ItemDialogStartsAsIncomeWithZeroAndFiltersTheAmount) {
  // Set by the handler to prove that the dialog came up. It is compared with nullptr only and not
  // followed, as the dialog has ended by then.
  TfrmItemSetup* seen = nullptr;
  WhenModal<TfrmItemSetup>([&](TfrmItemSetup* d) {
    seen = d;
    EXPECT_EQ(d->windowTitle(), "New Item");
    EXPECT_EQ(d->lblTitle->text(), "  Enter a new item description");
    EXPECT_EQ(d->focusWidget(), d->edtName);
    EXPECT_TRUE(d->rbIncome->isChecked());
    EXPECT_EQ(d->txtAmt->text(), "0");
    // The starting frequency is an empty text, which matches no entry. The blank entry at the top
    // of the list is a text of one space.
    EXPECT_EQ(d->cmbFrequency->currentIndex(), -1);
    EXPECT_EQ(Entries(d->cmbFrequency),
              QStringList({" ", "Daily", "Weekly", "2 Weeks", "4 Weeks", "Monthly", "2 Months",
                           "3 Months", "4 Months", "6 Months", "Yearly", "2 Years"}));
    EXPECT_EQ(d->edtName->maxLength(), 75);
    EXPECT_EQ(d->txtAmt->maxLength(), 10);
    ExpectControls(
        d,
        {{"edtName", "", "Enter the item description"},
         {"rbExpense", "Expense",
          "Is this item an expense or income item. You can ommit this if you are not sure."},
         {"rbIncome", "Income",
          "Is this item an expense or income item. You can ommit this if you are not sure."},
         {"txtAmt", "",
          "Budget\nHow much do you want to spend? You need to set the Spending frequency as well."},
         {"cmbFrequency", "", "What is the frequency of the Spending Amount you have set?"},
         {"btnOK", "Ok", "Save changes"},
         {"btnCancel", "Cancel", "Cancel changes"}});
    TypeInto(d->edtName, "Rent");
    Click(d->rbExpense);
    d->txtAmt->clear();
    // The x and the second point are dropped, so the box reads 12.50 and the result is 12.5.
    TypeInto(d->txtAmt, "1x2.5.0");
    Choose(d->cmbFrequency, "Monthly");
    Click(d->btnOK);
  });
  const TMyResult r =
      EditItemDetails(nullptr, "New Item", "Enter a new item description", "", "", Money(), false);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(r.Name, "Rent");
  EXPECT_TRUE(r.Expense);
  EXPECT_EQ(r.Amount, Money::Parse("12.5"));
  EXPECT_EQ(r.Frequency, "Monthly");

  // Ok with an empty amount box reads 0.
  WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
    // The dialog was opened with an amount of 3, so a result of zero shows that the emptied box is
    // read and the starting value is not used again.
    d->txtAmt->clear();
    Click(d->btnOK);
  });
  EXPECT_EQ(EditItemDetails(nullptr, "c", "p", "x", "Weekly", Money::Parse("3"), true).Amount,
            Money());
}

TEST_F(SetupWindows, ItemListNewAndDuplicates) {
  TfrmEditForm w(TItemKind::Payee);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Edit Payee");
  ExpectListBox(w.lstItems, {"Description", "Type", "Amount", "Frequency"});
  ExpectControls(&w, {{"GroupBox1", "Setup", ""},
                      {"btnMove", "Move", "Move an item to another"},
                      {"btnNew", "New", "Create a New item"},
                      {"btnRename", "Edit", "Edit the item currently selected"},
                      {"btnDelete", "Delete", "Delete the item currently selected"},
                      {"btnClose", "Close", "Close this window"}});

  // Cancelling "New Item" leaves the name empty, which the insert refuses.
  WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
    TypeInto(d->edtName, "Typed then cancelled");
    Click(d->btnCancel);
  });
  Click(w.btnNew);
  // Cancel hands back the starting values, here an empty name, and the window still tries to
  // insert them. Hence a message although the user only cancelled.
  EXPECT_EQ(prompt->Texts(), QStringList{"Enter item description please."});
  EXPECT_EQ(w.NewItemName, "");
  EXPECT_EQ(Count("tbPayee"), 1);

  // A refused name keeps the dialog open with it; Cancel then leaves as above.
  struct Case {
    QString typed;
    QStringList messages;
    int payees;
  } cases[] = {{"Grocer", {}, 2},
               {"GROCER", {"Item already exists.", "Enter item description please."}, 2},
               {"Zoë", {}, 3},
               {"ZOË", {"Item already exists.", "Enter item description please."}, 3}};
  for (const auto& c : cases) {
    prompt->Clear();
    const bool refused = !c.messages.isEmpty();
    WhenModal<TfrmItemSetup>([&](TfrmItemSetup* d) {
      TypeInto(d->edtName, c.typed);
      Click(d->btnOK);
      EXPECT_EQ(d->isVisible(), refused);
      // An accepted name has closed the dialog already; only a refused one needs the further
      // checks and a Cancel.
      if (!refused) return;
      EXPECT_EQ(d->edtName->text(), c.typed);
      EXPECT_EQ(d->focusWidget(), d->edtName);
      Click(d->btnCancel);
    });
    Click(w.btnNew);
    EXPECT_EQ(prompt->Texts(), c.messages) << c.typed.toStdString();
    // NewItemName holds the name that was stored, and is empty again after an attempt that stored
    // nothing.
    EXPECT_EQ(w.NewItemName, refused ? QString() : c.typed);
    EXPECT_EQ(Count("tbPayee"), c.payees);
  }
  EXPECT_EQ(Rows(w.lstItems), QStringList({"Grocer|Income|0| ", "Zoë|Income|0| "}));

  // A "." alone is no amount: Ok refuses it and the dialog stays open; after
  // Cancel nothing is stored.
  prompt->Clear();
  // Recorded in the handler and checked outside it, so the check also fails if the dialog did not
  // come up.
  bool stayedOpen = false;
  WhenModal<TfrmItemSetup>([&](TfrmItemSetup* d) {
    TypeInto(d->edtName, "Dot");
    d->txtAmt->clear();
    TypeInto(d->txtAmt, ".");
    Click(d->btnOK);
    stayedOpen = d->isVisible();
    Click(d->btnCancel);
  });
  Click(w.btnNew);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(prompt->Texts(),
            QStringList({"Please set a proper budget amount.", "Enter item description please."}));
  EXPECT_EQ(Count("tbPayee"), 3);
  EXPECT_TRUE(w.isVisible());

  // Edit, Delete and Move need a selected row.
  prompt->Clear();
  // With no row selected each button explains what it needs, whereas the currency window stays
  // silent in the same case.
  for (QPushButton* b : {w.btnRename, w.btnDelete, w.btnMove}) Click(b);
  EXPECT_EQ(prompt->Texts(),
            QStringList({"No item selected. Select an item to rename.",
                         "No item selected. Select an item to delete.",
                         "No item selected. Select an item to move to another category/payee."}));
}

// A cancelled edit still runs the update, with the values the dialog started with. For "Odd" these
// are not quite the stored ones: the dialog knows two types, so Other comes back as Income, and
// the empty frequency comes back as one blank. "Rent" fits the dialog and stays the same.
TEST_F(SetupWindows, CancelledEditWritesBackTheStartingValues) {
  DM().Exec(
      "INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency) "
      "VALUES ('Odd', 'Other', 500000, ''), ('Rent', 'Expense', 3000000, 'Monthly')");
  TfrmEditForm w(TItemKind::Category);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Edit Category");
  EXPECT_EQ(Rows(w.lstItems), QStringList({"Rent|Expense|300|Monthly", "Odd|Other|50| "}));
  struct Case {
    QString row;
    bool expense;
    QString frequency;
    QString after;
  } cases[] = {{"Odd", false, " ", "Odd|Income|50| "},
               {"Rent", true, "Monthly", "Rent|Expense|300|Monthly"}};
  for (const auto& c : cases) {
    PickRow(w.lstItems, c.row);
    WhenModal<TfrmItemSetup>([&](TfrmItemSetup* d) {
      EXPECT_EQ(d->windowTitle(), "Edit Category");
      EXPECT_EQ(d->lblTitle->text(), "  Edit the item description");
      EXPECT_EQ(d->edtName->text(), c.row);
      EXPECT_EQ(d->rbExpense->isChecked(), c.expense);
      EXPECT_EQ(d->cmbFrequency->currentText(), c.frequency);
      // Typed only to be thrown away: the new name must not appear in the list after Cancel.
      d->edtName->clear();
      TypeInto(d->edtName, "changed");
      Click(d->btnCancel);
    });
    Click(w.btnRename);
    EXPECT_TRUE(Rows(w.lstItems).contains(c.after)) << c.after.toStdString();
  }
  // Read from the table itself, because the list shows an empty frequency and a blank one alike.
  EXPECT_EQ(DM().Db()
                .execAndGet("SELECT Frequency FROM tbCategory WHERE CategoryDescription='Odd'")
                .getString(),
            " ");

  // A real edit renames every row of that name and keeps its transactions.
  InsertTransaction(Entry("Cash", kDay, "-1", "", "Rent"));
  PickRow(w.lstItems, "Rent");
  WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
    d->edtName->selectAll();
    TypeInto(d->edtName, "Housing");
    Choose(d->cmbFrequency, "Yearly");
    Click(d->btnOK);
  });
  Click(w.btnRename);
  EXPECT_TRUE(Rows(w.lstItems).contains("Housing|Expense|300|Yearly"));
  // The transaction has an empty payee, so asking for the usual category of that payee finds it
  // under the new name.
  EXPECT_EQ(UsualCategory(""), "Housing");
}

TEST_F(SetupWindows, DeleteSaysHowManyTransactionsAndKeepsThem) {
  InsertItem("tbPayee", "PayeeName", "Grocer", "", Money(), true);
  InsertItem("tbPayee", "PayeeName", "Unused", "", Money(), true);
  InsertTransaction(Entry("Cash", kDay, "-10", "Grocer"));
  InsertTransaction(Entry("Cash", kDay, "-5", "Grocer"));
  TfrmEditForm w(TItemKind::Payee);
  w.show();
  PickRow(w.lstItems, "Grocer");
  prompt->AnswerNo();
  Click(w.btnDelete);
  // The two payees and the row with the empty name are all still there after No.
  EXPECT_EQ(Count("tbPayee"), 3);
  PickRow(w.lstItems, "Grocer");
  prompt->AnswerYes();
  Click(w.btnDelete);
  PickRow(w.lstItems, "Unused");
  prompt->AnswerYes();
  Click(w.btnDelete);
  const QString question =
      "Delete?\n2 transactions use this payee; they will be kept with an empty payee.";
  // The line about transactions appears only for a payee in use; for the unused one the bare
  // question is asked.
  EXPECT_EQ(prompt->Texts(), QStringList({question, question, "Delete?"}));
  // The row with the empty name remains in the table but is not listed, so the list is empty.
  EXPECT_EQ(w.lstItems->topLevelItemCount(), 0);
  const auto rows = LoadAccountRows(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].PayeeName, "");
}

TEST_F(SetupWindows, MoveRefusesTheSameItemThenMovesAndOffersTheDelete) {
  for (const char* n : {"Old", "New", "Other"})
    InsertItem("tbCategory", "CategoryDescription", n, "", Money(), true);
  InsertTransaction(Entry("Cash", kDay, "-1", "", "Old"));
  InsertTransaction(Entry("Cash", kDay, "-2", "", "Old"));
  // A second row whose name differs only in case is the same item by name.
  DM().Exec("UPDATE tbCategory SET CategoryDescription='OTHER' WHERE CategoryDescription='Other'");
  InsertItem("tbCategory", "CategoryDescription", "Spare", "", Money(), true);
  // Renames Spare to "old", which gives two rows that differ only in case. InsertItem would refuse
  // such a name as a duplicate.
  UpdateItem("tbCategory", "CategoryDescription", "old", "", Money(), true, "Spare");

  TfrmEditForm w(TItemKind::Category);
  w.show();
  PickRow(w.lstItems, "Old");
  WhenModal<TfrmMove>([this](TfrmMove* m) {
    EXPECT_EQ(m->windowTitle(), "Move");
    EXPECT_EQ(m->GroupBox1->title(), "Move options for Category");
    EXPECT_EQ(m->lblMoveFrom->text(), "Old");
    EXPECT_EQ(m->cmbMoveTo->currentIndex(), -1);
    // The item itself is offered as a target, so the window has to refuse a move onto itself. It
    // does so without regard to case, as the choice of "old" shows.
    EXPECT_TRUE(Entries(m->cmbMoveTo).contains("Old"));
    ExpectControls(m, {{"lblMoveFrom", "", "The item that will be moved"},
                       {"cmbMoveTo", "", "Where do you want to move the item to..."},
                       {"btnMove", "Move", "Move the item"},
                       {"btnClose", "Close", "Close this window"}});
    // Nothing is chosen yet, which gives the first of the expected messages.
    Click(m->btnMove);
    Choose(m->cmbMoveTo, "Old");
    Click(m->btnMove);
    Choose(m->cmbMoveTo, "old");
    Click(m->btnMove);
    EXPECT_EQ(m->focusWidget(), m->cmbMoveTo);
    // Declining the move, then moving but keeping the emptied item.
    Choose(m->cmbMoveTo, "New");
    prompt->dialogAnswers = {"Cancel"};
    Click(m->btnMove);
    // Cancelling at the question leaves both transactions on the old item.
    EXPECT_EQ(ItemUseCount("tbCategory", "CategoryDescription", "Old"), 2);
    // The first answer confirms the move, the second declines to delete the emptied item. The
    // window then stays open and has to be closed by hand.
    prompt->dialogAnswers = {"Move", "No"};
    Click(m->btnMove);
    EXPECT_TRUE(m->isVisible());
    Click(m->btnClose);
  });
  Click(w.btnMove);
  const QString same = "Transactions are already in Old you cannot move them to the same section";
  EXPECT_EQ(
      prompt->Texts(),
      QStringList({"Select where you want to move the transactions.", same, same,
                   "Do you wish to move all transaction from Old to New?",
                   "Do you wish to move all transaction from Old to New?",
                   "The items have been moved and now Old is empty. Do you wish to delete Old?"}));
  EXPECT_EQ(ItemUseCount("tbCategory", "CategoryDescription", "New"), 2);
  EXPECT_TRUE(ItemExists("tbCategory", "CategoryDescription", "Old"));
  // Makes a copy, so the fields checked below do not depend on the prompt's list.
  const auto ask =
      *std::find_if(prompt->shown.begin(), prompt->shown.end(), [](const TShownMessage& m) {
        return m.text == "Do you wish to move all transaction from Old to New?";
      });
  EXPECT_EQ(ask.caption, "Move");
  EXPECT_EQ(ask.icon, TIconKind::Question);
  EXPECT_EQ(ask.left, "Move");
  EXPECT_EQ(ask.right, "Cancel");

  // Back from New to OTHER, deleting New: the window closes and the list is fresh.
  prompt->Clear();
  PickRow(w.lstItems, "New");
  bool closed = false;
  WhenModal<TfrmMove>([&](TfrmMove* m) {
    Choose(m->cmbMoveTo, "OTHER");
    prompt->dialogAnswers = {"Move", "Yes"};
    Click(m->btnMove);
    // Taken inside the handler, while the window object still exists. Deleting the emptied item
    // closes the window without a click on Close.
    closed = !m->isVisible();
  });
  Click(w.btnMove);
  EXPECT_TRUE(closed);
  EXPECT_EQ(prompt->Texts().last(), "Deleted New");
  EXPECT_TRUE(w.lstItems->findItems("New", kExact).isEmpty());
  EXPECT_EQ(ItemUseCount("tbCategory", "CategoryDescription", "Other"), 2);
  // Two moves and a delete have not lost a transaction: both still appear in the register.
  EXPECT_EQ(LoadAccountRows(1, "Cash", QDate(2024, 3, 1), QDate(2024, 3, 31)).size(), 2u);
}

TEST_F(SetupWindows, RunItemEditorReportsNewAndRenamedNames) {
  InsertItem("tbPayee", "PayeeName", "Grocer", "", Money(), true);
  QComboBox combo;
  // Editable, so the box can hold a text that is not among its entries.
  combo.setEditable(true);

  WhenModal<TfrmEditForm>([](TfrmEditForm* w) {
    PickRow(w->lstItems, "Grocer");
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      d->edtName->selectAll();
      TypeInto(d->edtName, "Green Grocer");
      Click(d->btnOK);
    });
    Click(w->btnRename);
    Click(w->btnClose);
  });
  // The last argument is the name selected before the editor opens. The item is renamed while the
  // editor is open, and reselectName gives its new name so that the caller can select it again.
  TItemEditorResult r = RunItemEditor(nullptr, TItemKind::Payee, "Grocer");
  EXPECT_EQ(r.newItemName, "");
  EXPECT_EQ(r.reselectName, "Green Grocer");
  ApplyItemEditorResult(&combo, TItemKind::Payee, r);
  EXPECT_EQ(combo.currentText(), "Green Grocer");
  EXPECT_FALSE(DM().InStoreTransaction());

  WhenModal<TfrmEditForm>([](TfrmEditForm* w) {
    WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) {
      TypeInto(d->edtName, "Baker");
      Click(d->btnOK);
    });
    Click(w->btnNew);
    Click(w->btnClose);
  });
  // A newly created item takes precedence over the earlier selection, so the box ends on Baker
  // although Green Grocer still exists.
  r = RunItemEditor(nullptr, TItemKind::Payee, "Green Grocer");
  EXPECT_EQ(r.newItemName, "Baker");
  ApplyItemEditorResult(&combo, TItemKind::Payee, r);
  EXPECT_EQ(Entries(&combo), QStringList({"Green Grocer", "Baker"}));  // Expense, then Income
  EXPECT_EQ(combo.currentText(), "Baker");

  // Nothing selected before and nothing new: nothing selected after.
  WhenModal<TfrmEditForm>([](TfrmEditForm* w) { Click(w->btnClose); });
  r = RunItemEditor(nullptr, TItemKind::Payee, "");
  EXPECT_EQ(r.NameToSelect(), "");
}

TEST_F(SetupWindows, ChooseAccountOffersSortedNames) {
  // The names mix capitals and small letters: a plain comparison of character codes would put
  // "apple" after "Savings", while the expected order ignores case.
  AddAccount("Bank", 1);
  AddAccount("zed", 1);
  AddAccount("apple", 1);
  // Pressing Choose with nothing chosen gives an empty name, the same result as Cancel, so a
  // caller cannot tell the two apart.
  struct Case {
    std::function<void(TfrmChooseAccount*)> act;
    QString result;
  } cases[] = {
      {[](TfrmChooseAccount* d) { Click(d->btnChoose); }, ""},
      {[](TfrmChooseAccount* d) {
         Choose(d->cmbAccounts, "Bank");
         Click(d->btnChoose);
       },
       "Bank"},
      {[](TfrmChooseAccount* d) {
         Choose(d->cmbAccounts, "Cash");
         Click(d->btnCancel);
       },
       ""},
  };
  for (const auto& c : cases) {
    QStringList entries;
    WhenModal<TfrmChooseAccount>([&](TfrmChooseAccount* d) {
      EXPECT_EQ(d->windowTitle(), "Choose an account name");
      EXPECT_EQ(d->cmbAccounts->toolTip(), "Choose an account from the drop down list");
      // No account is preselected, so a name is returned only if the user picked one.
      EXPECT_EQ(d->cmbAccounts->currentIndex(), -1);
      entries = Entries(d->cmbAccounts);
      c.act(d);
    });
    EXPECT_EQ(ChooseAccount(nullptr), c.result);
    EXPECT_EQ(entries, QStringList({"apple", "Bank", "Cash", "Savings", "zed"}));
  }
}
