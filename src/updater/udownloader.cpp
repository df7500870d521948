/*
 * Turns an asynchronous network request into a call that returns when the file is in place or the
 * attempt has failed. Download opens the target, starts the request and waits in a local event
 * loop, while `drain` moves arriving bytes into the file. Code run by that loop can reach the
 * request through FReply, which serves both Abort and the refusal of a second download.
 */
#include "udownloader.h"

#include "store/uatomicfile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace marrowby {

namespace {

// Why a reply brought no file, in words for the user.
QString ReplyFailure(QNetworkReply* reply, int status) {
  // Status 0 means that no HTTP answer came. A 404 with its phrase reads "the server answered 404
  // Not Found".
  if (status != 0 && (status < 200 || status >= 300)) {
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    return QStringLiteral("the server answered %1%2")
        .arg(status)
        .arg(phrase.isEmpty() ? QString() : QLatin1Char(' ') + phrase);
  }
  if (reply->error() == QNetworkReply::OperationCanceledError)
    return QStringLiteral("the server stopped answering");
  return reply->errorString();
}

}  // namespace

TUrlDownloader::TUrlDownloader(QObject* parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this)) {}

TDownloadResult TUrlDownloader::Download(const QString& urlText, const QString& file) {
  using TOutcome = TDownloadResult::TOutcome;
  const QUrl url(urlText.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
    return {TOutcome::Unreachable, QStringLiteral("not a web address: ") + urlText};
  // The local loop below keeps the window live, so another call can arrive while the first is
  // still waiting.
  if (FReply) return {TOutcome::Unreachable, QStringLiteral("another download is running")};

  // Opened before the request is sent, so a target that cannot be written fails without using the
  // network.
  TAtomicFile out(file);
  if (!out.Open()) return {TOutcome::NotSaved, out.Error()};

  QNetworkRequest request(url);
  request.setTransferTimeout(kStallTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Certificate errors are never ignored: sslErrors is left unhandled, so a
  // failed certificate ends the reply with an error like any other failure.
  QNetworkReply* reply = FManager->get(request);
  FReply = reply;

  qint64 received = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  // The size is checked before writing, so a chunk that passes the limit is not stored: 1048000
  // bytes plus 1000 exceeds 1048576 and aborts. The flags are set before abort(), which can bring
  // control back here through signals.
  auto drain = [&] {
    if (tooLarge || writeFailed || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (received > kMaxBytes)
      tooLarge = true;
    else if (out.write(chunk) != chunk.size())
      writeFailed = true;
    if (tooLarge || writeFailed) reply->abort();
  };
  connect(reply, &QNetworkReply::readyRead, this, drain);

  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The loop can only be quit while it runs; entering it after `finished` was emitted would wait
  // forever.
  if (!reply->isFinished()) loop.exec();
  // The loop also returns when the application is told to quit.
  if (!reply->isFinished()) reply->abort();
  // The last bytes may still be buffered in the reply, so `drain` runs once more by hand.
  disconnect(reply, nullptr, this, nullptr);
  drain();

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  TDownloadResult result{TOutcome::Arrived, QString()};
  // The flags are tested first because an abort by `drain` leaves the reply with a mere
  // cancellation error, hiding the real reason.
  if (writeFailed)
    result = {TOutcome::NotSaved, out.Error()};
  else if (tooLarge)
    result = {TOutcome::Unreachable,
              QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBytes)};
  else if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
    result = {TOutcome::Unreachable, ReplyFailure(reply, status)};
  FReply = nullptr;
  reply->deleteLater();

  if (!result.Arrived()) {
    out.Discard();
    return result;
  }
  if (!out.Commit()) return {TOutcome::NotSaved, out.Error()};
  return result;
}

// Makes the reply finish, which ends the wait in Download; that call then cleans up and reports.
// Does nothing when no download is running.
void TUrlDownloader::Abort() {
  if (FReply) FReply->abort();
}

}  // namespace marrowby
