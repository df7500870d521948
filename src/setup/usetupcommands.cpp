#include "setup/usetupcommands.h"

#include "engine/ulookups.h"
#include "setup/uaccountsetup.h"
#include "setup/uchooseaccount.h"
#include "setup/ucurrencyedit.h"
#include "setup/ueditform.h"
#include "store/udatamodule.h"

#include <QComboBox>
#include <QLineEdit>

void SelectComboName(QComboBox* combo, const QString& name) {
  const int index = name.isEmpty() ? -1 : combo->findText(name);
  combo->setCurrentIndex(index);
  if (combo->isEditable() && index < 0) combo->setEditText(name);
}

void RunCurrencyList(QWidget* parent) {
  TStoreTransaction tx;
  {
    TfrmCurrencyEdit frm(parent);
    frm.exec();
  }
  tx.Commit();
}

QString RunAccountSetup(QWidget* parent, const QString& selectedAccount) {
  TStoreTransaction tx;
  const std::int32_t accountId =
      selectedAccount.isEmpty()
          ? -1
          : IdByName(QStringLiteral("tbAccount"), QStringLiteral("AccountId"),
                     QStringLiteral("AccountDescription"), selectedAccount);
  {
    TfrmAccountSetup frm(parent);
    frm.exec();
  }
  const QString name = accountId < 0 ? QString()
                                     : NameById(QStringLiteral("tbAccount"),
                                                QStringLiteral("AccountDescription"),
                                                QStringLiteral("AccountId"), accountId);
  tx.Commit();
  return name;
}

TItemEditorResult RunItemEditor(QWidget* parent, TItemKind kind, const QString& selectedName) {
  const TItemTable t = ItemTable(kind);
  TStoreTransaction tx;
  const std::int32_t itemId = IdByName(t.table, t.key, t.nameColumn, selectedName);
  TItemEditorResult result;
  {
    TfrmEditForm frm(kind, parent);
    frm.exec();
    result.newItemName = frm.NewItemName;
  }
  if (itemId >= 0) result.reselectName = NameById(t.table, t.nameColumn, t.key, itemId);
  tx.Commit();
  return result;
}

void ApplyItemEditorResult(QComboBox* combo, TItemKind kind, const TItemEditorResult& result) {
  const TItemTable t = ItemTable(kind);
  FillNameCombo(combo, t.table, t.nameColumn);
  SelectComboName(combo, result.NameToSelect());
}

QString ChooseAccount(QWidget* parent) {
  TfrmChooseAccount dlg(parent);
  dlg.exec();
  return dlg.Result;
}
