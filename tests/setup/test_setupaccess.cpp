// The setup windows as a screen reader and a keyboard-only user meet them:
// every control named, labels that move the focus to their boxes, a Tab chain
// that visits every control once, the focus kept after a dialog, readable
// colours under a dark palette.
#include "common/accessibility.h"
#include "common/bookfixture.h"
#include "common/keyboard.h"
#include "common/modal.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/uchooseaccount.h"
#include "setup/ucurrencyedit.h"
#include "setup/ucurrencyitemedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/umoveto.h"
#include "setup/uoptions.h"
#include "setup/uwizard.h"
#include "ui/ucontrast.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace tw::test;

namespace {

class SetupAccess : public TBookTest {};

const TWindowCase kWindows[] = {
    {"currency list", [] { return new TfrmCurrencyEdit; }},
    {"currency details", [] { return new TfrmCurrencyItemEdit; }},
    {"account list", [] { return new TfrmAccountSetup; }},
    {"account details", [] { return new TfrmAccountEdit; }},
    {"payee list", [] { return new TfrmEditForm(TItemKind::Payee); }},
    {"category list", [] { return new TfrmEditForm(TItemKind::Category); }},
    {"item details", [] { return new TfrmItemSetup; }},
    {"move", [] { return new TfrmMove(TItemKind::Payee, 1); }},
    {"choose account", [] { return new TfrmChooseAccount; }},
    {"options", [] { return new TfrmOptions; }},
    {"wizard", [] { return new TfrmWizard; }},
};

}  // namespace

// Every control a Tab can reach has a name (none with the "&" of its
// mnemonic), every combo box a label the reader announces with it, and no
// two mnemonics of a window share a letter.
TEST_F(SetupAccess, EveryControlNamedAndNoMnemonicTwice) {
  ExpectNoReaderFaults(kWindows, false);
  TfrmEditForm payees(TItemKind::Payee), categories(TItemKind::Category);
  EXPECT_EQ(AccessibleName(payees.lstItems), "Payees");
  EXPECT_EQ(AccessibleName(categories.lstItems), "Categories");
  TfrmOptions options;
  QAccessibleInterface* backup = QAccessible::queryAccessibleInterface(options.cmbAutoBackup);
  EXPECT_EQ(backup->text(QAccessible::Description), "use automatic backups in Tillwick");
}

