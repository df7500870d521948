#pragma once
// Small construction helpers shared by the main window and its entry panel.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/uwidgets.h"

namespace formparts {

inline const QColor kCream(255, 251, 240);
inline const QColor kCaptionGrey(160, 160, 164);

using tw::ui::Named;
using tw::ui::NewLabel;

inline void SetBold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

}  // namespace formparts
