#pragma once
// The base of the setup lists' details dialogs (account, currency, payee or
// category): Cancel and Escape leave with Cancelled set, a valid save with it
// clear; the dialog opens centred on the screen with the focus in its first box.
#include <QDialog>
#include <QString>

class TDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  bool Cancelled;

 public Q_SLOTS:
  void btnCancelClick();
  void reject() override;  // Escape: the same as Cancel

 protected:
  TDetailsDialog(QWidget* parent, Qt::WindowFlags flags, const char* objectName,
                 const QString& title, bool cancelledAtStart);
  // Leaves as saved, once the dialog's own checks have passed.
  void AcceptSaved();
  void showEvent(QShowEvent* event) override;  // FormActivate

  QWidget* m_firstBox = nullptr;
};
