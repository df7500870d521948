// The pictures of the windows, drawn rather than shipped.
#include "ui/upictures.h"

#include <QApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

// The disc is centred on (13, 10), where the cross's arms meet; the other mark stands on the same
// x. The size is in plain pixels, without the pixel ratio BlankPicture applies.
QPixmap BarPicture(bool cross) {
  QPixmap pm(24, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(4, 1, 18, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(cross ? QColor(204, 30, 30) : QColor(40, 100, 200));
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  if (cross) {
    p.drawLine(QPointF(9, 6), QPointF(17, 14));
    p.drawLine(QPointF(17, 6), QPointF(9, 14));
  } else {
    // A point is drawn as the pen's round cap, here a dot 2.4 wide; with the stem below it makes
    // an "i".
    p.drawPoint(QPointF(13, 5.5));
    p.drawLine(QPointF(13, 9), QPointF(13, 15));
  }
  return pm;
}

QIcon CalculatorIcon() {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(230, 230, 225));
  p.drawRoundedRect(QRectF(3.5, 1.5, 13, 17), 2, 2);
  p.setBrush(QColor(170, 210, 170));
  p.drawRect(QRectF(5.5, 3.5, 9, 4));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 70, 70));
  // Keys step 3.2 across and 2.8 down: the last starts at (11.9, 15.1) and ends at (13.9, 16.9),
  // still inside the body.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.drawRect(QRectF(5.5 + c * 3.2, 9.5 + r * 2.8, 2, 1.8));
  return QIcon(pm);
}

// A transparent 48 x 48 picture at the screen's pixel ratio.
static QPixmap BlankPicture() {
  // At a ratio of 1.5 the pixmap has 72 x 72 pixels, but once the ratio is set painters still draw
  // in 48 x 48 units, so the callers' coordinates hold at any ratio. The ratio comes from qApp, so
  // the application object must exist first.
  const qreal dpr = qApp->devicePixelRatio();
  QPixmap pm(QSize(48, 48) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  return pm;
}

// A padlock, drawn rather than shipped.
QPixmap LockPicture() {
  QPixmap pm = BlankPicture();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(110, 110, 120), 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Angles count in sixteenths of a degree, anticlockwise from three o'clock: 180 * 16 is the
  // upper half, ending at y = 16 where the two legs start. The body, painted later, covers their
  // lower ends.
  p.drawArc(QRectF(14, 4, 20, 24), 0, 180 * 16);
  p.drawLine(QPointF(14, 16), QPointF(14, 22));
  p.drawLine(QPointF(34, 16), QPointF(34, 22));
  QLinearGradient body(0, 20, 0, 46);
  body.setColorAt(0, QColor(250, 200, 60));
  body.setColorAt(1, QColor(200, 140, 20));
  p.setPen(QPen(QColor(150, 100, 10), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(8, 21, 32, 24), 4, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 60, 10));
  p.drawEllipse(QPointF(24, 31), 3.5, 3.5);
  p.drawRect(QRectF(22.5, 32, 3, 8));
  return pm;
}

// A wand with sparks for the header, drawn rather than shipped.
QPixmap WizardPicture() {
  QPixmap pm = BlankPicture();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 70), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 42), QPointF(30, 20));
  p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::FlatCap));
  // The flat cap ends the white tip exactly at its points; a round one would run 2.5 further down
  // the wand.
  p.drawLine(QPointF(27, 23), QPointF(30, 20));
  auto star = [&p](QPointF c, qreal r, QColor colour) {
    QPainterPath path;
    // Even points lie at r and odd ones at 0.35 r, 45 degrees apart from the top, which gives four
    // spikes. The star of radius 10 at (36, 12) begins at (36, 2), then turns in to about (38.5,
    // 9.5).
    for (int i = 0; i < 8; ++i) {
      const qreal radius = (i % 2 == 0) ? r : r * 0.35;
      const qreal angle = i * 3.14159265358979 / 4;
      const QPointF pt(c.x() + radius * std::sin(angle), c.y() - radius * std::cos(angle));
      if (i == 0)
        path.moveTo(pt);
      else
        path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
  };
  star(QPointF(36, 12), 10, QColor(245, 185, 30));
  star(QPointF(18, 10), 5, QColor(90, 150, 230));
  star(QPointF(42, 32), 5, QColor(90, 150, 230));
  return pm;
}

// A zip box with an arrow going in (compress) or coming out (decompress).
QPixmap ArchivePicture(bool compress) {
  QPixmap pm = BlankPicture();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient box(0, 22, 0, 46);
  box.setColorAt(0, QColor(250, 214, 120));
  box.setColorAt(1, QColor(214, 160, 60));
  p.setPen(QPen(QColor(140, 100, 30), 1.5));
  p.setBrush(box);
  p.drawRoundedRect(QRectF(6, 24, 36, 21), 3, 3);
  // The zipper.
  p.setPen(QPen(QColor(90, 70, 30), 2));
  for (int y = 27; y <= 41; y += 4) p.drawLine(QPointF(21, y), QPointF(27, y));
  // The arrow.
  QPainterPath arrow;
  if (compress) {
    arrow.moveTo(19, 2);
    arrow.lineTo(29, 2);
    arrow.lineTo(29, 12);
    arrow.lineTo(35, 12);
    arrow.lineTo(24, 23);
    arrow.lineTo(13, 12);
    arrow.lineTo(19, 12);
  } else {
    // The same arrow turned over by y = 25 - y: the tip goes from 23 to 2 and the shaft's end from
    // 2 to 23.
    arrow.moveTo(19, 23);
    arrow.lineTo(29, 23);
    arrow.lineTo(29, 13);
    arrow.lineTo(35, 13);
    arrow.lineTo(24, 2);
    arrow.lineTo(13, 13);
    arrow.lineTo(19, 13);
  }
  arrow.closeSubpath();
  p.setPen(QPen(QColor(20, 90, 60), 1.2));
  p.setBrush(compress ? QColor(60, 160, 100) : QColor(70, 130, 200));
  p.drawPath(arrow);
  return pm;
}
