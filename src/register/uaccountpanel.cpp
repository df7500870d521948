/*
 * Builds the strip of account widgets above the register and keeps the account box in step with
 * the stored account names. The box itself holds the selection, and SelectedId looks its text up
 * anew at each call, so no id can go stale here. Fill, Select and Clear change the box with its
 * signals blocked, so they do not reach the window's change handler, and a caller that wants the
 * register reloaded must do that itself. Connect is a separate step after construction and has to
 * run before user actions reach the window.
 */
#include "register/uaccountpanel.h"
#include "register/uformparts.h"
#include "register/umain.h"
#include "register/umonthpanel.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "ui/ucombo.h"
#include "ui/uerrors.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

using namespace formparts;

TAccountPanel::TAccountPanel(QWidget* parent, std::function<void()> load) : QObject(parent) {
  Panel5 = Named(new QFrame(parent), "Panel5");
  Panel5->setFixedHeight(33);
  auto* h = new QHBoxLayout(Panel5);
  h->setContentsMargins(8, 2, 6, 2);
  h->setSpacing(6);

  QLabel* Label7 = NewLabel(QStringLiteral("Account"), Panel5, "Label7");
  SetBold(Label7);
  cmbAccounts = Named(new QComboBox(Panel5), "cmbAccounts");
  cmbAccounts->setEditable(false);
  cmbAccounts->setMinimumWidth(180);
  cmbAccounts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbAccounts->setToolTip(QStringLiteral("Choose an account from the drop down list"));
  btnNewAccount = Named(new QPushButton(QStringLiteral("..."), Panel5), "btnNewAccount");
  btnNewAccount->setToolTip(QStringLiteral("Create/Edit account lists"));
  btnNewAccount->setFixedWidth(28);
  QLabel* StaticText1 = NewLabel(QStringLiteral("Balance :"), Panel5, "StaticText1");
  SetBold(StaticText1);
  lblAccountStatus = NewLabel(QStringLiteral("0.00"), Panel5, "lblAccountStatus");
  // Keeps a currency symbol or other text from being taken for markup.
  lblAccountStatus->setTextFormat(Qt::PlainText);
  const QString balanceHint =
      QStringLiteral("Displays the current balance of the account in its respective currency.");
  StaticText1->setToolTip(balanceHint);
  lblAccountStatus->setToolTip(balanceHint);

  h->addWidget(Label7);
  h->addWidget(cmbAccounts);
  h->addWidget(btnNewAccount);
  h->addSpacing(14);
  h->addWidget(StaticText1);
  h->addWidget(lblAccountStatus);
  h->addStretch(1);

  // The month panel, aligned right.
  m_month = new TMonthPanel(Panel5, std::move(load));
  h->addWidget(m_month->Panel());
}

void TAccountPanel::Connect(TfrmMain* w) {
  connect(cmbAccounts, &QComboBox::currentIndexChanged, w, &TfrmMain::cmbAccountsChange);
  // An exception must not escape from a slot into Qt's event loop, so the click is wrapped in
  // ReportErrors.
  connect(btnNewAccount, &QPushButton::clicked, w,
          [w] { ReportErrors([w] { w->btnNewAccountClick(); }); });
  connect(m_month, &TMonthPanel::YearChanged, w, &TfrmMain::edtYearsChange);
  connect(m_month, &TMonthPanel::MonthsClicked, w, &TfrmMain::btnMonthsClick);
  connect(m_month, &TMonthPanel::MonthPicked, w, &TfrmMain::PopulateMonth);
  connect(m_month, &TMonthPanel::LessClicked, w, &TfrmMain::btnLessDateClick);
  connect(m_month, &TMonthPanel::TodayClicked, w, &TfrmMain::btnTodayClick);
  connect(m_month, &TMonthPanel::MoreClicked, w, &TfrmMain::btnMoreDateClick);
}

QString TAccountPanel::SelectedName() const {
  return cmbAccounts->currentIndex() >= 0 ? cmbAccounts->currentText() : QString();
}

std::int32_t TAccountPanel::SelectedId() const {
  const QString name = SelectedName();
  if (name.isEmpty()) return -1;
  return IdByName(NameTables::Accounts, name);
}

void TAccountPanel::Fill(const QString& name) {
  // The account list is kept in alphabetical order.
  const QSignalBlocker block(cmbAccounts);
  QStringList names = ItemNames(NameTables::Accounts);
  // Ignoring case puts "alpha" before "Beta", where a plain comparison would do the reverse. Names
  // that differ only in case keep the order in which they were fetched.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  cmbAccounts->clear();
  cmbAccounts->addItems(names);
  // The exact match tells "Cash" from "cash" if both are listed. A name that is gone gives -1,
  // which selects nothing.
  cmbAccounts->setCurrentIndex(name.isEmpty() ? -1 : cmbAccounts->findText(name, Qt::MatchExactly));
}

bool TAccountPanel::Select(const QString& name, bool noneWhenMissing) {
  // An empty name counts as missing without a search: with noneWhenMissing it clears the
  // selection, otherwise the call changes nothing.
  const int at = name.isEmpty() ? -1 : cmbAccounts->findText(name, Qt::MatchFixedString);
  if (at >= 0 || noneWhenMissing) {
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->setCurrentIndex(at);
  }
  return at >= 0;
}

void TAccountPanel::Clear() {
  {
    // Emptying the box moves its index to -1, which would otherwise be announced as a change of
    // account.
    const QSignalBlocker block(cmbAccounts);
    cmbAccounts->clear();
  }
  lblAccountStatus->setText(QStringLiteral("0.00"));
}

void TAccountPanel::ShowBalance(const QString& symbol, const Money& balance) {
  // A symbol "$" and a formatted amount of 12.50 show as "$ 12.50".
  lblAccountStatus->setText(symbol + QLatin1Char(' ') + balance.Format(DM().Digits()));
}

void TAccountPanel::SetBrowsing(bool browse) {
  btnNewAccount->setEnabled(browse);
  cmbAccounts->setEnabled(browse);
  m_month->Panel()->setEnabled(browse);
}

void TAccountPanel::FillTransferList(QComboBox* transferTo) const {
  FillNameCombo(transferTo, NameTables::Accounts);
  const int own = transferTo->findText(cmbAccounts->currentText(), Qt::MatchFixedString);
  // With no account shown the text is empty, and the second test keeps a list entry with an empty
  // name from being removed as the account's own.
  if (own >= 0 && !cmbAccounts->currentText().isEmpty()) {
    // Removing an item can make Qt move the selection to a neighbour, so the index is set to -1
    // afterwards and both steps stay silent.
    const QSignalBlocker block(transferTo);
    transferTo->removeItem(own);
    transferTo->setCurrentIndex(-1);
  }
}

void TAccountPanel::RefreshTransferList(QComboBox* transferTo) const {
  // Must be read before the refill, which replaces the list and its selection.
  const QString chosen = transferTo->currentIndex() >= 0 ? transferTo->currentText() : QString();
  FillTransferList(transferTo);
  if (chosen.isEmpty()) return;
  const QSignalBlocker block(transferTo);
  // Gives -1, and so no choice, when the account is gone or has become the one shown.
  transferTo->setCurrentIndex(transferTo->findText(chosen, Qt::MatchExactly));
}
