#pragma once
// The currency details dialog: symbol, international symbol (upper case) and
// rate. Save accepts only a rate that is a number and not 0 at four decimals.
#include "setup/udetailsdialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCurrencyItemEdit : public TDetailsDialog {
  Q_OBJECT
 public:
  explicit TfrmCurrencyItemEdit(QWidget* parent = nullptr);

  static constexpr int kSymbolLength = 10;
  static constexpr int kRateLength = 10;

  // Cancelled: set by Cancel (and by leaving without Save), cleared by a valid Save.
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* txtCurrencySymbol = nullptr;
  QLineEdit* txtIntCurrencySymbol = nullptr;
  QLineEdit* txtCurrencyRate = nullptr;
  QLabel* lblLastUpdated = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void btnSaveClick();
  void txtIntCurrencySymbolChange(const QString& text);

 protected:
  QWidget* FieldAtFault(const TSaveOutcome& refusal) override;
};
