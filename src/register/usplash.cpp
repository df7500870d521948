/*
 * Paints the splash pictures in code and stacks them with a progress bar in a frameless window of
 * fixed size. Showing the window centres it, fills in the version and sets the wait cursor; hiding
 * or destroying it takes the cursor back. Timer1 is configured here but not started, so whoever
 * shows the splash has to start it. A filter on the whole application can close the window before
 * the timer does.
 */
#include "register/usplash.h"

#include "store/uclock.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#ifndef TW_VERSION_MAJOR
// Only the major number is tested, so a build that defines it has to define the other three as
// well. With none defined the version reads 0.0.0.0.
#define TW_VERSION_MAJOR 0
#define TW_VERSION_MINOR 0
#define TW_VERSION_PATCH 0
#define TW_VERSION_TWEAK 0
#endif

namespace {
// Sizes are in logical pixels. The window is as high as its three strips together: 200 + 6 + 50 =
// 256.
constexpr int kWidth = 420;
constexpr int kPictureHeight = 200;
constexpr int kBarHeight = 6;
constexpr int kBandHeight = 50;

QPixmap NewPixmap(int w, int h) {
  // The pixmap gets physical pixels but is painted in logical ones: at a ratio of 2, a 420 by 200
  // picture holds 840 by 400 pixels and still takes coordinates up to 420 and 200.
  const qreal dpr = qApp->devicePixelRatio();
  QPixmap pm(QSize(w, h) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::white);
  return pm;
}

// The product picture: an open cash book with a few coins on a green ground.
QPixmap ProductPicture() {
  QPixmap pm = NewPixmap(kWidth, kPictureHeight);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient ground(0, 0, kWidth, kPictureHeight);
  ground.setColorAt(0, QColor(24, 94, 74));
  ground.setColorAt(1, QColor(76, 160, 110));
  p.fillRect(QRect(0, 0, kWidth, kPictureHeight), ground);

  // The book: two pages with ruled lines.
  p.save();
  // The book is drawn in its own coordinates with the spine at x = 60, which lands at x = 100 of
  // the picture. The restore below ends this shift before the coins are drawn.
  p.translate(40, 46);
  p.setPen(QPen(QColor(40, 40, 40, 90), 1));
  p.setBrush(QColor(255, 251, 240));
  QPainterPath left, right;
  left.moveTo(60, 8);
  left.quadTo(30, 0, 0, 8);
  left.lineTo(0, 108);
  left.quadTo(30, 100, 60, 108);
  left.closeSubpath();
  right.moveTo(60, 8);
  right.quadTo(90, 0, 120, 8);
  right.lineTo(120, 108);
  right.quadTo(90, 100, 60, 108);
  right.closeSubpath();
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(QPen(QColor(192, 220, 192), 2));
  // Gives seven lines on each page, at y = 26, 37 and so on up to 92.
  for (int y = 26; y <= 92; y += 11) {
    p.drawLine(QPointF(8, y), QPointF(54, y));
    p.drawLine(QPointF(66, y), QPointF(112, y));
  }
  p.setPen(QPen(QColor(180, 60, 60), 1.5));
  p.drawLine(QPointF(98, 20), QPointF(98, 98));
  p.restore();

  // Coins.
  const QPointF coins[] = {{152, 150}, {168, 140}, {140, 136}};
  for (const QPointF& c : coins) {
    // The gradient's centre sits up and to the left of the coin's, which puts the highlight there;
    // beyond its radius of 16 the darker colour simply continues.
    QRadialGradient gold(c - QPointF(4, 4), 16);
    gold.setColorAt(0, QColor(255, 230, 140));
    gold.setColorAt(1, QColor(210, 160, 30));
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(gold);
    p.drawEllipse(c, 13, 13);
  }

  QFont title(QStringLiteral("DejaVu Serif"));
  // Pixel sizes keep the text in proportion to the picture, whatever the screen's DPI; a point
  // size would not.
  title.setPixelSize(44);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  // The box runs from x = 190 to 410, which leaves 10 pixels free at the right edge.
  p.drawText(QRect(190, 60, kWidth - 200, 56), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Tillwick"));
  QFont sub(QStringLiteral("DejaVu Sans"));
  sub.setPixelSize(15);
  p.setFont(sub);
  p.setPen(QColor(230, 245, 235));
  p.drawText(QRect(192, 114, kWidth - 200, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Personal cash book"));
  return pm;
}

QPixmap BottomBand() {
  QPixmap pm = NewPixmap(kWidth, kBandHeight);
  QPainter p(&pm);
  QLinearGradient band(0, 0, 0, kBandHeight);
  band.setColorAt(0, QColor(250, 250, 250));
  band.setColorAt(1, QColor(226, 236, 230));
  p.fillRect(QRect(0, 0, kWidth, kBandHeight), band);
  p.setPen(QColor(200, 215, 205));
  p.drawLine(0, 0, kWidth, 0);
  return pm;
}
}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmSplash"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  setWindowOpacity(240.0 / 255.0);
  setFixedSize(kWidth, kPictureHeight + kBarHeight + kBandHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, kWidth, kPictureHeight);
  Image1->setPixmap(ProductPicture());

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 3);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setGeometry(0, kPictureHeight, kWidth, kBarHeight);

  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(0, kPictureHeight + kBarHeight, kWidth, kBandHeight);
  Image2->setPixmap(BottomBand());

  // Made after Image2, so it stacks above the band it overlaps. With a height of 256 it spans y =
  // 228 to 250.
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setTextFormat(Qt::PlainText);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  Label2->setAttribute(Qt::WA_TranslucentBackground);
  QPalette grey = Label2->palette();
  grey.setColor(QPalette::WindowText, QColor(90, 100, 95));
  Label2->setPalette(grey);
  Label2->setGeometry(0, height() - 28, kWidth - 4, 22);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(tw::ScaledMs(2000));
  connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
  // Installed on the application object, the filter sees the events of other windows too, which is
  // how it notices a dialog opening.
  qApp->installEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
    auto* shown = static_cast<QWidget*>(watched);
    // Only top-level windows that are dialogs or modal count, so showing an ordinary main window
    // leaves the splash up. The isVisible test makes the filter do nothing once the splash is
    // closed.
    if (shown->isWindow() && (qobject_cast<QDialog*>(shown) || shown->isModal()) && isVisible()) {
      Timer1->stop();
      close();
    }
  }
  // The event is passed on, so the dialog still gets its show event.
  return QWidget::eventFilter(watched, event);
}

