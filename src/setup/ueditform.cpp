/*
 * Lists the payees or the categories, depending on the kind given at construction, and creates,
 * edits, deletes and moves them through the setup store. Each handler takes the name from the
 * selected row, since rows carry no id, and refills the list once the store call or dialog is
 * done. New and Edit hand the item dialog a function that stores the typed values while it is
 * open. The kind stays fixed for the window's life and goes along with each store call.
 */
#include "setup/ueditform.h"

#include "engine/ulookups.h"
#include "setup/uitemsetup.h"
#include "setup/umoveto.h"
#include "ui/uerrors.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"

#include <QGroupBox>
#include <QTreeWidget>

using namespace tw::ui;

namespace {
// "Delete?", followed by what happens to the transactions that still use the item.
QString DeleteQuestion(TItemKind kind, int uses) {
  // With no uses the bare question is enough. One use and several need different grammar: three
  // uses of a payee give "Delete?" and, on a second line, "3 transactions use this payee; they
  // will be kept with an empty payee."
  const QString question = QStringLiteral("Delete?");
  if (uses <= 0) return question;
  const QString item =
      kind == TItemKind::Payee ? QStringLiteral("payee") : QStringLiteral("category");
  if (uses == 1)
    return question + QStringLiteral("\n1 transaction uses this ") + item +
           QStringLiteral("; it will be kept with an empty ") + item + QStringLiteral(".");
  return question + QStringLiteral("\n") + QString::number(uses) +
         QStringLiteral(" transactions use this ") + item +
         QStringLiteral("; they will be kept with an empty ") + item + QStringLiteral(".");
}
}  // namespace

// Clears the list first, so it can be called again on a filled one. Row items held from before the
// call are destroyed by it.
void FillItemList(QTreeWidget* list, TItemKind kind) {
  list->clear();
  for (const TItemRow& r : ItemRows(kind)) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(TfrmEditForm::colName, r.name);
    item->setText(TfrmEditForm::colType, r.type);
    item->setText(TfrmEditForm::colAmount, r.amount);
    item->setText(TfrmEditForm::colFrequency, r.frequency);
  }
  list->clearSelection();
  list->setCurrentItem(nullptr);
}

