#pragma once
// The base of the setup list windows (currencies, accounts, payees and
// categories): a list box built from a column table and a row of buttons
// built from a button table. Every handler runs under the error guard, so an
// error is reported and the window stays open. Everything the windows write
// lives in the store transaction of their opener.
#include "engine/usetupstore.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSetupListWindow : public QDialog {
  Q_OBJECT
 public:
  QTreeWidget* lstItems = nullptr;
  // The buttons every list has; the button table names the others.
  QPushButton* btnNew = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  virtual void btnNewClick() = 0;
  virtual void btnDeleteClick() = 0;
  virtual void lstItemsDblClick() = 0;
  void btnCloseClick();

 protected:
  struct TColumn {
    QString header;
    int width;  // 0: as wide as what is left (the last column)
  };
  // What stands before a button in the row.
  enum class TGap { None, Stretch, Space };
  struct TButton {
    QPushButton** member;
    const char* name;
    QString text;
    QString hint;
    std::function<void()> click;
    TGap before = TGap::None;
  };

  TSetupListWindow(QWidget* parent, Qt::WindowFlags flags, const char* objectName,
                   const QString& title);
  // Builds the list and the button row into `host` (this window or a group box
  // in it); a double click on a row runs `doubleClick`.
  void Build(QWidget* host, std::initializer_list<TColumn> columns, QSize minimum,
             std::initializer_list<TButton> buttons, std::function<void()> doubleClick);
  // Names the list for screen readers and brings the focus back to it after
  // every button's command but Close (a dialog it opened has closed by then).
  // Called at the end of the window's construction, after Build.
  void SetUpListAccess(const QString& listName);
  // Fills the list (on every show).
  virtual void Refresh() = 0;
  // Centred over the opener instead of on the screen.
  bool m_centreOverParent = false;

  void showEvent(QShowEvent* event) override;  // FormActivate
};
