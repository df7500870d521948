#pragma once
// Marrowby's window: downloads the vendor's version file, compares it with the
// installed version, reports the result, shows the news and offers the
// download page. It ends by Cancel, or by the close timer after a result that
// needs nothing more from the user; "ended" tells the program to quit.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <memory>

#include "ufolders.h"

class QGroupBox;
class QPushButton;
class QTimer;

namespace marrowby {

class TUpdaterMessages;
class TUrlDownloader;

// A label that acts on a click, or on Enter/Space when it has the focus.
class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;  // the focus, shown as a frame
};

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCloseDelayMs = 2000;

  // folder: Marrowby's own folder, where version.txt, marrowby.ini and the
  // downloaded files live. messages: where boxes and the browser go; null
  // means the Qt message boxes and the desktop's browser.
  explicit TfrmMain(const QString& folder, TUpdaterMessages* messages = nullptr,
                    QWidget* parent = nullptr);
  // Installed copies read and write in separate folders.
  explicit TfrmMain(const TFolders& folders, TUpdaterMessages* messages = nullptr,
                    QWidget* parent = nullptr);
  ~TfrmMain() override;

  void CheckForUpdate();
  // True when the file arrived. False when folder + fileName cannot be
  // replaced by the running user (the file is read-only, the folder takes no
  // new file, or the old copy cannot be deleted: warned here), or when the
  // download failed: the status line says "Download failed - " + fileName and
  // DownloadError() why, for the caller to tell.
  bool DownloadFile(const QString& url, const QString& folder, bool deleteFirst,
                    const QString& fileName);
  // Why the last DownloadFile brought no file; empty after a read-only file.
  QString DownloadError() const { return FDownloadError; }
  // True when the offered version is greater than the installed one.
  bool CompareVersions(const QString& installedFile, const QString& offeredFile);
  // False when the file does not exist.
  bool ShowNews(const QString& newsFile);

  QString Folder() const { return FFolder; }          // with a trailing '/'
  QString VendorSite() const { return FVendorSite; }  // with a trailing '/'
  QString DownloadPage() const { return FVendorSite + QStringLiteral("download.html"); }
  bool HasEnded() const { return FEnded; }

  QGroupBox* GroupBox1;
  QLabel* Image1;
  QLabel* lblStatus;
  QLabel* lblTxt;
  TClickLabel* lblLink;
  QLabel* lblOldVersion;
  QLabel* lblNewVersion;
  QPushButton* btnCancel;
  QTimer* CloseTimer;

 Q_SIGNALS:
  void checkFinished();  // CheckForUpdate, started by the first show, is over
  void ended();          // Marrowby is to end now

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;  // Escape: Cancel

 private:
  void FormShow();
  void lblLinkClick();
  void btnCancelClick();
  void CloseTimerTimer();
  void End();

  QString FFolder;
  QString FVersionFile;
  QString FVendorSite;
  QString FDownloadError;   // why the last download brought no file
  QString FDownloadStatus;  // the status line that goes with it
  std::unique_ptr<TUpdaterMessages> FOwnMessages;
  TUpdaterMessages* FMessages;
  TUrlDownloader* FDownloader;
  bool FShown = false;
  bool FEnded = false;
};

// The product picture across the top of the window.
QPixmap ProductPicture();

}  // namespace marrowby
