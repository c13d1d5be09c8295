/*
 * Runs blocking calls of the C AMQP library on a dedicated thread and reports back through
 * signals. Each request slot (opening, channels, queues, consumers, closing) ends in one
 * `succeeded` or `failed` carrying the request's number. A successful login starts a loop of
 * queued `poll` calls, which sends heartbeats, reads frames and assembles deliveries between the
 * requests. `connection_` is the shared state: null means not open, which stops the loop and makes
 * requests that need a connection fail. Errors that break an open connection go through `lose`,
 * which destroys it and announces the loss under its serial.
 */
#include "app/services/amqp/amqp_connection_worker.h"

#include <QCoreApplication>
#include <algorithm>
#include <amqp_tcp_socket.h>
#include <chrono>

// struct timeval, which the library's time-outs take, and waiting for a socket to be readable.
#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/time.h>
#endif

namespace {
// Created at the first request for it, and null again once it has been stopped.
QThread* workerThread = nullptr;

// The order matters: `quit` ends the event loop, `wait` blocks until the slot still running has
// returned, and only then may the object be deleted. A second call finds null and does nothing.
void stopWorkerThread() {
    if (!workerThread)
        return;
    workerThread->quit();
    workerThread->wait();
    delete workerThread;
    workerThread = nullptr;
}

// Copies the bytes. The library's strings point into memory it reuses or frees with the
// connection, so whatever goes into an error or a signal must pass through here first.
QString text(amqp_bytes_t bytes) {
    return QString::fromUtf8(static_cast<const char*>(bytes.bytes), static_cast<qsizetype>(bytes.len));
}

// Borrows the data without copying, so the array must outlive the library call that uses the
// result. Callers therefore keep it in a named local. The cast is there because the library's type
// has no const pointer; the calls made with it just read the bytes.
amqp_bytes_t bytes(const QByteArray& data) {
    amqp_bytes_t result;
    result.len = static_cast<size_t>(data.size());
    result.bytes = const_cast<char*>(data.constData());
    return result;
}

// Whole seconds; the microseconds stay zero from the initialiser. The cast follows the type of
// `tv_sec`, which differs between platforms.
timeval timeout(std::chrono::seconds seconds) {
    timeval result{};
    result.tv_sec = static_cast<decltype(result.tv_sec)>(seconds.count());
    return result;
}

// Statuses that mean the network or the socket failed. They decide two things: on an open
// connection the error kind is `connection` instead of `fatal`, and during login it is
// `connectionFailed` instead of `fatal`.
bool isSocketStatus(int status) {
    switch (status) {
    case AMQP_STATUS_CONNECTION_CLOSED:
    case AMQP_STATUS_SOCKET_ERROR:
    case AMQP_STATUS_SOCKET_CLOSED:
    case AMQP_STATUS_TIMEOUT:
    case AMQP_STATUS_HOSTNAME_RESOLUTION_FAILED:
    case AMQP_STATUS_TCP_ERROR:
    case AMQP_STATUS_SSL_ERROR:
        return true;
    default:
        return false;
    }
}

// An error the library reports on an open connection; the connection is unusable after it.
AmqpError libraryError(int status) {
    const QString description = QString::fromUtf8(amqp_error_string2(status));
    if (status == AMQP_STATUS_HEARTBEAT_TIMEOUT)
        return AmqpError(AmqpErrorKind::heartbeat, QStringLiteral("missed heartbeats: ") + description);
    if (isSocketStatus(status))
        return AmqpError(AmqpErrorKind::connection, QStringLiteral("connection lost: ") + description);
    return AmqpError(AmqpErrorKind::fatal, description);
}

// The broker uses the same code, 404, for a missing queue and a missing exchange, so the reply
// text has to tell them apart: "NOT_FOUND - no queue 'a' in vhost '/'" becomes `queueNotFound`.
// Any other code or text stays a plain `channel` error. The code is kept in the error in each
// case.
AmqpError channelCloseError(const amqp_channel_close_t& close) {
    const QString reason = text(close.reply_text);
    AmqpErrorKind kind = AmqpErrorKind::channel;
    if (close.reply_code == AMQP_NOT_FOUND) {
        if (reason.contains(QLatin1String("no queue")))
            kind = AmqpErrorKind::queueNotFound;
        else if (reason.contains(QLatin1String("no exchange")))
            kind = AmqpErrorKind::exchangeNotFound;
    }
    return AmqpError(kind, reason, close.reply_code);
}

AmqpError connectionCloseError(const amqp_connection_close_t& close) {
    return AmqpError(AmqpErrorKind::connection, text(close.reply_text), close.reply_code);
}

// The protocol wants a broker's close confirmed before the channel number can be used again. No
// reply follows, so this sends the method without waiting.
void answerChannelClose(amqp_connection_state_t connection, int channel) {
    amqp_channel_close_ok_t ok{};
    amqp_send_method(connection, static_cast<amqp_channel_t>(channel), AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
}

// Connection methods travel on channel 0. This has to be sent before the connection is destroyed,
// so callers answer first and then drop it.
void answerConnectionClose(amqp_connection_state_t connection) {
    amqp_connection_close_ok_t ok{};
    amqp_send_method(connection, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
}

// Whether the socket has something to read (bytes, or its end) within the wait.
bool waitReadable(int socket, std::chrono::milliseconds wait) {
#ifdef _WIN32
    WSAPOLLFD entry{};
    entry.fd = static_cast<SOCKET>(socket);
    entry.events = POLLRDNORM;
    // A result of 0 (time ran out) and a negative one (the call failed) both count as not
    // readable.
    return WSAPoll(&entry, 1, static_cast<INT>(wait.count())) > 0;
#else
    pollfd entry{};
    entry.fd = socket;
    entry.events = POLLIN;
    return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
#endif
}
} // namespace

// The thread starts on the first call and later calls return the same one. The stop routine is
// registered together with its creation, so a program that does not use AMQP has nothing to stop.
QThread* amqpWorkerThread() {
    if (!workerThread) {
        workerThread = new QThread;
        workerThread->setObjectName(QStringLiteral("amqp-worker"));
        workerThread->start();
        // A running QThread must not be destroyed: stop it while the application object goes.
        qAddPostRoutine(stopWorkerThread);
    }
    return workerThread;
}

AmqpConnectionWorker::AmqpConnectionWorker(AmqpSettings settings)
    : settings_(std::move(settings)) {}

AmqpConnectionWorker::~AmqpConnectionWorker() {
    destroyConnection();
}

// Takes the call that is now running out of the count of waiting ones. Each request slot does this
// first, before any early return: a count left too high would make `poll` stop waiting on the
// socket and break off its reading after every frame.
void AmqpConnectionWorker::startCall() {
    --queuedCalls;
}

// Connects, logs in and starts the poll loop, blocking this thread for up to the configured
// time-outs. On every failure the half-made connection is destroyed before `failed` goes out, so a
// further attempt starts from nothing. The error kind tells the caller whether trying again makes
// sense: `connectionFailed` for network trouble, other kinds for a refusal or a local problem.
void AmqpConnectionWorker::open(quint64 request, quint64 serial) {
    startCall();
    destroyConnection();
    // Sent along with deliveries and connection events, so the receiver can tell which connection
    // a late signal belongs to.
    serial_ = serial;
    connection_ = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(connection_);
    if (!socket) {
        destroyConnection();
        Q_EMIT failed(request, AmqpError(AmqpErrorKind::fatal, QStringLiteral("cannot create a TCP socket")));
        return;
    }
    const QString address = settings_.host + QLatin1Char(':') + QString::number(settings_.port);
    timeval socketTimeout = timeout(settings_.socketTimeout);
    const int status =
        amqp_socket_open_noblock(socket, settings_.host.toUtf8().constData(), settings_.port, &socketTimeout);
    if (status != AMQP_STATUS_OK) {
        destroyConnection();
        Q_EMIT failed(request, AmqpError(AmqpErrorKind::connectionFailed,
                                         address + QStringLiteral(": ") +
                                             QString::fromUtf8(amqp_error_string2(status))));
        return;
    }
    amqp_set_handshake_timeout(connection_, &socketTimeout);
    timeval rpcTimeout = timeout(settings_.rpcTimeout);
    amqp_set_rpc_timeout(connection_, &rpcTimeout);

    const QByteArray nameKey("connection_name");
    const QByteArray name = settings_.connectionName.toUtf8();
    // Without this capability the broker never says that it cancelled the consumer (the queue
    // was deleted), and the display would wait on a dead consumer.
    amqp_table_entry_t capability{};
    capability.key = amqp_cstring_bytes("consumer_cancel_notify");
    capability.value.kind = AMQP_FIELD_KIND_BOOLEAN;
    capability.value.value.boolean = 1;
    // The library gets pointers to these entries and to the nested capability table, so all of
    // them, and the byte arrays behind the strings, must live until the login returns.
    amqp_table_entry_t entries[2]{};
    entries[0].key = bytes(nameKey);
    entries[0].value.kind = AMQP_FIELD_KIND_UTF8;
    entries[0].value.value.bytes = bytes(name);
    entries[1].key = amqp_cstring_bytes("capabilities");
    entries[1].value.kind = AMQP_FIELD_KIND_TABLE;
    entries[1].value.value.table = amqp_table_t{1, &capability};
    amqp_table_t properties{2, entries};

    const amqp_rpc_reply_t reply = amqp_login_with_properties(
        connection_, settings_.virtualHost.toUtf8().constData(), settings_.channelMax, settings_.maxFrameSize,
        static_cast<int>(settings_.heartbeat.count()), &properties, AMQP_SASL_METHOD_PLAIN,
        settings_.user.toUtf8().constData(), settings_.password.toUtf8().constData());
    if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
        // The library's own heartbeat check gives up after two silent periods; this connection's
        // limit is its own (see poll), so the library only tunes the period and then stands aside.
        const int period = amqp_get_heartbeat(connection_);
        if (period > 0 && amqp_tune_connection(connection_, amqp_get_channel_max(connection_),
                                               amqp_get_frame_max(connection_), 0) != AMQP_STATUS_OK) {
            destroyConnection();
            Q_EMIT failed(request,
                          AmqpError(AmqpErrorKind::fatal, QStringLiteral("cannot tune the connection")));
            return;
        }
        // The silence is counted from the end of the login. This has to come before the first
        // poll, which already asks the watch whether a heartbeat is due.
        heartbeat_.start(std::chrono::seconds(period), settings_.missedHeartbeats,
                         AmqpHeartbeatWatch::Clock::now());
        Q_EMIT succeeded(request);
        schedulePoll();
        return;
    }
    // Stands when none of the cases below applies, for instance when the library gives no reply at
    // all.
    AmqpError error(AmqpErrorKind::fatal, QStringLiteral("login failed"));
    if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION &&
        reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
        // A refused login (403 ACCESS_REFUSED) and the like: trying again will not help.
        error = connectionCloseError(*static_cast<amqp_connection_close_t*>(reply.reply.decoded));
        answerConnectionClose(connection_);
    } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && isSocketStatus(reply.library_error)) {
        // The broker dropped the handshake (starting up, overloaded): worth another attempt.
        error = AmqpError(AmqpErrorKind::connectionFailed,
                          address + QStringLiteral(": ") +
                              QString::fromUtf8(amqp_error_string2(reply.library_error)));
    } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
        error = AmqpError(AmqpErrorKind::fatal, QString::fromUtf8(amqp_error_string2(reply.library_error)));
    }
    // The error holds copies of the broker's text by now; the decoded reply goes away with the
    // connection.
    destroyConnection();
    Q_EMIT failed(request, error);
}

