// TfrmMain: the transaction commands New and Edit and the window's side of
// the entry panel: emptying it, and moving the register to a saved entry or
// after the payee and category editors.
#include "register/umain.h"

#include "engine/umoney.h"
#include "engine/utransaction.h"
#include "register/uentrypanel.h"
#include "register/umainaccess.h"
#include "register/uregistergrid.h"
#include "store/uprompt.h"
#include "store/uscopeguard.h"
#include "ui/uregistermodel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>

void TfrmMain::ClearEntryPanel() {
  m_entry->ClearEntryPanel();
  m_currentTransaction = -1;
  RegisterModel()->SetCurrentTransaction(-1);
}

// ---------------------------------------------------------------- New, Edit, Cancel

void TfrmMain::tbNewClick() {
  ShowUserMessage(QStringLiteral("New Transaction"), TMessageKind::BarConfirmation);
  SetEditMode(TEditMode::New);
  ClearEntryPanel();
  m_entry->tbPayReceiveChange();
  m_entry->cmbPayee->setFocus(Qt::OtherFocusReason);
  // The first new transaction after the window is shown is dated today;
  // later ones keep the date the box shows.
  if (m_firstNew) {
    m_entry->TrnDate->setDate(QDate::currentDate());
    m_firstNew = false;
  }
}

void TfrmMain::NewTransaction1Click() { tbNewClick(); }

void TfrmMain::tbEditClick() {
  if (!m_grid->Shown()) return;  // no transactions shown
  m_grid->View()->setFocus(Qt::OtherFocusReason);
  if (!TransactionSelected()) {
    ShowUserMessage(QStringLiteral("Nothing Selected."), TMessageKind::BarError);
    return;
  }
  if (m_entry->EntryType() == TEntryType::Transfer) {
    ShowUserMessage(QStringLiteral("Transfers cannot be edited, but can only be deleted."),
                    TMessageKind::BarError);
    return;
  }
  ShowUserMessage(QStringLiteral("Edit Transaction"), TMessageKind::BarConfirmation);
  SetEditMode(TEditMode::Edit);
  m_entry->tbPayReceiveChange();
  m_entry->cmbPayee->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::EditTransaction1Click() { tbEditClick(); }

void TfrmMain::strGridTransactionsDblClick() { tbEditClick(); }

bool TfrmMain::TransactionSelected() const {
  return m_currentTransaction != -1 && TransactionExists(m_currentTransaction);
}

void TfrmMain::ShowSavedEntry(const TTransaction& t) {
  if (m_mode == TEditMode::New) m_currentTransaction = t.TransactionID;
  SetEditMode(TEditMode::Browse);

  // The register moves to the saved date's month, keeping the saved
  // transaction current: the load shows its row, the running balances and the
  // balance label, and the panel shows the transaction as stored. (Adding or
  // rewriting the one row in the month shown before would be drawn over at once.)
  const std::int32_t saved = m_currentTransaction;
  {
    m_keepCurrent = saved;
    const tw::TScopeExit keep([this] { m_keepCurrent = -1; });  // also when the load fails
    SetMonth(t.TransactionDate.month(), t.TransactionDate.year());
  }
  m_currentTransaction = saved;
  RegisterModel()->SetCurrentTransaction(saved);
  SelectCurrentRow();
  if (m_entry->txtTrnNumber->text() != QString::number(saved)) {
    // The cursor already stood on the row, so the selection did not show it.
    TTransaction shown;
    if (FetchTransaction(saved, shown)) m_entry->ShowTransactionInPanel(shown);
  }
  ShowUserMessage(QStringLiteral("Transaction has been saved."), TMessageKind::BarConfirmation);
  m_access->FocusRegister();  // the saved row, not the disabled Save button
}

void TfrmMain::AfterItemEditor(bool newItem, const QString& shownNumber) {
  if (newItem && m_mode == TEditMode::Browse) LoadRegister();
  if (m_mode == TEditMode::Edit && IsNumber(shownNumber)) {
    m_currentTransaction = static_cast<std::int32_t>(shownNumber.toDouble());
    RegisterModel()->SetCurrentTransaction(m_currentTransaction);
    SelectCurrentRow();
  }
}
