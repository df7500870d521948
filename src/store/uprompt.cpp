#include "store/uprompt.h"

#include "store/usettings.h"

#include <QCoreApplication>

TUserPrompt::~TUserPrompt() = default;

bool IsBarMessage(TMessageKind kind) {
  return kind == TMessageKind::BarError || kind == TMessageKind::BarConfirmation;
}

void TUserPrompt::ShowUserMessage(const QString& text, TMessageKind kind) {
  const QString shown = QStringLiteral("  ") + text;
  if (IsBarMessage(kind)) {
    // With no sink set, a bar message is dropped; it does not fall back to a dialog.
    if (BarSink) BarSink(shown, static_cast<int>(kind));
    return;
  }
  const TIconKind icon =
      kind == TMessageKind::Information ? TIconKind::Information : TIconKind::Warning;
  ShowMessageDialog(ApplicationTitle(), shown, QString(), icon, QString(), QStringLiteral("Ok"),
                    VendorSite());
}

bool TUserPrompt::AskYesNo(const QString& text) {
  // The answer is the text of the returned button, so an implementation must give back the caption
  // exactly. Anything else, such as the silent prompt's empty text, counts as No.
  return ShowMessageDialog(ApplicationTitle(), text, QString(), TIconKind::Question,
                           QStringLiteral("Yes"), QStringLiteral("No"),
                           VendorSite()) == QLatin1String("Yes");
}

namespace {
// Used when no window has installed a prompt: answers nothing, shows nothing.
class TSilentPrompt final : public TUserPrompt {
 public:
  QString ShowMessageDialog(const QString&, const QString&, const QString&, TIconKind,
                            const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString AskPassword(const QString&) override { return QString(); }
  QString GetOpenFileName(const TFileDialogSpec&) override { return QString(); }
  QString GetSaveFileName(const TFileDialogSpec&) override { return QString(); }
  void ShowBox(TBoxKind, const QString&, const QString&) override {}
};

TUserPrompt* g_prompt = nullptr;
}  // namespace

TUserPrompt& UserPrompt() {
  static TSilentPrompt silent;
  return g_prompt ? *g_prompt : silent;
}

// Only the pointer is kept: restore nullptr before the prompt is destroyed, or UserPrompt()
// returns a dangling reference.
void SetUserPrompt(TUserPrompt* prompt) { g_prompt = prompt; }

void ShowUserMessage(const QString& text, TMessageKind kind) {
  UserPrompt().ShowUserMessage(text, kind);
}

QString ShowMessageDialog(const QString& caption, const QString& message, const QString& detail,
                          TIconKind icon, const QString& leftButton, const QString& rightButton,
                          const QString& bottom) {
  return UserPrompt().ShowMessageDialog(caption, message, detail, icon, leftButton, rightButton,
                                        bottom);
}

bool AskYesNo(const QString& text) { return UserPrompt().AskYesNo(text); }

QString ApplicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Tillwick") : name;
}
