#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the updater tests: serves bodies from
// a map by path, answers 404 for anything else, and can misbehave on purpose.
// It runs in the test's own thread, so a download only completes while the
// downloader keeps the event loop turning.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

class TTestHttpServer : public QObject {
  Q_OBJECT
 public:
  enum class Mode {
    Serve,             // status line, headers and the whole body
    DropBeforeAnswer,  // read the request, close without a word
    DropMidBody,       // promise the body, send half of it, close
    Hold,              // never answer (the test ends it)
  };
  struct Route {
    int status = 200;
    QByteArray body;
    Mode mode = Mode::Serve;
  };

  explicit TTestHttpServer(QObject* parent = nullptr);
  ~TTestHttpServer() override;

  bool Start();             // any free port on 127.0.0.1
  QString BaseUrl() const;  // "http://127.0.0.1:PORT/"
  void Set(const QByteArray& path, const Route& route) { FRoutes.insert(path, route); }
  void Serve(const QByteArray& path, const QByteArray& body) {
    Set(path, {200, body, Mode::Serve});
  }

  QList<QByteArray> requests;  // paths in the order asked
  std::function<void(const QByteArray& path)> onRequest;

 private:
  void Answer(QTcpSocket* socket);

  QTcpServer FServer;
  QHash<QByteArray, Route> FRoutes;
  QHash<QTcpSocket*, QByteArray> FPending;
};

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedPort();
