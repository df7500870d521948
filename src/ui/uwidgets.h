#pragma once
// Small pieces the windows share: buttons and the closing button row, the
// list box, the number-key filter of the rate and amount boxes, placing.
#include <QDateEdit>
#include <QObject>
#include <QString>
#include <QValidator>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tw::ui {

// Names a control (its objectName, which tests and the settings use) and
// gives it its hint; returns it, so a control is made and named in one go.
template <class W>
W* Named(W* w, const char* name, const QString& hint = QString()) {
  w->setObjectName(QLatin1String(name));
  if (!hint.isEmpty()) w->setToolTip(hint);
  return w;
}

// A menu entry with its objectName.
QAction* NamedAction(QMenu* menu, const QString& text, const char* name);

// A push button named `name` with its text and hint that never becomes the
// default button by taking the focus.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint = QString());

struct TButtonSpec {
  const char* name;
  QString text;
  QString hint;
};
// A dialog's closing row, aligned right: the confirming button (Save, Ok,
// Move, Choose), the default button when `confirmIsDefault`, then the leaving
// one (Cancel, Close).
QHBoxLayout* MakeSaveCancelRow(QWidget* parent, QPushButton*& confirm,
                               const TButtonSpec& confirmSpec, QPushButton*& leave,
                               const TButtonSpec& leaveSpec, bool confirmIsDefault = true);

// A dialog of one group box over its closing row, at its fixed size.
void LayOutBoxAndButtons(QWidget* dialog, QWidget* box, QLayout* buttons, int boxMinimumWidth);

// A multi-column list box named lstItems: single selection, no sorting, no
// root decoration, headers that do not sort.
QTreeWidget* MakeListBox(QWidget* parent, const QStringList& headers);
// The selected row, or nullptr (the current row alone does not count).
QTreeWidgetItem* SelectedRow(QTreeWidget* list);

// A "," or the keypad's decimal key (whatever character the keyboard layout
// gives it): the decimal point typed the local way.
bool IsDecimalKey(const QKeyEvent* key);
// Types "." for a decimal key into `box` when it holds none yet; otherwise
// refuses it with a hint in the warning bar (and at the box in a dialog,
// whose bar lies behind it). Always consumes the key.
void TypeDecimalPoint(QLineEdit* box);

// Accepts the digits 0 to 9, "." and backspace and drops every other typed
// character; drops a "." when the box already holds one. A decimal key types
// "." (TypeDecimalPoint). Keys that type nothing (arrows, Tab, Enter,
// shortcuts) pass.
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
// only while `allowMinus` says so. A "," is the decimal point written the
// local way: it becomes "." when the text then holds one point at most, and
// is refused otherwise. A text the program sets is not checked.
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

// Centres a top-level window on the screen of its parent (or the primary screen).
void CentreOnScreen(QWidget* window);
// Centres a window over `owner` (falls back to the screen).
void CentreOver(QWidget* window, QWidget* owner);
// A label with its objectName (none when `name` is null).
QLabel* NewLabel(const QString& text, QWidget* parent, const char* name = nullptr);
// A drop-down list to choose from (not editable), named, with its hint.
QComboBox* NewDropDown(QWidget* parent, const char* name, const QString& hint = QString());

// A date box that is one stop for Tab: the key leaves the box instead of
// walking through day, month and year (the arrow keys and the mouse pick the part).
class TDateBox : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The large, bold, centred line a grid shows in its place when it has no rows.
QLabel* NewEmptyGridNotice(const QString& text, QWidget* parent, const char* name);

}  // namespace tw::ui
