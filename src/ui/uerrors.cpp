#include "ui/uerrors.h"

#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <exception>

bool ReportErrors(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    // A full disk and its kin say so in the message, not only behind "More".
    ApplicationEvents1Exception(QString::fromUtf8(e.what()),
                                FaultOf(e) == TDataFileFault::DiskError);
  } catch (...) {
    ApplicationEvents1Exception(QStringLiteral("Unknown error."));
  }
  return false;
}

void ApplicationEvents1Exception(const QString& errorText, bool reasonInMessage) {
  // An error raised while the report itself is up is not reported again.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  try {
    QString message = QStringLiteral("An error has occured, please re-try");
    if (reasonInMessage) message += QStringLiteral(":\n") + errorText;
    ShowMessageDialog(ApplicationTitle(), message, errorText, TIconKind::Warning, QString(),
                      QStringLiteral("Ok"), VendorSite());
  } catch (...) {
  }
  reporting = false;
}

bool ShowRefusal(const TSaveOutcome& outcome) {
  if (!outcome.Saved()) ShowUserMessage(outcome.refusal, outcome.kind);
  return outcome.Saved();
}
