#pragma once
// The help window: the user guide that ships beside the executable
// (help/index.html in the installation folder), opened at its contents.
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

class TfrmHelp : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmHelp(QWidget* parent = nullptr);

  // The guide's contents page in the installation folder.
  static QString ContentsFile();
  // Shows the contents page; false when the guide is missing.
  bool ShowContents();
  // Help > Help: `owner`'s help window (made once) in front at the contents
  // page; when the guide is missing the user is told so.
  static void Open(QWidget* owner);

  QTextBrowser* txtHelp = nullptr;
  QToolButton* btnBack = nullptr;
  QToolButton* btnForward = nullptr;
  QToolButton* btnContents = nullptr;
};