TfrmEditForm::TfrmEditForm(TItemKind kind, QWidget* parent)
    : TSetupListWindow(parent,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint,
                       "frmEditForm", QStringLiteral("Edit")),
      m_kind(kind) {
  m_centreOverParent = true;
  GroupBox1 = new QGroupBox(QStringLiteral("Setup"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  Build(GroupBox1,
        {{QStringLiteral("Description"), 230},
         {QStringLiteral("Type"), 90},
         {QStringLiteral("Amount"), 100},
         {QStringLiteral("Frequency"), 0}},
        QSize(540, 320),
        {{&btnMove, "btnMove", QStringLiteral("Move"), QStringLiteral("Move an item to another"),
          [this] { btnMoveClick(); }},
         {&btnNew, "btnNew", QStringLiteral("New"), QStringLiteral("Create a New item"),
          [this] { btnNewClick(); }, TGap::Stretch},
         {&btnRename, "btnRename", QStringLiteral("Edit"),
          QStringLiteral("Edit the item currently selected"), [this] { btnRenameClick(); }},
         {&btnDelete, "btnDelete", QStringLiteral("Delete"),
          QStringLiteral("Delete the item currently selected"), [this] { btnDeleteClick(); }},
         {&btnClose, "btnClose", QStringLiteral("Close"), QStringLiteral("Close this window"),
          [this] { btnCloseClick(); }, TGap::Space}},
        [this] { lstItemsDblClick(); });

  SetUpListAccess(kind == TItemKind::Category ? QStringLiteral("Categories")
                                              : QStringLiteral("Payees"));
}

void TfrmEditForm::Refresh() { FormActivate(); }

// Refills the list and sets the caption that replaces the plain "Edit" from the constructor. The
// base window's Refresh and the move handler both come through here.
void TfrmEditForm::FormActivate() {
  FillItemList(lstItems, m_kind);
  setWindowTitle(m_kind == TItemKind::Category ? QStringLiteral("Edit Category")
                                               : QStringLiteral("Edit Payee"));
}

// The insert normally happens inside the dialog through the function passed in, and stored tells
// whether it succeeded. The dialog can be left without a successful insert only by cancelling, so
// the call after it serves that case and shows the resulting refusal.
void TfrmEditForm::btnNewClick() {
  // Ok inserts while the dialog is open, so a refused name can be corrected.
  bool stored = false;
  const TMyResult r = EditItemDetails(
      this, QStringLiteral("New Item"), QStringLiteral("Enter a new item description"), QString(),
      QString(), Money(), false,
      [this](const TMyResult& typed) {
        return InsertItem(m_kind, typed.Name, typed.Frequency, typed.Amount, typed.Expense);
      },
      &stored);
  // Cancel leaves the starting (empty) name, which the insert refuses.
  if (!stored) ShowRefusal(InsertItem(m_kind, r.Name, r.Frequency, r.Amount, r.Expense));
  FillItemList(lstItems, m_kind);
  // After Cancel the returned name is the empty starting one, so this also clears a name left from
  // an earlier New.
  NewItemName = r.Name;
}

// Edits the selected item. The old name identifies the item in the store, so it is kept apart from
// the typed name, which may differ.
void TfrmEditForm::btnRenameClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(QStringLiteral("No item selected. Select an item to rename."),
                    TMessageKind::Warning);
    return;
  }
  // The values are copied before the dialog runs; the refill at the end deletes the row.
  const QString oldName = row->text(colName);
  const Money amount = Money::Parse(row->text(colAmount));
  const QString frequency = row->text(colFrequency);
  // Whether it is an expense is asked from the store by name, not read from the Type column's
  // text.
  const bool expense = IsExpenseItem(NameTable(m_kind), oldName);
  bool stored = false;
  const TMyResult r = EditItemDetails(
      this,
      m_kind == TItemKind::Category ? QStringLiteral("Edit Category")
                                    : QStringLiteral("Edit Payee"),
      QStringLiteral("Edit the item description"), oldName, frequency, amount, expense,
      [this, &oldName](const TMyResult& typed) {
        // oldName is captured by reference, which holds because EditItemDetails runs the dialog to
        // its end before it returns.
        return UpdateItem(m_kind, typed.Name, typed.Frequency, typed.Amount, typed.Expense,
                          oldName);
      },
      &stored);
  // Cancel writes the starting values back.
  if (!stored) ShowRefusal(UpdateItem(m_kind, r.Name, r.Frequency, r.Amount, r.Expense, oldName));
  FillItemList(lstItems, m_kind);
}

void TfrmEditForm::lstItemsDblClick() { btnRenameClick(); }

void TfrmEditForm::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(QStringLiteral("No item selected. Select an item to delete."),
                    TMessageKind::Warning);
    return;
  }
  const QString name = row->text(colName);
  // The uses are counted before the deletion, so the question can say how many transactions will
  // lose their payee or category.
  if (!AskYesNo(DeleteQuestion(m_kind, ItemUseCount(m_kind, name)))) return;
  DeleteItem(m_kind, name);
  FillItemList(lstItems, m_kind);
}

void TfrmEditForm::btnMoveClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(
        QStringLiteral("No item selected. Select an item to move to another category/payee."),
        TMessageKind::Warning);
    return;
  }
  // The move dialog works with ids, so the shown name is looked up first.
  const std::int32_t sourceId = IdByName(NameTable(m_kind), row->text(colName));
  {
    TfrmMove dlg(m_kind, sourceId, this);
    dlg.exec();
  }
  // The list is refilled whatever the outcome of the dialog, as its result is not looked at here.
  FormActivate();
}
