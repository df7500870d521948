#include "setup/ucurrencyedit.h"

#include "engine/usetupstore.h"
#include "setup/ucurrencyitemedit.h"
#include "setup/usetupwidgets.h"
#include "store/uprompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tw::setup;

namespace {
constexpr int kIdRole = Qt::UserRole;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(QString::fromUtf8(hint));
  b->setAutoDefault(false);
  return b;
}
}  // namespace

TfrmCurrencyEdit::TfrmCurrencyEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmCurrencyEdit"));
  setWindowTitle(QStringLiteral("Currency list"));

  lstItems = MakeListBox(this, {QStringLiteral("Currency Symbol"),
                                QStringLiteral("International Symbol"), QStringLiteral("Rate"),
                                QStringLiteral("Base Currency"), QStringLiteral("Last Updated")});
  lstItems->setMinimumSize(600, 280);
  lstItems->header()->resizeSection(colSymbol, 120);
  lstItems->header()->resizeSection(colInternational, 130);
  lstItems->header()->resizeSection(colRate, 110);
  lstItems->header()->resizeSection(colBase, 100);

  btnSetBaseCurrency = MakeButton(this, "btnSetBaseCurrency", "Set as Base currency",
                                  "Set the currency as the base currency for your transactions");
  btnNew = MakeButton(this, "btnNew", "New", "Create a New currency");
  btnEdit = MakeButton(this, "btnEdit", "Edit", "Edit the current selected currency from the list");
  btnDelete = MakeButton(this, "btnDelete", "Delete", "Delete the current selected currency");
  btnClose = MakeButton(this, "btnClose", "Close", "Close this window");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSetBaseCurrency);
  buttons->addStretch();
  buttons->addWidget(btnNew);
  buttons->addWidget(btnEdit);
  buttons->addWidget(btnDelete);
  buttons->addSpacing(12);
  buttons->addWidget(btnClose);

  auto* main = new QVBoxLayout(this);
  main->addWidget(lstItems, 1);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { btnNewClick(); }); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Guarded([this] { btnEditClick(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
  connect(btnSetBaseCurrency, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnSetBaseCurrencyClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &TfrmCurrencyEdit::btnCloseClick);
  connect(lstItems, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { lstItemsDblClick(); }); });
}

void TfrmCurrencyEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  Guarded([this] { RefreshCurrencyList(); });
}

void TfrmCurrencyEdit::RefreshCurrencyList() {
  lstItems->clear();
  for (const TCurrencyRow& c : CurrencyList()) {
    auto* item = new QTreeWidgetItem(lstItems);
    item->setText(colSymbol, c.CurrencySymbol);
    item->setText(colInternational, c.InternationalCurrencySymbol);
    item->setText(colRate, RateText(c.CurrencyRate));
    item->setText(colBase, c.IsBaseCurrency ? QStringLiteral("Y") : QString());
    item->setText(colLastUpdated, c.LastUpdated);
    item->setData(colSymbol, kIdRole, c.CurrencyID);
  }
  lstItems->clearSelection();
  lstItems->setCurrentItem(nullptr);
}

bool TfrmCurrencyEdit::EditCurrencyDetails(const QString& mode, const QString& symbol,
                                           const QString& lastUpdated, const QString& rate,
                                           const QString& international, bool baseCurrency) {
  bool saved = false;
  {
    TfrmCurrencyItemEdit dlg(this);
    SetLimitedText(dlg.txtCurrencySymbol, symbol, TfrmCurrencyItemEdit::kSymbolLength);
    SetLimitedText(dlg.txtIntCurrencySymbol, international, TfrmCurrencyItemEdit::kSymbolLength);
    SetLimitedText(dlg.txtCurrencyRate, rate, TfrmCurrencyItemEdit::kRateLength);
    dlg.lblLastUpdated->setText(lastUpdated);
    // The base currency's rate is 1 by definition.
    if (mode == QLatin1String("EDIT") && baseCurrency) dlg.txtCurrencyRate->setEnabled(false);
    dlg.exec();
    if (!dlg.Cancelled) {
      TCurrencyRec rec{dlg.txtCurrencySymbol->text(), dlg.txtIntCurrencySymbol->text(),
                       dlg.txtCurrencyRate->text()};
      saved = SaveCurrency(mode, rec.CurrencyRate, rec.InternationalCurrencySymbol,
                           rec.CurrencySymbol, international);
    }
  }
  RefreshCurrencyList();
  return saved;
}

