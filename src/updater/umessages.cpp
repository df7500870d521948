#include "umessages.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace marrowby {

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  // The texts carry Windows line breaks; a label wants a bare '\n'.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(icon, QStringLiteral("Marrowby"), shown, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  // The main window stays on top; its boxes must not open behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
}

}  // namespace

TUpdaterMessages::~TUpdaterMessages() = default;

void TQtUpdaterMessages::ShowInformation(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Information, text);
}

void TQtUpdaterMessages::ShowWarning(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Warning, text);
}

bool TQtUpdaterMessages::OpenWebPage(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace marrowby
