#pragma once
// The item list window of payees or categories with their budgets: new, edit,
// delete and move. Everything it writes lives in the store transaction of its
// opener.
#include "engine/usetupstore.h"
#include "setup/usetuplist.h"

#include <QString>

class QGroupBox;
class QPushButton;
class QTreeWidget;

// Fills an item list (Description, Type, Amount, Frequency) with the items of
// `kind`, Expense items first; no row selected.
void FillItemList(QTreeWidget* list, TItemKind kind);

class TfrmEditForm : public TSetupListWindow {
  Q_OBJECT
 public:
  explicit TfrmEditForm(TItemKind kind, QWidget* parent = nullptr);

  enum { colName, colType, colAmount, colFrequency };

  TItemKind Kind() const { return m_kind; }
  // The name of the last item created here (also a refused one); empty when none.
  QString NewItemName;

  // Fills the list for the kind and sets the caption.
  void FormActivate();

  QGroupBox* GroupBox1 = nullptr;
  QPushButton* btnMove = nullptr;
  QPushButton* btnRename = nullptr;

 public Q_SLOTS:
  void btnMoveClick();
  void btnNewClick() override;
  void btnRenameClick();
  void btnDeleteClick() override;
  void lstItemsDblClick() override;

 protected:
  void Refresh() override;

 private:
  TItemKind m_kind;
};
