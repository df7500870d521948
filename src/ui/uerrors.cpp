#include "ui/uerrors.h"

#include "store/uprompt.h"
#include "store/usettings.h"

#include <exception>

bool ReportErrors(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ApplicationEvents1Exception(QString::fromUtf8(e.what()));
  } catch (...) {
    ApplicationEvents1Exception(QStringLiteral("Unknown error."));
  }
  return false;
}

void ApplicationEvents1Exception(const QString& errorText) {
  // An error raised while the report itself is up is not reported again.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  try {
    ShowMessageDialog(ApplicationTitle(), QStringLiteral("An error has occured, please re-try"),
                      errorText, TIconKind::Warning, QString(), QStringLiteral("Ok"),
                      VendorSite());
  } catch (...) {
  }
  reporting = false;
}

bool ShowRefusal(const TSaveOutcome& outcome) {
  if (!outcome.Saved()) ShowUserMessage(outcome.refusal, outcome.kind);
  return outcome.Saved();
}
