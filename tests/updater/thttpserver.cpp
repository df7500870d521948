/*
 * Answers HTTP requests from a table of routes keyed by path, inside the event loop of the thread
 * that owns it. Each accepted socket feeds Answer, which gathers bytes per socket in FPending
 * until the headers end, logs the path, then looks up the route and acts out its mode. Start must
 * come before BaseUrl, which reads the port the system chose.
 */
#include "thttpserver.h"

#include <QTcpSocket>

TTestHttpServer::TTestHttpServer(QObject* parent) : QObject(parent) {
  connect(&FServer, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        FPending.remove(socket);
        socket->deleteLater();
      });
    }
  });
}

TTestHttpServer::~TTestHttpServer() {
  // Sockets still open would report their end into members already gone.
  FServer.close();
  // Accepted sockets are children of FServer. Deleting an open one emits disconnected, and
  // FPending is destroyed before FServer, so the handlers are cut first.
  for (QTcpSocket* socket : FServer.findChildren<QTcpSocket*>()) {
    disconnect(socket, nullptr, this, nullptr);
    delete socket;
  }
}

bool TTestHttpServer::Start() { return FServer.listen(QHostAddress::LocalHost, 0); }

QString TTestHttpServer::BaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
}

void TTestHttpServer::Answer(QTcpSocket* socket) {
  // A request may arrive in pieces, so nothing is answered until the blank line is in.
  QByteArray& buffer = FPending[socket];
  buffer += socket->readAll();
  if (!buffer.contains("\r\n\r\n")) return;
  const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
  buffer.clear();
  // "GET /a.txt HTTP/1.1" gives "/a.txt": route keys need the leading slash.
  const QByteArray path = requestLine.size() >= 2 ? requestLine[1] : QByteArray();
  requests.append(path);
  // Runs before the lookup, so the hook can still change the route for this very request.
  if (onRequest) onRequest(path);

  Route route{404, "not found", Mode::Serve};
  if (auto it = FRoutes.constFind(path); it != FRoutes.constEnd()) route = *it;

  switch (route.mode) {
    case Mode::Hold:
      return;
    case Mode::DropBeforeAnswer:
      socket->disconnectFromHost();
      return;
    case Mode::Serve:
    case Mode::DropMidBody: {
      const bool drop = route.mode == Mode::DropMidBody;
      const QByteArray phrase = route.status == 200   ? "OK"
                                : route.status == 404 ? "Not Found"
                                : route.status == 500 ? "Internal Server Error"
                                                      : "Error";
      QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + phrase + "\r\n";
      head += "Content-Type: text/plain\r\n";
      // When dropping, a 10-byte body is announced as 20 and 5 are sent, so the client sees the
      // connection end early.
      head += "Content-Length: " + QByteArray::number(route.body.size() * (drop ? 2 : 1)) + "\r\n";
      head += "Connection: close\r\n\r\n";
      socket->write(head);
      socket->write(drop ? route.body.left(route.body.size() / 2) : route.body);
      // Closes only after the queued bytes are written.
      socket->disconnectFromHost();
      return;
    }
  }
}

// Port 0 lets the system pick a free port, which closing the probe releases again.
quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}
