/*
 * Lets the user choose a month and year and runs the m_load callback after a choice. The widgets
 * are the only state: the month is the button's "tag" property, the year the selected text of the
 * combo box. Clicks leave as signals, and the receiver calls back PopupClick, Pick, Step, Today or
 * YearChange. FillYears must run before a year can be shown.
 */
#include "register/umonthpanel.h"

#include "register/uformparts.h"
#include "engine/umoney.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

using namespace formparts;

namespace {

// English whatever the system's language; a month outside 1 to 12 gives an empty string.
QString EnglishMonthName(int month) { return QLocale(QLocale::English).standaloneMonthName(month); }

}  // namespace

TMonthPanel::TMonthPanel(QWidget* parent, std::function<void()> load)
    : QObject(parent), m_load(std::move(load)) {
  pnlMonth = Named(new QFrame(parent), "pnlMonth");
  auto* m = new QHBoxLayout(pnlMonth);
  m->setContentsMargins(0, 0, 0, 0);
  m->setSpacing(3);
  btnMonths = Named(new QToolButton(pnlMonth), "btnMonths");
  btnMonths->setAutoRaise(true);
  btnMonths->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnMonths->setMinimumWidth(90);
  SetBold(btnMonths);
  btnMonths->setToolTip(
      QStringLiteral("Select the month in which you want to go to and view its transactions."));
  PopupMonths = Named(new QMenu(btnMonths), "PopupMonths");
  static const char* const kMonthItems[12] = {"January1",   "February1", "March1",    "April1",
                                              "May1",       "June1",     "July1",     "August1",
                                              "September1", "October1",  "November1", "December1"};
  for (int i = 1; i <= 12; ++i) {
    QAction* item = PopupMonths->addAction(EnglishMonthName(i));
    item->setObjectName(QLatin1String(kMonthItems[i - 1]));
    item->setData(i);  // the tag
  }
  edtYears = Named(new QComboBox(pnlMonth), "edtYears");
  edtYears->setEditable(false);
  edtYears->setMaxVisibleItems(20);
  edtYears->setToolTip(
      QStringLiteral("Select the year in which you want to go to and view its transactions."));
  btnLessDate = Named(new QPushButton(QStringLiteral("<"), pnlMonth), "btnLessDate");
  btnLessDate->setToolTip(QStringLiteral("Go to the previous month"));
  btnToday = Named(new QPushButton(QStringLiteral("Today"), pnlMonth), "btnToday");
  btnToday->setToolTip(QStringLiteral("Go to the current month"));
  btnMoreDate = Named(new QPushButton(QStringLiteral(">"), pnlMonth), "btnMoreDate");
  btnMoreDate->setToolTip(QStringLiteral("Go to the next month"));
  for (QPushButton* b : {btnLessDate, btnMoreDate}) b->setFixedWidth(28);
  btnToday->setFixedWidth(56);
  m->addWidget(btnMonths);
  m->addWidget(edtYears);
  m->addSpacing(4);
  m->addWidget(btnLessDate);
  m->addWidget(btnToday);
  m->addWidget(btnMoreDate);

  // Signals are passed on to signals, so a click has no effect until someone connects to this
  // object.
  connect(btnMonths, &QToolButton::clicked, this, &TMonthPanel::MonthsClicked);
  connect(PopupMonths, &QMenu::triggered, this, &TMonthPanel::MonthPicked);
  // Fires for changes made by code as well, which is why FillYears and ShowWithoutLoading block
  // the box's signals.
  connect(edtYears, &QComboBox::currentIndexChanged, this, &TMonthPanel::YearChanged);
  connect(btnLessDate, &QPushButton::clicked, this, &TMonthPanel::LessClicked);
  connect(btnToday, &QPushButton::clicked, this, &TMonthPanel::TodayClicked);
  connect(btnMoreDate, &QPushButton::clicked, this, &TMonthPanel::MoreClicked);
}

// 0 until a month has been shown, because the property is not set yet.
int TMonthPanel::Month() const { return btnMonths->property("tag").toInt(); }

QString TMonthPanel::Year() const {
  return edtYears->currentIndex() >= 0 ? edtYears->currentText() : QString();
}

// March 2024 gives "01/03/2024". With no month or year chosen the text is "01/00/", which does not
// parse, so it throws.
QDate TMonthPanel::FirstDay() const {
  const QString text = QStringLiteral("01/%1/%2").arg(Month(), 2, 10, QLatin1Char('0')).arg(Year());
  const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid())
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
  return d;
}

void TMonthPanel::FillYears() {
  // Adding items to an empty box selects the first one; unblocked, that would announce 1950 as the
  // user's choice.
  const QSignalBlocker block(edtYears);
  edtYears->clear();
  QStringList years;
  years.reserve(551);
  for (int y = 1950; y <= 2500; ++y) years << QString::number(y);
  edtYears->addItems(years);
  edtYears->setCurrentIndex(-1);
}

void TMonthPanel::ShowWithoutLoading(int month, int year) {
  btnMonths->setText(EnglishMonthName(month));
  btnMonths->setProperty("tag", month);
  const QSignalBlocker block(edtYears);
  // A year outside the list is not found; the index becomes -1, Year() is empty and FirstDay
  // throws.
  edtYears->setCurrentIndex(edtYears->findText(QString::number(year), Qt::MatchExactly));
}

void TMonthPanel::Set(int month, int year) {
  ShowWithoutLoading(month, year);
  m_load();
}

// December 2024 forward gives January 2025; January 2025 back gives December 2024. The stop goes
// by year alone: from any month of 2500 forward does nothing, and likewise back from 1950.
void TMonthPanel::Step(bool forward) {
  const QString year = Year();
  int month = Month();
  int y = year.toInt();
  if (forward) {
    if (year == QLatin1String("2500")) return;
    if (month == 12) {
      month = 1;
      ++y;
    } else {
      ++month;
    }
  } else {
    if (year == QLatin1String("1950")) return;
    if (month == 1) {
      month = 12;
      --y;
    } else {
      --month;
    }
  }
  Set(month, y);
}

void TMonthPanel::PopupClick() {
  // popup() returns at once; the choice arrives later through MonthPicked.
  PopupMonths->popup(btnMonths->mapToGlobal(QPoint(0, btnMonths->height())));
}

// Keeps the year and loads even when the same month is picked again.
void TMonthPanel::Pick(QAction* item) {
  if (!item || item->text().isEmpty()) return;
  btnMonths->setText(item->text());
  btnMonths->setProperty("tag", item->data().toInt());
  m_load();
}

void TMonthPanel::Today() {
  // Read once, so month and year belong to the same day even around midnight.
  const QDate today = QDate::currentDate();
  Set(today.month(), today.year());
}

// The box already holds the new year, so only the load is left.
void TMonthPanel::YearChange() { m_load(); }
