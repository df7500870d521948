/*
 * Runs one update check from a small window and signals when the program may quit. The first show
 * queues FormShow, which calls CheckForUpdate; that downloads the control file, compares it with
 * the installed version file and fetches the news only when the offered version is newer. Message
 * boxes and processEvents run the event loop, so the user can end the window in the middle of a
 * step: code that goes on after them tests FEnded before it starts the close timer or shows more.
 * Cancel, Escape, closing the window and the close timer all meet in End.
 */
#include "umain.h"

#include "udownloader.h"
#include "uinifile.h"
#include "umessages.h"
#include "utimescale.h"
#include "uversion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace marrowby {

namespace {

const QString kVersionControlFile = QStringLiteral("versioncontrol.txt");
const QString kNewsFile = QStringLiteral("news.txt");

// access() asks for the real user id, and a path that does not exist counts as not writable.
bool Writable(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Read-only for the running user: the file cannot be written, or the folder
// takes no new file (nor drops the old one). The owner's write bit counts
// too: root may write anything, and Marrowby respects the mark whoever runs it.
bool IsReadOnly(const QFileInfo& info) {
  // A file with mode 0444 is read-only here even for root, for whom access() alone would report it
  // writable.
  if (info.exists() &&
      (!(info.permissions() & QFileDevice::WriteOwner) || !Writable(info.absoluteFilePath())))
    return true;
  // The folder is tested too, since replacing the file means removing one entry and creating
  // another.
  return !Writable(info.absolutePath());
}

// cleanPath drops a trailing slash except for the root, so "/srv/m" and "/srv/m/" both give
// "/srv/m/" and "/" stays "/". File names are appended to the result directly.
QString WithTrailingSlash(const QString& folder) {
  QString f = QDir::cleanPath(QDir(folder).absolutePath());
  if (!f.endsWith(u'/')) f += u'/';
  return f;
}

QLabel* PlainLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);  // parts of these texts come from the vendor's files
  return label;
}

// sizePolicy() returns a copy, so the changed policy must be set back to take effect.
void KeepPlaceWhenHidden(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

}  // namespace

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the label and released outside does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
  QLabel::mouseReleaseEvent(event);
}

void TClickLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    Q_EMIT clicked();
    // Returning without the base call leaves the key accepted, so it does not travel on to the
    // window. Other keys, Escape among them, do go on through QLabel.
    return;
  }
  QLabel::keyPressEvent(event);
}

void TClickLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // initFrom does not fill in backgroundColor, so it is set by hand for the style.
  option.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// Needs a running QApplication, for the pixmap as well as for the fonts.
