#pragma once

#include "app/models/connect.h"
#include "app/models/rabbit.h"
#include "app/services/amqp/amqp_error.h"
#include "app/services/broker_intake.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>

// Receives the live order context from the broker: starts the connection keeper with the connect
// answer's broker parameters, consumes the display's queue, applies accepted contexts and hands
// configuration updates to the terminal session; recovers a broken link with a growing back-off.
// The terminal session above it installs itself with attachSession.
class ServiceRabbit : public BrokerIntake {
public:
    static constexpr const char* componentKey = "guest-screen-app";
    static constexpr const char* queueSuffix = "-guest-screen-app";

    // Reads the registered ToolsClock.
    ServiceRabbit();
    ~ServiceRabbit() override;
    ServiceRabbit(const ServiceRabbit&) = delete;
    ServiceRabbit& operator=(const ServiceRabbit&) = delete;

    void attachSession(Session session) override;
    // Completes when the consumer runs; fails when the first attempt ends in an error or a
    // disconnect. Single-flight.
    QCoro::Task<> startListen(RabbitMQConfig config) override;
    // Never fails.
    QCoro::Task<> stopListen() override;
    // Called at the start of every full reconnect: drops a pending context resync.
    void prepareForFullReconnect() override;
    // Never fails.
    QCoro::Task<> recoverConnection();
    bool isConnected() const override;
    QCoro::Task<> onDispose();

    // The keeper's callbacks: channel ready (after the settling delay), link closed, error.
    QCoro::Task<> onConnected(quint64 link);
    void onDisconnected();
    void onError(const AmqpError& error);

    // A message body decoded ahead: its log form and the decoded message, or why it does not
    // decode. Made on the broker's worker thread, so that a burst costs the UI thread only the
    // acceptance rules.
    struct PreparedMessage {
        qsizetype bodySize = 0;
        QString bodyText;
        std::optional<RabbitMessage> message;
        std::exception_ptr failure;
    };
    // Thread-safe: touches nothing but the body.
    static std::shared_ptr<const PreparedMessage> prepare(const QByteArray& body);

    // Decides on one delivered message by every acceptance rule and applies an accepted context.
    // Never throws. The context is shown at once, or with `showLater` a turn of the event loop
    // later, after the deliveries already queued behind it: a burst then redraws the views once
    // for its newest accepted context, not for each one that a newer one replaces.
    void onMessage(const PreparedMessage& prepared, bool showLater = false);
    // The same, decoding the body here.
    void onMessage(const QByteArray& body, bool showLater = false);
    // Shows the newest accepted context of the burst, if one waits.
    void showPendingContext();

    // The queue of this display: terminal identifier + "-guest-screen-app".
    static QString queueName(const QString& terminalId);
    // 2^n seconds for the n-th failed recovery, kept within 2..60 s.
    static std::chrono::seconds recoverRetryDelay(int attempt);

    // Steady-clock nanoseconds at which the broker worker received the message handled last (0
    // before the first); read by the intake benchmark.
    qint64 lastReceivedAtNs() const;
    // The broker connection's name as the broker lists it; empty before the first start.
    QString connectionName() const;

    std::optional<QDateTime> prevCreatedAt() const;
    int recoverAttempt() const;
    bool isContextResyncRequired() const;

private:
    struct State;

    QCoro::Task<> startListenImpl(RabbitMQConfig config);
    // The acceptance rules for one decoded message; an accepted context waits in the pending slot.
    // Throws when the message did not decode. Its log lines name `where` (the message handler) as
    // their place, as readers of the log know them.
    void acceptMessage(const PreparedMessage& prepared, std::source_location where);
    QCoro::Task<> reconnectFull(QString source);
    void onConsumerEnded(const QString& queue, quint64 consumerGeneration,
                         const std::optional<AmqpError>& error);
    void markContextResyncRequired();
    QCoro::Task<> resyncContextAfterReconnect();
    void scheduleRecoverFromDisconnect();
    void scheduleRecoverRetry();
    void scheduleHeapRelease();

    std::unique_ptr<State> state_;
};
