/*
 * Runs the dialog for one payee or category: description, expense or income, budget amount and
 * frequency. EditItemDetails is the way in: it fills the boxes, connects the caller's save
 * function to the dialog and returns a TMyResult. Ok checks the amount, then AcceptSaved calls
 * that function with what Typed reads from the boxes, and the dialog closes only if it is
 * accepted. After Cancel the caller gets its own starting values back, not the contents of the
 * boxes.
 */
#include "setup/uitemsetup.h"

#include "engine/usetupstore.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"
#include "engine/umoney.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tw::ui;

TfrmItemSetup::TfrmItemSetup(QWidget* parent)
    : TDetailsDialog(parent,
                     Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint,
                     "frmItemSetup", QString(), true) {
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setTextFormat(Qt::PlainText);
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  lblTitle->setFrameShape(QFrame::StyledPanel);
  lblTitle->setMinimumHeight(28);
  lblTitle->setAutoFillBackground(true);
  QPalette titlePal = lblTitle->palette();
  titlePal.setColor(QPalette::Window, Qt::white);
  lblTitle->setPalette(titlePal);

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setMaxLength(kNameLength);
  edtName->setToolTip(QStringLiteral("Enter the item description"));

  const QString typeHint = QStringLiteral(
      "Is this item an expense or income item. You can ommit this if you are not sure.");
  rbExpense = new QRadioButton(QStringLiteral("Expense"), this);
  rbExpense->setObjectName(QStringLiteral("rbExpense"));
  rbExpense->setToolTip(typeHint);
  rbIncome = new QRadioButton(QStringLiteral("Income"), this);
  rbIncome->setObjectName(QStringLiteral("rbIncome"));
  rbIncome->setToolTip(typeHint);
  auto* typeGroup = new QButtonGroup(this);
  typeGroup->addButton(rbExpense);
  typeGroup->addButton(rbIncome);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(rbExpense);
  typeRow->addWidget(rbIncome);
  typeRow->addStretch();

  txtAmt = new QLineEdit(this);
  txtAmt->setObjectName(QStringLiteral("txtAmt"));
  txtAmt->setMaxLength(kAmountLength);
  txtAmt->setToolTip(QStringLiteral(
      "Budget\nHow much do you want to spend? You need to set the Spending frequency as well."));
  QPalette sky = txtAmt->palette();
  sky.setColor(QPalette::Base, QColor(166, 202, 240));
  txtAmt->setPalette(sky);
  txtAmt->installEventFilter(new TNumberKeyFilter(txtAmt));
  txtAmt->setValidator(new TNumberValidator(txtAmt));

  cmbFrequency = tw::ui::NewDropDown(this, "cmbFrequency");
  cmbFrequency->addItems(BudgetFrequencies());
  // Adding the items selected the first one; -1 shows no frequency until the caller's value is
  // looked up or the user picks one.
  cmbFrequency->setCurrentIndex(-1);
  cmbFrequency->setToolTip(
      QStringLiteral("What is the frequency of the Spending Amount you have set?"));

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(QStringLiteral("Description"), edtName);
  form->addRow(QStringLiteral("Type"), typeRow);
  form->addRow(QStringLiteral("Spending Amount"), txtAmt);
  form->addRow(QStringLiteral("Spending Frequency"), cmbFrequency);

  auto* buttons = MakeSaveCancelRow(
      this, btnOK, {"btnOK", QStringLiteral("Ok"), QStringLiteral("Save changes")}, btnCancel,
      {"btnCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel changes")});

  auto* main = new QVBoxLayout(this);
  main->addWidget(lblTitle);
  main->addSpacing(6);
  main->addLayout(form);
  main->addLayout(buttons);
  // The window takes its size from the layout, so the minimum width of the name box below is what
  // makes it wide enough.
  main->setSizeConstraint(QLayout::SetFixedSize);
  edtName->setMinimumWidth(300);

  ConnectReported(btnOK, this, &TfrmItemSetup::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmItemSetup::btnCancelClick);
  // The box that gets the focus on opening.
  m_firstBox = edtName;

  // Keyboard and reader: each label's mnemonic moves the focus to its box
  // ("Type" to the radio buttons); the title and the amount box keep their
  // backgrounds with dark text on them whatever the palette.
  for (const auto& [box, caption] : {std::pair<QWidget*, const char*>{edtName, "&Description"},
                                     {txtAmt, "Spending &Amount"},
                                     {cmbFrequency, "Spending &Frequency"}})
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(box)))
      label->setText(QLatin1String(caption));
  // This row's field is a layout, not a widget, so the form gives its label no buddy and the
  // mnemonic would lead nowhere; the buddy is set by hand.
  if (auto* type = qobject_cast<QLabel*>(form->labelForField(typeRow))) {
    type->setText(QStringLiteral("&Type"));
    type->setBuddy(rbExpense);
  }
  // Both palettes are the ones changed above, so the background colours stay and just the text
  // colour is added.
  titlePal.setColor(QPalette::WindowText, Qt::black);
  lblTitle->setPalette(titlePal);
  sky.setColor(QPalette::Text, Qt::black);
  txtAmt->setPalette(sky);
}

