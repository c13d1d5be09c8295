#pragma once

#include "app/services/broker_intake.h"

#include <functional>

// A broker intake driven by hand, for the terminal session's tests that need no broker: it counts
// starts, stops and reconnect preparations, keeps the host it was started with, runs `onStart`
// (which may throw to fail the start) and reports the connected state the test sets.
class StandInBrokerIntake : public BrokerIntake {
public:
    void attachSession(Session attached) override { session = std::move(attached); }
    QCoro::Task<> startListen(RabbitMQConfig config) override {
        ++starts;
        listenedHost = config.host;
        if (onStart)
            onStart();
        co_return;
    }
    QCoro::Task<> stopListen() override {
        ++stops;
        co_return;
    }
    void prepareForFullReconnect() override { ++reconnectPreparations; }
    bool isConnected() const override { return connected; }

    Session session;
    int starts = 0;
    int stops = 0;
    int reconnectPreparations = 0;
    QString listenedHost;
    bool connected = false;
    std::function<void()> onStart;
};
