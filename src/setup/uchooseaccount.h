#pragma once
// The choose-an-account dialog (used by the import): a sorted list of the
// account names; Choose returns the chosen name, Cancel an empty text.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmChooseAccount : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChooseAccount(QWidget* parent = nullptr);

  // The chosen name; empty after Cancel, a close or Choose with nothing chosen.
  QString Result;

  QLabel* Label1 = nullptr;
  QComboBox* cmbAccounts = nullptr;
  QPushButton* btnChoose = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void btnChooseClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* event) override;  // FormActivate
};
