#pragma once
// The account details dialog: name, type word and currency. Save refuses an
// empty name or no currency; the close box saves what the dialog holds
// without those two checks (the store's own check still applies).
#include "setup/udetailsdialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmAccountEdit : public TDetailsDialog {
  Q_OBJECT
 public:
  explicit TfrmAccountEdit(QWidget* parent = nullptr);

  static constexpr int kNameLength = 75;

  // Cancelled starts clear here.
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* txtAccountDescription = nullptr;
  QComboBox* cmbAccountType = nullptr;
  QComboBox* cmbAccountCurrency = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void btnSaveClick();

 protected:
  void FormCreate();
  void closeEvent(QCloseEvent* event) override;  // the close box: not a cancel
  QWidget* FieldAtFault(const TSaveOutcome& refusal) override;
};
