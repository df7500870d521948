#pragma once
// Everything Marrowby shows outside its own window goes through this seam: the
// information and warning boxes and the browser. The program uses the Qt one;
// tests pass their own to the window and read back what was shown.
#include <QString>
#include <QUrl>

class QWidget;

namespace marrowby {

class TUpdaterMessages {
 public:
  virtual ~TUpdaterMessages();
  // Modal boxes with an OK button. The text is plain text, never markup: part
  // of it comes from the vendor's files.
  virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
  virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
  // The shell's "open" of a web page in the user's browser.
  virtual bool OpenWebPage(const QUrl& url) = 0;
};

class TQtUpdaterMessages final : public TUpdaterMessages {
 public:
  void ShowInformation(QWidget* parent, const QString& text) override;
  void ShowWarning(QWidget* parent, const QString& text) override;
  bool OpenWebPage(const QUrl& url) override;
};

}  // namespace marrowby
