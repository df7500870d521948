/*
 * Lets the user type a currency's symbols and rate, and checks the rate before the values go to
 * the opener's Save function. The opener fills the boxes and sets Save before it runs the dialog.
 * Pressing Save checks the rate here first, then AcceptSaved in the base class calls the function
 * and closes the dialog if the store accepts. After a refusal FieldAtFault picks the box to
 * correct. The international symbol is turned to upper case on each change of its text.
 */
#include "setup/ucurrencyitemedit.h"
#include "ui/uerrors.h"

#include "engine/umoney.h"
#include "ui/ucontrast.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tw::ui;

namespace {
// Creates a named line edit with a length limit and a tooltip; the hint is read as UTF-8.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int length, const char* hint) {
  auto* e = Named(new QLineEdit(parent), name, QString::fromUtf8(hint));
  e->setMaxLength(length);
  return e;
}
}  // namespace

TfrmCurrencyItemEdit::TfrmCurrencyItemEdit(QWidget* parent)
    : TDetailsDialog(parent,
                     Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint,
                     "frmCurrencyItemEdit", QStringLiteral("Currency Setup"), true) {
  GroupBox1 = new QGroupBox(QStringLiteral("Currency Details"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

  txtCurrencySymbol = MakeEdit(GroupBox1, "txtCurrencySymbol", kSymbolLength,
                               "Enter the currency symbol that you recognise as your currency");
  txtIntCurrencySymbol = MakeEdit(GroupBox1, "txtIntCurrencySymbol", kSymbolLength,
                                  "Enter the International Currency Symbol");
  txtCurrencyRate = MakeEdit(GroupBox1, "txtCurrencyRate", kRateLength,
                             "Enter the rate for the currency against your local currency, if "
                             "this is the base currency that this should be 1");
  // The rate is typed with "." as decimal point whatever the locale.
  txtCurrencyRate->installEventFilter(new TNumberKeyFilter(txtCurrencyRate));
  // The key filter sees key presses, whereas the validator also applies to pasted text.
  txtCurrencyRate->setValidator(new TNumberValidator(txtCurrencyRate));

  lblLastUpdated = new QLabel(GroupBox1);
  lblLastUpdated->setObjectName(QStringLiteral("lblLastUpdated"));
  lblLastUpdated->setTextFormat(Qt::PlainText);
  lblLastUpdated->setToolTip(QStringLiteral("Last updated on"));
  QPalette grey = lblLastUpdated->palette();
  grey.setColor(QPalette::WindowText, QColor(110, 110, 110));
  lblLastUpdated->setPalette(grey);

  auto* form = new QFormLayout(GroupBox1);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(QStringLiteral("Symbol"), txtCurrencySymbol);
  form->addRow(QStringLiteral("International Symbol"), txtIntCurrencySymbol);
  form->addRow(QStringLiteral("Rate"), txtCurrencyRate);
  form->addRow(QString(), lblLastUpdated);

  auto* buttons = MakeSaveCancelRow(
      this, btnSave,
      {"btnSave", QStringLiteral("Save"), QStringLiteral("Save the current currency details.")},
      btnCancel,
      {"btnCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel and do not save changes")});

  LayOutBoxAndButtons(this, GroupBox1, buttons, 320);

  ConnectReported(btnSave, this, &TfrmCurrencyItemEdit::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmCurrencyItemEdit::btnCancelClick);
  // The base class puts the focus here when the dialog is shown.
  m_firstBox = txtCurrencySymbol;
  // textChanged also fires when the program sets the text, so a symbol put in by the opener is
  // turned to upper case as well.
  connect(txtIntCurrencySymbol, &QLineEdit::textChanged, this,
          &TfrmCurrencyItemEdit::txtIntCurrencySymbolChange);

  // Keyboard and reader: each label's mnemonic moves the focus to its box;
  // the grey date stays readable on the palette's background.
  for (const auto& [box, caption] : {std::pair{txtCurrencySymbol, "&Symbol"},
                                     {txtIntCurrencySymbol, "&International Symbol"},
                                     {txtCurrencyRate, "&Rate"}})
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(box)))
      label->setText(QLatin1String(caption));
  // The label's palette is set a second time, now with a grey chosen against the actual window
  // colour, which replaces the fixed grey from above.
  grey.setColor(QPalette::WindowText,
                ReadableOn(grey.color(QPalette::Window), QColor(110, 110, 110)));
  lblLastUpdated->setPalette(grey);
}

// IsNumber comes first so that Parse is not given text that is no number. The rate is compared at
// four decimals: 0.00004 counts as 0 and is refused, 0.0001 is accepted. A disabled rate box, as
// for the base currency, is checked in the same way.
void TfrmCurrencyItemEdit::btnSaveClick() {
  const QString rate = txtCurrencyRate->text();
  // A rate at or below zero would turn the sign of every total in the currency.
  if (!IsNumber(rate) || Money::Parse(rate) <= Money()) {
    txtCurrencyRate->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(QStringLiteral("Please set proper currency rate."), TMessageKind::Warning);
    return;
  }
  AcceptSaved();
}

// Picks the first empty symbol box, from top to bottom; with both filled it falls back to the rate
// box.
QWidget* TfrmCurrencyItemEdit::FieldAtFault(const TSaveOutcome&) {
  if (txtCurrencySymbol->text().isEmpty()) return txtCurrencySymbol;
  if (txtIntCurrencySymbol->text().isEmpty()) return txtIntCurrencySymbol;
  return txtCurrencyRate;
}

// Setting the text below triggers this handler again; the second call finds the text already in
// upper case and returns, which ends the recursion.
void TfrmCurrencyItemEdit::txtIntCurrencySymbolChange(const QString& text) {
  const QString upper = text.toUpper();
  if (upper == text) return;
  const int cursor = txtIntCurrencySymbol->cursorPosition();
  // Upper case can be longer than the original, as "ß" becomes "SS": ten characters with one "ß"
  // would grow to eleven and are cut back to ten. A text already longer than the limit keeps its
  // length.
  txtIntCurrencySymbol->setText(upper.left(qMax(txtIntCurrencySymbol->maxLength(), text.size())));
  // setText moves the cursor to the end. Typing "u" inside "ER" gives "EuR" with the cursor at 2,
  // and this puts it back there instead of at 3.
  txtIntCurrencySymbol->setCursorPosition(qMin(cursor, upper.size()));
}