// Answers the request itself when there is no connection, so a caller that gets false just
// returns. Sending another answer there would report the same request twice.
bool AmqpConnectionWorker::requireConnection(quint64 request) {
    if (connection_)
        return true;
    Q_EMIT failed(request,
                  AmqpError(AmqpErrorKind::connection, QStringLiteral("the connection is not open")));
    return false;
}

void AmqpConnectionWorker::openChannel(quint64 request, int channel) {
    startCall();
    if (!requireConnection(request))
        return;
    // The result of the call is not needed: `amqp_get_rpc_reply` tells how the last such call
    // went, including a close sent by the broker in place of the confirmation. `declareQueue` and
    // `consume` work the same way.
    amqp_channel_open(connection_, static_cast<amqp_channel_t>(channel));
    if (auto error = checkReply(amqp_get_rpc_reply(connection_), channel))
        Q_EMIT failed(request, *error);
    else
        Q_EMIT succeeded(request);
}

void AmqpConnectionWorker::declareQueue(quint64 request, int channel, const QString& queue,
                                        AmqpQueueOptions options) {
    startCall();
    if (!requireConnection(request))
        return;
    const QByteArray name = queue.toUtf8();
    // Without waiting, the broker sends no confirmation, so success here means just that the
    // method was sent. If the broker refuses the queue, it closes the channel later; `poll` reads
    // that and it arrives as `channelClosed`, not as a failure of this request.
    if (options.noWait) {
        amqp_queue_declare_t method{};
        method.queue = bytes(name);
        method.passive = options.passive;
        method.durable = options.durable;
        method.exclusive = options.exclusive;
        method.auto_delete = options.autoDelete;
        method.nowait = 1;
        method.arguments = amqp_empty_table;
        const int status = amqp_send_method(connection_, static_cast<amqp_channel_t>(channel),
                                            AMQP_QUEUE_DECLARE_METHOD, &method);
        if (status != AMQP_STATUS_OK) {
            const AmqpError error = libraryError(status);
            // The receiver gets `connectionLost` first and the failure of the request after it.
            // `checkReply` keeps the same order for its callers.
            lose(error);
            Q_EMIT failed(request, error);
            return;
        }
        Q_EMIT succeeded(request);
        return;
    }
    amqp_queue_declare(connection_, static_cast<amqp_channel_t>(channel), bytes(name), options.passive,
                       options.durable, options.exclusive, options.autoDelete, amqp_empty_table);
    if (auto error = checkReply(amqp_get_rpc_reply(connection_), channel))
        Q_EMIT failed(request, *error);
    else
        Q_EMIT succeeded(request);
}

