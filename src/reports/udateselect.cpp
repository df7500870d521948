#include "reports/udateselect.h"

#include "ui/uwidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QDateEdit* NewReportDatePicker(QWidget* parent, const char* name, const QString& hint) {
  QDateEdit* d = new tw::ui::TDateBox(parent);
  d->setObjectName(QLatin1String(name));
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  d->setCalendarPopup(true);
  d->setToolTip(hint);
  d->setMinimumDate(QDate(1753, 1, 1));
  return d;
}

QHBoxLayout* DateRangeRow(QLabel* fromLabel, QDateEdit* from, QLabel* toLabel, QDateEdit* to) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(fromLabel);
  row->addWidget(from);
  row->addSpacing(4);
  row->addWidget(toLabel);
  row->addWidget(to);
  return row;
}

bool KeepFromNotAfterTo(QDateEdit* from, QDateEdit* to, bool fromChanged) {
  if (!(to->date() < from->date())) return false;
  if (fromChanged) {
    const QSignalBlocker block(from);
    from->setDate(to->date());
  } else {
    const QSignalBlocker block(to);
    to->setDate(from->date());
  }
  return true;
}

TfrmDateSelect::TfrmDateSelect(QWidget* parent, QDate today)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_today(today) {
  setObjectName(QStringLiteral("frmDateSelect"));
  setWindowTitle(QStringLiteral("Select dates"));
  setModal(true);

  Label7 = new QLabel(QStringLiteral("Select the date range to generate the report from"), this);
  Label7->setObjectName(QStringLiteral("Label7"));
  Label5 = new QLabel(QStringLiteral("From"), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  dtFrom = NewReportDatePicker(this, "dtFrom", QStringLiteral("Select from date"));
  Label6 = new QLabel(QStringLiteral("to"), this);
  Label6->setObjectName(QStringLiteral("Label6"));
  dtTo = NewReportDatePicker(this, "dtTo", QStringLiteral("Select to date"));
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
  auto* dates = new QHBoxLayout;
  dates->addWidget(Label5);
  dates->addWidget(dtFrom);
  dates->addSpacing(6);
  dates->addWidget(Label6);
  dates->addWidget(dtTo);
  dates->addStretch(1);
  v->addLayout(dates);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnPreview);
  buttons->addWidget(btnClose);
  v->addLayout(buttons);
  setFixedSize(sizeHint());

  connect(dtFrom, &QDateEdit::dateChanged, this, &TfrmDateSelect::dtFromChange);
  connect(dtFrom, &QDateEdit::editingFinished, this, &TfrmDateSelect::dtFromCloseUp);
  connect(dtTo, &QDateEdit::dateChanged, this, &TfrmDateSelect::dtToChange);
  connect(dtTo, &QDateEdit::editingFinished, this, &TfrmDateSelect::dtToCloseUp);
  connect(btnPreview, &QPushButton::clicked, this, &TfrmDateSelect::btnPreviewClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmDateSelect::btnCloseClick);
  FormActivate();
}

void TfrmDateSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_activated) tw::ui::CentreOnScreen(this);
  m_activated = true;
}

void TfrmDateSelect::FormActivate() {
  const QSignalBlocker blockFrom(dtFrom);
  const QSignalBlocker blockTo(dtTo);
  dtFrom->setDate(QDate(m_today.year(), 1, 1));
  dtTo->setDate(QDate(m_today.year(), 12, 31));
}

QDate TfrmDateSelect::From() const { return dtFrom->date(); }
QDate TfrmDateSelect::To() const { return dtTo->date(); }

void TfrmDateSelect::dtFromChange() { KeepFromNotAfterTo(dtFrom, dtTo, true); }
void TfrmDateSelect::dtFromCloseUp() { KeepFromNotAfterTo(dtFrom, dtTo, true); }
void TfrmDateSelect::dtToChange() { KeepFromNotAfterTo(dtFrom, dtTo, false); }
void TfrmDateSelect::dtToCloseUp() { KeepFromNotAfterTo(dtFrom, dtTo, false); }

void TfrmDateSelect::btnPreviewClick() {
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
