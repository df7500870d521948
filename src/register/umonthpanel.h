#pragma once
// TMonthPanel: the month and year the register shows (pnlMonth on the
// account panel): the month button with its menu, the year box and the
// previous month, Today and next month buttons.
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QPushButton;
class QToolButton;

class TMonthPanel : public QObject {
  Q_OBJECT
 public:
  // `load` loads the register after the user chose another month or year.
  TMonthPanel(QWidget* parent, std::function<void()> load);

  QFrame* Panel() const { return pnlMonth; }
  int Month() const;     // the tag of btnMonths
  QString Year() const;  // the selected text of edtYears (empty when none)
  // The first day of the shown month; throws EConvertError when none is shown.
  QDate FirstDay() const;
  void FillYears();  // 1950 to 2500, none selected
  void ShowWithoutLoading(int month, int year);
  void Set(int month, int year);  // shows it and loads the register

  // The handlers; errors go through to the caller.
  void PopupClick();  // the month menu under the button
  void Pick(QAction* item);
  void Step(bool forward);  // stops at 1950 and 2500
  void Today();
  void YearChange();

 Q_SIGNALS:
  // The user's clicks and choices, for the window's handlers.
  void MonthsClicked();
  void MonthPicked(QAction* item);
  void YearChanged();
  void LessClicked();
  void TodayClicked();
  void MoreClicked();

 private:
  QFrame* pnlMonth = nullptr;
  QToolButton* btnMonths = nullptr;
  QMenu* PopupMonths = nullptr;
  QComboBox* edtYears = nullptr;
  QPushButton* btnLessDate = nullptr;
  QPushButton* btnToday = nullptr;
  QPushButton* btnMoreDate = nullptr;
  std::function<void()> m_load;
};
