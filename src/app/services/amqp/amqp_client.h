#pragma once

#include "app/services/amqp/amqp_error.h"
#include "app/services/amqp/amqp_message.h"
#include "app/services/amqp/amqp_settings.h"
#include "app/services/amqp/amqp_connection_worker.h"
#include "support/tools/completion.h"
#include "support/tools/tools_clock.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <map>
#include <memory>

class AmqpChannel;
class AmqpConsumer;

// The UI side of one broker connection. Every call is asynchronous and runs on the worker
// thread; the answers come back on the UI thread. A closed client connects again on the next
// channel request. Always held by a shared pointer: running calls keep it alive.
class AmqpClient : public QObject, public std::enable_shared_from_this<AmqpClient> {
    Q_OBJECT

public:
    AmqpClient(AmqpSettings settings, std::shared_ptr<ToolsClock> clock);
    ~AmqpClient() override;

    const AmqpSettings& settings() const { return settings_; }
    bool isConnected() const { return liveSerial_ != 0; }
    // Stable for the client's life; printed in log lines to tell clients apart.
    int identityHash() const;

    // Opens a channel, connecting first when needed: up to `connectionAttempts` tries,
    // `reconnectWait` apart. Fails with a `connectionFailed` error when every try failed, or at
    // once when the broker refuses the connection (a wrong password, for instance).
    QCoro::Task<std::shared_ptr<AmqpChannel>> channel();

    // Closes the connection (a connect under way gives up with a `closed` error). Never fails.
    QCoro::Task<> close();

Q_SIGNALS:
    // The broker closed a channel or the connection, or the connection broke. Errors of a call
    // the client is making on its own (connecting) go to that call instead.
    void errorOccurred(const AmqpError& error);

private:
    friend class AmqpChannel;

    using Call = std::function<void(AmqpConnectionWorker* worker, quint64 request)>;

    QCoro::Task<> connectWithAttempts();
    Completion<> post(Call call);
    void registerConsumer(int channel, const std::shared_ptr<AmqpConsumer>& consumer);
    // Ends the consumers of one channel (or of every channel), telling them the error if any.
    void endConsumers(std::optional<int> channel, const std::optional<AmqpError>& error);

    void onSucceeded(quint64 request);
    void onFailed(quint64 request, const AmqpError& error);
    void onDelivered(quint64 serial, int channel, const AmqpMessage& message);
    void onConsumerCancelled(quint64 serial, int channel, const QString& consumerTag);
    void onChannelClosed(quint64 serial, int channel, const AmqpError& error);
    void onConnectionLost(quint64 serial, const AmqpError& error);

    using Consumers = std::multimap<int, std::weak_ptr<AmqpConsumer>>;
    // The live consumer with the tag on the channel and where it stands; none: a null consumer.
    std::pair<Consumers::iterator, std::shared_ptr<AmqpConsumer>> findConsumer(int channel,
                                                                               const QString& tag);

    AmqpSettings settings_;
    std::shared_ptr<ToolsClock> clock_;
    AmqpConnectionWorker* worker_ = nullptr;

    quint64 nextRequest_ = 1;
    std::map<quint64, Completion<>> calls_;

    quint64 nextSerial_ = 1;
    // Serial of the open connection, 0 when none.
    quint64 liveSerial_ = 0;
    std::optional<Completion<>> connecting_;
    // Bumped by every close, so a connect under way notices it.
    quint64 closeCount_ = 0;

    int nextChannel_ = 1;
    std::map<int, std::weak_ptr<AmqpChannel>> channels_;
    Consumers consumers_;
};

// A channel of the client's current connection.
class AmqpChannel {
public:
    AmqpChannel(std::shared_ptr<AmqpClient> client, int id, quint64 serial);

    int id() const { return id_; }
    bool isOpen() const;
    int identityHash() const;
    const std::shared_ptr<AmqpClient>& client() const { return client_; }

    QCoro::Task<> declareQueue(QString queue, AmqpQueueOptions options);
    // `prepare`, when given, runs on the worker thread for each message (see AmqpMessage::prepared).
    QCoro::Task<std::shared_ptr<AmqpConsumer>> consume(QString queue, QString consumerTag, bool noAck,
                                                       AmqpPreparer prepare = {});
    // Does nothing on a channel that is already closed.
    QCoro::Task<> close();

private:
    friend class AmqpClient;
    void checkOpen() const;

    std::shared_ptr<AmqpClient> client_;
    int id_;
    quint64 serial_;
    bool closed_ = false;
};

// Deliveries of one consumer. `finished` comes once, when the delivery ends for any reason
// (client closed, channel or connection closed, consumer cancelled by the broker); `failed`
// comes just before it when an error ended it.
class AmqpConsumer : public QObject {
    Q_OBJECT

public:
    AmqpConsumer(QString queue, QString tag)
        : queue_(std::move(queue))
        , tag_(std::move(tag)) {}

    const QString& queue() const { return queue_; }
    const QString& tag() const { return tag_; }
    bool isActive() const { return active_; }

Q_SIGNALS:
    void messageReceived(const AmqpMessage& message);
    void failed(const AmqpError& error);
    void finished();

private:
    friend class AmqpClient;
    friend class AmqpChannel;
    void end(const std::optional<AmqpError>& error);

    QString queue_;
    QString tag_;
    bool active_ = true;
};
