#pragma once
// The move dialog: points every transaction of one payee (or category) at
// another, then offers to delete the emptied item.
#include "engine/usetupstore.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TfrmMove : public QDialog {
  Q_OBJECT
 public:
  TfrmMove(TItemKind kind, std::int32_t sourceId, QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;
  QLabel* lblMoveFrom = nullptr;
  QComboBox* cmbMoveTo = nullptr;
  QPushButton* btnMove = nullptr;
  QPushButton* btnClose = nullptr;

 public Q_SLOTS:
  void btnMoveClick();
  void btnCloseClick();

 protected:
  void FormShow();
  void showEvent(QShowEvent* event) override;

 private:
  TItemKind m_kind;
  std::int32_t m_sourceId;
};
