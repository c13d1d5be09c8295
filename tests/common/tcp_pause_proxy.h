#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

// A loopback TCP proxy that can go silent: while paused it keeps every connection open but passes
// no byte either way, as a broker does that hangs without closing its sockets. Resumed, it passes
// what waited and everything after.
class TcpPauseProxy : public QObject {
public:
    explicit TcpPauseProxy(quint16 targetPort);
    ~TcpPauseProxy() override;

    quint16 port() const { return server_.serverPort(); }
    void pause() { paused_ = true; }
    void resume();
    bool isPaused() const { return paused_; }

private:
    struct Pair {
        QTcpSocket* client;
        QTcpSocket* upstream;
    };
    void accept();
    void pass(QTcpSocket* from, QTcpSocket* to);

    quint16 targetPort_;
    QTcpServer server_;
    std::vector<Pair> pairs_;
    bool paused_ = false;
};
