#pragma once
// The base of the setup lists' details dialogs (account, currency, payee or
// category): Cancel and Escape leave with Cancelled set, a valid save with it
// clear; the dialog opens centred on the screen with the focus in its first box.
#include "engine/usaveoutcome.h"

#include <QDialog>
#include <QString>
#include <functional>

class TDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  bool Cancelled;
  // Stores what the dialog holds, once its own checks have passed, while it
  // is still open: a refusal is shown and the dialog stays open with what was
  // typed and the focus on the field at fault. None: the dialog only closes.
  std::function<TSaveOutcome()> Save;

 public Q_SLOTS:
  void btnCancelClick();
  void reject() override;  // Escape: the same as Cancel

 protected:
  TDetailsDialog(QWidget* parent, Qt::WindowFlags flags, const char* objectName,
                 const QString& title, bool cancelledAtStart);
  // Leaves as saved, once the dialog's own checks have passed and Save (when
  // set) has stored; false when Save refused.
  bool AcceptSaved();
  // The box that gets the focus after Save refused.
  virtual QWidget* FieldAtFault(const TSaveOutcome& refusal);
  void showEvent(QShowEvent* event) override;  // FormActivate

  QWidget* m_firstBox = nullptr;
};