// Alt and a label's underlined letter put the focus in the label's box.
TEST_F(SetupAccess, LabelMnemonicsMoveTheFocus) {
  struct Case {
    const char* what;
    std::function<QWidget*()> make;
    Qt::Key key;
    const char* focus;
  };
  const Case cases[] = {
      {"currency details", [] { return new TfrmCurrencyItemEdit; }, Qt::Key_R, "txtCurrencyRate"},
      {"currency details", [] { return new TfrmCurrencyItemEdit; }, Qt::Key_I,
       "txtIntCurrencySymbol"},
      {"account details", [] { return new TfrmAccountEdit; }, Qt::Key_C, "cmbAccountCurrency"},
      {"item details", [] { return new TfrmItemSetup; }, Qt::Key_F, "cmbFrequency"},
      {"item details", [] { return new TfrmItemSetup; }, Qt::Key_T, "rbExpense"},
      {"move", [] { return new TfrmMove(TItemKind::Payee, 1); }, Qt::Key_T, "cmbMoveTo"},
      {"choose account", [] { return new TfrmChooseAccount; }, Qt::Key_A, "cmbAccounts"},
      {"options", [] { return new TfrmOptions; }, Qt::Key_T, "cmbAutoTransaction"},
      {"options", [] { return new TfrmOptions; }, Qt::Key_D, "edtDecimalPlaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.focus);
    std::unique_ptr<QWidget> w(c.make());
    ASSERT_TRUE(ShowActive(w.get()));
    QTest::keyClick(w.get(), c.key, Qt::AltModifier);
    ASSERT_TRUE(w->focusWidget());
    EXPECT_EQ(w->focusWidget()->objectName(), c.focus);
  }
}

// Tab from the first control visits every control once, in reading order,
// and comes back; a list is left by Tab like any other control.
TEST_F(SetupAccess, TabVisitsEveryControlOnce) {
  struct Case {
    const char* what;
    std::function<QWidget*()> make;
    QStringList chain;
  };
  const Case cases[] = {
      {"currency list",
       [] { return new TfrmCurrencyEdit; },
       {"lstItems", "btnSetBaseCurrency", "btnNew", "btnEdit", "btnDelete", "btnClose"}},
      {"currency details",
       [] { return new TfrmCurrencyItemEdit; },
       {"txtCurrencySymbol", "txtIntCurrencySymbol", "txtCurrencyRate", "btnSave", "btnCancel"}},
      {"account list",
       [] { return new TfrmAccountSetup; },
       {"lstItems", "btnNew", "btnEdit", "btnDelete", "btnClose"}},
      {"account details",
       [] { return new TfrmAccountEdit; },
       {"txtAccountDescription", "cmbAccountType", "cmbAccountCurrency", "btnSave", "btnCancel"}},
      {"payee list",
       [] { return new TfrmEditForm(TItemKind::Payee); },
       {"lstItems", "btnMove", "btnNew", "btnRename", "btnDelete", "btnClose"}},
      {"item details",
       [] {
         auto* d = new TfrmItemSetup;
         d->rbIncome->setChecked(true);
         return d;
       },
       {"edtName", "rbExpense|rbIncome", "txtAmt", "cmbFrequency", "btnOK", "btnCancel"}},
      {"move",
       [] { return new TfrmMove(TItemKind::Payee, 1); },
       {"cmbMoveTo", "btnMove", "btnClose"}},
      {"choose account",
       [] { return new TfrmChooseAccount; },
       {"cmbAccounts", "btnChoose", "btnCancel"}},
      {"options",
       [] { return new TfrmOptions; },
       {"qt_tabwidget_tabbar", "edtDecimalPlaces", "cmbAutoBackup", "cmbAutoTransaction", "btnOK",
        "btnCancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> w(c.make());
    ASSERT_TRUE(ShowActive(w.get()));
    ExpectTabChain(w.get(), c.chain);
  }
  // The wizard's Tab chain follows its page.
  TfrmWizard wizard;
  ASSERT_TRUE(ShowActive(&wizard));
  wizard.PageControl1->setCurrentIndex(TfrmWizard::pgCurrency);
  EXPECT_EQ(TabChain(&wizard, wizard.PageControl1->tabBar()),
            QStringList({"qt_tabwidget_tabbar", "Button1", "btnPrevious", "btnNext", "btnCancel"}));
  // The tab that has the focus describes its page.
  QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(wizard.PageControl1->tabBar());
  ASSERT_GT(tabs->childCount(), TfrmWizard::pgCurrency);
  QAccessibleInterface* tab = tabs->child(TfrmWizard::pgCurrency);
  EXPECT_TRUE(tab->state().focused);
  EXPECT_EQ(tab->text(QAccessible::Name), "Currency Setup");
  EXPECT_TRUE(tab->text(QAccessible::Description)
                  .startsWith("Please click the Setup Currencies button below to setup your base "
                              "currency and other"));
}

// After a list's button has done its work (a dialog opened and closed, a
// question answered), the focus is back on the list, not on the button; a
// wizard button keeps it.
TEST_F(SetupAccess, FocusReturnsToTheListAfterADialog) {
  AddCurrency("B$", "BBB", 1.25);
  TfrmCurrencyEdit currencies;
  ASSERT_TRUE(ShowActive(&currencies));
  currencies.btnNew->setFocus();
  WhenModal<TfrmCurrencyItemEdit>([](TfrmCurrencyItemEdit* d) { Click(d->btnCancel); });
  QTest::keyClick(currencies.btnNew, Qt::Key_Space);
  EXPECT_EQ(currencies.focusWidget(), currencies.lstItems);

  TfrmEditForm payees(TItemKind::Payee);
  ASSERT_TRUE(ShowActive(&payees));
  payees.btnNew->setFocus();
  WhenModal<TfrmItemSetup>([](TfrmItemSetup* d) { QTest::keyClick(d, Qt::Key_Escape); });
  QTest::keyClick(payees.btnNew, Qt::Key_Space);
  EXPECT_EQ(payees.focusWidget(), payees.lstItems);
  // Also after a warning and no dialog at all.
  payees.btnDelete->setFocus();
  QTest::keyClick(payees.btnDelete, Qt::Key_Space);
  EXPECT_EQ(payees.focusWidget(), payees.lstItems);

  // The wizard's buttons: back on the button once the window it opened closes.
  TfrmWizard wizard;
  ASSERT_TRUE(ShowActive(&wizard));
  wizard.PageControl1->setCurrentIndex(TfrmWizard::pgCurrency);
  wizard.Button1->setFocus();
  WhenModal<TfrmCurrencyEdit>([](TfrmCurrencyEdit* d) { Click(d->btnClose); });
  QTest::keyClick(wizard.Button1, Qt::Key_Space);
  EXPECT_EQ(wizard.focusWidget(), wizard.Button1);

  TfrmAccountSetup accounts;
  ASSERT_TRUE(ShowActive(&accounts));
  accounts.btnNew->setFocus();
  WhenModal<TfrmAccountEdit>([](TfrmAccountEdit* d) { Click(d->btnCancel); });
  QTest::keyClick(accounts.btnNew, Qt::Key_Space);
  EXPECT_EQ(accounts.focusWidget(), accounts.lstItems);
}

// A row edited with keys alone: the arrows pick it, Tab reaches Edit, Space
// presses it, the dialog's boxes take typing, Enter saves.
TEST_F(SetupAccess, ACurrencyEditedByKeysAlone) {
  AddCurrency("B$", "BBB", 1.25);
  TfrmCurrencyEdit w;
  ASSERT_TRUE(ShowActive(&w));
  w.lstItems->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w.lstItems, Qt::Key_Down);  // the first row: the base currency
  QTest::keyClick(w.lstItems, Qt::Key_Down);
  ASSERT_EQ(w.lstItems->selectedItems().size(), 1);
  EXPECT_EQ(w.lstItems->selectedItems()[0]->text(0), "B$");
  for (int i = 0; i < 3; ++i) QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(w.focusWidget(), w.btnEdit);
  bool edited = false;
  WhenModal<TfrmCurrencyItemEdit>([&edited](TfrmCurrencyItemEdit* d) {
    edited = true;
    EXPECT_EQ(d->focusWidget(), d->txtCurrencySymbol);
    EXPECT_TRUE(ShowActive(d));
    QTest::keyClick(d, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(d->focusWidget(), d->txtCurrencyRate);
    d->txtCurrencyRate->selectAll();
    QTest::keyClicks(d->txtCurrencyRate, "2.5");
    QTest::keyClick(d->txtCurrencyRate, Qt::Key_Return);  // Save is the default button
  });
  QTest::keyClick(w.btnEdit, Qt::Key_Space);
  EXPECT_TRUE(edited);
  EXPECT_EQ(w.lstItems->findItems("B$", Qt::MatchExactly, 0).value(0)->text(2), "2.5");
  EXPECT_EQ(w.focusWidget(), w.lstItems);
}

// The contrast measure itself, on colours whose ratios are known.
TEST(ReadableColours, ContrastRatioAndTheReadableShade) {
  EXPECT_NEAR(tw::ui::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(tw::ui::ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(tw::ui::ContrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
  // A colour that reads is kept; one that does not is moved until it reads.
  EXPECT_EQ(tw::ui::ReadableOn(Qt::white, QColor(192, 0, 0)), QColor(192, 0, 0));
  for (const QColor& back : {QColor(45, 45, 48), QColor(200, 200, 200), QColor(128, 128, 128)}) {
    const QColor shade = tw::ui::ReadableOn(back, QColor(192, 0, 0));
    EXPECT_GE(tw::ui::ContrastRatio(shade, back), 4.5) << back.name().toStdString();
  }
}

// Where a window gives a colour, its text reads at 4.5:1 or better on it, under
// the light palette and a dark one.
TEST_F(SetupAccess, ColouredTextReadsUnderALightAndADarkPalette) {
  const auto ratio = [](QWidget* w, QPalette::ColorRole text, QPalette::ColorRole back) {
    return tw::ui::ContrastRatio(w->palette().color(text), w->palette().color(back));
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    std::unique_ptr<TAppPalette> palette;
    if (dark) palette = std::make_unique<TAppPalette>(DarkPalette());
    TfrmItemSetup item;
    EXPECT_EQ(item.lblTitle->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_GE(ratio(item.lblTitle, QPalette::WindowText, QPalette::Window), 4.5);
    EXPECT_EQ(item.txtAmt->palette().color(QPalette::Base), QColor(166, 202, 240));
    EXPECT_GE(ratio(item.txtAmt, QPalette::Text, QPalette::Base), 4.5);
    TfrmCurrencyItemEdit currency;
    EXPECT_GE(ratio(currency.lblLastUpdated, QPalette::WindowText, QPalette::Window), 4.5);
    TfrmMove move(TItemKind::Payee, 1);
    EXPECT_GE(ratio(move.lblMoveFrom, QPalette::WindowText, QPalette::Window), 4.5);
    TfrmWizard wizard;
    for (QLabel* l : {wizard.lblTitle, wizard.lblTitleText}) {
      EXPECT_EQ(l->parentWidget()->palette().color(QPalette::Window), QColor(Qt::white));
      EXPECT_GE(tw::ui::ContrastRatio(l->palette().color(QPalette::WindowText),
                                      l->parentWidget()->palette().color(QPalette::Window)),
                4.5);
    }
  }
}
