#pragma once
// Fetches one URL into one file (what URLDownloadToFile does for the original
// program). The body goes to a temporary file beside the target, which is
// renamed into place only when the whole body arrived with a 2xx answer and
// was written and flushed to the disk; any failure (no server, HTTP error,
// dropped connection, failed certificate, oversized body, timeout, a full
// disk) leaves the target as it was and says why. Waiting runs a local event
// loop, so the window stays responsive and Cancel works meanwhile.
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace marrowby {

// What one download came to.
struct TDownloadResult {
  enum class TOutcome {
    Arrived,      // the file is in place
    Unreachable,  // no answer, or not the file: the site or the way to it failed
    NotSaved,     // the answer came but the file could not be written
  };
  TOutcome outcome = TOutcome::Unreachable;
  QString reason;  // empty when arrived
  bool Arrived() const { return outcome == TOutcome::Arrived; }
};

class TUrlDownloader : public QObject {
  Q_OBJECT
 public:
  // The vendor's files are a few lines; anything this large is not one of them.
  static constexpr qint64 kMaxBytes = 1024 * 1024;
  // A server that stops sending for this long counts as gone.
  static constexpr int kStallTimeoutMs = 30000;

  explicit TUrlDownloader(QObject* parent = nullptr);

  // Only http and https addresses are fetched.
  TDownloadResult Download(const QString& url, const QString& file);
  // Ends a running download as a failure (Cancel).
  void Abort();

 private:
  QNetworkAccessManager* FManager;
  QPointer<QNetworkReply> FReply;
};

}  // namespace marrowby
