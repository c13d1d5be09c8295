#pragma once

#include "common/tcp_pause_proxy.h"

#include <QObject>
#include <QThread>
#include <type_traits>

// The loopback proxy between the display and the broker, on a thread of its own: the test's thread
// stands still while the broker's command-line tools run, and a proxy that stood still with it
// would hold back the display's heartbeats.
class BrokerProxy {
    // Runs the function on the proxy's thread and waits for its result.
    template <typename F> auto call(F function) {
        using Result = decltype(function());
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&context_, function, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(&context_, function, Qt::BlockingQueuedConnection, &result);
            return result;
        }
    }

public:
    BrokerProxy() {
        context_.moveToThread(&thread_);
        thread_.start();
        call([this] { proxy_ = new TcpPauseProxy(5672); });
    }
    ~BrokerProxy() {
        call([this] { delete proxy_; });
        thread_.quit();
        thread_.wait();
    }
    BrokerProxy(const BrokerProxy&) = delete;
    BrokerProxy& operator=(const BrokerProxy&) = delete;

    quint16 port() {
        return call([this] { return proxy_->port(); });
    }
    // Silent: the connections stay open, no byte passes.
    void pause() {
        call([this] { proxy_->pause(); });
    }
    void resume() {
        call([this] { proxy_->resume(); });
    }
    // Unreachable: connections are refused and the open ones cut.
    void goDown() {
        call([this] { proxy_->goDown(); });
    }
    bool comeUp() {
        return call([this] { return proxy_->comeUp(); });
    }
    int openConnections() {
        return call([this] { return proxy_->openConnections(); });
    }

private:
    QThread thread_;
    QObject context_;
    TcpPauseProxy* proxy_ = nullptr;
};
