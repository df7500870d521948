/*
 * Closes a details dialog either as cancelled or as saved, the latter only after the Save
 * function, when set, has accepted the values.
 */
#include "setup/udetailsdialog.h"

#include "ui/uerrors.h"
#include "ui/uwidgets.h"

TDetailsDialog::TDetailsDialog(QWidget* parent, Qt::WindowFlags flags, const char* objectName,
                               const QString& title, bool cancelledAtStart)
    : QDialog(parent, flags), Cancelled(cancelledAtStart) {
  tw::ui::Named(this, objectName);
  if (!title.isEmpty()) setWindowTitle(title);
}

// Calls QDialog::reject by its qualified name, because the override below leads back here and
// would recurse without end.
void TDetailsDialog::btnCancelClick() {
  Cancelled = true;
  QDialog::reject();
}

void TDetailsDialog::reject() { btnCancelClick(); }

bool TDetailsDialog::AcceptSaved() {
  if (Save) {
    const TSaveOutcome outcome = Save();
    if (!outcome.Saved()) {
      // The dialog is still open here, so the user can correct the field and try again.
      if (QWidget* field = FieldAtFault(outcome)) field->setFocus(Qt::OtherFocusReason);
      ShowRefusal(outcome);
      return false;
    }
  }
  Cancelled = false;
  QDialog::accept();
  return true;
}

QWidget* TDetailsDialog::FieldAtFault(const TSaveOutcome&) { return m_firstBox; }

void TDetailsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  tw::ui::CentreOnScreen(this);
  if (m_firstBox) m_firstBox->setFocus(Qt::OtherFocusReason);
}
