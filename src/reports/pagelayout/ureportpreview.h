#pragma once
// The preview of a printed report: the report's pages one under the other,
// each laid out and painted only while it is on screen (a report of
// thousands of pages opens at once and holds a few page images, not all),
// with page and zoom buttons, "Print..." through the print dialog, and a
// "Save as PDF..." action (objectName "actSaveAsPdf") that writes the same
// pages to a PDF file.
#include "reports/pagelayout/upagelayout.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QToolBar;
class TReportPageView;

struct TPreviewOptions {
  // Asks for the PDF file's path, `suggestedName` offered; an empty answer
  // cancels. By default a file save dialog.
  std::function<QString(const QString& suggestedName)> askPdfPath;
  // Tells the user that the PDF could not be written. By default a warning box.
  std::function<void(const QString& message)> showError;
  // File name offered first, without a folder; ".pdf" is added when missing.
  QString suggestedName = QStringLiteral("report.pdf");
  // The zoom the preview opens at (1 is 100 %: the page at its real size);
  // 0 fits the page's width.
  double zoom = 0;
};

class TReportPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TReportPreview(TReportDocument document, QWidget* parent = nullptr,
                          TPreviewOptions options = {});
  ~TReportPreview() override;

  const TReportDocument& Document() const { return m_document; }
  QAction* SaveAsPdfAction() const { return m_saveAsPdf; }
  QAction* PrintAction() const { return m_print; }
  // Writes the PDF; false (after telling the user) when it could not be written.
  bool SaveAsPdf(const QString& path);

  int PageCount() const { return m_document.PageCount(); }
  // The page at the top of the view, from 1.
  int CurrentPage() const;
  void ShowPage(int page);
  double ZoomFactor() const;
  void SetZoomFactor(double zoom);
  // How many pages are held painted now: those on screen and a few more.
  int PaintedPages() const;

 private:
  void SetUpKeys(QToolBar* bar);
  void SaveAsPdfTriggered();
  void PrintTriggered();
  void UpdatePageLabel();

  TReportDocument m_document;
  TPreviewOptions m_options;
  TReportPageView* m_view = nullptr;
  QLabel* m_pageLabel = nullptr;
  QAction* m_saveAsPdf = nullptr;
  QAction* m_print = nullptr;
};

// Shows the preview modally and returns when it is closed.
void ShowReportPreview(const TReportDocument& document, QWidget* parent = nullptr,
                       TPreviewOptions options = {});
// Shows the preview without blocking the windows behind it and returns it;
// it frees itself when closed (its finished() signal comes first). It is a
// window of its own, not held above `parent`, and goes when `parent` goes.
TReportPreview* OpenReportPreview(const TReportDocument& document, QWidget* parent = nullptr,
                                  TPreviewOptions options = {});