void AmqpConnectionWorker::consume(quint64 request, int channel, const QString& queue,
                                   const QString& consumerTag, bool noAck, AmqpPreparer prepare) {
    startCall();
    if (!requireConnection(request))
        return;
    const QByteArray name = queue.toUtf8();
    const QByteArray tag = consumerTag.toUtf8();
    // In place before the broker confirms: its first message may follow the confirmation at once.
    if (prepare)
        preparers_[consumerTag] = std::move(prepare);
    // The zeros are the no-local and exclusive flags. With `noAck` the broker treats a message as
    // settled once it is sent.
    amqp_basic_consume(connection_, static_cast<amqp_channel_t>(channel), bytes(name), bytes(tag), 0, noAck,
                       0, amqp_empty_table);
    if (auto error = checkReply(amqp_get_rpc_reply(connection_), channel))
        Q_EMIT failed(request, *error);
    else
        Q_EMIT succeeded(request);
}

void AmqpConnectionWorker::closeChannel(quint64 request, int channel) {
    startCall();
    if (!requireConnection(request))
        return;
    const amqp_rpc_reply_t reply =
        amqp_channel_close(connection_, static_cast<amqp_channel_t>(channel), AMQP_REPLY_SUCCESS);
    if (auto error = checkReply(reply, channel))
        Q_EMIT failed(request, *error);
    else
        Q_EMIT succeeded(request);
}

