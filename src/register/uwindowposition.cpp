/*
 * Saves and restores a window's geometry and state as five integer settings under a key prefix
 * that contains the primary screen's size. Read and Write build the same prefix and use the same
 * key names, so a change to either must be made in both.
 */
#include "register/uwindowposition.h"

#include "store/usettings.h"
#include "register/ufilecommands.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

QString Section() { return QStringLiteral("WindowPosition"); }

// Window positions are kept per screen size.
QString WindowPositionPrefix() {
  // The fallback when there is no primary screen; the left edge is then stored under
  // "Tillwick1024x768Left".
  QSize screen(1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
  return QStringLiteral("Tillwick%1x%2").arg(screen.width()).arg(screen.height());
}

}  // namespace

void TWindowPosition::Read(QWidget& window) {
  const QString prefix = WindowPositionPrefix();
  const QString folder = InstallationFolder();
  int v[5];
  const char* const keys[5] = {"Left", "Top", "Width", "Height", "State"};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    v[i] = ReadIniValue(Section(), prefix + QLatin1String(keys[i]), folder).toInt(&ok);
    // All five values are read before any is applied, so an incomplete set never moves the window
    // halfway.
    if (!ok) return;
  }
  if (v[2] <= 0 || v[3] <= 0) return;
  // The width is raised to at least 790: a stored 600 becomes 790, while 900 stays.
  window.setGeometry(v[0], v[1], std::max(v[2], 790), v[3]);
  // A window left minimised comes back normal; a maximised one maximised.
  if (v[4] == 2) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void TWindowPosition::Write(const QWidget& window) {
  const QString prefix = WindowPositionPrefix();
  const QString folder = InstallationFolder();
  // For a maximised window this is the size it returns to, not the full screen.
  const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  const int state = window.isMinimized() ? 1 : (window.isMaximized() ? 2 : 0);
  // QRect's right edge is left + width - 1, hence the + 1: edges 100 and 899 give 800.
  const std::pair<const char*, int> values[5] = {{"Left", r.left()},
                                                 {"Top", r.top()},
                                                 {"Width", r.right() - r.left() + 1},
                                                 {"Height", r.bottom() - r.top() + 1},
                                                 {"State", state}};
  // Every value is tried; the first failure's reason is shown.
  bool ok = true;
  QString reason;
  for (const auto& [key, value] : values) {
    QString why;
    if (!WriteIniValue(Section(), prefix + QLatin1String(key), QString::number(value), folder,
                       &why)) {
      if (ok) reason = why;
      ok = false;
    }
  }
  if (!ok) WarnSettingsNotWritten(reason);
}