void TfrmCurrencyEdit::btnNewClick() {
  if (EditCurrencyDetails(QStringLiteral("NEW"), QString(), QString(), QString(), QString()))
    ShowUserMessage(QStringLiteral("Currency Saved."), 4);
}

void TfrmCurrencyEdit::btnEditClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  const bool base = row->text(colBase) == QLatin1String("Y");
  if (base) ShowUserMessage(QStringLiteral("This is the base currency that you will be editing."), 4);
  if (EditCurrencyDetails(QStringLiteral("EDIT"), row->text(colSymbol), row->text(colLastUpdated),
                          row->text(colRate), row->text(colInternational), base))
    ShowUserMessage(QStringLiteral("Currency Saved."), 4);
}

void TfrmCurrencyEdit::lstItemsDblClick() { btnEditClick(); }

void TfrmCurrencyEdit::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    RefreshCurrencyList();
    return;
  }
  const QString symbol = row->text(colSymbol);
  const QString international = row->text(colInternational);
  const bool base = row->text(colBase) == QLatin1String("Y");
  if (!AskYesNo(QStringLiteral("Delete ") + symbol + QStringLiteral("?"))) {
    RefreshCurrencyList();
    return;
  }
  if (base) {
    ShowUserMessage(QStringLiteral("Cannot delete base currency."), 1);
    return;
  }
  DeleteCurrency(international, symbol);
  ShowUserMessage(QStringLiteral("Currency deleted."), 1);
  RefreshCurrencyList();
}

void TfrmCurrencyEdit::btnSetBaseCurrencyClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    RefreshCurrencyList();
    return;
  }
  const QString symbol = row->text(colSymbol);
  if (row->text(colBase) == QLatin1String("Y")) {
    ShowUserMessage(QStringLiteral("Currency is already set as base currency."), 1);
    return;
  }
  // The shown rate to the nearest ten-thousandth divides every other rate; a
  // rate that small would divide by 0.
  const Money r = Money::Parse(row->text(colRate));
  if (r.IsZero()) {
    ShowUserMessage(QStringLiteral("The rate of ") + symbol +
                        QStringLiteral(" is too small to make it the base currency. "
                                       "Please set proper currency rate."),
                    1);
    return;
  }
  const std::int32_t currencyId = row->data(colSymbol, kIdRole).toInt();
  if (!AskYesNo(QStringLiteral("Set ") + symbol + QStringLiteral(" as base currency?"))) {
    RefreshCurrencyList();
    return;
  }
  const QString answer = ShowMessageDialog(
      QStringLiteral("Recommendation"),
      QStringLiteral("It is recommended to take a backup,\n"
                     "before you set another currency as base currency.\n"
                     "Press cancel and take a backup if you have not already done so."),
      QStringLiteral("Rounding of values may occur when changing from a currency to another."),
      TIconKind::Warning, QStringLiteral("Continue"), QStringLiteral("Cancel"),
      QStringLiteral("Make sure you have set the proper Currency Rates"));
  // Only an explicit Continue rescales every rate; Cancel or a closed dialog changes nothing.
  if (answer != QLatin1String("Continue")) return;
  SetBaseCurrency(currencyId, r);
  ShowUserMessage(QStringLiteral("Currency ") + symbol + QStringLiteral(" set as base currency."), 4);
  RefreshCurrencyList();
}

void TfrmCurrencyEdit::btnCloseClick() { accept(); }
