// TfrmMain: the entry panel: filling and emptying it, the look of each
// transaction type, New / Edit / Cancel / Save, the key filters, the payee's
// usual category, the payee and category editor buttons, the calculator and
// the shortcuts into New and Edit.
#include "register/umain.h"

#include "engine/ulookups.h"
#include "engine/usaveentry.h"
#include "engine/usetupstore.h"
#include "ui/uregistermodel.h"
#include "setup/usetupcommands.h"
#include "ui/ucombo.h"
#include "ui/uerrors.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "tools/ucalcform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabBar>
#include <QTableView>

namespace {

enum { kTabPay = 0, kTabReceive = 1, kTabTransfer = 2 };

// An index of a drop-down list's entries for exact look-ups (the payee list
// can hold thousands); rebuilt after the entries change.
class TComboIndex : public QObject {
 public:
  explicit TComboIndex(QComboBox* combo) : QObject(combo), m_combo(combo) {
    QAbstractItemModel* m = combo->model();
    const auto stale = [this] { m_valid = false; };
    connect(m, &QAbstractItemModel::rowsInserted, this, stale);
    connect(m, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(m, &QAbstractItemModel::rowsMoved, this, stale);
    connect(m, &QAbstractItemModel::modelReset, this, stale);
    connect(m, &QAbstractItemModel::layoutChanged, this, stale);
    connect(m, &QAbstractItemModel::dataChanged, this, stale);
  }
  // The first entry whose text is exactly `text`; -1 when none.
  int Find(const QString& text) {
    if (!m_valid) {
      m_index.clear();
      for (int i = m_combo->count() - 1; i >= 0; --i) m_index.insert(m_combo->itemText(i), i);
      m_valid = true;
    }
    return m_index.value(text, -1);
  }

 private:
  QComboBox* m_combo;
  QHash<QString, int> m_index;
  bool m_valid = false;
};

int FindExact(QComboBox* combo, const QString& text) {
  TComboIndex* index = nullptr;
  for (QObject* child : combo->children())
    if ((index = dynamic_cast<TComboIndex*>(child))) break;
  if (!index) index = new TComboIndex(combo);
  return index->Find(text);
}

void SelectExact(QComboBox* combo, const QString& text) {
  const QSignalBlocker block(combo);
  const int i = text.isEmpty() ? -1 : FindExact(combo, text);
  combo->setCurrentIndex(i);
  if (i < 0 && combo->isEditable()) combo->clearEditText();
}

// The panel is filled on every row selection and register load: boxes that
// already show the value are left alone (no relayout, no repaint).
void SetText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

void SetNote(QPlainTextEdit* box, const QString& text) {
  if (box->toPlainText() != text) box->setPlainText(text);
}

void SetBase(QWidget* box, const QColor& colour) {
  if (box->palette().color(QPalette::Base) == colour) return;
  QPalette p = box->palette();
  p.setColor(QPalette::Base, colour);
  box->setPalette(p);
}

void SetTab(QTabBar* tabs, int index) {
  const QSignalBlocker block(tabs);
  tabs->setCurrentIndex(index);
}

}  // namespace

void TfrmMain::ShowTransactionInPanel(const TTransaction& t) {
  SetText(txtTrnNumber, QString::number(t.TransactionID));
  if (TrnDate->date() != t.TransactionDate) TrnDate->setDate(t.TransactionDate);
  SelectExact(cmbPayee, t.PayeeName);
  SelectExact(cmbCategory, t.CategoryDescription);
  SetNote(memoNote, t.strNote);
  Money shown = t.Amount;
  QString otherAccount;
  if (!t.IsTransfer()) {
    SetTab(tbPayReceive, t.Amount.Ticks() >= 0 ? kTabReceive : kTabPay);
    shown = t.Amount.Abs();
  } else {
    ApplyTransferList();
    SetTab(tbPayReceive, kTabTransfer);
    otherAccount = NameById(NameTables::Accounts, t.OtherAccountID);
    SelectExact(cmbTransferTo, otherAccount);
    SetText(txtOtherTransactionNo, QString::number(t.LinkedTransactionID));
  }
  SetAmountText(shown.FormatMask(DM().Digits()));
  m_loadedAmount = t.Amount;
  m_loadedAmountText = txtAmt->text();
  SelectExact(cmbReconciled, t.Status);
  tbPayReceiveChange();
  // The look refills the transfer list; the other account is chosen again.
  if (t.IsTransfer()) SelectExact(cmbTransferTo, otherAccount);
  m_loadedType = tbPayReceive->currentIndex();
}

void TfrmMain::ClearEntryPanel() {
  SetText(txtTrnNumber, QString());
  SetText(txtOtherTransactionNo, QString());
  SelectExact(cmbPayee, QString());
  SelectExact(cmbCategory, QString());
  SetNote(memoNote, QString());
  SetAmountText(QString());
  m_loadedAmountText.clear();
  m_currentTransaction = -1;
  m_model->SetCurrentTransaction(-1);
  const QSignalBlocker block(cmbReconciled);
  cmbReconciled->setCurrentIndex(0);
}

void TfrmMain::SetAmountText(const QString& text) {
  constexpr int kTypingLimit = 10;
  if (txtAmt->maxLength() != std::max<int>(kTypingLimit, text.size()))
    txtAmt->setMaxLength(std::max<int>(kTypingLimit, text.size()));
  if (txtAmt->text() != text) txtAmt->setText(text);
  FitAmountFont();
}

void TfrmMain::FitAmountFont() {
  const qreal base = txtAmt->property("basePointSize").toReal();
  if (base <= 0) return;
  QFont f = txtAmt->font();
  f.setPointSizeF(base);
  const int room = txtAmt->width() - 14;  // less the frame and the text margins
  const int need = QFontMetrics(f).horizontalAdvance(txtAmt->text());
  if (room > 0 && need > room) f.setPointSizeF(std::max(base / 2, base * room / need));
  if (f.pointSizeF() != txtAmt->font().pointSizeF()) txtAmt->setFont(f);
}

void TfrmMain::tbPayReceiveChange() {
  const int tab = tbPayReceive->currentIndex();
  if (m_mode == TEditMode::Edit && tab == kTabTransfer) {
    SetTab(tbPayReceive, m_loadedType);
    ShowUserMessage(QStringLiteral("Cannot change a normal transaction to an account transfer."),
                    TMessageKind::BarError);
    return;
  }
  // A "-" typed on "Transfer" has no place on the other tabs, where the tab
  // itself gives the sign.
  if (tab != kTabTransfer && txtAmt->text().startsWith(QLatin1Char('-'))) {
    QString text = txtAmt->text();
    while (text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
    SetAmountText(text);
  }
  static const QColor colours[3] = {QColor(166, 202, 240), QColor(192, 220, 192),
                                    QColor(255, 255, 0)};
  SetBase(txtAmt, colours[tab >= 0 && tab < 3 ? tab : 0]);
  const bool transfer = tab == kTabTransfer;
  btnSave->setText(transfer ? QStringLiteral("Transfer") : QStringLiteral("Save"));
  if (transfer) ApplyTransferList();
  cmbTransferTo->setVisible(transfer);
  lblTransferText->setVisible(transfer);
}

// ---------------------------------------------------------------- New, Edit, Cancel

void TfrmMain::tbNewClick() {
  ShowUserMessage(QStringLiteral("New Transaction"), TMessageKind::BarConfirmation);
  SetEditMode(TEditMode::New);
  ClearEntryPanel();
  tbPayReceiveChange();
  cmbPayee->setFocus(Qt::OtherFocusReason);
  // The first new transaction after the window is shown is dated today;
  // later ones keep the date the box shows.
  if (m_firstNew) {
    TrnDate->setDate(QDate::currentDate());
    m_firstNew = false;
  }
}

void TfrmMain::NewTransaction1Click() { tbNewClick(); }

void TfrmMain::tbEditClick() {
  if (m_registerStack->currentWidget() != strGridTransactions) return;  // no transactions shown
  strGridTransactions->setFocus(Qt::OtherFocusReason);
  if (!TransactionSelected()) {
    ShowUserMessage(QStringLiteral("Nothing Selected."), TMessageKind::BarError);
    return;
  }
  if (tbPayReceive->currentIndex() == kTabTransfer) {
    ShowUserMessage(QStringLiteral("Transfers cannot be edited, but can only be deleted."),
                    TMessageKind::BarError);
    return;
  }
  ShowUserMessage(QStringLiteral("Edit Transaction"), TMessageKind::BarConfirmation);
  SetEditMode(TEditMode::Edit);
  tbPayReceiveChange();
  cmbPayee->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::EditTransaction1Click() { tbEditClick(); }

void TfrmMain::strGridTransactionsDblClick() { tbEditClick(); }

void TfrmMain::btnCancelClick() {
  ClearEntryPanel();
  SetEditMode(TEditMode::Browse);
  LoadRegister();
}

bool TfrmMain::TransactionSelected() const {
  return m_currentTransaction != -1 && TransactionExists(m_currentTransaction);
}

// ---------------------------------------------------------------- Save

void TfrmMain::btnSaveClick() {
  if (m_mode == TEditMode::Browse) return;  // the button is disabled while browsing
  TEntryDraft draft;
  draft.type = static_cast<TEntryType>(tbPayReceive->currentIndex());
  draft.date = TrnDate->date();
  draft.payee = cmbPayee->currentText();
  draft.category = cmbCategory->currentText();
  draft.note = memoNote->toPlainText();
  draft.amount = txtAmt->text();
  draft.account = cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
  draft.accountId = SelectedAccountId();
  draft.transferTo = cmbTransferTo->currentIndex() >= 0 ? cmbTransferTo->currentText() : QString();
  draft.status = cmbReconciled->currentText();
  // An Edit that left the amount alone keeps the stored amount exactly (the
  // box shows it rounded to the configured decimals).
  if (m_mode == TEditMode::Edit && !m_loadedAmountText.isEmpty() &&
      draft.amount == m_loadedAmountText && tbPayReceive->currentIndex() == m_loadedType)
    draft.unchangedAmount = m_loadedAmount;
  const TEntryOutcome r =
      SaveEntry(draft, m_mode == TEditMode::New ? TDetailsMode::New : TDetailsMode::Edit,
                m_currentTransaction, [](const QString& question) { return AskYesNo(question); });
  if (!r.saved) {
    // The entry stays as typed; the store is as it was.
    if (!r.refusal.refusal.isEmpty()) ShowUserMessage(r.refusal.refusal, r.refusal.kind);
    if (r.field == TEntryField::Amount) txtAmt->setFocus(Qt::OtherFocusReason);
    if (r.field == TEntryField::TransferTo) cmbTransferTo->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Names made from typed text join their lists.
  if (r.payeeAdded) {
    FillNameCombo(cmbPayee, NameTables::Payees);
    SelectExact(cmbPayee, draft.payee);
  }
  if (r.categoryAdded) {
    FillNameCombo(cmbCategory, NameTables::Categories);
    SelectExact(cmbCategory, draft.category);
  }
  const TTransaction& t = r.stored;

  if (m_mode == TEditMode::New) m_currentTransaction = t.TransactionID;
  SetEditMode(TEditMode::Browse);

  // The register moves to the saved date's month, keeping the saved
  // transaction current: the load shows its row, the running balances and the
  // balance label, and the panel shows the transaction as stored. (Adding or
  // rewriting the one row in the month shown before would be drawn over at once.)
  const std::int32_t saved = m_currentTransaction;
  {
    m_keepCurrent = saved;
    struct TKeep {
      std::int32_t& id;
      ~TKeep() { id = -1; }  // also when the load fails
    } keep{m_keepCurrent};
    SetMonth(t.TransactionDate.month(), t.TransactionDate.year());
  }
  m_currentTransaction = saved;
  m_model->SetCurrentTransaction(saved);
  SelectCurrentRow();
  if (txtTrnNumber->text() != QString::number(saved)) {
    // The cursor already stood on the row, so the selection did not show it.
    TTransaction shown;
    if (FetchTransaction(saved, shown)) ShowTransactionInPanel(shown);
  }
  ShowUserMessage(QStringLiteral("Transaction has been saved."), TMessageKind::BarConfirmation);
}

// ---------------------------------------------------------------- key filters

bool TfrmMain::txtAmtKeyPress(QKeyEvent* event) {
  // Pastes and drops meet the same rules in the box's validator.
  const QString text = event->text();
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return false;
    default:
      break;
  }
  if (text.isEmpty()) return false;  // cursor keys and the like
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;  // editing keys
  if (text.size() != 1) return true;
  const QChar c = text.at(0);
  if (c == QLatin1Char('.')) return txtAmt->text().contains(QLatin1Char('.'));
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
  if (c == QLatin1Char('-')) return tbPayReceive->currentIndex() != kTabTransfer;
  return true;
}

namespace {

// A typed double quote becomes a space; true when the key was one.
bool ReplaceQuote(QKeyEvent* event, const std::function<void()>& insertSpace, const char* message) {
  if (event->text() != QLatin1String("\"")) return false;
  insertSpace();
  ShowUserMessage(QString::fromLatin1(message), TMessageKind::BarError);
  return true;
}

}  // namespace

bool TfrmMain::cmbPayeeKeyPress(QKeyEvent* event) {
  return ReplaceQuote(event, [this] { cmbPayee->lineEdit()->insert(QStringLiteral(" ")); },
                      "You cannot use \"\" quotes in the name.");
}

bool TfrmMain::cmbCategoryKeyPress(QKeyEvent* event) {
  return ReplaceQuote(event, [this] { cmbCategory->lineEdit()->insert(QStringLiteral(" ")); },
                      "You cannot use \"\" quotes in the name.");
}

bool TfrmMain::memoNoteKeyPress(QKeyEvent* event) {
  return ReplaceQuote(event, [this] { memoNote->insertPlainText(QStringLiteral(" ")); },
                      "You cannot use \"\" quotes in the note.");
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress:
    case QEvent::Show:
    case QEvent::Hide:
      break;
    default:
      return QMainWindow::eventFilter(watched, event);
  }
  bool handled = false;
  ReportErrors([&] {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtAmt)
          handled = txtAmtKeyPress(key);
        else if (watched == cmbPayee || watched == cmbPayee->lineEdit())
          handled = cmbPayeeKeyPress(key);
        else if (watched == cmbCategory || watched == cmbCategory->lineEdit())
          handled = cmbCategoryKeyPress(key);
        else if (watched == memoNote)
          handled = memoNoteKeyPress(key);
        break;
      }
      case QEvent::FocusOut: {
        // Leaving the box, not opening its list or switching windows.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == cmbPayee && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
          cmbPayeeExit();
        break;
      }
      case QEvent::MouseButtonDblClick:
        if (watched == pnlSection) {
          pnlSectionDblClick();
          handled = true;
        }
        break;
      case QEvent::MouseButtonPress:
        if (watched == pnlPayReceive &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          pnlPayReceiveMouseDown();
          handled = true;
        }
        break;
      case QEvent::Show:
        if (watched == cmbTransferTo->view()) cmbTransferToDropDown();
        break;
      case QEvent::Hide:
        if (watched == cmbTransferTo->view()) cmbTransferToCloseUp();
        break;
      default:
        break;
    }
  });
  return handled || QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- payee's usual category

