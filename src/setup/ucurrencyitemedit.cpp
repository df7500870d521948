#include "setup/ucurrencyitemedit.h"

#include "engine/umoney.h"
#include "setup/usetupwidgets.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tw::setup;

namespace {
QLineEdit* MakeEdit(QWidget* parent, const char* name, int length, const char* hint) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(length);
  e->setToolTip(QString::fromUtf8(hint));
  return e;
}
}  // namespace

TfrmCurrencyItemEdit::TfrmCurrencyItemEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmCurrencyItemEdit"));
  setWindowTitle(QStringLiteral("Currency Setup"));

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

  btnSave = new QPushButton(QStringLiteral("Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setToolTip(QStringLiteral("Save the current currency details."));
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setToolTip(QStringLiteral("Cancel and do not save changes"));
  btnCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  GroupBox1->setMinimumWidth(320);

  connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &TfrmCurrencyItemEdit::btnCancelClick);
  connect(txtIntCurrencySymbol, &QLineEdit::textChanged, this,
          &TfrmCurrencyItemEdit::txtIntCurrencySymbolChange);
}

void TfrmCurrencyItemEdit::btnSaveClick() {
  const QString rate = txtCurrencyRate->text();
  // A rate at or below zero would turn the sign of every total in the currency.
  if (!IsNumber(rate) || Money::Parse(rate) <= Money()) {
    txtCurrencyRate->setFocus(Qt::OtherFocusReason);
    ShowUserMessage(QStringLiteral("Please set proper currency rate."), 1);
    return;
  }
  Cancelled = false;
  QDialog::accept();
}

void TfrmCurrencyItemEdit::btnCancelClick() {
  Cancelled = true;
  QDialog::reject();
}

void TfrmCurrencyItemEdit::reject() { btnCancelClick(); }

void TfrmCurrencyItemEdit::txtIntCurrencySymbolChange(const QString& text) {
  const QString upper = text.toUpper();
  if (upper == text) return;
  const int cursor = txtIntCurrencySymbol->cursorPosition();
  txtIntCurrencySymbol->setText(upper.left(qMax(txtIntCurrencySymbol->maxLength(), text.size())));
  txtIntCurrencySymbol->setCursorPosition(qMin(cursor, upper.size()));
}

void TfrmCurrencyItemEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  txtCurrencySymbol->setFocus(Qt::OtherFocusReason);
}
