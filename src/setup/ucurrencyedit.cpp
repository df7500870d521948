/*
 * Shows the stored currencies in a list and carries out the user's changes to them through the
 * setup store. Handlers take the values they need from the selected row, pass them to the details
 * dialog or the store, then refill the list from the store. Refilling destroys the row items, so
 * nothing may use a row pointer after it. The shown texts serve as data too: the rate is parsed
 * back from its column and the base currency is recognised by the "Y" in its own.
 */
#include "setup/ucurrencyedit.h"

#include "engine/usetupstore.h"
#include "setup/ucurrencyitemedit.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace tw::ui;

namespace {
// The role under which a row carries its currency id, on the symbol column; the change of base
// currency reads it back from there.
constexpr int kIdRole = Qt::UserRole;
}  // namespace

TfrmCurrencyEdit::TfrmCurrencyEdit(QWidget* parent)
    : TSetupListWindow(parent,
                       Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint,
                       "frmCurrencyEdit", QStringLiteral("Currency list")) {
  Build(this,
        {{QStringLiteral("Currency Symbol"), 120},
         {QStringLiteral("International Symbol"), 130},
         {QStringLiteral("Rate"), 110},
         {QStringLiteral("Base Currency"), 100},
         {QStringLiteral("Last Updated"), 0}},
        QSize(600, 280),
        {{&btnSetBaseCurrency, "btnSetBaseCurrency", QStringLiteral("Set as Base currency"),
          QStringLiteral("Set the currency as the base currency for your transactions"),
          [this] { btnSetBaseCurrencyClick(); }},
         {&btnNew, "btnNew", QStringLiteral("New"), QStringLiteral("Create a New currency"),
          [this] { btnNewClick(); }, TGap::Stretch},
         {&btnEdit, "btnEdit", QStringLiteral("Edit"),
          QStringLiteral("Edit the current selected currency from the list"),
          [this] { btnEditClick(); }},
         {&btnDelete, "btnDelete", QStringLiteral("Delete"),
          QStringLiteral("Delete the current selected currency"), [this] { btnDeleteClick(); }},
         {&btnClose, "btnClose", QStringLiteral("Close"), QStringLiteral("Close this window"),
          [this] { btnCloseClick(); }, TGap::Space}},
        [this] { lstItemsDblClick(); });

  SetUpListAccess(QStringLiteral("Currencies"));
}

void TfrmCurrencyEdit::Refresh() { RefreshCurrencyList(); }

// Rebuilds the list from the store and leaves no row selected, so a button pressed straight
// afterwards finds no row instead of acting on a chance one.
void TfrmCurrencyEdit::RefreshCurrencyList() {
  lstItems->clear();
  for (const TCurrencyRow& c : CurrencyList()) {
    auto* item = new QTreeWidgetItem(lstItems);
    item->setText(colSymbol, c.CurrencySymbol);
    item->setText(colInternational, c.InternationalCurrencySymbol);
    item->setText(colRate, RateText(c.CurrencyRate));
    // The "Y" is compared literally by the edit, delete and set-base handlers; another marker here
    // would make them take the base currency for an ordinary one.
    item->setText(colBase, c.IsBaseCurrency ? QStringLiteral("Y") : QString());
    item->setText(colLastUpdated, c.LastUpdated);
    item->setData(colSymbol, kIdRole, c.CurrencyID);
  }
  lstItems->clearSelection();
  lstItems->setCurrentItem(nullptr);
}

// Fills the details dialog, runs it, and refills the list whether or not something was saved. The
// texts passed in are the starting values; in Edit mode, international also tells the store which
// symbol the currency had before the edit.
bool TfrmCurrencyEdit::EditCurrencyDetails(TDetailsMode mode, const QString& symbol,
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
    if (mode == TDetailsMode::Edit && baseCurrency) dlg.txtCurrencyRate->setEnabled(false);
    // Saved while the dialog is open: a refusal keeps what was typed.
    dlg.Save = [&] {
      TCurrencyRec rec{dlg.txtCurrencySymbol->text(), dlg.txtIntCurrencySymbol->text(),
                       dlg.txtCurrencyRate->text()};
      // The last argument is the international symbol as it was on opening, not the typed one. If
      // the user changes USD to USX, the store receives USX as the new symbol and USD as the old.
      const TSaveOutcome outcome =
          SaveCurrency(mode, rec.CurrencyRate, rec.InternationalCurrencySymbol, rec.CurrencySymbol,
                       international);
      saved = outcome.Saved();
      return outcome;
    };
    dlg.exec();
    // Counts as saved only when the store accepted the values and the dialog was then left as
    // saved, so a refused attempt followed by Cancel returns false.
    saved = saved && !dlg.Cancelled;
  }
  RefreshCurrencyList();
  return saved;
}

