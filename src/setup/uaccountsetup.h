#pragma once
// The account list window: new, edit and delete accounts. Deleting an account
// removes its transactions and the other halves of its transfers. Everything
// it writes lives in the store transaction of its opener.
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

class TfrmAccountSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAccountSetup(QWidget* parent = nullptr);

  enum { colName, colType, colCurrency };

  void RefreshAccountList();
  // Mode "NEW" (texts empty) or "EDIT"; true when an account was saved.
  bool EditAccountDetails(const QString& mode, const QString& name, const QString& currencySymbol,
                          const QString& typeWord);

  QTreeWidget* lstItems = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  void btnNewClick();
  void btnEditClick();
  void lstItemsDblClick();
  void btnDeleteClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;  // FormActivate
};
