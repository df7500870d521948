#pragma once
// The preview of a printed report: Qt's print preview with the report's pages,
// printing through the print dialog, and a "Save as PDF..." action (objectName
// "actSaveAsPdf") that writes the same pages to a PDF file.
#include "reports/pagelayout/upagelayout.h"

#include <QPrintPreviewDialog>
#include <functional>

class QAction;

struct TPreviewOptions {
  // Asks for the PDF file's path, `suggestedName` offered; an empty answer
  // cancels. By default a file save dialog.
  std::function<QString(const QString& suggestedName)> askPdfPath;
  // Tells the user that the PDF could not be written. By default a warning box.
  std::function<void(const QString& message)> showError;
  // File name offered first, without a folder; ".pdf" is added when missing.
  QString suggestedName = QStringLiteral("report.pdf");
  // The zoom the preview opens at (1 is 100 %); 0 fits the page's width.
  double zoom = 0;
};

class TReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  explicit TReportPreview(TReportDocument document, QWidget* parent = nullptr, TPreviewOptions options = {});

  const TReportDocument& Document() const { return m_document; }
  QAction* SaveAsPdfAction() const { return m_saveAsPdf; }
  // Writes the PDF; false (after telling the user) when it could not be written.
  bool SaveAsPdf(const QString& path);

 private:
  void SaveAsPdfTriggered();
  void Paint(QPrinter* printer);

  TReportDocument m_document;
  TPreviewOptions m_options;
  QAction* m_saveAsPdf = nullptr;
};

// Shows the preview modally and returns when it is closed.
void ShowReportPreview(const TReportDocument& document, QWidget* parent = nullptr, TPreviewOptions options = {});
// Shows the preview without blocking the windows behind it and returns it;
// it frees itself when closed (its finished() signal comes first).
TReportPreview* OpenReportPreview(const TReportDocument& document, QWidget* parent = nullptr,
                                  TPreviewOptions options = {});
