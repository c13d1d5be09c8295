#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

// A loopback TCP proxy that can go silent: while paused it keeps every connection open but passes
// no byte either way, nor the end of a connection, as a broker does that hangs without closing its
// sockets. Resumed, it passes
// what waited and everything after. It can also go down: its port refuses connections and every
// open one is cut, as when the broker's host is gone; up again, it listens on the same port.
class TcpPauseProxy : public QObject {
public:
    explicit TcpPauseProxy(quint16 targetPort);
    ~TcpPauseProxy() override;

    quint16 port() const { return port_; }
    void pause() { paused_ = true; }
    void resume();
    bool isPaused() const { return paused_; }
    void goDown();
    // False when the port could not be taken again.
    bool comeUp();
    // Connections whose client side is still open.
    int openConnections() const;

private:
    struct Pair {
        QTcpSocket* client;
        QTcpSocket* upstream;
    };
    void accept();
    void pass(QTcpSocket* from, QTcpSocket* to);
    // Ends the other side of a pair whose one side left, or holds that end while paused.
    void endLater(QTcpSocket* other);

    quint16 targetPort_;
    quint16 port_ = 0;
    QTcpServer server_;
    std::vector<Pair> pairs_;
    bool paused_ = false;
    std::vector<QTcpSocket*> heldEnds_;
};