// Succeeds with or without an open connection. It goes past `lose`, so a requested close raises no
// `connectionLost`. A poll still in the queue finds no connection and ends the loop.
void AmqpConnectionWorker::close(quint64 request) {
    startCall();
    if (connection_) {
        // The broker's answer does not matter: the connection is dropped either way.
        amqp_connection_close(connection_, AMQP_REPLY_SUCCESS);
        destroyConnection();
    }
    Q_EMIT succeeded(request);
}

// Turns the outcome of a synchronous call into an error, or none on success, and does what the
// outcome demands: a channel close is confirmed and announced, while a connection close or a
// library error drops the connection. After an error `connection_` may therefore be null, and
// callers must not use it again without checking.
std::optional<AmqpError> AmqpConnectionWorker::checkReply(const amqp_rpc_reply_t& reply, int channel) {
    // A confirmation and a refusal both prove that the broker is alive. A library error proves
    // nothing, so it does not reset the silence.
    if (reply.reply_type == AMQP_RESPONSE_NORMAL || reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION)
        heartbeat_.received(AmqpHeartbeatWatch::Clock::now());
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return std::nullopt;
    case AMQP_RESPONSE_NONE:
        return AmqpError(AmqpErrorKind::fatal, QStringLiteral("the broker call gave no reply"));
    case AMQP_RESPONSE_LIBRARY_EXCEPTION: {
        const AmqpError error = libraryError(reply.library_error);
        lose(error);
        return error;
    }
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        break;
    }
    if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
        // Copied out of the reply before the answer is sent, since the decoded method lies in the
        // library's memory.
        const AmqpError error = channelCloseError(*static_cast<amqp_channel_close_t*>(reply.reply.decoded));
        answerChannelClose(connection_, channel);
        Q_EMIT channelClosed(serial_, channel, error);
        return error;
    }
    if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
        const AmqpError error =
            connectionCloseError(*static_cast<amqp_connection_close_t*>(reply.reply.decoded));
        answerConnectionClose(connection_);
        lose(error);
        return error;
    }
    // The connection stays open here; just this request fails.
    return AmqpError(AmqpErrorKind::fatal,
                     QStringLiteral("unexpected broker method 0x%1").arg(reply.reply.id, 0, 16));
}

