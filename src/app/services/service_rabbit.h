#pragma once

#include "app/models/connect.h"

#include <QCoroTask>
#include <memory>

// Receives the live order context from the broker: starts the connection keeper with the connect
// answer's broker parameters, consumes the display's queue, applies accepted contexts and hands
// configuration updates to the terminal session; recovers a broken link with a growing back-off.
class ServiceRabbit {
public:
    ServiceRabbit();
    ~ServiceRabbit();

    // Completes when the consumer runs; fails when the first attempt ends in an error or a
    // disconnect. Single-flight.
    QCoro::Task<> startListen(RabbitMQConfig config);
    // Never fails.
    QCoro::Task<> stopListen();
    // Called at the start of every full reconnect: drops a pending context resync.
    void prepareForFullReconnect();
    // Never fails.
    QCoro::Task<> recoverConnection();
    bool isConnected() const;
    QCoro::Task<> onDispose();

private:
    struct State;
    std::unique_ptr<State> state_;
};