// Checks the amount in steps: it must be a number, not negative, and small enough to store. A
// failed step puts the focus on the amount box, shows a message and leaves the dialog open. Unlike
// a currency rate, 0 is allowed here.
void TfrmItemSetup::btnOKClick() {
  // An empty amount means no budget. The box is really set to "0", because Typed parses its text
  // later.
  if (txtAmt->text().isEmpty()) txtAmt->setText(QStringLiteral("0"));
  // The box may hold a text the program put there; what is saved is checked.
  bool valid = IsNumber(txtAmt->text());
  if (valid) {
    // Parse can throw even after IsNumber has accepted the text; the exception is turned into the
    // same warning as any other bad amount.
    try {
      valid = Money::Parse(txtAmt->text()) >= Money();
    } catch (const EConvertError&) {
      valid = false;
    }
  }
  if (!valid) {
    txtAmt->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(QStringLiteral("Please set a proper budget amount."), TMessageKind::Warning);
    return;
  }
  // A separate step, because a well-formed amount that is too large gets its own message. Parsing
  // again is fine here, as the same text has just been parsed without an exception.
  if (const Money amount = Money::Parse(txtAmt->text()); !IsStorableAmount(amount)) {
    txtAmt->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(AmountTooLargeText(amount), TMessageKind::Warning);
    return;
  }
  AcceptSaved();
}

// Reads the boxes as they are at the moment of the call. The amount must be parseable, which
// btnOKClick ensures before Save runs. With no frequency chosen, the frequency is an empty text.
TMyResult TfrmItemSetup::Typed() const {
  TMyResult r;
  r.Name = edtName->text();
  r.Expense = rbExpense->isChecked();
  r.Amount = Money::Parse(txtAmt->text());
  r.Frequency = cmbFrequency->currentText();
  return r;
}

// Recognises a duplicate name by the exact text of the refusal, so that text must match the
// store's wording. Other refusals of a filled-in name lead to the amount box.
QWidget* TfrmItemSetup::FieldAtFault(const TSaveOutcome& refusal) {
  if (edtName->text().isEmpty() || refusal.refusal == QLatin1String("Item already exists."))
    return edtName;
  return txtAmt;
}

// Runs the dialog modally and returns what to keep. The save function may be called several times,
// once for each Ok that passes the checks, until it accepts or the user cancels. Both save and
// stored may be null.
TMyResult EditItemDetails(QWidget* parent, const QString& caption, const QString& prompt,
                          const QString& name, const QString& frequency, Money amount, bool expense,
                          const std::function<TSaveOutcome(const TMyResult&)>& save, bool* stored) {
  TfrmItemSetup dlg(parent);
  bool saved = false;
  if (save)
    dlg.Save = [&] {
      const TSaveOutcome outcome = save(dlg.Typed());
      saved = outcome.Saved();
      return outcome;
    };
  // Set before the dialog runs, so the cancel path can return without touching it.
  if (stored) *stored = false;
  dlg.setWindowTitle(caption);
  dlg.lblTitle->setText(QStringLiteral("  ") + prompt);
  SetLimitedText(dlg.edtName, name, TfrmItemSetup::kNameLength);
  SetLimitedText(dlg.txtAmt, amount.PlainText(), TfrmItemSetup::kAmountLength);
  // findText returns -1 for a frequency that is not in the list, which leaves the combo without a
  // selection.
  dlg.cmbFrequency->setCurrentIndex(dlg.cmbFrequency->findText(frequency));
  (expense ? dlg.rbExpense : dlg.rbIncome)->setChecked(true);
  dlg.exec();
  // Returns the arguments themselves, so an amount or frequency that the boxes could not show
  // exactly still comes back unchanged.
  if (dlg.Cancelled) return {name, expense, amount, frequency};
  // Without a save function saved is still false here, so stored means written by the function,
  // not merely left with Ok.
  if (stored) *stored = saved;
  return dlg.Typed();
}