// Keeps at most one poll in the queue. If `close` and `open` both run ahead of a queued poll, the
// flag is still set, `open` adds no second one, and the queued poll serves the new connection.
void AmqpConnectionWorker::schedulePoll() {
    if (pollScheduled_ || !connection_)
        return;
    pollScheduled_ = true;
    // Queued, not called directly: the poll lands behind the requests already waiting, so they run
    // between two rounds.
    QMetaObject::invokeMethod(this, &AmqpConnectionWorker::poll, Qt::QueuedConnection);
}

// One round of the loop: send a heartbeat if due, wait briefly for input if the library holds
// none, then read what has arrived. The library's own buffers must be asked before the socket,
// because bytes already taken from the socket no longer make it readable. Each way out either
// schedules the next round or leaves no connection.
void AmqpConnectionWorker::poll() {
    // Cleared first, or the `schedulePoll` at the end of the round would do nothing and the loop
    // would stop.
    pollScheduled_ = false;
    if (!connection_)
        return;
    amqp_maybe_release_buffers(connection_);
    if (heartbeat_.takeSendDue(AmqpHeartbeatWatch::Clock::now())) {
        // A heartbeat frame has no payload and must go on channel 0.
        amqp_frame_t beat{};
        beat.frame_type = AMQP_FRAME_HEARTBEAT;
        beat.channel = 0;
        if (const int status = amqp_send_frame(connection_, &beat); status != AMQP_STATUS_OK) {
            lose(libraryError(status));
            return;
        }
    }
    // What the library holds already is read at once. Otherwise calls waiting in the queue go
    // first, or the socket is watched for a fifth of a second, so heartbeats go out all the time
    // and a call queued meanwhile (declaring the queue, starting the consumer) waits no longer.
    if (!amqp_frames_enqueued(connection_) && !amqp_data_in_buffer(connection_)) {
        const auto wait = std::chrono::milliseconds(queuedCalls.load() > 0 ? 0 : 200);
        if (!waitReadable(amqp_get_sockfd(connection_), wait)) {
            // Checked just when nothing can be read, so input that is waiting gets its chance to
            // end the silence before the connection is given up.
            if (heartbeat_.isSilentTooLong(AmqpHeartbeatWatch::Clock::now())) {
                lose(AmqpError(
                    AmqpErrorKind::heartbeat,
                    QStringLiteral("missed heartbeats: nothing from the broker for %1 s (%2 "
                                   "heartbeats of %3 s)")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(heartbeat_.silenceLimit())
                                 .count())
                        .arg(heartbeat_.missedLimit())
                        .arg(heartbeat_.period().count())));
                return;
            }
            schedulePoll();
            return;
        }
        // Any input counts as a sign of life, not just heartbeat frames, so a busy connection does
        // not time out. The end of the stream also makes the socket readable; the read below then
        // fails and loses the connection.
        heartbeat_.received(AmqpHeartbeatWatch::Clock::now());
    }
    // Reads, a frame at a time, only what has arrived. Each frame's buffer goes back to its
    // channel's pool in the library as soon as the frame is read: a large message then costs its
    // own size once, not pool pages of its size kept for the connection's life.
    for (;;) {
        // A zero time-out makes the read return at once. An incomplete frame also gives the
        // time-out status; its bytes stay with the library until a later round brings the rest.
        timeval noWait{};
        amqp_frame_t frame{};
        const int status = amqp_simple_wait_frame_noblock(connection_, &frame, &noWait);
        if (status == AMQP_STATUS_TIMEOUT)
            break;
        if (status != AMQP_STATUS_OK) {
            lose(libraryError(status));
            return;
        }
        // Must copy whatever it keeps, because the frame's memory may be released right after it.
        readFrame(frame);
        // The frame may have been the broker's connection close, which destroys the connection;
        // the buffer release below must not touch it then.
        if (!connection_)
            return;
        amqp_maybe_release_buffers_on_channel(connection_, frame.channel);
        // Calls waiting in the queue are not held up by a long burst.
        if (queuedCalls.load() > 0)
            break;
    }
    // Also reached after breaking off for a waiting request. A message read halfway stays in
    // `pending_`, and the next round goes on with it.
    schedulePoll();
}