void TfrmMain::cmbPayeeExit() {
  if (!DM().AutoTransaction() || m_mode != TEditMode::New) return;
  const QString payee = cmbPayee->currentText();
  const int listed = payee.isEmpty() ? -1 : cmbPayee->findText(payee, Qt::MatchFixedString);
  if (listed < 0 || !cmbCategory->currentText().isEmpty()) return;
  const QString usual = UsualCategory(cmbPayee->itemText(listed));
  if (usual.isEmpty()) return;
  const int item = cmbCategory->findText(usual, Qt::MatchExactly);
  if (item >= 0) cmbCategory->setCurrentIndex(item);
}

// ---------------------------------------------------------------- payee and category buttons

void TfrmMain::RunItemButton(int kindValue) {
  const auto kind = static_cast<TItemKind>(kindValue);
  QComboBox* combo = kind == TItemKind::Payee ? cmbPayee : cmbCategory;
  const QString typed = combo->currentText();
  const QString number = txtTrnNumber->text();
  const TItemEditorResult result = RunItemEditor(this, kind, typed);
  ApplyItemEditorResult(combo, kind, result);
  // A name typed but not yet stored stays in the box.
  if (result.NameToSelect().isEmpty() && !typed.isEmpty() &&
      combo->findText(typed, Qt::MatchFixedString) < 0)
    combo->setEditText(typed);
  if (!result.newItemName.isEmpty() && m_mode == TEditMode::Browse) LoadRegister();
  if (m_mode == TEditMode::Edit && IsNumber(number)) {
    m_currentTransaction = static_cast<std::int32_t>(number.toDouble());
    m_model->SetCurrentTransaction(m_currentTransaction);
    SelectCurrentRow();
  }
}

