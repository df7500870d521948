#pragma once
// TFind: searches one column of a grid for a text and moves the grid's
// current row to the next (or previous) match. It reads the texts the grid
// shows (the model's display role), never the data file, and does not wrap.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TFind : public QDialog {
  Q_OBJECT
 public:
  // `editing` tells whether a transaction is being entered (the grid is then
  // locked and nothing is searched); without it the grid's enabled state says.
  TFind(QTableView* grid, std::function<bool()> editing = {}, QWidget* parent = nullptr);

  // Creates the dialog, shows it modally and frees it.
  static void Execute(QTableView* grid, std::function<bool()> editing, QWidget* parent);

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* edtFind = nullptr;
  QCheckBox* chkExact = nullptr;
  QRadioButton* rdUp = nullptr;
  QRadioButton* rdDown = nullptr;
  QLabel* lblSearchIn = nullptr;
  QComboBox* cmbColNames = nullptr;
  QPushButton* btnFindNext = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  void FormCreate();
  void btnFindNextClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The model row of the next match from the grid's current row, or -1.
  int NextMatch(int column, const QString& text, bool exact, bool down) const;

  QTableView* m_grid;
  std::function<bool()> m_editing;
};
