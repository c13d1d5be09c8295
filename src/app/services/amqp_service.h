#pragma once

#include "app/services/amqp/amqp_client.h"
#include "app/services/amqp/amqp_error.h"
#include "app/services/amqp/amqp_settings.h"
#include "support/tools/tools_clock.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

// Keeps the one connection to the message broker over which order context arrives. It opens the
// connection and a channel, tells its owner when the channel is ready, when it dropped the link
// and when an error happened, and after connection-level and channel errors reconnects by
// itself: a series of five connects 1.5 s apart, then a one-minute pause, then a new series.
//
// Its state belongs to this keeper alone: an owner that replaces it drops the old one, whose
// pending waits die with it, so a replaced keeper never connects again.
class AmqpService : public QObject, public std::enable_shared_from_this<AmqpService> {
    Q_OBJECT

public:
    static constexpr int reconnectBudgetSize = 5;
    static constexpr ToolsClock::Duration budgetPause = std::chrono::minutes(1);
    static constexpr const char* connectionNameAlphabet =
        "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890";

    // The settings' connection name is the base name; the keeper sends a random name built on it.
    // Create it with std::make_shared: its asynchronous steps keep it alive while they run.
    AmqpService(AmqpSettings settings, std::shared_ptr<ToolsClock> clock);

    // 8 random characters of the alphabet, "_", then the base name.
    static QString randomConnectionName(const QString& baseName);

    // Connects (when needed) and opens a channel; every failure goes to the error handling, so
    // this never fails.
    QCoro::Task<> connect();

    const std::shared_ptr<AmqpClient>& client() const { return client_; }
    // The open channel, or none.
    const std::shared_ptr<AmqpChannel>& channel() const { return channel_; }

    // Retires the keeper for good: no reconnect, no callback, the connection closed. A replaced
    // keeper may still have steps under way; they end here instead of acting on the new link.
    QCoro::Task<> dispose();
    bool isDisposed() const { return disposed_; }

    int reconnectBudget() const { return reconnectBudget_; }
    bool isReconnecting() const { return isReconnecting_; }
    int reconnectAttempt() const { return reconnectAttempt_; }

    // Set by the owner.
    std::function<void()> connectedCallback;
    std::function<void()> disconnectedCallback;
    std::function<void(const AmqpError&)> errorCallback;

private:
    void onClientConnectedAndChannelCreated(std::shared_ptr<AmqpChannel> channel);
    void handleError(const AmqpError& error);
    QCoro::Task<> reconnect();

    std::shared_ptr<ToolsClock> clock_;
    std::shared_ptr<AmqpClient> client_;
    std::shared_ptr<AmqpChannel> channel_;
    std::shared_ptr<ToolsClock::Timer> reconnectTimer_;
    int reconnectBudget_ = reconnectBudgetSize;
    bool isReconnecting_ = false;
    int reconnectAttempt_ = 0;
    bool disposed_ = false;
};
