#pragma once
// TfrmAccountSummary: every account's balance in the base currency and their
// total, filled once per opening.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmAccountSummary : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAccountSummary(QWidget* parent = nullptr);

  QTableWidget* StringGridAccounts = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* btnOK = nullptr;

 public Q_SLOTS:
  void FormActivate();  // the fill
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitColumns();
  bool m_filled = false;
};
