/*
 * Runs the setup windows modally and hands back what the caller should select afterwards. The
 * editors work inside a store transaction opened before the window and committed after it; the
 * account chooser needs none.
 */
#include "setup/usetupcommands.h"

#include "engine/ulookups.h"
#include "setup/uaccountsetup.h"
#include "setup/uchooseaccount.h"
#include "setup/ucurrencyedit.h"
#include "setup/ueditform.h"
#include "store/udatamodule.h"
#include "ui/ucombo.h"

#include <QComboBox>
#include <QLineEdit>

void RunCurrencyList(QWidget* parent) {
  TStoreTransaction tx;
  {
    // The inner block destroys the window before the commit, so nothing it does on closing falls
    // outside the transaction.
    TfrmCurrencyEdit frm(parent);
    frm.exec();
  }
  tx.Commit();
}

QString RunAccountSetup(QWidget* parent, const QString& selectedAccount) {
  TStoreTransaction tx;
  // The id is taken before the window opens, because the name may be changed there. -1 stands for
  // no selection.
  const std::int32_t accountId =
      selectedAccount.isEmpty() ? -1 : IdByName(NameTables::Accounts, selectedAccount);
  {
    TfrmAccountSetup frm(parent);
    frm.exec();
  }
  const QString name = accountId < 0 ? QString() : NameById(NameTables::Accounts, accountId);
  tx.Commit();
  return name;
}

TItemEditorResult RunItemEditor(QWidget* parent, TItemKind kind, const QString& selectedName) {
  TStoreTransaction tx;
  const std::int32_t itemId = IdByName(NameTable(kind), selectedName);
  TItemEditorResult result;
  {
    TfrmEditForm frm(kind, parent);
    frm.exec();
    result.newItemName = frm.NewItemName;
  }
  // Looked up by id after the editor has closed: if "Food" was renamed to "Groceries", this gives
  // "Groceries".
  if (itemId >= 0) result.reselectName = NameById(NameTable(kind), itemId);
  tx.Commit();
  return result;
}

void ApplyItemEditorResult(QComboBox* combo, TItemKind kind, const TItemEditorResult& result) {
  FillNameCombo(combo, NameTable(kind));
  SelectComboName(combo, result.NameToSelect());
}

QString ChooseAccount(QWidget* parent) {
  TfrmChooseAccount dlg(parent);
  dlg.exec();
  return dlg.Result;
}