void TfrmMain::btnPayee1Click() { RunItemButton(static_cast<int>(TItemKind::Payee)); }

void TfrmMain::btnCategory1Click() { RunItemButton(static_cast<int>(TItemKind::Category)); }

// ---------------------------------------------------------------- calculator

void TfrmMain::btnCalculatorClick() {
  const QString rememberedText = txtAmt->text();
  const int rememberedTab = tbPayReceive->currentIndex();
  QString result;
  {
    TCalcForm calc(this);
    calc.DisplayFormat = DM().Mask();
    calc.InitialText = txtAmt->text();
    // Over the amount box: its left edge, 100 pixels above its top.
    calc.move(txtAmt->mapToGlobal(QPoint(0, 0)) - QPoint(0, 100));
    calc.exec();
    result = StripSpacing(calc.Text());
  }
  QString amount = txtAmt->text();
  const int tab = tbPayReceive->currentIndex();
  if (IsNumber(result)) {
    if (tab == kTabTransfer && result.toDouble() < 0) {
      ShowUserMessage(QStringLiteral("A transfer cannot be a negative amount"),
                      TMessageKind::BarError);
      return;
    }
    amount = result;
  }
  const bool negative = IsNegativeAmount(amount);
  const QString magnitude = StripSpacingAndMinus(amount);
  // A negative result turns a payment into a receipt and back.
  if (negative && tab != kTabTransfer) SetTab(tbPayReceive, tab == kTabPay ? kTabReceive : kTabPay);
  SetAmountText(magnitude);
  tbPayReceiveChange();
  const int now = tbPayReceive->currentIndex();
  if (now == rememberedTab) return;
  const QString question =
      QStringLiteral("Do you wish to change transaction type") +
      (rememberedTab == kTabPay
           ? QStringLiteral(" from Pay/Buy transaction to a Receive/Sell transaction?")
           : QStringLiteral(" from Receive/Sell to a Pay/Buy transaction transaction?"));
  if (!AskYesNo(question)) {
    SetAmountText(rememberedText);
    SetTab(tbPayReceive, rememberedTab);
    tbPayReceiveChange();
  }
}

// ---------------------------------------------------------------- shortcuts into New and Edit

void TfrmMain::pnlSectionDblClick() {
  if (m_mode == TEditMode::Browse && m_currentTransaction > 0 && !txtAmt->text().isEmpty()) {
    tbPayReceiveChange();
    tbEditClick();
  }
  if (m_mode == TEditMode::Browse && txtAmt->text().isEmpty()) {
    m_currentTransaction = -1;
    m_model->SetCurrentTransaction(-1);
    tbPayReceiveChange();
    tbNewClick();
  }
}

void TfrmMain::pnlPayReceiveMouseDown() {
  pnlSection->setEnabled(true);
  WaitWithMessages(1);
  tbPayReceiveChange();
  tbNewClick();
}

void TfrmMain::cmbTransferToDropDown() { cmbTransferTo->view()->setMinimumWidth(250); }

void TfrmMain::cmbTransferToCloseUp() { cmbTransferTo->setFixedWidth(124); }
