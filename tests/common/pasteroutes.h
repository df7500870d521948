#pragma once
// The ways text gets into an edit box besides typing, done as a user does
// them: Ctrl+V, the context menu's Paste, a middle click (where the platform
// has a selection clipboard) and a drop. Header-only.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <memory>

enum class TPasteRoute { Keys, ContextMenu, MiddleClick, Drop };

inline const char* RouteName(TPasteRoute r) {
  switch (r) {
    case TPasteRoute::Keys:
      return "Ctrl+V";
    case TPasteRoute::ContextMenu:
      return "context menu";
    case TPasteRoute::MiddleClick:
      return "middle click";
    case TPasteRoute::Drop:
      return "drop";
  }
  return "";
}

inline constexpr TPasteRoute kPasteRoutes[] = {TPasteRoute::Keys, TPasteRoute::ContextMenu,
                                               TPasteRoute::MiddleClick, TPasteRoute::Drop};

// False when the route does not exist here (no selection clipboard).
inline bool RouteAvailable(TPasteRoute r) {
  return r != TPasteRoute::MiddleClick || QApplication::clipboard()->supportsSelection();
}

// Puts `text` into `box` at its end by the route.
inline void PasteInto(QLineEdit* box, const QString& text, TPasteRoute route) {
  box->setFocus(Qt::OtherFocusReason);
  box->deselect();
  box->end(false);
  // Laid out as shown, so a position at the right end is the text's end (a
  // right-aligned box places its text when it paints).
  box->repaint();
  switch (route) {
    case TPasteRoute::Keys:
      QApplication::clipboard()->setText(text);
      QTest::keySequence(box, QKeySequence::Paste);
      break;
    case TPasteRoute::ContextMenu: {
      QApplication::clipboard()->setText(text);
      std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
      for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")))
          a->trigger();
      break;
    }
    case TPasteRoute::MiddleClick: {
      QApplication::clipboard()->setText(text, QClipboard::Selection);
      const QPoint end(box->width() - 3, box->height() / 2);
      QTest::mouseClick(box, Qt::MiddleButton, {}, end);
      break;
    }
    case TPasteRoute::Drop: {
      QMimeData mime;
      mime.setText(text);
      // Entering first: a drop goes to the widget that took the drag.
      const QPoint end(box->width() - 3, box->height() / 2);
      QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &enter);
      QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &drop);
      break;
    }
  }
}
