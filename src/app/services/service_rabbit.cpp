#include "app/services/service_rabbit.h"

#include "app/models/rabbit.h"
#include "app/services/amqp_service.h"
#include "app/services/message_acceptance.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_payloads.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/logger/log.h"
#include "support/libs/logger/logger_tools.h"
#include "support/tools/completion.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_heap.h"

#include <QObject>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <source_location>
#include <stdexcept>
#include <utility>

using namespace std::chrono_literals;

namespace {
constexpr auto channelReadyDelay = 2s;
constexpr auto disconnectRecoveryDelay = 2s;
// No context comes near this; a larger body is refused before it is parsed.
constexpr qsizetype maxMessageBytes = 4 * 1024 * 1024;
// After a body this large (its copies and its decoded form are gone by then), the freed heap goes
// back to the system, so that one odd message does not raise the resting size for good.
constexpr qsizetype largeBodyBytes = 256 * 1024;

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

// A configuration update carries the settings PIN: message bodies are logged without it.
QString bodyForLog(const QByteArray& body) {
    // Per thread: the broker's worker thread prepares the bodies, tests and tools call in directly.
    thread_local const QRegularExpression pin(
        QStringLiteral(R"re(("settings_pin"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\s]+))re"));
    QString text = QString::fromUtf8(body);
    text.replace(pin, QStringLiteral("\\1\"") + LoggerTools::credentialPlaceholder + QStringLiteral("\""));
    return LoggerTools::bounded(text);
}

// What the steps of a stopped or replaced link end with.
AmqpError linkReplaced() {
    return AmqpError(AmqpErrorKind::closed, QStringLiteral("the link was stopped or replaced"));
}

QString brokerErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AmqpError& amqp) {
        return amqp.toString();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

struct ServiceRabbit::State {
    explicit State(ServiceRabbit& owner)
        : self(owner) {}

    ServiceRabbit& self;
    // Looked up on use, so whoever replaces the clock (a test) is heard at once.
    std::shared_ptr<ToolsClock> clock() const { return di<ToolsClock>(); }
    // Context of every timer and consumer connection: they die with the service.
    QObject guard;

    bool isConnected = false;
    std::optional<QDateTime> prevCreatedAt;
    qint64 lastReceivedAtNs = 0;
    std::optional<RabbitMQConfig> rabbitMqConfig;
    bool isRecovering = false;
    // Consumers: a consumer's end counts only while it is the newest one.
    quint64 generation = 0;
    // Links: every start and stop begins a new one, and the keeper callbacks, delayed set-up steps
    // and consumers of an older link do nothing.
    quint64 linkGeneration = 0;
    int recoverAttempt = 0;
    std::shared_ptr<ToolsClock::Timer> recoverRetryTimer;
    bool isDisposed = false;
    bool hasConsumedOnce = false;
    bool isContextResyncRequired = false;
    bool isContextResyncRunning = false;
    std::shared_ptr<ToolsClock::Timer> disconnectTimer;
    // The newest accepted context of a burst, not yet shown.
    std::optional<AppContext> pendingContext;
    bool isFlushScheduled = false;
    bool isHeapReleaseScheduled = false;
    // Completed (never failed) when the running start ends.
    std::shared_ptr<Completion<>> startListenInFlight;
    // What the running start waits for: the keeper's callbacks settle it, and so does a stop, which
    // takes those callbacks away (a stopped start must end, or every later start joins it).
    std::optional<Completion<>> pendingStart;
    // The terminal session above, as it installed itself.
    Session session;

    std::shared_ptr<AmqpService> keeper;
    std::shared_ptr<AmqpConsumer> consumer;

    QString clientHash() const {
        return keeper ? QString::number(keeper->client()->identityHash()) : QStringLiteral("null");
    }
    QString channelHash() const {
        return keeper && keeper->channel() ? QString::number(keeper->channel()->identityHash())
                                           : QStringLiteral("null");
    }
    bool isReconnectInFlight() const { return session.isReconnectInFlight && session.isReconnectInFlight(); }
    QString terminalId() const { return session.terminalId ? session.terminalId() : QString(); }

    static void cancel(std::shared_ptr<ToolsClock::Timer>& timer) {
        if (timer)
            timer->cancel();
        timer.reset();
    }

    void detachKeeper() {
        if (!keeper)
            return;
        keeper->connectedCallback = nullptr;
        keeper->disconnectedCallback = nullptr;
        keeper->errorCallback = nullptr;
    }
    bool isCurrentLink(quint64 link) const { return !isDisposed && linkGeneration == link; }
};

ServiceRabbit::ServiceRabbit()
    : state_(std::make_unique<State>(*this)) {}

ServiceRabbit::~ServiceRabbit() {
    // A keeper kept alive by its own running steps must not call back into a gone service.
    state_->detachKeeper();
}

void ServiceRabbit::attachSession(Session session) {
    state_->session = std::move(session);
}

QCoro::Task<> ServiceRabbit::reconnectFull(QString source) {
    // Copied: the session may be replaced while the reconnect runs.
    const auto reconnect = state_->session.reconnectFull;
    if (reconnect)
        co_await reconnect(std::move(source));
}

QString ServiceRabbit::queueName(const QString& terminalId) {
    return terminalId + QLatin1String(queueSuffix);
}

std::chrono::seconds ServiceRabbit::recoverRetryDelay(int attempt) {
    const int exponent = std::clamp(attempt, 1, 6);
    return std::chrono::seconds(std::clamp(1 << exponent, 2, 60));
}

std::optional<QDateTime> ServiceRabbit::prevCreatedAt() const {
    return state_->prevCreatedAt;
}
QString ServiceRabbit::connectionName() const {
    return state_->keeper ? state_->keeper->client()->settings().connectionName : QString();
}

qint64 ServiceRabbit::lastReceivedAtNs() const {
    return state_->lastReceivedAtNs;
}
int ServiceRabbit::recoverAttempt() const {
    return state_->recoverAttempt;
}
bool ServiceRabbit::isContextResyncRequired() const {
    return state_->isContextResyncRequired;
}
bool ServiceRabbit::isConnected() const {
    return state_->isConnected;
}

QCoro::Task<> ServiceRabbit::startListen(RabbitMQConfig config) {
    auto& s = *state_;
    if (auto running = s.startListenInFlight) {
        logI(QStringLiteral("Rabbit startListen: ожидаем завершение предыдущего"));
        co_await *running;
        co_return;
    }
    auto inFlight = std::make_shared<Completion<>>();
    s.startListenInFlight = inFlight;
    std::exception_ptr failure;
    try {
        co_await startListenImpl(std::move(config));
    } catch (...) {
        failure = std::current_exception();
    }
    if (s.startListenInFlight == inFlight)
        s.startListenInFlight.reset();
    inFlight->complete();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ServiceRabbit::startListenImpl(RabbitMQConfig config) {
    logI(QStringLiteral("Rabbit startListen запрошен host[%1] port[%2] vhost[%3] user[%4]")
             .arg(config.host, config.port, config.vhost, config.user));
    state_->rabbitMqConfig = config;
    ++state_->generation;
    co_await stopListen();
    state_->prevCreatedAt.reset();

    AmqpSettings settings;
    settings.host = config.host;
    settings.port = AmqpSettings::portFromText(config.port);
    settings.virtualHost = config.vhost;
    settings.user = config.user;
    settings.password = config.password;
    settings.connectionName = QLatin1String(componentKey);

    state_->detachKeeper();
    state_->keeper = std::make_shared<AmqpService>(std::move(settings), state_->clock());
    const quint64 link = ++state_->linkGeneration;

    const Completion<> completion;
    const auto replaced = [completion] { completion.fail(std::make_exception_ptr(linkReplaced())); };
    state_->keeper->connectedCallback = [this, completion, link, replaced] {
        state_->clock()->singleShot(channelReadyDelay, &state_->guard, [this, completion, link, replaced] {
            // The channel-ready delay may outlive its link.
            if (!state_->isCurrentLink(link)) {
                replaced();
                return;
            }
            fireAndForget([](ServiceRabbit* rabbit, Completion<> done, quint64 link) -> QCoro::Task<> {
                try {
                    co_await rabbit->onConnected(link);
                    done.complete();
                } catch (...) {
                    done.fail(std::current_exception());
                }
            }(this, completion, link));
        });
    };
    state_->keeper->disconnectedCallback = [this, completion, link, replaced] {
        if (!state_->isCurrentLink(link))
            return replaced();
        onDisconnected();
        if (!completion.isDone())
            completion.fail(std::make_exception_ptr(std::runtime_error("Отключено от AMQP сервера.")));
    };
    state_->keeper->errorCallback = [this, completion, link, replaced](const AmqpError& error) {
        if (!state_->isCurrentLink(link))
            return replaced();
        onError(error);
        if (!completion.isDone())
            completion.fail(std::make_exception_ptr(error));
    };

    state_->pendingStart = completion;
    fireAndForget(state_->keeper->connect());
    co_await completion;
}

QCoro::Task<> ServiceRabbit::stopListen() {
    auto& s = *state_;
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[%1]")
             .arg(LoggerTools::boolText(s.isConnected)));
    di<ServiceConnectionHealth>()->markRabbitDisconnected();
    State::cancel(s.recoverRetryTimer);
    State::cancel(s.disconnectTimer);
    ++s.generation;
    ++s.linkGeneration;
    s.isConnected = false;
    // A context of the stopped link's last burst is not shown after the stop.
    s.pendingContext.reset();
    // Taken before the start below is settled: what that start's caller does next may already
    // make a new keeper, which this stop must leave alone.
    const auto keeper = s.keeper;
    // A start still connecting ends now: its keeper is retired below and will call nobody back.
    if (auto start = std::exchange(s.pendingStart, std::nullopt))
        start->fail(std::make_exception_ptr(linkReplaced()));
    if (keeper) {
        // Retired, not only closed: a keeper left running would reconnect by itself and hand its
        // link to whatever link is newest.
        try {
            co_await keeper->dispose();
        } catch (const std::exception& error) {
            logE(QStringLiteral("Rabbit stopListen: ошибка закрытия AMQP client"), error);
        }
    }
}

void ServiceRabbit::prepareForFullReconnect() {
    state_->isContextResyncRequired = false;
    state_->isContextResyncRunning = false;
}

QCoro::Task<> ServiceRabbit::onConnected(quint64 link) {
    // Each wait below may outlive the link: what it made then belongs to nobody.
    const auto ensureCurrent = [this, link] {
        if (!state_->isCurrentLink(link))
            throw linkReplaced();
    };
    logI(QStringLiteral("Подключено к AMQP серверу. client: %1, channel: %2")
             .arg(state_->clientHash(), state_->channelHash()));
    di<ServiceConnectionHealth>()->markRabbitConnected();

    const bool resyncRequired = state_->isContextResyncRequired;
    state_->isConnected = true;
    state_->recoverAttempt = 0;
    State::cancel(state_->recoverRetryTimer);

    try {
        const QString queue = queueName(state_->terminalId());
        // The keeper may be replaced while this step waits; keep the one it started with.
        const auto service = state_->keeper;
        auto channel = service->channel();
        if (!channel) {
            logI(QStringLiteral("Missing channel"));
            channel = co_await service->client()->channel();
            ensureCurrent();
            logI(QStringLiteral("onChannel %1").arg(channel->identityHash()));
        }
        AmqpQueueOptions options;
        options.passive = true;
        options.durable = true;
        options.autoDelete = true;
        co_await channel->declareQueue(queue, options);
        ensureCurrent();
        logI(QStringLiteral("onQueue Channel %1 name %2").arg(channel->identityHash()).arg(queue));
        auto newConsumer = co_await channel->consume(queue, queue, true, [](const QByteArray& body) {
            return std::shared_ptr<const void>(prepare(body));
        });
        ensureCurrent();
        const quint64 consumerGeneration = ++state_->generation;
        logI(QStringLiteral("onConsumer Channel %1 queue %2").arg(channel->identityHash()).arg(queue));

        state_->consumer = newConsumer;
        QObject::connect(newConsumer.get(), &AmqpConsumer::messageReceived, &state_->guard,
                         [this](const AmqpMessage& message) {
                             state_->lastReceivedAtNs = message.receivedAtNs;
                             // Shown a turn of the loop later, once the deliveries already queued
                             // behind this one have been decided: a burst redraws for its newest
                             // accepted context, not for each one it replaces.
                             if (message.prepared)
                                 onMessage(*std::static_pointer_cast<const PreparedMessage>(message.prepared),
                                           true);
                             else
                                 onMessage(message.body, true);
                         });
        QObject::connect(newConsumer.get(), &AmqpConsumer::failed, &state_->guard,
                         [this, queue, consumerGeneration](const AmqpError& error) {
                             onConsumerEnded(queue, consumerGeneration, error);
                         });
        QObject::connect(
            newConsumer.get(), &AmqpConsumer::finished, &state_->guard,
            [this, queue, consumerGeneration] { onConsumerEnded(queue, consumerGeneration, std::nullopt); });

        state_->hasConsumedOnce = true;
        if (resyncRequired) {
            state_->isContextResyncRequired = false;
            fireAndForget(resyncContextAfterReconnect());
        }
    } catch (const std::exception& error) {
        logE(QStringLiteral("Error: %1").arg(brokerErrorText(std::current_exception())));
        throw;
    }
}

void ServiceRabbit::onConsumerEnded(const QString& queue, quint64 consumerGeneration,
                                    const std::optional<AmqpError>& error) {
    if (state_->generation != consumerGeneration)
        return;
    if (error) {
        logE(QStringLiteral("Ошибка потока Rabbit consumer queue[%1]").arg(queue), error->toString());
        di<ServiceConnectionHealth>()->markRabbitError(error->toString());
    } else {
        logI(QStringLiteral("Rabbit consumer завершен queue[%1]").arg(queue));
        di<ServiceConnectionHealth>()->markRabbitDisconnected();
    }
    state_->isConnected = false;
    markContextResyncRequired();
    fireAndForget(recoverConnection());
}

QCoro::Task<> ServiceRabbit::resyncContextAfterReconnect() {
    if (state_->isContextResyncRunning) {
        logI(QStringLiteral("Rabbit reconnect context resync already running"));
        co_return;
    }
    state_->isContextResyncRunning = true;
    logI(
        QStringLiteral("Rabbit reconnect: полное переподключение connect → Rabbit → guest_screen_subscribe"));
    try {
        co_await reconnectFull(QStringLiteral("rabbit_reconnect"));
    } catch (const std::exception& error) {
        logE(QStringLiteral("Rabbit reconnect: не удалось переподключиться"), error);
    }
    state_->isContextResyncRunning = false;
}

void ServiceRabbit::markContextResyncRequired() {
    if (state_->hasConsumedOnce)
        state_->isContextResyncRequired = true;
}

void ServiceRabbit::onDisconnected() {
    logI(QStringLiteral("Отключено от AMQP сервера. client: %1, channel: %2")
             .arg(state_->clientHash(), state_->channelHash()));
    di<ServiceConnectionHealth>()->markRabbitDisconnected();
    markContextResyncRequired();
    state_->isConnected = false;
    scheduleRecoverFromDisconnect();
}

void ServiceRabbit::onError(const AmqpError& error) {
    logE(QStringLiteral("An error occurred: %1 client: %2, channel: %3")
             .arg(error.toString(), state_->clientHash(), state_->channelHash()));
    di<ServiceConnectionHealth>()->markRabbitError(error.toString());
    markContextResyncRequired();
    state_->isConnected = false;
    scheduleRecoverFromDisconnect();
}

void ServiceRabbit::scheduleRecoverFromDisconnect() {
    if (state_->isDisposed || state_->isReconnectInFlight())
        return;
    // A recovery under way or its back-off decides when the next attempt comes; the errors of a
    // broken link must not add attempts of their own.
    if (state_->isRecovering || (state_->recoverRetryTimer && state_->recoverRetryTimer->isActive()))
        return;
    State::cancel(state_->disconnectTimer);
    state_->disconnectTimer = state_->clock()->singleShot(disconnectRecoveryDelay, &state_->guard, [this] {
        if (!state_->isDisposed && !state_->isConnected && !state_->isReconnectInFlight())
            fireAndForget(recoverConnection());
    });
}

QCoro::Task<> ServiceRabbit::recoverConnection() {
    auto& s = *state_;
    if (s.isDisposed || s.isRecovering)
        co_return;
    if (s.isReconnectInFlight()) {
        logI(QStringLiteral("Rabbit recoverConnection: переподключение уже выполняется"));
        co_return;
    }
    s.isRecovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: полное переподключение"));
    s.prevCreatedAt.reset();
    try {
        co_await reconnectFull(QStringLiteral("rabbit_recover"));
        s.recoverAttempt = 0;
        State::cancel(s.recoverRetryTimer);
    } catch (const std::exception& error) {
        logE(QStringLiteral("Rabbit recoverConnection: ошибка"), error);
        scheduleRecoverRetry();
    }
    s.isRecovering = false;
}

void ServiceRabbit::scheduleRecoverRetry() {
    if (state_->isDisposed || state_->isConnected || state_->isReconnectInFlight() ||
        (state_->recoverRetryTimer && state_->recoverRetryTimer->isActive()))
        return;
    const int attempt = ++state_->recoverAttempt;
    const auto delay = recoverRetryDelay(attempt);
    logI(QStringLiteral("Rabbit recoverConnection: планируем повтор attempt[%1] delaySec[%2]")
             .arg(attempt)
             .arg(delay.count()));
    state_->recoverRetryTimer = state_->clock()->singleShot(delay, &state_->guard, [this] {
        if (!state_->isDisposed && !state_->isConnected)
            fireAndForget(recoverConnection());
    });
}

void ServiceRabbit::scheduleHeapRelease() {
    if (state_->isHeapReleaseScheduled)
        return;
    state_->isHeapReleaseScheduled = true;
    // Once per burst, after the deliveries queued behind this one and the redraw they cause.
    QTimer::singleShot(0, &state_->guard, [this] {
        state_->isHeapReleaseScheduled = false;
        ToolsHeap::release();
    });
}

void ServiceRabbit::showPendingContext() {
    auto& s = *state_;
    s.isFlushScheduled = false;
    if (!s.pendingContext)
        return;
    const AppContext context = std::move(*s.pendingContext);
    s.pendingContext.reset();
    di<ServiceAppContext>()->setContext(context);
}

std::shared_ptr<const ServiceRabbit::PreparedMessage> ServiceRabbit::prepare(const QByteArray& body) {
    auto prepared = std::make_shared<PreparedMessage>();
    prepared->bodySize = body.size();
    prepared->bodyText = bodyForLog(body);
    try {
        if (body.size() > maxMessageBytes)
            throw std::length_error(QStringLiteral("a message of %1 bytes, more than the limit of %2")
                                        .arg(body.size())
                                        .arg(maxMessageBytes)
                                        .toStdString());
        prepared->message = RabbitMessage::fromJson(JsonExact::parse(body.toStdString()));
    } catch (const std::exception&) {
        prepared->failure = std::current_exception();
    } catch (...) {
        prepared->failure = std::make_exception_ptr(std::runtime_error("unknown decoding failure"));
    }
    return prepared;
}

void ServiceRabbit::onMessage(const QByteArray& body, bool showLater) {
    onMessage(*prepare(body), showLater);
}

void ServiceRabbit::acceptMessage(const PreparedMessage& prepared, std::source_location where) {
    if (prepared.failure)
        std::rethrow_exception(prepared.failure);
    const RabbitMessage& message = *prepared.message;
    const auto health = di<ServiceConnectionHealth>();
    const Session& session = state_->session;
    const auto& pairing = di<ServicePayloads>()->data();
    using MessageAcceptance::Verdict;
    const MessageAcceptance::Decision decision = MessageAcceptance::decide(
        message, {state_->terminalId(), QString::fromLatin1(componentKey),
                  pairing ? std::optional<QString>(pairing->payload.connection.terminalId) : std::nullopt,
                  state_->prevCreatedAt, state_->clock()->now()});
    if (!decision.forgetLastAccepted.isEmpty()) {
        logE(decision.forgetLastAccepted, {}, where);
        state_->prevCreatedAt.reset();
    }
    switch (decision.verdict) {
    case Verdict::applyConfig:
        if (session.configReceived)
            session.configReceived(message.configUpdate()->data);
        return;
    case Verdict::ignoreAddressee:
    case Verdict::ignoreMethod:
        logT(decision.reason, where);
        health->markRabbitIgnored(MessageAcceptance::ignoreKey(decision.verdict));
        return;
    case Verdict::ignoreFuture:
        logE(decision.reason, {}, where);
        health->markRabbitIgnored(MessageAcceptance::ignoreKey(decision.verdict));
        return;
    case Verdict::ignoreOtherTerminal:
    case Verdict::ignoreOld:
        logI(decision.reason, where);
        health->markRabbitIgnored(MessageAcceptance::ignoreKey(decision.verdict));
        return;
    case Verdict::applyContext:
        break;
    }
    if (!decision.reason.isEmpty())
        logI(decision.reason, where);

    const CreateTaskData& task = *message.task();
    const AppContext& context = task.payload;
    const std::optional<QDateTime>& created = task.createdAt;
    state_->prevCreatedAt = created;
    logI(LoggerTools::bounded(
             QStringLiteral("Применяем app context createdAt[%1] currentIikoScreen[%2] orderOpened[%3] "
                            "orderId[%4] orderNumber[%5]")
                 .arg(LoggerTools::timeText(created), orNull(context.currentIikoScreen),
                      context.orderOpened ? LoggerTools::boolText(*context.orderOpened)
                                          : QStringLiteral("null"),
                      context.order ? context.order->id : QStringLiteral("null"),
                      context.order ? orNull(context.order->number) : QStringLiteral("null"))),
         where);
    // Counted now; shown now or, in a burst, once the newer messages have been decided.
    if (session.contextAccepted)
        session.contextAccepted();
    health->markContextUpdated(created);
    state_->pendingContext = context;
}

void ServiceRabbit::onMessage(const PreparedMessage& prepared, bool showLater) {
    const QString& bodyText = prepared.bodyText;
    logD(QStringLiteral("Received ") + bodyText);
    di<ServiceConnectionHealth>()->markRabbitMessageReceived();
    try {
        // Any decoding failure lands in the handler below.
        acceptMessage(prepared, std::source_location::current());
    } catch (const std::exception& error) {
        logE(QStringLiteral("Failed decode payload [%1]").arg(bodyText), error);
        di<ServiceConnectionHealth>()->markRabbitDecodeError(QString::fromUtf8(error.what()));
        di<ErrorReporter>()->captureException(error);
    }
    if (prepared.bodySize >= largeBodyBytes)
        scheduleHeapRelease();
    if (!showLater) {
        showPendingContext();
    } else if (state_->pendingContext && !state_->isFlushScheduled) {
        // After the deliveries already queued: an accepted context among them replaces this one.
        state_->isFlushScheduled = true;
        QTimer::singleShot(0, &state_->guard, [this] { showPendingContext(); });
    }
}

QCoro::Task<> ServiceRabbit::onDispose() {
    auto& s = *state_;
    s.isDisposed = true;
    State::cancel(s.recoverRetryTimer);
    State::cancel(s.disconnectTimer);
    co_await stopListen();
}
