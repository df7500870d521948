// Marrowby's window by keyboard alone and as a screen reader meets it: named
// controls, Escape for Cancel, the link and Cancel as the Tab stops with the
// link's focus shown, black text on its white window under any palette.
#include "common/accessibility.h"
#include "common/keyboard.h"
#include "ui/ucontrast.h"
#include "updater/umain.h"
#include "updater/umessages.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using marrowby::TfrmMain;
using namespace tw::test;

namespace {

class TQuietMessages : public marrowby::TUpdaterMessages {
 public:
  void ShowInformation(QWidget*, const QString&) override {}
  void ShowWarning(QWidget*, const QString&) override {}
  bool OpenWebPage(const QUrl& url) override {
    opened << url;
    return true;
  }
  QList<QUrl> opened;
};

class UpdaterAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + u'/';
    // A site on a port nobody listens on: the check fails at once, offline.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QFile ini(folder + QStringLiteral("marrowby.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[vendor]\r\nsite=http://127.0.0.1:" + QByteArray::number(port) + "/\r\n");
  }
  // The window shown, its (failed) check over, the link shown as after an update.
  std::unique_ptr<TfrmMain> Shown() {
    auto frm = std::make_unique<TfrmMain>(folder, &messages);
    QSignalSpy done(frm.get(), &TfrmMain::checkFinished);
    EXPECT_TRUE(ShowActive(frm.get()));
    EXPECT_TRUE(done.count() > 0 || done.wait(15000));
    frm->CloseTimer->stop();
    frm->lblTxt->show();
    frm->lblLink->show();
    return frm;
  }

  QTemporaryDir dir;
  QString folder;
  TQuietMessages messages;
};

}  // namespace

TEST_F(UpdaterAccess, ControlsNamedAndEscapeCancels) {
  TfrmMain frm(folder, &messages);
  EXPECT_EQ(ReaderFaults(&frm), QStringList());
  EXPECT_EQ(AccessibleName(frm.lblLink), frm.DownloadPage());
  EXPECT_EQ(AccessibleName(frm.btnCancel), "Cancel");
  QSignalSpy ended(&frm, &TfrmMain::ended);
  QTest::keyClick(frm.btnCancel, Qt::Key_Escape);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_TRUE(frm.HasEnded());
}

TEST_F(UpdaterAccess, TabVisitsTheLinkAndCancelAndTheLinkShowsItsFocus) {
  auto frm = Shown();
  ExpectTabChain(frm.get(), {"lblLink", "btnCancel"});
  // Focused, the link is drawn with a focus frame.
  frm->btnCancel->setFocus();
  const QImage without = frm->lblLink->grab().toImage();
  frm->lblLink->setFocus();
  const QImage with = frm->lblLink->grab().toImage();
  EXPECT_NE(with, without);
  // Enter on the focused link opens the download page.
  QTest::keyClick(frm->lblLink, Qt::Key_Return);
  EXPECT_EQ(messages.opened, QList<QUrl>{QUrl(frm->DownloadPage())});
}

TEST_F(UpdaterAccess, TextReadsOnTheWhiteWindowUnderALightAndADarkPalette) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    std::unique_ptr<TAppPalette> palette;
    if (dark) palette = std::make_unique<TAppPalette>(DarkPalette());
    TfrmMain frm(folder, &messages);
    const QColor window = frm.palette().color(QPalette::Window);
    EXPECT_EQ(window, QColor(Qt::white));
    for (QLabel* l : frm.findChildren<QLabel*>()) {
      if (l->text().isEmpty()) continue;  // the picture
      EXPECT_GE(tw::ui::ContrastRatio(l->palette().color(QPalette::WindowText), window), 4.5)
          << l->objectName().toStdString();
    }
    EXPECT_EQ(frm.lblLink->palette().color(QPalette::WindowText), QColor(0x00, 0x55, 0xcc));
  }
}
