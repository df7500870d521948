#pragma once
// The item list window of payees or categories with their budgets: new, edit,
// delete and move. Everything it writes lives in the store transaction of its
// opener.
#include "engine/usetupstore.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;
class QTreeWidget;

// Fills an item list (Description, Type, Amount, Frequency) from the table,
// Expense items first; no row selected.
void FillItemList(QTreeWidget* list, const QString& table, const QString& nameColumn);

class TfrmEditForm : public QDialog {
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
  QTreeWidget* lstItems = nullptr;
  QPushButton* btnMove = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnRename = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  void btnMoveClick();
  void btnNewClick();
  void btnRenameClick();
  void btnDeleteClick();
  void btnCloseClick();
  void lstItemsDblClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TItemKind m_kind;
};
