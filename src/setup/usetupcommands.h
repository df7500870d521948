#pragma once
// Entry points of the setup lists for the main window's Setup menu, the
// account panel's "..." button and the entry panel's payee and category
// buttons.
//
// Each Run... opens its window modally inside one store transaction that is
// committed when the window has closed; when an error escapes, the store
// transaction is rolled back and the error passed on (to the application's
// error handler). Errors inside the windows' own handlers are reported there
// and leave the window open. After a Run... the caller reloads what it shows
// (the register and its drop-down lists): rates, names and accounts may have
// changed.
#include "engine/usetupstore.h"
#include "ui/ucombo.h"

#include <QString>

class QComboBox;
class QWidget;

// Setup > Currencies (Currencylist1Click): the currency list window.
void RunCurrencyList(QWidget* parent);

// Setup > Accounts and the "..." button (btnNewAccountClick): the account list
// window. `selectedAccount` is the name selected in cmbAccounts. Returns the
// name to select again: the current name of that account (so a renamed account
// stays selected), or an empty text when it was deleted or none was selected.
// The caller refills cmbAccounts (FillNameCombo on tbAccount), selects the
// returned name and reloads the register.
QString RunAccountSetup(QWidget* parent, const QString& selectedAccount);

// What the payee or category editor leaves for the entry panel's list.
struct TItemEditorResult {
  QString newItemName;   // the last item created in the editor (empty: none)
  QString reselectName;  // the current name of the item selected before
  // The name the list selects: a new item's, otherwise the one selected before.
  QString NameToSelect() const { return newItemName.isEmpty() ? reselectName : newItemName; }
};

// Setup > Payees and Budgets / Categories and Budgets and the entry panel's
// "..." buttons (btnPayee1Click, btnCategory1Click): the item list window for
// `kind`. `selectedName` is the name in cmbPayee or cmbCategory.
TItemEditorResult RunItemEditor(QWidget* parent, TItemKind kind, const QString& selectedName);
// The entry panel's step after the editor: refills `combo` for `kind` and
// selects result.NameToSelect(). In Browse mode with a new item the caller then
// reloads the register.
void ApplyItemEditorResult(QComboBox* combo, TItemKind kind, const TItemEditorResult& result);

// The choose-an-account dialog (import): the chosen account name, empty after
// Cancel.
QString ChooseAccount(QWidget* parent);
