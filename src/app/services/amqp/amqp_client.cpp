/*
 * Gives coroutines an AMQP client on top of a worker living in another thread. post() queues a
 * call on the worker and files a Completion under a request number; onSucceeded or onFailed takes
 * it out and resolves it. Connections are told apart by serial, and events whose serial is not
 * liveSerial_ are dropped. The client refers to channels and consumers weakly while a channel owns
 * the client, so the client must be held by a shared_ptr and lives at least as long as its
 * channels.
 */
#include "app/services/amqp/amqp_client.h"

#include <QHash>

namespace {
// The mask keeps 30 bits, so the result lies between 0 and 1073741823 and is not negative as an
// int. Two objects may share a value, so it cannot serve as a unique key.
int identityHashOf(const void* object) {
    return static_cast<int>(qHash(reinterpret_cast<quintptr>(object)) & 0x3fffffff);
}
} // namespace

AmqpClient::AmqpClient(AmqpSettings settings, std::shared_ptr<ToolsClock> clock)
    : settings_(std::move(settings))
    , clock_(std::move(clock))
    , worker_(new AmqpConnectionWorker(settings_)) {
    // Queued signals can carry only types known to Qt's meta-type system. The local static
    // registers them once, however many clients are made.
    static const bool typesRegistered = [] {
        qRegisterMetaType<AmqpError>();
        qRegisterMetaType<AmqpMessage>();
        return true;
    }();
    Q_UNUSED(typesRegistered);
    // Once the worker lives in the other thread, the default connection type turns its signals
    // into queued calls in the client's thread.
    worker_->moveToThread(amqpWorkerThread());
    QObject::connect(worker_, &AmqpConnectionWorker::succeeded, this, &AmqpClient::onSucceeded);
    QObject::connect(worker_, &AmqpConnectionWorker::failed, this, &AmqpClient::onFailed);
    QObject::connect(worker_, &AmqpConnectionWorker::delivered, this, &AmqpClient::onDelivered);
    QObject::connect(worker_, &AmqpConnectionWorker::consumerCancelled, this,
                     &AmqpClient::onConsumerCancelled);
    QObject::connect(worker_, &AmqpConnectionWorker::channelClosed, this, &AmqpClient::onChannelClosed);
    QObject::connect(worker_, &AmqpConnectionWorker::connectionLost, this, &AmqpClient::onConnectionLost);
}

AmqpClient::~AmqpClient() {
    // The worker closes its connection, then goes; nothing waits for it here.
    AmqpConnectionWorker* worker = worker_;
    ++worker->queuedCalls;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->close(0); }, Qt::QueuedConnection);
    // Posted after the close call, so the worker's thread handles the close first.
    worker->deleteLater();
}

int AmqpClient::identityHash() const {
    return identityHashOf(this);
}

// Runs a call in the worker's thread. The map and the caller hold copies of one completion, which
// is how an answer reaches the awaiting coroutine. The entry is filed before the call is queued,
// so even an immediate answer finds it.
Completion<> AmqpClient::post(Call call) {
    Completion<> completion;
    const quint64 request = nextRequest_++;
    calls_[request] = completion;
    AmqpConnectionWorker* worker = worker_;
    ++worker->queuedCalls;
    QMetaObject::invokeMethod(
        worker, [worker, request, call = std::move(call)] { call(worker, request); }, Qt::QueuedConnection);
    return completion;
}

QCoro::Task<std::shared_ptr<AmqpChannel>> AmqpClient::channel() {
    // Keeps the client alive in the coroutine frame while it is suspended, even if the caller
    // drops its pointer.
    auto self = shared_from_this();
    if (!isConnected())
        co_await connectWithAttempts();
    const int id = nextChannel_++;
    // Taken before the wait: if the connection is replaced while the channel opens, the old serial
    // makes isOpen() false.
    const quint64 serial = liveSerial_;
    auto call =
        post([id](AmqpConnectionWorker* worker, quint64 request) { worker->openChannel(request, id); });
    co_await call;
    auto channel = std::make_shared<AmqpChannel>(self, id, serial);
    channels_[id] = channel;
    co_return channel;
}