// Assembles a message from its frames: a deliver method opens `pending_`, one header gives the
// size, and body frames fill it. A body of 300,000 bytes might come as 131,064, 131,064 and 37,872
// bytes; it goes out at the third frame, when the total reaches the announced size. Header and
// body frames that do not fit the delivery under way are skipped.
void AmqpConnectionWorker::readFrame(const amqp_frame_t& frame) {
    switch (frame.frame_type) {
    case AMQP_FRAME_METHOD:
        if (frame.payload.method.id == AMQP_BASIC_DELIVER_METHOD) {
            const auto* deliver = static_cast<const amqp_basic_deliver_t*>(frame.payload.method.decoded);
            pending_ = PendingDelivery{};
            pending_->channel = frame.channel;
            pending_->message.consumerTag = text(deliver->consumer_tag);
            pending_->message.exchange = text(deliver->exchange);
            pending_->message.routingKey = text(deliver->routing_key);
            pending_->message.deliveryTag = deliver->delivery_tag;
            pending_->message.redelivered = deliver->redelivered;
            return;
        }
        handleMethod(frame);
        return;
    case AMQP_FRAME_HEADER:
        if (!pending_ || pending_->channel != frame.channel || pending_->headerRead)
            return;
        pending_->headerRead = true;
        // Decides when the message is complete. The reservation below is just a head start: an
        // announced 20 MiB reserves 8 MiB, and appending grows the buffer for the rest.
        pending_->bodySize = frame.payload.properties.body_size;
        // The size comes from the broker: room is made for what a context may be, no more.
        pending_->message.body.reserve(
            static_cast<qsizetype>(std::min<quint64>(pending_->bodySize, 8 * 1024 * 1024)));
        // An empty message has no body frames, so nothing later would complete it.
        if (pending_->bodySize == 0)
            deliverPending();
        return;
    case AMQP_FRAME_BODY:
        if (!pending_ || !pending_->headerRead || pending_->channel != frame.channel)
            return;
        pending_->message.body.append(static_cast<const char*>(frame.payload.body_fragment.bytes),
                                      static_cast<qsizetype>(frame.payload.body_fragment.len));
        if (static_cast<quint64>(pending_->message.body.size()) >= pending_->bodySize)
            deliverPending();
        return;
    default:
        return;
    }
}

