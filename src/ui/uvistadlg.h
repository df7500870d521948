#pragma once
// The modal message dialog behind ShowMessageDialog: a picture, a bold message,
// an optional detail behind "More", up to two captioned buttons and a grey
// bottom line. Every text is shown as plain text: error texts may hold
// characters that would otherwise read as markup.
#include "store/uprompt.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

class TfrmVistaDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmVistaDlg(QWidget* parent = nullptr);

  // Fills the window; a button without caption is hidden, "More" only with a detail.
  void Setup(const QString& caption, const QString& message, const QString& detail, TIconKind icon,
             const QString& leftButton, const QString& rightButton, const QString& bottom);
  // The caption of the button pressed; empty when the window was closed otherwise.
  QString Result() const { return m_result; }

  // Creates, shows modally and frees the dialog; returns Result().
  static QString Execute(const QString& caption, const QString& message, const QString& detail,
                         TIconKind icon, const QString& leftButton, const QString& rightButton,
                         const QString& bottom, QWidget* parent = nullptr);

  // The window height once the detail is uncovered.
  static constexpr int kExpandedHeight = 237;

  QLabel* warnimg = nullptr;
  QLabel* infoimg = nullptr;
  QLabel* questionimg = nullptr;
  QLabel* lblTopMessage = nullptr;
  QPushButton* btnMore = nullptr;
  QLabel* lblMiddleMessage = nullptr;
  QLabel* lblBottomMessage = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 public Q_SLOTS:
  void btnMoreClick();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FitHeight(int atLeast);

  QFrame* m_bottomStrip = nullptr;
  QString m_leftCaption, m_rightCaption;
  QString m_result;
};
