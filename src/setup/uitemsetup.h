#pragma once
// The item details dialog of payees and categories: name, type and budget
// (amount and frequency).
#include "engine/umoney.h"

#include "setup/udetailsdialog.h"
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The result of the item details dialog.
struct TMyResult {
  QString Name;
  bool Expense = false;
  Money Amount;
  QString Frequency;
};

class TfrmItemSetup : public TDetailsDialog {
  Q_OBJECT
 public:
  explicit TfrmItemSetup(QWidget* parent = nullptr);

  static constexpr int kNameLength = 75;
  static constexpr int kAmountLength = 10;

  // Cancelled: set by Cancel (and by leaving without Ok), cleared by Ok.
  QLabel* lblTitle = nullptr;
  QLineEdit* edtName = nullptr;
  QRadioButton* rbExpense = nullptr;
  QRadioButton* rbIncome = nullptr;
  QLineEdit* txtAmt = nullptr;
  QComboBox* cmbFrequency = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // What the boxes hold. Throws EConvertError when the amount box holds text
  // that is not an amount.
  TMyResult Typed() const;

 public Q_SLOTS:
  void btnOKClick();

 protected:
  QWidget* FieldAtFault(const TSaveOutcome& refusal) override;
};

// Shows the dialog with the given values. A cancelled dialog returns the
// values it was opened with. With `save`, Ok stores the typed values through
// it while the dialog is open, and a refusal keeps the dialog open; `stored`
// then tells whether it stored. Throws EConvertError when the amount box
// holds text that is not an amount (only ".").
TMyResult EditItemDetails(QWidget* parent, const QString& caption, const QString& prompt,
                          const QString& name, const QString& frequency, Money amount, bool expense,
                          const std::function<TSaveOutcome(const TMyResult&)>& save = {},
                          bool* stored = nullptr);