// Opens a connection, with retries, for all callers at once: the first runs the loop and later
// ones wait on its completion and share its outcome. Only connectionFailed is retried. With 3
// attempts there are at most two waits, since the last failure ends the loop at once; a setting of
// 0 or less still gives one attempt.
QCoro::Task<> AmqpClient::connectWithAttempts() {
    auto self = shared_from_this();
    if (connecting_) {
        // Join the connect under way.
        const Completion<> running = *connecting_;
        co_await running;
        co_return;
    }
    Completion<> completion;
    connecting_ = completion;
    // close() raises the counter, so comparing it after each suspension shows whether the client
    // was closed meanwhile. A flag could not tell a new close from an earlier one.
    const quint64 closeMark = closeCount_;
    const int attempts = std::max(1, settings_.connectionAttempts);
    std::optional<AmqpError> outcome;
    QString lastFailure;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const quint64 serial = nextSerial_++;
        auto call =
            post([serial](AmqpConnectionWorker* worker, quint64 request) { worker->open(request, serial); });
        std::optional<AmqpError> failure;
        try {
            co_await call;
        } catch (const AmqpError& error) {
            failure = error;
        }
        if (closeCount_ != closeMark) {
            outcome =
                AmqpError(AmqpErrorKind::closed, QStringLiteral("the client was closed while connecting"));
            break;
        }
        if (!failure) {
            // From here on, events of this connection pass the serial checks; those of earlier
            // attempts still fail them.
            liveSerial_ = serial;
            break;
        }
        if (failure->kind() != AmqpErrorKind::connectionFailed) {
            // The broker answered and said no: another try would get the same answer.
            outcome = failure;
            break;
        }
        lastFailure = failure->text();
        if (attempt == attempts) {
            outcome = AmqpError(
                AmqpErrorKind::connectionFailed,
                QStringLiteral("no connection after %1 attempts: %2").arg(attempts).arg(lastFailure));
            break;
        }
        co_await clock_->sleep(settings_.reconnectWait);
        if (closeCount_ != closeMark) {
            outcome =
                AmqpError(AmqpErrorKind::closed, QStringLiteral("the client was closed while connecting"));
            break;
        }
    }
    // Cleared before the completion is resolved, so a resumed waiter that needs a connection again
    // starts a new round and does not join this finished one.
    connecting_.reset();
    if (outcome)
        completion.fail(std::make_exception_ptr(*outcome));
    else
        completion.complete();
    // Waiters got the failure through the completion; this throw delivers it to the caller that
    // ran the loop.
    if (outcome)
        throw *outcome;
}

// Changes the local state before the first suspension: the counter stops a connect under way,
// serial 0 makes late events stale, and the channels are marked closed before the consumers'
// handlers run. Consumers end without an error, so they emit only finished.
QCoro::Task<> AmqpClient::close() {
    auto self = shared_from_this();
    ++closeCount_;
    liveSerial_ = 0;
    for (auto& [id, weak] : channels_)
        if (auto channel = weak.lock())
            channel->closed_ = true;
    channels_.clear();
    endConsumers(std::nullopt, std::nullopt);
    // Also reaches a connection that an attempt under way is opening right now.
    auto call = post([](AmqpConnectionWorker* worker, quint64 request) { worker->close(request); });
    co_await call;
}

void AmqpClient::registerConsumer(int channel, const std::shared_ptr<AmqpConsumer>& consumer) {
    consumers_.emplace(channel, consumer);
}

