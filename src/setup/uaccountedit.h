#pragma once
// The account details dialog: name, type word and currency. Save refuses an
// empty name or no currency; the close box leaves Cancelled clear, so what
// the dialog holds is saved.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmAccountEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAccountEdit(QWidget* parent = nullptr);

  static constexpr int kNameLength = 75;

  // Set by Cancel (and Escape); starts clear.
  bool Cancelled = false;

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* txtAccountDescription = nullptr;
  QComboBox* cmbAccountType = nullptr;
  QComboBox* cmbAccountCurrency = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void btnSaveClick();
  void btnCancelClick();
  void reject() override;  // Escape: the same as Cancel

 protected:
  void FormCreate();
  void showEvent(QShowEvent* event) override;   // FormActivate
  void closeEvent(QCloseEvent* event) override;  // the close box: not a cancel
};
