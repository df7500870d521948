// TEntryPanel: building the entry section, filling and emptying it, the look
// of each transaction type, Save and Cancel, the key filters, the payee's
// usual category, the payee and category editor buttons, the calculator, the
// shortcuts into New and Edit and the warning bar.
#include "register/uentrypanel.h"
#include "register/uformparts.h"

#include "engine/ulookups.h"
#include "engine/usaveentry.h"
#include "engine/usetupstore.h"
#include "setup/usetupcommands.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "tools/ucalcform.h"
#include "ui/ucombo.h"
#include "ui/ucontrast.h"
#include "ui/uerrors.h"
#include "ui/upictures.h"
#include "ui/uwidgets.h"
#include "store/uclock.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace formparts;

}  // namespace

namespace {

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

// A box's own background colour, and its text in the palette's text colour
// as far as that stays readable on it (white text of a dark palette is not).
void SetBase(QWidget* box, const QColor& colour) {
  const QColor text = tw::ui::ReadableOn(colour, QApplication::palette().color(QPalette::Text));
  if (box->palette().color(QPalette::Base) == colour &&
      box->palette().color(QPalette::Text) == text)
    return;
  QPalette p = box->palette();
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Text, text);
  box->setPalette(p);
}

// The tabs are in TEntryType's order: the one place a tab index and an entry
// type meet.
void SetTab(QTabBar* tabs, TEntryType type) {
  const QSignalBlocker block(tabs);
  tabs->setCurrentIndex(static_cast<int>(type));
}

TEntryType TabType(const QTabBar* tabs) {
  const int index = tabs ? tabs->currentIndex() : 0;
  return index >= 0 && index <= static_cast<int>(TEntryType::Transfer)
             ? static_cast<TEntryType>(index)
             : TEntryType::Pay;
}

}  // namespace

TEntryPanel::TEntryPanel(QWidget* parent, THost host) : QObject(parent), m_host(std::move(host)) {
  setObjectName(QStringLiteral("EntryPanel"));
  Build(parent);
  WarningTimer = new QTimer(this);
  WarningTimer->setObjectName(QStringLiteral("WarningTimer"));
  WarningTimer->setSingleShot(true);
  WarningTimer->setInterval(5000);
  connect(WarningTimer, &QTimer::timeout, this, &TEntryPanel::WarningTimerTimer);
  Connect();
  FollowPalette();
}

void TEntryPanel::Connect() {
  // Every handler reports the errors it lets through and Tillwick goes on.
  const auto on = [this](auto* sender, auto signal, void (TEntryPanel::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); });
  };
  on(btnSave, &QPushButton::clicked, &TEntryPanel::btnSaveClick);
  on(btnCancel, &QPushButton::clicked, &TEntryPanel::btnCancelClick);
  on(btnPayee1, &QPushButton::clicked, &TEntryPanel::btnPayee1Click);
  on(btnCategory1, &QPushButton::clicked, &TEntryPanel::btnCategory1Click);
  on(btnCalculator, &QToolButton::clicked, &TEntryPanel::btnCalculatorClick);
  on(tbPayReceive, &QTabBar::currentChanged, &TEntryPanel::tbPayReceiveChange);
  // Key filters, the payee box's exit, the presses on the entry section and
  // the transfer-to list opening and closing.
  for (QObject* o : std::initializer_list<QObject*>{
           txtAmt, cmbPayee, cmbPayee->lineEdit(), cmbCategory, cmbCategory->lineEdit(), memoNote,
           pnlSection, pnlPayReceive, cmbTransferTo->view()})
    o->installEventFilter(this);
}

void TEntryPanel::SetEditMode(TEditMode mode) {
  m_mode = mode;
  const bool browse = mode == TEditMode::Browse;
  tbPayReceive->setEnabled(!browse);
  GroupBoxTransaction->setEnabled(!browse);
  btnSave->setEnabled(!browse);
  btnCancel->setEnabled(!browse);
  btnCalculator->setEnabled(!browse);
  // The caption's grey in Browse comes with the group box's disabled state
  // (its palette is set once, when it is built). Typed selections are reset.
  cmbPayee->lineEdit()->deselect();
  cmbCategory->lineEdit()->deselect();
}

