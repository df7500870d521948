// Pictures of the setup windows for a person to look at. Runs only when
// TW_SHOTS names a folder (for example under xvfb-run); writes one PNG per window.
#include "common/bookfixture.h"
#include "common/userhand.h"
#include "engine/usetupstore.h"
#include "setup/uaccountedit.h"
#include "setup/uaccountsetup.h"
#include "setup/uchooseaccount.h"
#include "setup/ucurrencyedit.h"
#include "setup/ucurrencyitemedit.h"
#include "setup/ueditform.h"
#include "setup/uitemsetup.h"
#include "setup/umoveto.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {
// Fixture that turns each window into a picture: the test fills the book with sample records,
// builds a window, sets its fields where needed and hands it to Shoot. The pictures are not
// compared with anything, so only a failed save is reported here.
class SetupShots : public TBookTest {
 protected:
  void Shoot(QWidget* w, const QString& name) {
    w->show();
    QApplication::processEvents();
    // Gives the window another 50 ms of event handling after the first pass, so late layout and
    // paint events are done before the grab.
    QTest::qWait(50);
    // EXPECT, not ASSERT: one failed save still lets the remaining windows be shot.
    EXPECT_TRUE(userhand::SaveShot(w, name));
    w->hide();
  }
  QString dir = userhand::ShotsFolder();
};
}  // namespace

TEST_F(SetupShots, EveryWindow) {
  // Leaves the test body at once, before any record is added or window built.
  if (dir.isEmpty()) GTEST_SKIP() << "TW_SHOTS not set";
  // Records go in before the windows are constructed, so a list filled on construction has rows to
  // show.
  AddCurrency("€", "EUR", 0.92);
  AddCurrency("£", "GBP", 0.79);
  AddAccount("Current account", 2);
  InsertItem("tbPayee", "PayeeName", "Corner Grocer", "Weekly", Money::Parse("120"), true);
  InsertItem("tbPayee", "PayeeName", "Landlord", "Monthly", Money::Parse("950"), true);
  InsertItem("tbPayee", "PayeeName", "Employer", "", Money(), false);

  TfrmCurrencyEdit currencies;
  Shoot(&currencies, "currency_list");
  TfrmCurrencyItemEdit currency;
  // The detail windows are filled by hand and no button is pressed, so these values serve the
  // picture only.
  currency.txtCurrencySymbol->setText("€");
  currency.txtIntCurrencySymbol->setText("EUR");
  currency.txtCurrencyRate->setText("0.92");
  currency.lblLastUpdated->setText("05/03/2024");
  Shoot(&currency, "currency_details");
  TfrmAccountSetup accounts;
  Shoot(&accounts, "account_list");
  TfrmAccountEdit account;
  account.txtAccountDescription->setText("Current account");
  // On a combo box that is not editable, setCurrentText picks the entry with exactly this text and
  // changes nothing if there is none.
  account.cmbAccountType->setCurrentText("Bank");
  // Indexes count from 0, so this is the second currency listed.
  account.cmbAccountCurrency->setCurrentIndex(1);
  Shoot(&account, "account_details");
  TfrmEditForm payees(TItemKind::Payee);
  Shoot(&payees, "payee_list");
  TfrmItemSetup item;
  item.setWindowTitle("Edit Payee");
  item.lblTitle->setText("  Edit the item description");
  item.edtName->setText("Corner Grocer");
  item.rbExpense->setChecked(true);
  item.txtAmt->setText("120");
  item.cmbFrequency->setCurrentText("Weekly");
  Shoot(&item, "item_details");
  TfrmMove move(TItemKind::Payee, 2);
  Shoot(&move, "move");
  TfrmChooseAccount choose;
  Shoot(&choose, "choose_account");
}
