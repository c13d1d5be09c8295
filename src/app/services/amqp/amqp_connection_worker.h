#pragma once

#include "app/services/amqp/amqp_error.h"
#include "app/services/amqp/amqp_heartbeat_watch.h"
#include "app/services/amqp/amqp_message.h"
#include "app/services/amqp/amqp_settings.h"

#include <QObject>
#include <QThread>
#include <amqp.h>
#include <atomic>
#include <map>
#include <optional>

// Flags of a queue declaration.
struct AmqpQueueOptions {
    bool passive = false;
    bool durable = false;
    bool exclusive = false;
    bool autoDelete = false;
    bool noWait = false;
};

// The one thread that talks to brokers. rabbitmq-c blocks, so none of its calls run on the UI
// thread; the thread lives until the application object is destroyed.
QThread* amqpWorkerThread();

// One client's broker connection, living on the worker thread. The UI side posts calls to it and
// hears back only through queued signals; each call answers once, with `succeeded` or `failed`.
// While a connection is open it watches its socket in short waits in a loop, which keeps the
// heartbeats flowing and reports a broker silent for more than the allowed missed heartbeats. `serial` tells
// connections of one client apart, so the UI side can drop news of a connection it has already left.
class AmqpConnectionWorker : public QObject {
    Q_OBJECT

public:
    explicit AmqpConnectionWorker(AmqpSettings settings);
    ~AmqpConnectionWorker() override;

    // Calls posted by the UI side (each runs on the worker thread).
    void open(quint64 request, quint64 serial);
    void openChannel(quint64 request, int channel);
    void declareQueue(quint64 request, int channel, const QString& queue, AmqpQueueOptions options);
    void consume(quint64 request, int channel, const QString& queue, const QString& consumerTag, bool noAck,
                 AmqpPreparer prepare = {});
    void closeChannel(quint64 request, int channel);
    void close(quint64 request);

    // Raised by the UI side before it posts a call, so the wait for frames does not hold the call
    // up; lowered when the call starts.
    std::atomic<int> queuedCalls{0};

Q_SIGNALS:
    void succeeded(quint64 request);
    void failed(quint64 request, const AmqpError& error);
    void delivered(quint64 serial, int channel, const AmqpMessage& message);
    void consumerCancelled(quint64 serial, int channel, const QString& consumerTag);
    // The broker closed a channel; the connection stays.
    void channelClosed(quint64 serial, int channel, const AmqpError& error);
    // The connection is gone: closed by the broker, broken, or silent past its heartbeats.
    void connectionLost(quint64 serial, const AmqpError& error);

private:
    void startCall();
    bool requireConnection(quint64 request);
    // Turns a call's reply into an error (none when it succeeded) and answers the broker's close
    // of a channel or the connection as the protocol wants.
    std::optional<AmqpError> checkReply(const amqp_rpc_reply_t& reply, int channel);
    // A frame read off the connection: a delivery's method, header or body, or another method.
    void readFrame(const amqp_frame_t& frame);
    // Channel and connection closes, a consumer cancelled by the broker.
    void handleMethod(const amqp_frame_t& frame);
    void deliverPending();
    void lose(const AmqpError& error);
    void destroyConnection();
    void schedulePoll();
    void poll();

    AmqpSettings settings_;
    amqp_connection_state_t connection_ = nullptr;
    quint64 serial_ = 0;
    bool pollScheduled_ = false;
    // By consumer tag, for the connection's life.
    std::map<QString, AmqpPreparer> preparers_;
    AmqpHeartbeatWatch heartbeat_;
    // The delivery being read: its method came, its header and body frames follow.
    struct PendingDelivery {
        int channel = 0;
        bool headerRead = false;
        quint64 bodySize = 0;
        AmqpMessage message;
    };
    std::optional<PendingDelivery> pending_;
};