void TEntryPanel::Build(QWidget* parent) {
  pnlSection = Named(new QFrame(parent), "pnlSection");
  pnlSection->setAutoFillBackground(true);
  {
    QPalette p = pnlSection->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    pnlSection->setPalette(p);
  }
  auto* v = new QVBoxLayout(pnlSection);
  v->setContentsMargins(6, 4, 6, 6);
  v->setSpacing(4);

  // The top strip: type tabs left, warning bar right.
  pnlPayReceive = Named(new QFrame(pnlSection), "pnlPayReceive");
  pnlPayReceive->setFixedHeight(30);
  auto* strip = new QHBoxLayout(pnlPayReceive);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(8);
  tbPayReceive = Named(new QTabBar(pnlPayReceive), "tbPayReceive");
  tbPayReceive->addTab(QStringLiteral("Pay / Buy"));
  tbPayReceive->addTab(QStringLiteral("Receive / Sell"));
  tbPayReceive->addTab(QStringLiteral("Transfer"));
  tbPayReceive->setExpanding(false);
  tbPayReceive->setDrawBase(false);
  tbPayReceive->setStyleSheet(
      QStringLiteral("QTabBar::tab { min-width: 100px; height: 24px; padding: 0 6px; }"));
  tbPayReceive->setFixedWidth(350);
  tbPayReceive->setToolTip(QStringLiteral("Choose the transaction type."));
  strip->addWidget(tbPayReceive, 0, Qt::AlignLeft | Qt::AlignBottom);

  pnlWarning = Named(new QFrame(pnlPayReceive), "pnlWarning");
  pnlWarning->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlWarning->setLineWidth(1);
  pnlWarning->setAutoFillBackground(true);
  {
    QPalette p = pnlWarning->palette();
    p.setColor(QPalette::Window, kCream);
    pnlWarning->setPalette(p);
  }
  auto* w = new QHBoxLayout(pnlWarning);
  w->setContentsMargins(3, 1, 3, 1);
  w->setSpacing(2);
  picInfo = NewLabel(QString(), pnlWarning, "picInfo");
  picInfo->setPixmap(BarPicture(false));
  picInfo->setFixedSize(24, 20);
  picCross = NewLabel(QString(), pnlWarning, "picCross");
  picCross->setPixmap(BarPicture(true));
  picCross->setFixedSize(24, 20);
  WarningBar = NewLabel(QStringLiteral("  Warning bar"), pnlWarning, "WarningBar");
  WarningBar->setTextFormat(Qt::PlainText);
  {
    QFont f = WarningBar->font();
    f.setPixelSize(16);
    WarningBar->setFont(f);
    WarningBar->setAutoFillBackground(true);
    QPalette p = WarningBar->palette();
    p.setColor(QPalette::Window, kCream);
    WarningBar->setPalette(p);
  }
  w->addWidget(picInfo);
  w->addWidget(picCross);
  w->addWidget(WarningBar, 1);
  pnlWarning->hide();
  // A press on the bar (its labels pass presses on) is the bar's own: only the
  // bare strip beside the tabs starts a new transaction.
  pnlWarning->setAttribute(Qt::WA_NoMousePropagation);
  strip->addWidget(pnlWarning, 1);
  v->addWidget(pnlPayReceive);

  GroupBoxTransaction =
      Named(new QGroupBox(QStringLiteral("Transaction"), pnlSection), "GroupBoxTransaction");
  QGroupBox* box = GroupBoxTransaction;
  {
    // Caption text: medium grey while the box is disabled (Browse), black when
    // a transaction is entered or edited.
    QPalette p = box->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, kCaptionGrey);
    p.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    box->setPalette(p);
  }
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(8, 6, 8, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);

  auto* lblTrnNumber = NewLabel(QStringLiteral("Transaction Number"), box, "lblTrnNumber");
  txtTrnNumber = Named(new QLineEdit(box), "txtTrnNumber");
  txtTrnNumber->setReadOnly(true);
  txtTrnNumber->setFixedWidth(90);
  txtTrnNumber->setToolTip(QStringLiteral(
      "The transaction number is automatically generated and can be used as your reference."));
  {
    QPalette p = txtTrnNumber->palette();
    p.setColor(QPalette::Base, QColor(212, 208, 200));
    txtTrnNumber->setPalette(p);
  }
  auto* lblDate = NewLabel(QStringLiteral("Date"), box, "lblDate");
  TrnDate = Named(static_cast<QDateEdit*>(new tw::ui::TDateBox(box)), "TrnDate");
  TrnDate->setCalendarPopup(true);
  TrnDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  TrnDate->setDate(QDate::currentDate());
  TrnDate->setToolTip(QStringLiteral("This is the date when the transaction will be effected."));

  auto* lblPayee = NewLabel(QStringLiteral("&Payee"), box, "lblPayee");
  cmbPayee = Named(new QComboBox(box), "cmbPayee");
  cmbPayee->setEditable(true);
  cmbPayee->setInsertPolicy(QComboBox::NoInsert);
  cmbPayee->lineEdit()->setMaxLength(75);
  cmbPayee->setToolTip(
      QStringLiteral("Type your new Payee or select one from the drop down list."));
  lblPayee->setBuddy(cmbPayee);
  btnPayee1 = Named(new QPushButton(QStringLiteral("..."), box), "btnPayee1");
  btnPayee1->setToolTip(QStringLiteral("Create/Edit a Payee"));
  btnPayee1->setFixedWidth(28);

  auto* lblCategory = NewLabel(QStringLiteral("Cate&gory"), box, "lblCategory");
  cmbCategory = Named(new QComboBox(box), "cmbCategory");
  cmbCategory->setEditable(true);
  cmbCategory->setInsertPolicy(QComboBox::NoInsert);
  cmbCategory->lineEdit()->setMaxLength(75);
  cmbCategory->setToolTip(
      QStringLiteral("Type your new Category or select one from the drop down list."));
  lblCategory->setBuddy(cmbCategory);
  btnCategory1 = Named(new QPushButton(QStringLiteral("..."), box), "btnCategory1");
  btnCategory1->setToolTip(QStringLiteral("Create/Edit a Category"));
  btnCategory1->setFixedWidth(28);

  auto* lblNote = NewLabel(QStringLiteral("Note"), box, "lblNote");
  memoNote = Named(new QPlainTextEdit(box), "memoNote");
  memoNote->setToolTip(QStringLiteral("Type a note as further reference for your transaction."));
  memoNote->setTabChangesFocus(true);
  memoNote->setFixedHeight(46);
  connect(memoNote, &QPlainTextEdit::textChanged, this, [this] {
    // At most 150 characters, like the edit's limit.
    const QString text = memoNote->toPlainText();
    if (text.size() <= 150) return;
    QTextCursor c = memoNote->textCursor();
    const int pos = std::min<int>(c.position(), 150);
    memoNote->setPlainText(text.left(150));
    c = memoNote->textCursor();
    c.setPosition(pos);
    memoNote->setTextCursor(c);
  });

  lblTransferText = NewLabel(QStringLiteral("Transfer To"), box, "lblTransferText");
  SetBold(lblTransferText);
  cmbTransferTo = Named(new QComboBox(box), "cmbTransferTo");
  cmbTransferTo->setEditable(false);
  cmbTransferTo->setFixedWidth(124);
  cmbTransferTo->setToolTip(QStringLiteral("Which account do you wish to transfer the money to."));
  cmbTransferTo->view()->setMinimumWidth(250);  // wide while the list is open
  // The transfer row keeps its room when hidden, so the panel does not jump
  // when the type changes.
  for (QWidget* t :
       {static_cast<QWidget*>(lblTransferText), static_cast<QWidget*>(cmbTransferTo)}) {
    QSizePolicy policy = t->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    t->setSizePolicy(policy);
  }
  lblTransferText->hide();
  cmbTransferTo->hide();
  txtOtherTransactionNo = Named(new QLineEdit(box), "txtOtherTransactionNo");
  txtOtherTransactionNo->hide();

  lblType = NewLabel(QStringLiteral("Type"), box, "lblType");
  cmbReconciled = Named(new QComboBox(box), "cmbReconciled");
  cmbReconciled->setEditable(false);
  cmbReconciled->addItems({QStringLiteral(" "), QStringLiteral("Void"), QStringLiteral("Cleared"),
                           QStringLiteral("Reconciled")});
  cmbReconciled->setToolTip(QStringLiteral("Set the type of the transaction."));

  lblAmount = NewLabel(QStringLiteral("&Amount "), box, "lblAmount");
  txtAmt = Named(new QLineEdit(box), "txtAmt");
  txtAmt->setMaxLength(10);
  txtAmt->setToolTip(QStringLiteral("Enter the amount for the transaction."));
  // Pastes, middle clicks and drops meet the key filter's rules: digits and
  // one ".", and "-" on "Transfer" only.
  txtAmt->setValidator(new tw::ui::TNumberValidator(
      txtAmt, [this] { return TabType(tbPayReceive) == TEntryType::Transfer; }));
  // The limit a long text set by the program raised falls back as the user edits.
  connect(txtAmt, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (txtAmt->maxLength() > 10 && text.size() < txtAmt->maxLength())
      txtAmt->setMaxLength(std::max<int>(10, text.size()));
    FitAmountFont();
  });
  txtAmt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  {
    QFont f = txtAmt->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    txtAmt->setFont(f);
    txtAmt->setProperty("basePointSize", f.pointSizeF());
    txtAmt->setAutoFillBackground(true);
  }
  txtAmt->setFixedWidth(160);
  lblAmount->setBuddy(txtAmt);
  btnCalculator = Named(new QToolButton(box), "btnCalculator");
  btnCalculator->setAutoRaise(true);
  btnCalculator->setIcon(CalculatorIcon());
  btnCalculator->setToolTip(QStringLiteral("Click this button to launch the calculator."));
  btnCalculator->setFocusPolicy(Qt::NoFocus);  // not a stop in the panel's Tab order

  myLine = Named(new QFrame(box), "myLine");
  myLine->setFrameShape(QFrame::HLine);
  myLine->setFrameShadow(QFrame::Sunken);
  btnSave = Named(new QPushButton(QStringLiteral("&Save"), box), "btnSave");
  btnSave->setToolTip(QStringLiteral("Save the current entry posting for the transaction."));
  btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), box), "btnCancel");
  btnCancel->setToolTip(QStringLiteral(
      "Cancel the current entry posting for the transaction.\nYou will loose all the "
      "information that you have entered for this transaction."));
  btnSave->setFixedWidth(80);
  btnCancel->setFixedWidth(80);

  // Left block: number and date, payee, category, note, transfer.
  auto* numberRow = new QHBoxLayout;
  numberRow->setSpacing(6);
  numberRow->addWidget(txtTrnNumber);
  numberRow->addSpacing(12);
  numberRow->addWidget(lblDate);
  numberRow->addWidget(TrnDate);
  numberRow->addStretch(1);
  grid->addWidget(lblTrnNumber, 0, 0);
  grid->addLayout(numberRow, 0, 1, 1, 2);
  grid->addWidget(lblPayee, 1, 0);
  grid->addWidget(cmbPayee, 1, 1);
  grid->addWidget(btnPayee1, 1, 2);
  grid->addWidget(lblCategory, 2, 0);
  grid->addWidget(cmbCategory, 2, 1);
  grid->addWidget(btnCategory1, 2, 2);
  grid->addWidget(lblNote, 3, 0, Qt::AlignTop);
  grid->addWidget(memoNote, 3, 1, 2, 2);
  auto* transferRow = new QHBoxLayout;
  transferRow->addStretch(1);
  transferRow->addWidget(lblTransferText);
  transferRow->addWidget(cmbTransferTo);
  grid->addLayout(transferRow, 5, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(3, 10);

  // Right block: type, amount with calculator, line, Save and Cancel.
  grid->addWidget(lblType, 0, 4);
  grid->addWidget(cmbReconciled, 0, 5, Qt::AlignLeft);
  cmbReconciled->setFixedWidth(100);
  grid->addWidget(lblAmount, 1, 4, 1, 2);
  auto* amountRow = new QHBoxLayout;
  amountRow->setSpacing(5);
  amountRow->addWidget(txtAmt);
  amountRow->addWidget(btnCalculator);
  amountRow->addStretch(1);
  grid->addLayout(amountRow, 2, 4, 1, 2);
  grid->addWidget(myLine, 3, 4, 1, 2, Qt::AlignVCenter);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(5);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  grid->addLayout(buttons, 4, 4, 1, 2);
  grid->setColumnMinimumWidth(4, 60);
  v->addWidget(GroupBoxTransaction);

  QWidget::setTabOrder(txtTrnNumber, TrnDate);
  QWidget::setTabOrder(TrnDate, cmbPayee);
  QWidget::setTabOrder(cmbPayee, btnPayee1);
  QWidget::setTabOrder(btnPayee1, cmbCategory);
  QWidget::setTabOrder(cmbCategory, btnCategory1);
  QWidget::setTabOrder(btnCategory1, memoNote);
  QWidget::setTabOrder(memoNote, txtAmt);
  QWidget::setTabOrder(txtAmt, cmbTransferTo);
  QWidget::setTabOrder(cmbTransferTo, btnSave);
  QWidget::setTabOrder(btnSave, btnCancel);
  QWidget::setTabOrder(btnCancel, cmbReconciled);
}

