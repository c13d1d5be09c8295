#pragma once

#include "app/models/connect.h"

#include <QCoroTask>
#include <QString>
#include <functional>

// The broker intake as the terminal session drives it. The session starts and stops the link; the
// intake never reaches up for the session, it reports through the callbacks the session installs.
// ServiceRabbit is the product's intake.
class BrokerIntake {
public:
    // What the intake asks of, and tells, the terminal session above it. Any callback may be
    // empty: the intake then knows no terminal, asks for no reconnect and reports nothing.
    struct Session {
        std::function<QString()> terminalId;
        std::function<bool()> isReconnectInFlight;
        // The link needs the full reconnect (connect, broker, subscribe); its failure drives the
        // intake's back-off.
        std::function<QCoro::Task<>(QString source)> reconnectFull;
        // A configuration update addressed to this display arrived.
        std::function<void(const TerminalConfigData&)> configReceived;
        // A context addressed to this display was accepted (it counts as a subscription).
        std::function<void()> contextAccepted;
    };

    virtual ~BrokerIntake() = default;

    virtual void attachSession(Session session) = 0;
    // Completes when the consumer runs; fails when the first attempt ends in an error or a
    // disconnect.
    virtual QCoro::Task<> startListen(RabbitMQConfig config) = 0;
    // Never fails.
    virtual QCoro::Task<> stopListen() = 0;
    // Called at the start of every full reconnect.
    virtual void prepareForFullReconnect() = 0;
    virtual bool isConnected() const = 0;
};
