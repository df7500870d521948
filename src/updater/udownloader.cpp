#include "udownloader.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace marrowby {

TUrlDownloader::TUrlDownloader(QObject* parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this)) {}

bool TUrlDownloader::Download(const QString& urlText, const QString& file) {
  const QUrl url(urlText.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || FReply) return false;

  QSaveFile out(file);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) return false;

  QNetworkRequest request(url);
  request.setTransferTimeout(kStallTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::AlwaysNetwork);
  // Certificate errors are never ignored: sslErrors is left unhandled, so a
  // failed certificate ends the reply with an error like any other failure.
  QNetworkReply* reply = FManager->get(request);
  FReply = reply;

  bool bodyFailed = false;
  auto drain = [&] {
    if (bodyFailed || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    if (out.size() + chunk.size() > kMaxBytes || out.write(chunk) != chunk.size()) {
      bodyFailed = true;
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::readyRead, this, drain);

  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  // The loop also returns when the application is told to quit.
  if (!reply->isFinished()) reply->abort();
  disconnect(reply, nullptr, this, nullptr);
  drain();

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool arrived = reply->error() == QNetworkReply::NoError && !bodyFailed &&
                       status >= 200 && status < 300;
  FReply = nullptr;
  reply->deleteLater();

  if (!arrived) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void TUrlDownloader::Abort() {
  if (FReply) FReply->abort();
}

}  // namespace marrowby