void TEntryPanel::ShowTransactionInPanel(const TTransaction& t) {
  SetText(txtTrnNumber, QString::number(t.TransactionID));
  if (TrnDate->date() != t.TransactionDate) TrnDate->setDate(t.TransactionDate);
  SelectExact(cmbPayee, t.PayeeName);
  SelectExact(cmbCategory, t.CategoryDescription);
  SetNote(memoNote, t.strNote);
  Money shown = t.Amount;
  QString otherAccount;
  if (!t.IsTransfer()) {
    SetTab(tbPayReceive, t.Amount.Ticks() >= 0 ? TEntryType::Receive : TEntryType::Pay);
    shown = t.Amount.Abs();
  } else {
    m_host.applyTransferList();
    SetTab(tbPayReceive, TEntryType::Transfer);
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
  m_loadedType = EntryType();
}

void TEntryPanel::ClearEntryPanel() {
  SetText(txtTrnNumber, QString());
  SetText(txtOtherTransactionNo, QString());
  SelectExact(cmbPayee, QString());
  SelectExact(cmbCategory, QString());
  SetNote(memoNote, QString());
  SetAmountText(QString());
  m_loadedAmountText.clear();
  const QSignalBlocker block(cmbReconciled);
  cmbReconciled->setCurrentIndex(0);
}

void TEntryPanel::SetAmountText(const QString& text) {
  constexpr int kTypingLimit = 10;
  if (txtAmt->maxLength() != std::max<int>(kTypingLimit, text.size()))
    txtAmt->setMaxLength(std::max<int>(kTypingLimit, text.size()));
  if (txtAmt->text() != text) txtAmt->setText(text);
  FitAmountFont();
}

void TEntryPanel::FitAmountFont() {
  const qreal base = txtAmt->property("basePointSize").toReal();
  if (base <= 0) return;
  QFont f = txtAmt->font();
  f.setPointSizeF(base);
  const int room = txtAmt->width() - 14;  // less the frame and the text margins
  const int need = QFontMetrics(f).horizontalAdvance(txtAmt->text());
  if (room > 0 && need > room) f.setPointSizeF(std::max(base / 2, base * room / need));
  if (f.pointSizeF() != txtAmt->font().pointSizeF()) txtAmt->setFont(f);
}

TEntryType TEntryPanel::EntryType() const { return TabType(tbPayReceive); }

void TEntryPanel::tbPayReceiveChange() {
  const TEntryType tab = EntryType();
  if (m_mode == TEditMode::Edit && tab == TEntryType::Transfer) {
    SetTab(tbPayReceive, m_loadedType);
    ShowUserMessage(QStringLiteral("Cannot change a normal transaction to an account transfer."),
                    TMessageKind::BarError);
    return;
  }
  // A "-" typed on "Transfer" has no place on the other tabs, where the tab
  // itself gives the sign.
  if (tab != TEntryType::Transfer && txtAmt->text().startsWith(QLatin1Char('-'))) {
    QString text = txtAmt->text();
    while (text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
    SetAmountText(text);
  }
  static const QColor colours[3] = {QColor(166, 202, 240), QColor(192, 220, 192),
                                    QColor(255, 255, 0)};
  SetBase(txtAmt, colours[static_cast<int>(tab)]);
  const bool transfer = tab == TEntryType::Transfer;
  // "&Save" keeps its mnemonic: Alt+S presses Save after every change of type.
  btnSave->setText(transfer ? QStringLiteral("Transfer") : QStringLiteral("&Save"));
  if (transfer) m_host.applyTransferList();
  cmbTransferTo->setVisible(transfer);
  lblTransferText->setVisible(transfer);
}

void TEntryPanel::btnSaveClick() {
  if (m_mode == TEditMode::Browse) return;  // the button is disabled while browsing
  TEntryDraft draft;
  draft.type = EntryType();
  draft.date = TrnDate->date();
  draft.payee = cmbPayee->currentText();
  draft.category = cmbCategory->currentText();
  draft.note = memoNote->toPlainText();
  draft.amount = txtAmt->text();
  draft.account = m_host.accountName();
  draft.accountId = m_host.accountId();
  draft.transferTo = cmbTransferTo->currentIndex() >= 0 ? cmbTransferTo->currentText() : QString();
  draft.status = cmbReconciled->currentText();
  // An Edit that left the amount alone keeps the stored amount exactly (the
  // box shows it rounded to the configured decimals).
  if (m_mode == TEditMode::Edit && !m_loadedAmountText.isEmpty() &&
      draft.amount == m_loadedAmountText && EntryType() == m_loadedType)
    draft.unchangedAmount = m_loadedAmount;
  const TEntryOutcome r = SaveEntry(
      draft, m_mode == TEditMode::New ? TDetailsMode::New : TDetailsMode::Edit,
      m_host.currentTransaction(), [](const QString& question) { return AskYesNo(question); });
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
  Q_EMIT Saved(r.stored);
}

void TEntryPanel::btnCancelClick() {
  ClearEntryPanel();
  Q_EMIT Cancelled();
}

// ---------------------------------------------------------------- key filters

bool TEntryPanel::txtAmtKeyPress(QKeyEvent* event) {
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
  if (tw::ui::IsDecimalKey(event)) {
    // "," or the keypad's decimal key: the decimal point typed the local way.
    tw::ui::TypeDecimalPoint(txtAmt);
    return true;
  }
  if (text.isEmpty()) return false;  // cursor keys and the like
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;  // editing keys
  if (text.size() != 1) return true;
  const QChar c = text.at(0);
  if (c == QLatin1Char('.')) return txtAmt->text().contains(QLatin1Char('.'));
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
  if (c == QLatin1Char('-')) return EntryType() != TEntryType::Transfer;
  return true;
}

bool TEntryPanel::SectionKeyPress(QKeyEvent* event) {
  // Only keys no control took come up to the section: an open list or
  // calendar keeps its Enter and Escape, and the note box its Enter.
  if (m_mode == TEditMode::Browse) return false;
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  if (event->key() == Qt::Key_Escape) {
    btnCancelClick();
    return true;
  }
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // Enter in a single-line box saves; on a button it is the button's own.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !pnlSection->isAncestorOf(focus)) return false;
  if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QComboBox*>(focus) &&
      !qobject_cast<QAbstractSpinBox*>(focus))
    return false;
  if (btnSave->isEnabled()) btnSaveClick();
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

bool TEntryPanel::cmbPayeeKeyPress(QKeyEvent* event) {
  return ReplaceQuote(
      event, [this] { cmbPayee->lineEdit()->insert(QStringLiteral(" ")); },
      "You cannot use \"\" quotes in the name.");
}

bool TEntryPanel::cmbCategoryKeyPress(QKeyEvent* event) {
  return ReplaceQuote(
      event, [this] { cmbCategory->lineEdit()->insert(QStringLiteral(" ")); },
      "You cannot use \"\" quotes in the name.");
}

bool TEntryPanel::memoNoteKeyPress(QKeyEvent* event) {
  return ReplaceQuote(
      event, [this] { memoNote->insertPlainText(QStringLiteral(" ")); },
      "You cannot use \"\" quotes in the note.");
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress:
    case QEvent::Show:
    case QEvent::Hide:
      break;
    default:
      return QObject::eventFilter(watched, event);
  }
  bool handled = false;
  ReportErrors([&] {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == pnlSection) {
          handled = SectionKeyPress(key);
          break;
        }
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
  return handled || QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- payee's usual category

void TEntryPanel::cmbPayeeExit() {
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

void TEntryPanel::RunItemButton(int kindValue) {
  const auto kind = static_cast<TItemKind>(kindValue);
  QComboBox* combo = kind == TItemKind::Payee ? cmbPayee : cmbCategory;
  const QString typed = combo->currentText();
  const QString number = txtTrnNumber->text();
  const TItemEditorResult result = RunItemEditor(pnlSection->window(), kind, typed);
  ApplyItemEditorResult(combo, kind, result);
  // A name typed but not yet stored stays in the box.
  if (result.NameToSelect().isEmpty() && !typed.isEmpty() &&
      combo->findText(typed, Qt::MatchFixedString) < 0)
    combo->setEditText(typed);
  Q_EMIT ItemEditorClosed(!result.newItemName.isEmpty(), number);
}

void TEntryPanel::btnPayee1Click() { RunItemButton(static_cast<int>(TItemKind::Payee)); }

void TEntryPanel::btnCategory1Click() { RunItemButton(static_cast<int>(TItemKind::Category)); }

// ---------------------------------------------------------------- calculator

void TEntryPanel::btnCalculatorClick() {
  const QString rememberedText = txtAmt->text();
  const TEntryType rememberedTab = EntryType();
  QString result;
  {
    TCalcForm calc(pnlSection->window());
    calc.DisplayFormat = DM().Mask();
    calc.InitialText = txtAmt->text();
    // Over the amount box: its left edge, 100 pixels above its top.
    calc.move(txtAmt->mapToGlobal(QPoint(0, 0)) - QPoint(0, 100));
    calc.exec();
    result = StripSpacing(calc.Text());
  }
  QString amount = txtAmt->text();
  const TEntryType tab = EntryType();
  if (IsNumber(result)) {
    if (tab == TEntryType::Transfer && result.toDouble() < 0) {
      ShowUserMessage(QStringLiteral("A transfer cannot be a negative amount"),
                      TMessageKind::BarError);
      return;
    }
    // A result the store would refuse is refused here, naming it.
    if (const Money value = Money::Parse(result); !IsStorableAmount(value)) {
      ShowUserMessage(AmountTooLargeText(value), TMessageKind::BarError);
      return;
    }
    amount = result;
  }
  const bool negative = IsNegativeAmount(amount);
  const QString magnitude = StripSpacingAndMinus(amount);
  // A negative result turns a payment into a receipt and back.
  if (negative && tab != TEntryType::Transfer)
    SetTab(tbPayReceive, tab == TEntryType::Pay ? TEntryType::Receive : TEntryType::Pay);
  SetAmountText(magnitude);
  tbPayReceiveChange();
  if (EntryType() == rememberedTab) return;
  const QString question =
      QStringLiteral("Do you wish to change transaction type") +
      (rememberedTab == TEntryType::Pay
           ? QStringLiteral(" from Pay/Buy transaction to a Receive/Sell transaction?")
           : QStringLiteral(" from Receive/Sell to a Pay/Buy transaction transaction?"));
  if (!AskYesNo(question)) {
    SetAmountText(rememberedText);
    SetTab(tbPayReceive, rememberedTab);
    tbPayReceiveChange();
  }
}

// ---------------------------------------------------------------- shortcuts into New and Edit

void TEntryPanel::pnlSectionDblClick() {
  if (m_mode == TEditMode::Browse && m_host.currentTransaction() > 0 && !txtAmt->text().isEmpty()) {
    tbPayReceiveChange();
    Q_EMIT EditRequested();
  }
  if (m_mode == TEditMode::Browse && txtAmt->text().isEmpty()) {
    tbPayReceiveChange();
    Q_EMIT NewRequested();
  }
}

void TEntryPanel::pnlPayReceiveMouseDown() {
  pnlSection->setEnabled(true);
  WaitWithMessages(1);
  tbPayReceiveChange();
  Q_EMIT NewRequested();
}

void TEntryPanel::cmbTransferToDropDown() { cmbTransferTo->view()->setMinimumWidth(250); }

void TEntryPanel::cmbTransferToCloseUp() { cmbTransferTo->setFixedWidth(124); }
// ---------------------------------------------------------------- warning bar

void TEntryPanel::ShowWarningBar(const QString& shown, int kind) {
  const bool error = kind == 0;
  WarningBar->setText(shown);
  QPalette p = WarningBar->palette();
  // Red and green, each deepened as far as needed to read on the cream bar.
  p.setColor(
      QPalette::WindowText,
      tw::ui::ReadableOn(p.color(QPalette::Window), error ? QColor(255, 0, 0) : QColor(0, 128, 0)));
  WarningBar->setPalette(p);
  WarningBar->show();
  picCross->setVisible(error);
  picInfo->setVisible(!error);
  pnlWarning->show();
  // A running timer is not restarted: a second message goes when the first's
  // five seconds are over.
  if (!WarningTimer->isActive()) WarningTimer->start(tw::ScaledMs(5000));
  QApplication::beep();
  AnnounceWarning(error);
}

void TEntryPanel::AnnounceWarning(bool error) {
  // Not only coloured: a screen reader hears the message. The bar is named
  // by its text (an error says so), and its showing and the new name are
  // reported, as an alert for an error.
  const QString text = WarningBar->text().trimmed();
  const QString spoken = error ? QStringLiteral("Error: ") + text : text;
  WarningBar->setAccessibleName(spoken);
  pnlWarning->setAccessibleName(spoken);
  QAccessibleEvent named(WarningBar, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleEvent shown(pnlWarning, error ? QAccessible::Alert : QAccessible::NameChanged);
  QAccessible::updateAccessibility(&shown);
}

void TEntryPanel::FollowPalette() {
  // The colours the panel sets itself keep their text readable under any
  // palette: the read-only number box's grey, and the group box caption
  // (black while an entry is open) on the section's palette colour.
  SetBase(txtTrnNumber, txtTrnNumber->palette().color(QPalette::Base));
  QPalette p = GroupBoxTransaction->palette();
  const QColor back = pnlSection->palette().color(QPalette::Window);
  // The disabled grey is kept as given (a disabled caption asks for no contrast).
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    p.setColor(g, QPalette::WindowText, tw::ui::ReadableOn(back, p.color(g, QPalette::WindowText)));
  GroupBoxTransaction->setPalette(p);
  picInfo->setAccessibleName(QStringLiteral("Information"));
  picCross->setAccessibleName(QStringLiteral("Error"));
}

void TEntryPanel::WarningTimerTimer() {
  pnlWarning->hide();
  WarningBar->hide();
  WarningTimer->stop();
  Q_EMIT WarningHidden();
}
