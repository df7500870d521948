#pragma once
// The options window: decimal places, automatic backups and automatic
// transactions of the open data file. The values live in the file's settings
// row, so they travel with the file; a save also refreshes the amount format
// and the two switches that every window reads.
#include <QDialog>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// An up-down control bound to a read-only edit. A step reads the number in
// the edit and writes the stepped value back, kept within Min..Max without
// wrapping (a text that is no number steps onto Min); a text the edit was
// given from outside, even out of range, stays as it is until the user steps.
// The Up and Down keys in the edit step too.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

  int Min() const { return m_min; }
  int Max() const { return m_max; }
  // One step up (+1) or down (-1), as a click on the arrows does.
  void Step(int delta);

  QToolButton* btnUp = nullptr;
  QToolButton* btnDown = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_associate;
  int m_min;
  int m_max;
};

class TfrmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOptions(QWidget* parent = nullptr);

  QTabWidget* PageControl1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* edtDecimalPlaces = nullptr;
  TUpDown* UpDown1 = nullptr;
  QComboBox* cmbAutoBackup = nullptr;
  QComboBox* cmbAutoTransaction = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void btnOKClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow

 private:
  void FormShow();
  void SaveSettings();

  // The stored texts as read when the window was shown.
  QString m_defaultDigits;
  QString m_autoBackup;
  QString m_autoTransaction;
};
