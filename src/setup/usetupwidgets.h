#pragma once
// Small pieces the setup windows share: the list box, the number-key filter
// of the rate and amount boxes, the error guard of their handlers, placing.
#include <QObject>
#include <QString>
#include <QValidator>
#include <QStringList>
#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tw::setup {

// A multi-column list box named lstItems: single selection, no sorting, no
// root decoration, headers that do not sort.
QTreeWidget* MakeListBox(QWidget* parent, const QStringList& headers);
// The selected row, or nullptr (the current row alone does not count).
QTreeWidgetItem* SelectedRow(QTreeWidget* list);

// Accepts the digits 0 to 9, "." and backspace and drops every other typed
// character; drops a "." when the box already holds one. Keys that type
// nothing (arrows, Tab, Enter, shortcuts) pass.
class TNumberKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // True when the typed text of a key press on `box` is to be dropped.
  static bool Drops(const QLineEdit* box, const QString& typed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The same rule for every way text gets into a box (typing, paste, the
// context menu, a middle click, a drop): digits and at most one ".", and "-"
// only while `allowMinus` says so. A text the program sets is not checked.
class TNumberValidator : public QValidator {
 public:
  explicit TNumberValidator(QObject* parent, std::function<bool()> allowMinus = {},
                            bool allowPoint = true);
  State validate(QString& input, int& pos) const override;

 private:
  std::function<bool()> m_allowMinus;
  bool m_allowPoint;
};

// Puts `text` into `box` whose typing limit is `limit` characters. A stored
// text longer than the limit is shown whole (the limit is for typing), so an
// untouched field is saved back unchanged.
void SetLimitedText(QLineEdit* box, const QString& text, int limit);

// Runs one handler of a setup window. A database or conversion error that
// escapes it is reported as the application reports errors ("An error has
// occured, please re-try" with the error's own text behind "More"), and the
// window stays open.
void Guarded(const std::function<void()>& handler);

// Centres a top-level window on the screen of its parent (or the primary screen).
void CentreOnScreen(QWidget* window);
// Centres a window over `owner` (falls back to the screen).
void CentreOver(QWidget* window, QWidget* owner);

}  // namespace tw::setup