void TfrmCurrencyEdit::btnNewClick() {
  if (EditCurrencyDetails(TDetailsMode::New, QString(), QString(), QString(), QString()))
    ShowUserMessage(QStringLiteral("Currency Saved."), TMessageKind::Information);
}

// Without a selected row this does nothing. For the base currency a notice comes first, and the
// flag passed on locks the rate box in the dialog.
void TfrmCurrencyEdit::btnEditClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) return;
  const bool base = row->text(colBase) == QLatin1String("Y");
  if (base)
    ShowUserMessage(QStringLiteral("This is the base currency that you will be editing."),
                    TMessageKind::Information);
  if (EditCurrencyDetails(TDetailsMode::Edit, row->text(colSymbol), row->text(colLastUpdated),
                          row->text(colRate), row->text(colInternational), base))
    ShowUserMessage(QStringLiteral("Currency Saved."), TMessageKind::Information);
}

void TfrmCurrencyEdit::lstItemsDblClick() { btnEditClick(); }

void TfrmCurrencyEdit::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    RefreshCurrencyList();
    return;
  }
  // These are copies, so the question, the deletion and the messages do not depend on the row item
  // any longer.
  const QString symbol = row->text(colSymbol);
  const QString international = row->text(colInternational);
  const bool base = row->text(colBase) == QLatin1String("Y");
  if (!AskYesNo(QStringLiteral("Delete ") + symbol + QStringLiteral("?"))) {
    RefreshCurrencyList();
    return;
  }
  // The base currency is turned away after the question has been answered with yes; this return
  // keeps it from reaching DeleteCurrency, since the other rates are expressed against it.
  if (base) {
    ShowUserMessage(QStringLiteral("Cannot delete base currency."), TMessageKind::Warning);
    return;
  }
  DeleteCurrency(international, symbol);
  ShowUserMessage(QStringLiteral("Currency deleted."), TMessageKind::Warning);
  RefreshCurrencyList();
}

// Passes a chain of checks before anything is written: a row is selected, it is not the base
// already, its rate is not zero, and both questions are confirmed. Leaving at any of these steps
// changes no rate.
void TfrmCurrencyEdit::btnSetBaseCurrencyClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    RefreshCurrencyList();
    return;
  }
  const QString symbol = row->text(colSymbol);
  if (row->text(colBase) == QLatin1String("Y")) {
    ShowUserMessage(QStringLiteral("Currency is already set as base currency."),
                    TMessageKind::Warning);
    return;
  }
  // The shown rate to the nearest ten-thousandth divides every other rate; a
  // rate that small would divide by 0.
  const Money r = Money::Parse(row->text(colRate));
  // A shown rate of 0.00004 becomes 0 at four decimals and stops here, while 0.0001 passes.
  if (r.IsZero()) {
    ShowUserMessage(QStringLiteral("The rate of ") + symbol +
                        QStringLiteral(" is too small to make it the base currency. "
                                       "Please set proper currency rate."),
                    TMessageKind::Warning);
    return;
  }
  const std::int32_t currencyId = row->data(colSymbol, kIdRole).toInt();
  if (!AskYesNo(QStringLiteral("Set ") + symbol + QStringLiteral(" as base currency?"))) {
    RefreshCurrencyList();
    return;
  }
  // The result is the caption of the pressed button, which is why it is compared with the text
  // "Continue" below; the two must stay the same.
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
  // The new base is found by id and r is the divisor for the other rates: with r at 1.25, a
  // currency at 2.5 ends up at 2.
  SetBaseCurrency(currencyId, r);
  ShowUserMessage(QStringLiteral("Currency ") + symbol + QStringLiteral(" set as base currency."),
                  TMessageKind::Information);
  RefreshCurrencyList();
}