// Ends the consumers of one channel, or of every channel when none is given. They are collected
// and erased first and told afterwards, because handlers run inside end() and may change
// consumers_, which would break the iteration. The collected pointers also keep each consumer
// alive during its signals. Entries whose consumer is already gone are simply removed.
void AmqpClient::endConsumers(std::optional<int> channel, const std::optional<AmqpError>& error) {
    std::vector<std::shared_ptr<AmqpConsumer>> ended;
    for (auto it = consumers_.begin(); it != consumers_.end();) {
        if (!channel || it->first == *channel) {
            if (auto consumer = it->second.lock())
                ended.push_back(consumer);
            it = consumers_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& consumer : ended)
        consumer->end(error);
}

void AmqpClient::onSucceeded(quint64 request) {
    auto it = calls_.find(request);
    if (it == calls_.end())
        return;
    // Copied out and erased before it is resolved, since the resumed code may post new calls and
    // change calls_. onFailed does the same.
    Completion<> completion = it->second;
    calls_.erase(it);
    completion.complete();
}

void AmqpClient::onFailed(quint64 request, const AmqpError& error) {
    auto it = calls_.find(request);
    if (it == calls_.end())
        return;
    Completion<> completion = it->second;
    calls_.erase(it);
    completion.fail(std::make_exception_ptr(error));
}

// Tags are compared within one channel only, so two channels may use the same tag. Expired
// consumers are skipped; without a match the pair is end() and null, so callers test the pointer.
std::pair<AmqpClient::Consumers::iterator, std::shared_ptr<AmqpConsumer>>
AmqpClient::findConsumer(int channel, const QString& tag) {
    auto range = consumers_.equal_range(channel);
    for (auto it = range.first; it != range.second; ++it) {
        auto consumer = it->second.lock();
        if (consumer && consumer->tag() == tag)
            return {it, std::move(consumer)};
    }
    return {consumers_.end(), nullptr};
}

void AmqpClient::onDelivered(quint64 serial, int channel, const AmqpMessage& message) {
    if (serial != liveSerial_)
        return;
    // The returned shared_ptr keeps the consumer alive while its handlers run, even if one of them
    // drops it.
    if (const auto found = findConsumer(channel, message.consumerTag); found.second)
        Q_EMIT found.second->messageReceived(message);
}

void AmqpClient::onConsumerCancelled(quint64 serial, int channel, const QString& consumerTag) {
    if (serial != liveSerial_)
        return;
    if (auto [it, consumer] = findConsumer(channel, consumerTag); consumer) {
        // Erased before end(), whose handlers may change consumers_ and invalidate the iterator.
        consumers_.erase(it);
        consumer->end(std::nullopt);
    }
}

void AmqpClient::onChannelClosed(quint64 serial, int channel, const AmqpError& error) {
    if (serial != liveSerial_)
        return;
    if (auto it = channels_.find(channel); it != channels_.end()) {
        if (auto open = it->second.lock())
            open->closed_ = true;
        channels_.erase(it);
    }
    // A handler run by endConsumers may release the last outside pointer to the client; this one
    // keeps it alive for the errorOccurred that follows.
    auto self = shared_from_this();
    endConsumers(channel, error);
    Q_EMIT errorOccurred(error);
}

void AmqpClient::onConnectionLost(quint64 serial, const AmqpError& error) {
    if (serial != liveSerial_)
        return;
    // Reset first, so handlers that run below already see their channels as closed, and further
    // events of the lost connection are dropped.
    liveSerial_ = 0;
    for (auto& [id, weak] : channels_)
        if (auto channel = weak.lock())
            channel->closed_ = true;
    channels_.clear();
    auto self = shared_from_this();
    endConsumers(std::nullopt, error);
    Q_EMIT errorOccurred(error);
}

AmqpChannel::AmqpChannel(std::shared_ptr<AmqpClient> client, int id, quint64 serial)
    : client_(std::move(client))
    , id_(id)
    , serial_(serial) {}

// The flag covers a close of this channel, the serial a change of connection: a channel opened on
// serial 3 stays closed once serial 4 is live, even if nothing marked it.
bool AmqpChannel::isOpen() const {
    return !closed_ && client_->liveSerial_ == serial_;
}

int AmqpChannel::identityHash() const {
    return identityHashOf(this);
}

void AmqpChannel::checkOpen() const {
    if (!isOpen())
        throw AmqpError(AmqpErrorKind::channel, QStringLiteral("the channel is closed"));
}

QCoro::Task<> AmqpChannel::declareQueue(QString queue, AmqpQueueOptions options) {
    checkOpen();
    // Client and id are copied to locals, so nothing after the suspension needs the channel
    // object, which may be gone by then. The lambda captures by value because it runs later, in
    // the worker's thread.
    auto client = client_;
    const int id = id_;
    auto call = client->post([id, queue, options](AmqpConnectionWorker* worker, quint64 request) {
        worker->declareQueue(request, id, queue, options);
    });
    co_await call;
}

QCoro::Task<std::shared_ptr<AmqpConsumer>> AmqpChannel::consume(QString queue, QString consumerTag,
                                                                bool noAck, AmqpPreparer prepare) {
    checkOpen();
    auto client = client_;
    const int id = id_;
    // Registered before the broker confirms, so a message that follows the confirmation at once
    // is not lost.
    auto consumer = std::make_shared<AmqpConsumer>(queue, consumerTag);
    client->registerConsumer(id, consumer);
    auto call = client->post([id, queue, consumerTag, noAck,
                              prepare = std::move(prepare)](AmqpConnectionWorker* worker, quint64 request) {
        worker->consume(request, id, queue, consumerTag, noAck, prepare);
    });
    try {
        co_await call;
    } catch (const AmqpError&) {
        // The consumer never started, so a later end() must not emit anything for it.
        consumer->active_ = false;
        throw;
    }
    co_return consumer;
}

// Does nothing on a channel that is already closed or whose connection is gone, so it can be
// called repeatedly. Consumers are ended before the worker is asked, so messages arriving in the
// meantime are no longer passed on.
QCoro::Task<> AmqpChannel::close() {
    if (!isOpen())
        co_return;
    closed_ = true;
    auto client = client_;
    const int id = id_;
    client->channels_.erase(id);
    client->endConsumers(id, std::nullopt);
    auto call = client->post(
        [id](AmqpConnectionWorker* worker, quint64 request) { worker->closeChannel(request, id); });
    co_await call;
}

// Takes effect once per consumer. The flag is cleared before the signals, so a handler that leads
// back here does nothing. With an error the order is failed, then finished; without one only
// finished is emitted, so finished alone is enough to notice the end.
void AmqpConsumer::end(const std::optional<AmqpError>& error) {
    if (!active_)
        return;
    active_ = false;
    if (error)
        Q_EMIT failed(*error);
    Q_EMIT finished();
}
