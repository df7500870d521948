#include "setup/ueditform.h"

#include "engine/ulookups.h"
#include "setup/uitemsetup.h"
#include "setup/umoveto.h"
#include "setup/usetupwidgets.h"
#include "store/uprompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tw::setup;

namespace {
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(QString::fromUtf8(hint));
  b->setAutoDefault(false);
  return b;
}

// "Delete?", followed by what happens to the transactions that still use the item.
QString DeleteQuestion(TItemKind kind, int uses) {
  const QString question = QStringLiteral("Delete?");
  if (uses <= 0) return question;
  const QString item = kind == TItemKind::Payee ? QStringLiteral("payee") : QStringLiteral("category");
  if (uses == 1)
    return question + QStringLiteral("\n1 transaction uses this ") + item +
           QStringLiteral("; it will be kept with an empty ") + item + QStringLiteral(".");
  return question + QStringLiteral("\n") + QString::number(uses) +
         QStringLiteral(" transactions use this ") + item +
         QStringLiteral("; they will be kept with an empty ") + item + QStringLiteral(".");
}
}  // namespace

void FillItemList(QTreeWidget* list, const QString& table, const QString& nameColumn) {
  list->clear();
  for (const TItemRow& r : ItemRows(table, nameColumn)) {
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
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_kind(kind) {
  setObjectName(QStringLiteral("frmEditForm"));
  setWindowTitle(QStringLiteral("Edit"));

  GroupBox1 = new QGroupBox(QStringLiteral("Setup"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

  lstItems = MakeListBox(GroupBox1, {QStringLiteral("Description"), QStringLiteral("Type"),
                                     QStringLiteral("Amount"), QStringLiteral("Frequency")});
  lstItems->setMinimumSize(540, 320);
  lstItems->header()->resizeSection(colName, 230);
  lstItems->header()->resizeSection(colType, 90);
  lstItems->header()->resizeSection(colAmount, 100);

  btnMove = MakeButton(GroupBox1, "btnMove", "Move", "Move an item to another");
  btnNew = MakeButton(GroupBox1, "btnNew", "New", "Create a New item");
  btnRename = MakeButton(GroupBox1, "btnRename", "Edit", "Edit the item currently selected");
  btnDelete = MakeButton(GroupBox1, "btnDelete", "Delete", "Delete the item currently selected");
  btnClose = MakeButton(GroupBox1, "btnClose", "Close", "Close this window");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnMove);
  buttons->addStretch();
  buttons->addWidget(btnNew);
  buttons->addWidget(btnRename);
  buttons->addWidget(btnDelete);
  buttons->addSpacing(12);
  buttons->addWidget(btnClose);

  auto* inner = new QVBoxLayout(GroupBox1);
  inner->addWidget(lstItems, 1);
  inner->addLayout(buttons);

  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnMove, &QPushButton::clicked, this, [this] { Guarded([this] { btnMoveClick(); }); });
  connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { btnNewClick(); }); });
  connect(btnRename, &QPushButton::clicked, this, [this] { Guarded([this] { btnRenameClick(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &TfrmEditForm::btnCloseClick);
  connect(lstItems, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { lstItemsDblClick(); }); });
}

void TfrmEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOver(this, parentWidget());
  Guarded([this] { FormActivate(); });
}

void TfrmEditForm::FormActivate() {
  const TItemTable t = ItemTable(m_kind);
  FillItemList(lstItems, t.table, t.nameColumn);
  setWindowTitle(m_kind == TItemKind::Category ? QStringLiteral("Edit Category")
                                               : QStringLiteral("Edit Payee"));
}

void TfrmEditForm::btnNewClick() {
  const TItemTable t = ItemTable(m_kind);
  const TMyResult r = EditItemDetails(this, QStringLiteral("New Item"),
                                      QStringLiteral("Enter a new item description"), QString(),
                                      QString(), Money(), false);
  InsertItem(t.table, t.nameColumn, r.Name, r.Frequency, r.Amount, r.Expense);
  FillItemList(lstItems, t.table, t.nameColumn);
  NewItemName = r.Name;
}

void TfrmEditForm::btnRenameClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(QStringLiteral("No item selected. Select an item to rename."), 1);
    return;
  }
  const TItemTable t = ItemTable(m_kind);
  const QString oldName = row->text(colName);
  const Money amount = Money::Parse(row->text(colAmount));
  const QString frequency = row->text(colFrequency);
  const bool expense = IsExpenseItem(t.table, t.nameColumn, oldName);
  const TMyResult r = EditItemDetails(
      this,
      m_kind == TItemKind::Category ? QStringLiteral("Edit Category") : QStringLiteral("Edit Payee"),
      QStringLiteral("Edit the item description"), oldName, frequency, amount, expense);
  UpdateItem(t.table, t.nameColumn, r.Name, r.Frequency, r.Amount, r.Expense, oldName);
  FillItemList(lstItems, t.table, t.nameColumn);
}

void TfrmEditForm::lstItemsDblClick() { btnRenameClick(); }

void TfrmEditForm::btnDeleteClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(QStringLiteral("No item selected. Select an item to delete."), 1);
    return;
  }
  const TItemTable t = ItemTable(m_kind);
  const QString name = row->text(colName);
  if (!AskYesNo(DeleteQuestion(m_kind, ItemUseCount(t.table, t.nameColumn, name)))) return;
  DeleteItem(t.table, t.nameColumn, name);
  FillItemList(lstItems, t.table, t.nameColumn);
}

void TfrmEditForm::btnMoveClick() {
  QTreeWidgetItem* row = SelectedRow(lstItems);
  if (!row) {
    ShowUserMessage(
        QStringLiteral("No item selected. Select an item to move to another category/payee."), 1);
    return;
  }
  const TItemTable t = ItemTable(m_kind);
  const std::int32_t sourceId = IdByName(t.table, t.key, t.nameColumn, row->text(colName));
  {
    TfrmMove dlg(m_kind, sourceId, this);
    dlg.exec();
  }
  FormActivate();
}

void TfrmEditForm::btnCloseClick() { accept(); }