// Needed besides hideEvent: once this destructor has run, the base class can no longer reach this
// class's hideEvent, and the wait cursor would stay on the application.
TfrmSplash::~TfrmSplash() { RestoreCursor(); }

QString TfrmSplash::VersionText() {
  return QString::asprintf("%d.%d.%d.%d", TW_VERSION_MAJOR, TW_VERSION_MINOR, TW_VERSION_PATCH,
                           TW_VERSION_TWEAK) +
         QStringLiteral("  ");
}

// QProgressBar ignores a value outside its range, so a step below 0 or above 3 leaves the bar as
// it was.
void TfrmSplash::SetProgress(int step) { ProgressBar1->setValue(step); }

void TfrmSplash::Timer1Timer() {
  // The timer repeats by default; stopping it makes the close happen once.
  Timer1->stop();
  close();
}

void TfrmSplash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QScreen* screen = QApplication::primaryScreen()) {
    QRect r = geometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // Override cursors form a stack and a show event can arrive more than once, so the flag allows
  // one push for each later restore.
  if (!m_busyCursor) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busyCursor = true;
  }
  Label2->setText(VersionText());
}

void TfrmSplash::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  RestoreCursor();
}

void TfrmSplash::RestoreCursor() {
  // Both hideEvent and the destructor come here; the flag makes the second call harmless, where
  // another restore would pop a cursor set by someone else.
  if (!m_busyCursor) return;
  m_busyCursor = false;
  QApplication::restoreOverrideCursor();
}
