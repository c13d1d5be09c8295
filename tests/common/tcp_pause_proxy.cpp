/*
 * Relays bytes between clients of a loopback port and a target port on the same host, giving every
 * accepted client an upstream socket of its own. Incoming data leads to pass, which moves what is
 * buffered; the end of either socket leads to endLater, which closes the partner or holds it until
 * resume. Pairs stay listed until the destructor, so their pointers remain valid after a
 * disconnect.
 */
#include "common/tcp_pause_proxy.h"

#include <QHostAddress>
#include <utility>

TcpPauseProxy::TcpPauseProxy(quint16 targetPort)
    : targetPort_(targetPort) {
    // Port 0 lets the system choose a free port, kept in port_ so that comeUp can ask for the same
    // one.
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

TcpPauseProxy::~TcpPauseProxy() {
    for (const Pair& pair : pairs_) {
        // Both are aborted before either is deleted: an abort can emit disconnected, and endLater
        // then still uses the partner.
        pair.client->abort();
        pair.upstream->abort();
        delete pair.client;
        delete pair.upstream;
    }
}

void TcpPauseProxy::accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        // Takes the socket from the server, which would otherwise delete it as its child.
        client->setParent(nullptr);
        auto* upstream = new QTcpSocket;
        upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
        pairs_.push_back({client, upstream});
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream] { pass(client, upstream); });
        connect(upstream, &QTcpSocket::readyRead, this, [this, client, upstream] { pass(upstream, client); });
        // What the client sent before the upstream was connected was left in its buffer by pass,
        // and no further readyRead need come for it.
        connect(upstream, &QTcpSocket::connected, this, [this, client, upstream] { pass(client, upstream); });
        // Either side leaving ends the other, as a real path would; while paused not even that
        // passes (a silent path carries no end either), until the proxy resumes.
        connect(client, &QTcpSocket::disconnected, this, [this, upstream] { endLater(upstream); });
        connect(upstream, &QTcpSocket::disconnected, this, [this, client] { endLater(client); });
    }
}

void TcpPauseProxy::pass(QTcpSocket* from, QTcpSocket* to) {
    // Paused, the bytes wait in the socket's buffer.
    if (paused_ || to->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray bytes = from->readAll();
    if (!bytes.isEmpty())
        to->write(bytes);
}

void TcpPauseProxy::endLater(QTcpSocket* other) {
    if (paused_)
        heldEnds_.push_back(other);
    else
        other->disconnectFromHost();
}

void TcpPauseProxy::resume() {
    paused_ = false;
    // Waiting bytes are passed before the held ends are closed; disconnectFromHost still sends
    // what was written.
    for (const Pair& pair : pairs_) {
        pass(pair.client, pair.upstream);
        pass(pair.upstream, pair.client);
    }
    for (QTcpSocket* socket : std::exchange(heldEnds_, {}))
        socket->disconnectFromHost();
}

void TcpPauseProxy::goDown() {
    server_.close();
    for (const Pair& pair : pairs_) {
        pair.client->abort();
        pair.upstream->abort();
    }
}

bool TcpPauseProxy::comeUp() {
    return server_.isListening() || server_.listen(QHostAddress::LocalHost, port_);
}

int TcpPauseProxy::openConnections() const {
    int open = 0;
    for (const Pair& pair : pairs_)
        if (pair.client->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}