QPixmap ProductPicture() {
  const QSize size(320, 72);
  QPixmap pix(size);
  // A new pixmap has undefined content; without this the corners outside the rounded frame would
  // show it.
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient band(0, 0, size.width(), 0);
  band.setColorAt(0, QColor(0x1f, 0x5f, 0x7a));
  band.setColorAt(1, QColor(0x3c, 0x9d, 0x9b));
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 8, 8);
  p.fillPath(frame, band);

  // A coin standing for the cash book.
  const QRectF coin(14, 12, 48, 48);
  p.setPen(QPen(QColor(0xb8, 0x86, 0x0b), 2.5));
  p.setBrush(QColor(0xf2, 0xc1, 0x4e));
  p.drawEllipse(coin);
  p.setPen(QColor(0x7a, 0x55, 0x00));
  QFont coinFont = QApplication::font();
  coinFont.setBold(true);
  coinFont.setPixelSize(28);
  p.setFont(coinFont);
  p.drawText(coin, Qt::AlignCenter, QStringLiteral("T"));

  p.setPen(Qt::white);
  QFont title = QApplication::font();
  title.setBold(true);
  title.setPixelSize(26);
  p.setFont(title);
  // The text starts right of the coin, which ends at x = 62, and stops 10 pixels before the edge:
  // 76 + (320 - 86) = 310. The smaller line below keeps the same right edge: 78 + 232 = 310.
  p.drawText(QRectF(76, 8, size.width() - 86, 34), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Tillwick"));
  QFont sub = QApplication::font();
  sub.setPixelSize(13);
  p.setFont(sub);
  p.drawText(QRectF(78, 42, size.width() - 88, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Update check"));
  return pix;
}

TfrmMain::TfrmMain(const QString& folder, TUpdaterMessages* messages, QWidget* parent)
    : TfrmMain(PortableFolders(folder), messages, parent) {}

TfrmMain::TfrmMain(const TFolders& folders, TUpdaterMessages* messages, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      FFolder(WithTrailingSlash(folders.work)),
      FVersionFile(folders.versionFile),
      FVendorSite(ReadVendorSite(folders.iniFolder, folders.settingsFolder)) {
  // A caller's object is only pointed to and must outlive the window; the fallback is owned
  // through FOwnMessages.
  if (!messages) {
    FOwnMessages = std::make_unique<TQtUpdaterMessages>();
    messages = FOwnMessages.get();
  }
  FMessages = messages;
  FDownloader = new TUrlDownloader(this);

  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Marrowby"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

  Image1 = new QLabel(GroupBox1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(ProductPicture());
  Image1->setAlignment(Qt::AlignCenter);

  // The "*" stands until CompareVersions has read both files.
  lblOldVersion =
      PlainLabel(QStringLiteral("lblOldVersion"), QStringLiteral("Your version : *"), GroupBox1);
  lblNewVersion =
      PlainLabel(QStringLiteral("lblNewVersion"), QStringLiteral("New version : *"), GroupBox1);
  // A long text from the vendor is clipped rather than stretching the window.
  for (QLabel* l : {lblOldVersion, lblNewVersion})
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  lblTxt = PlainLabel(QStringLiteral("lblTxt"), QStringLiteral("Download the latest update from"),
                      GroupBox1);
  lblLink = new TClickLabel(GroupBox1);
  lblLink->setObjectName(QStringLiteral("lblLink"));
  lblLink->setTextFormat(Qt::PlainText);
  // DownloadPage() builds on FVendorSite, which the initializer list has already set.
  lblLink->setText(DownloadPage());
  lblLink->setCursor(Qt::PointingHandCursor);
  lblLink->setFocusPolicy(Qt::TabFocus);
  // The label may be clipped to the window's width, so the tooltip gives the whole address.
  lblLink->setToolTip(DownloadPage());
  lblLink->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont linkFont = lblLink->font();
  linkFont.setUnderline(true);
  lblLink->setFont(linkFont);
  // Setting the colour on the label itself makes it override the black text the window's palette
  // gets at the end.
  QPalette linkPal = lblLink->palette();
  linkPal.setColor(QPalette::WindowText, QColor(0x00, 0x55, 0xcc));
  lblLink->setPalette(linkPal);

  lblStatus = PlainLabel(QStringLiteral("lblStatus"),
                         QStringLiteral("Downloading update control file ..."), GroupBox1);
  lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // CheckForUpdate swaps the status line for the link; with their places kept, nothing else in the
  // box moves, and the size hint taken below already counts the hidden labels.
  for (QWidget* w : {static_cast<QWidget*>(lblTxt), static_cast<QWidget*>(lblLink),
                     static_cast<QWidget*>(lblStatus)})
    KeepPlaceWhenHidden(w);
  lblTxt->hide();
  lblLink->hide();

  auto* box = new QVBoxLayout(GroupBox1);
  box->addWidget(Image1, 0, Qt::AlignHCenter);
  box->addSpacing(8);
  box->addWidget(lblOldVersion);
  box->addWidget(lblNewVersion);
  box->addSpacing(8);
  box->addWidget(lblTxt);
  box->addWidget(lblLink);
  box->addStretch(1);
  box->addSpacing(6);
  box->addWidget(lblStatus);

  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(GroupBox1);
  outer->addLayout(buttons);

  CloseTimer = new QTimer(this);
  CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
  CloseTimer->setSingleShot(true);
  // The scale is read once, here: with a factor of 0.1 the 2000 ms become 200 for the life of the
  // window.
  CloseTimer->setInterval(ScaledMs(kCloseDelayMs));

  connect(lblLink, &TClickLabel::clicked, this, &TfrmMain::lblLinkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
  connect(CloseTimer, &QTimer::timeout, this, &TfrmMain::CloseTimerTimer);

  // Must follow the layouts, which supply the size hint. Each dimension takes the larger value: a
  // hint of 350 x 320 gives 380 x 320.
  setFixedSize(QSize(380, 300).expandedTo(sizeHint()));

  // Keyboard and reader: the white window keeps black text whatever the
  // palette (the link keeps its blue); the link and Cancel are the Tab stops.
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  setTabOrder(lblLink, btnCancel);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnCancel->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Defaulted here and not in the header, where TUpdaterMessages is only forward-declared: the
// unique_ptr needs the complete type to delete it.
TfrmMain::~TfrmMain() = default;

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be hidden and shown again; the flag keeps the check and the centring to the first
  // time.
  if (FShown) return;
  FShown = true;
  if (QScreen* s = screen()) {
    QRect r = frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
  }
  // The check runs from the event loop, after the window has come up.
  QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  End();
  event->accept();
}

void TfrmMain::FormShow() {
  // Let the window paint before the first download.
  for (int i = 0; i < 10 && !FEnded; ++i) QCoreApplication::processEvents();
  // Cancel may have been handled while events were pumped. checkFinished is emitted either way, so
  // a listener is not left waiting.
  if (!FEnded) CheckForUpdate();
  Q_EMIT checkFinished();
}

// Ends in one of three ways: a failure or "no new version" starts the close timer, while an
// available update leaves the window open.
void TfrmMain::CheckForUpdate() {
  if (!DownloadFile(FVendorSite + QStringLiteral("versioncontrol/") + kVersionControlFile, FFolder,
                    true, kVersionControlFile)) {
    // Nothing was checked: say why rather than that there is no update.
    if (!FEnded && !FDownloadError.isEmpty()) {
      // Replaces the "Download failed" line that DownloadFile left with the more exact reason.
      lblStatus->setText(FDownloadStatus);
      FMessages->ShowWarning(this, FDownloadError + QStringLiteral("\r\n") +
                                       QStringLiteral("Cannot check for updates."));
      if (!FEnded) CloseTimer->start();
    }
    return;  // a read-only file: told, and the close timer is already running
  }
  // The file can arrive although the user ended the window during the download; nothing more is
  // shown then.
  if (FEnded) return;

  if (CompareVersions(FVersionFile, FFolder + kVersionControlFile)) {
    FMessages->ShowInformation(this, QStringLiteral("Version update for Tillwick is available."));
    if (FEnded) return;
    lblStatus->hide();
    lblTxt->show();
    lblLink->show();
    // News that cannot be fetched is no news.
    if (DownloadFile(FVendorSite + QStringLiteral("versioncontrol/") + kNewsFile, FFolder, true,
                     kNewsFile) &&
        !FEnded && QFileInfo(FFolder + kNewsFile).isFile())
      ShowNews(FFolder + kNewsFile);
    // The window stays for the link or Cancel.
  } else {
    FMessages->ShowInformation(this,
                               QStringLiteral("No new version update for Tillwick is available."));
    if (!FEnded) CloseTimer->start();
  }
}

// The folder must end in '/', since the target is plain concatenation. With deleteFirst false an
// existing copy is left for the downloader to deal with.
bool TfrmMain::DownloadFile(const QString& url, const QString& folder, bool deleteFirst,
                            const QString& fileName) {
  FDownloadError.clear();
  FDownloadStatus.clear();
  const QString target = folder + fileName;
  const QFileInfo info(target);
  // Leaves FDownloadError empty, which is how CheckForUpdate knows the user has been told already.
  // It returns false so that callers can return its result directly.
  auto readOnly = [&] {
    FMessages->ShowWarning(this, QStringLiteral("The file ") + folder + fileName +
                                     QStringLiteral(" is set as read-only.") +
                                     QStringLiteral("\r\n") +
                                     QStringLiteral("Cannot check for updates."));
    lblStatus->setText(QStringLiteral("Warning: The following file is set as read-only ") +
                       fileName);
    if (!FEnded) CloseTimer->start();
    return false;
  };
  if (IsReadOnly(info)) return readOnly();
  // The old copy goes first: an old copy that stayed after a failed download
  // could be taken for the new one.
  if (info.exists() && deleteFirst && !QFile::remove(target)) return readOnly();

  // Events are pumped around the change of text so that the label is repainted before the download
  // begins.
  QCoreApplication::processEvents();
  lblStatus->setText(QStringLiteral("Downloading - ") + fileName);
  QCoreApplication::processEvents();

  const TDownloadResult result = FDownloader->Download(url, target);
  if (!result.Arrived()) {
    // Only NotSaved is a local write failure; the other failures are reported as the site being
    // out of reach.
    if (result.outcome == TDownloadResult::TOutcome::NotSaved) {
      FDownloadError = QStringLiteral("The file ") + target +
                       QStringLiteral(" could not be written: ") + result.reason + u'.';
      FDownloadStatus =
          QStringLiteral("Warning: The following file could not be written ") + fileName;
    } else {
      FDownloadError = QStringLiteral("The update site ") + FVendorSite +
                       QStringLiteral(" could not be reached: ") + result.reason + u'.';
      FDownloadStatus = QStringLiteral("Warning: The update site could not be reached");
    }
    // The detailed texts stay in the two fields for the caller: CheckForUpdate shows them for the
    // control file and ignores them for the news.
    lblStatus->setText(QStringLiteral("Download failed - ") + fileName);
    QCoreApplication::processEvents();
    return false;
  }

  lblStatus->setText(QStringLiteral("Download finished."));
  QCoreApplication::processEvents();
  return true;
}

bool TfrmMain::CompareVersions(const QString& installedFile, const QString& offeredFile) {
  // With either file missing nothing is compared, and the labels keep their "*".
  if (!QFileInfo(installedFile).isFile() || !QFileInfo(offeredFile).isFile()) return false;
  const QString section = QStringLiteral("version");
  const QString key = QStringLiteral("Tillwick");
  // A file without the entry counts as 1.0: if both lack it the texts are equal and there is no
  // update, but an offered "1.5" against a missing entry is newer.
  const QString fallback = QStringLiteral("1.0");
  const QString installed = IniReadString(installedFile, section, key, fallback);
  const QString offered = IniReadString(offeredFile, section, key, fallback);
  lblOldVersion->setText(QStringLiteral("Your version : ") + installed);
  lblNewVersion->setText(QStringLiteral("New version : ") + offered);
  if (!IsNewerVersion(offered, installed)) return false;
  QFont bold = lblNewVersion->font();
  bold.setBold(true);
  lblNewVersion->setFont(bold);
  return true;
}

bool TfrmMain::ShowNews(const QString& newsFile) {
  if (!QFileInfo(newsFile).isFile()) return false;
  const QString section = QStringLiteral("news");
  const QString title = IniReadString(newsFile, section, QStringLiteral("title"), QString());
  const QString summary = IniReadString(newsFile, section, QStringLiteral("summary"), QString());
  // News with only a title or only a summary is not shown, yet the result is still true, as it
  // speaks for the file alone.
  if (!title.isEmpty() && !summary.isEmpty())
    FMessages->ShowInformation(this, title + QStringLiteral("\r\n") + summary);
  return true;
}

void TfrmMain::lblLinkClick() {
  // Only the configured vendor site's page is ever opened.
  FMessages->OpenWebPage(QUrl(DownloadPage()));
  QCoreApplication::processEvents();
  // Starting a running timer restarts it: with the unscaled 2000 ms, clicks at 0 and 1500 ms end
  // the window at 3500 ms.
  if (!FEnded) CloseTimer->start();
}

void TfrmMain::btnCancelClick() { End(); }

void TfrmMain::CloseTimerTimer() { End(); }

void TfrmMain::End() {
  // These two come before the guard, so a repeated call still stops a timer or download begun
  // since the first.
  CloseTimer->stop();
  FDownloader->Abort();
  if (FEnded) return;
  // Set before the signal, so a slot that closes the window comes back through closeEvent without
  // emitting ended twice.
  FEnded = true;
  Q_EMIT ended();
}

}  // namespace marrowby
