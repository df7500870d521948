#include "register/utransactionmarks.h"

#include "register/uentrypanel.h"
#include "register/uregistergrid.h"
#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/uscopeguard.h"
#include "ui/uregistermodel.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTableView>

TTransactionMarks::TTransactionMarks(TRegisterGrid* grid, TEntryPanel* entry, THost host)
    : m_grid(grid), m_entry(entry), m_host(std::move(host)) {}

bool TTransactionMarks::Selected() const {
  const std::int32_t id = m_host.current();
  return id != -1 && TransactionExists(id);
}

void TTransactionMarks::Delete() {
  TStoreTransaction tx;
  m_host.toBrowse();
  m_grid->View()->setFocus(Qt::OtherFocusReason);
  // However it ends: the grid, or the account box when the month is emptied.
  const tw::TScopeExit focus([this] { m_host.focusRegister(); });
  if (!Selected()) {
    ShowUserMessage(QStringLiteral("Nothing Selected."), TMessageKind::BarError);
    return;  // rolled back: nothing was written
  }
  const std::int32_t id = m_host.current();
  if (!AskYesNo(QStringLiteral("Delete Transaction [%1]?").arg(id))) {
    tx.Commit();
    return;
  }
  TTransaction t;
  if (FetchTransaction(id, t)) DeleteTransaction(t);  // both halves of a transfer
  // Committed before the register shows it, so what is shown is stored.
  tx.Commit();

  m_grid->RemoveRow(id);
  m_host.showBalances();
  // A short register is loaded again (which also empties the panel); the
  // header row counts.
  if (m_grid->Model()->rowCount() + 1 <= 25) m_host.loadRegister();
}

void TTransactionMarks::MarkAs(const QString& status) {
  TStoreTransaction tx;
  m_grid->View()->setFocus(Qt::OtherFocusReason);
  if (!Selected()) {
    ShowUserMessage(QStringLiteral("Nothing Selected."), TMessageKind::BarError);
    return;  // rolled back: nothing was written
  }
  // While a transaction is entered the command changes nothing.
  if (!m_host.browsing()) {
    tx.Commit();
    return;
  }
  TTransaction t;
  if (!FetchTransaction(m_host.current(), t)) {
    tx.Commit();
    return;
  }
  // Only the status changes, on both halves of a transfer: an update would
  // convert the other half again at today's rates.
  SetTransactionStatus(t, status);
  t.Status = status;
  tx.Commit();
  m_grid->UpdateRow(t);
  m_host.showBalances();
  {
    const QSignalBlocker block(m_entry->cmbReconciled);
    m_entry->cmbReconciled->setCurrentIndex(
        m_entry->cmbReconciled->findText(status, Qt::MatchExactly));
  }
  m_grid->View()->viewport()->update();
}
