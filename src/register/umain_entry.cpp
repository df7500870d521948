// TfrmMain: the entry panel's filling and emptying and the look of each
// transaction type.
#include "register/umain.h"

#include "engine/ulookups.h"
#include "register/uregistermodel.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

enum { kTabPay = 0, kTabReceive = 1, kTabTransfer = 2 };

void SelectExact(QComboBox* combo, const QString& text) {
  const QSignalBlocker block(combo);
  const int i = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly);
  combo->setCurrentIndex(i);
  if (i < 0 && combo->isEditable()) combo->clearEditText();
}

void SetTab(QTabBar* tabs, int index) {
  const QSignalBlocker block(tabs);
  tabs->setCurrentIndex(index);
}

}  // namespace

void TfrmMain::ShowTransactionInPanel(const TTransaction& t) {
  txtTrnNumber->setText(QString::number(t.TransactionID));
  TrnDate->setDate(t.TransactionDate);
  SelectExact(cmbPayee, t.PayeeName);
  SelectExact(cmbCategory, t.CategoryDescription);
  memoNote->setPlainText(t.strNote);
  Money shown = t.Amount;
  QString otherAccount;
  if (!t.IsTransfer()) {
    SetTab(tbPayReceive, t.Amount.Ticks() >= 0 ? kTabReceive : kTabPay);
    shown = t.Amount.Abs();
  } else {
    ApplyTransferList();
    SetTab(tbPayReceive, kTabTransfer);
    otherAccount = NameById(QStringLiteral("tbAccount"), QStringLiteral("AccountDescription"),
                            QStringLiteral("AccountId"), t.OtherAccountID);
    SelectExact(cmbTransferTo, otherAccount);
    txtOtherTransactionNo->setText(QString::number(t.LinkedTransactionID));
  }
  txtAmt->setText(shown.FormatMask(DM().Digits()));
  SelectExact(cmbReconciled, t.Status);
  tbPayReceiveChange();
  // The look refills the transfer list; the other account is chosen again.
  if (t.IsTransfer()) SelectExact(cmbTransferTo, otherAccount);
  m_loadedType = tbPayReceive->currentIndex();
}

void TfrmMain::ClearEntryPanel() {
  txtTrnNumber->clear();
  txtOtherTransactionNo->clear();
  SelectExact(cmbPayee, QString());
  SelectExact(cmbCategory, QString());
  memoNote->clear();
  txtAmt->clear();
  m_currentTransaction = -1;
  m_model->SetCurrentTransaction(-1);
  const QSignalBlocker block(cmbReconciled);
  cmbReconciled->setCurrentIndex(0);
}

void TfrmMain::tbPayReceiveChange() {
  const int tab = tbPayReceive->currentIndex();
  if (m_mode == TEditMode::Edit && tab == kTabTransfer) {
    SetTab(tbPayReceive, m_loadedType);
    ShowUserMessage(QStringLiteral("Cannot change a normal transaction to an account transfer."),
                    0);
    return;
  }
  static const QColor colours[3] = {QColor(166, 202, 240), QColor(192, 220, 192),
                                    QColor(255, 255, 0)};
  QPalette p = txtAmt->palette();
  p.setColor(QPalette::Base, colours[tab >= 0 && tab < 3 ? tab : 0]);
  txtAmt->setPalette(p);
  const bool transfer = tab == kTabTransfer;
  btnSave->setText(transfer ? QStringLiteral("Transfer") : QStringLiteral("Save"));
  if (transfer) ApplyTransferList();
  cmbTransferTo->setVisible(transfer);
  lblTransferText->setVisible(transfer);
}
