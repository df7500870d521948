/*
 * Asks for the date range of a report in a modal dialog whose size is fixed once its rows are laid
 * out. The pair of pickers corrects a reversed range itself, so the dialog only sets the opening
 * year and hands back the dates. Both buttons, and reject(), record the outcome before closing;
 * the caller then reads Cancelled() first, and From() and To() after it.
 */
#include "reports/udateselect.h"

#include "reports/ucalendarkey.h"
#include "ui/uwidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDateSelect::TfrmDateSelect(QWidget* parent, QDate today)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_today(today) {
  setObjectName(QStringLiteral("frmDateSelect"));
  setWindowTitle(QStringLiteral("Select dates"));
  setModal(true);

  Label7 = new QLabel(QStringLiteral("Select the date range to generate the report from"), this);
  Label7->setObjectName(QStringLiteral("Label7"));
  Label5 = new QLabel(QStringLiteral("From"), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label6 = new QLabel(QStringLiteral("to"), this);
  Label6->setObjectName(QStringLiteral("Label6"));
  // The picker object has no parent and is owned here, but its two date boxes are children of the
  // dialog, so dtFrom and dtTo are borrowed pointers.
  m_dates = std::make_unique<TDateRangePicker>(this);
  dtFrom = m_dates->From();
  dtTo = m_dates->To();
  Label5->setBuddy(dtFrom);
  Label6->setBuddy(dtTo);
  btnPreview = tw::ui::MakeButton(this, "btnPreview", QStringLiteral("&Preview"),
                                  QStringLiteral("Preview the report"));
  btnClose = tw::ui::MakeButton(this, "btnClose", QStringLiteral("&Close"),
                                QStringLiteral("Close this window"));
  btnPreview->setDefault(true);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(10);
  v->addWidget(Label7);
  QHBoxLayout* dates = DateRangeRow(Label5, dtFrom, Label6, dtTo);
  dates->addStretch(1);
  v->addLayout(dates);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnPreview);
  buttons->addWidget(btnClose);
  v->addLayout(buttons);
  setFixedSize(sizeHint());

  connect(btnPreview, &QPushButton::clicked, this, &TfrmDateSelect::btnPreviewClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmDateSelect::btnCloseClick);
  FormActivate();

  // Keyboard and reader: each label's mnemonic moves the focus to its picker.
  Label5->setText(QStringLiteral("&From"));
  Label6->setText(QStringLiteral("&to"));
  new tw::reports::TCalendarKey(dtFrom);
  new tw::reports::TCalendarKey(dtTo);
}

// Runs while the members still exist: m_dates goes next, then QDialog's destructor hides the
// window.
TfrmDateSelect::~TfrmDateSelect() { DisconnectChildren(this); }

void TfrmDateSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the first showing only; a later one keeps the place the user moved it to.
  if (!m_activated) tw::ui::CentreOnScreen(this);
  m_activated = true;
}

// Calling this again discards the dates picked: with a today of 14 May 2025 they return to 1
// January and 31 December 2025.
void TfrmDateSelect::FormActivate() { m_dates->SetYear(m_today.year()); }

QDate TfrmDateSelect::From() const { return dtFrom->date(); }
QDate TfrmDateSelect::To() const { return dtTo->date(); }

void TfrmDateSelect::btnPreviewClick() {
  // Set before accept(), whose signals may lead a listener to read Cancelled().
  m_cancelled = false;
  accept();
}

void TfrmDateSelect::btnCloseClick() {
  m_cancelled = true;
  QDialog::reject();
}

void TfrmDateSelect::reject() {
  m_cancelled = true;
  QDialog::reject();
}