// Needs a complete message in `pending_`. It is moved out and cleared before the preparer and the
// signal run, which leaves the state ready for the next deliver method.
void AmqpConnectionWorker::deliverPending() {
    PendingDelivery delivery = std::move(*pending_);
    pending_.reset();
    AmqpMessage& message = delivery.message;
    // Steady clock time: good for measuring delays against the same clock, not a time of day.
    message.receivedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    if (const auto preparer = preparers_.find(message.consumerTag); preparer != preparers_.end())
        message.prepared = preparer->second(message.body);
    Q_EMIT delivered(serial_, delivery.channel, message);
}

// Handles what the broker sends on its own, outside the reply to a request. The closes get the
// same treatment as in `checkReply`, which sees them when they arrive in place of a confirmation.
void AmqpConnectionWorker::handleMethod(const amqp_frame_t& frame) {
    switch (frame.payload.method.id) {
    case AMQP_CHANNEL_CLOSE_METHOD: {
        const AmqpError error =
            channelCloseError(*static_cast<amqp_channel_close_t*>(frame.payload.method.decoded));
        answerChannelClose(connection_, frame.channel);
        Q_EMIT channelClosed(serial_, frame.channel, error);
        break;
    }
    case AMQP_CONNECTION_CLOSE_METHOD: {
        const AmqpError error =
            connectionCloseError(*static_cast<amqp_connection_close_t*>(frame.payload.method.decoded));
        answerConnectionClose(connection_);
        lose(error);
        break;
    }
    case AMQP_BASIC_CANCEL_METHOD: {
        // The broker ended a consumer (its queue was deleted, for instance).
        const auto* cancel = static_cast<amqp_basic_cancel_t*>(frame.payload.method.decoded);
        // The channel and the connection stay open; just this consumer has ended.
        Q_EMIT consumerCancelled(serial_, frame.channel, text(cancel->consumer_tag));
        break;
    }
    default:
        // Acknowledgements and returns belong to publishing, which this client does not do.
        break;
    }
}

// The connection is gone before the signal goes out, so requests that follow are refused by
// `requireConnection`. `serial_` keeps its value until the next `open`, so the signal still names
// the connection that was lost.
void AmqpConnectionWorker::lose(const AmqpError& error) {
    destroyConnection();
    Q_EMIT connectionLost(serial_, error);
}

// May be called with no connection open, as `open` and the destructor do. Preparers and a
// half-read message belong to the old connection and go first; kept, they could be applied to
// deliveries of the next one.
void AmqpConnectionWorker::destroyConnection() {
    preparers_.clear();
    pending_.reset();
    if (!connection_)
        return;
    amqp_destroy_connection(connection_);
    // Tells `schedulePoll`, `poll` and `requireConnection` that there is nothing to use, and keeps
    // a second call from destroying the connection twice.
    connection_ = nullptr;
}
