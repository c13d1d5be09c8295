/*
 * Opens a broker channel and replaces it after failures. Errors from a connect and from the
 * client's signal meet in handleError(), which tells the owner and, for the kinds that call for
 * it, starts reconnect(). That closes the old link and arms a timer whose callback runs connect()
 * again, and a successful connect resets the budget, the attempt count and the flag.
 * isReconnecting_ keeps one such cycle running at a time, and disposed_ is checked again after
 * waits, because dispose() can run while a step is suspended.
 */
#include "app/services/amqp_service.h"

#include "app/services/amqp/amqp_dev_log.h"
#include "support/libs/logger/logger_tools.h"
#include "support/tools/tools_async.h"

#include <QRandomGenerator>
#include <random>

AmqpService::AmqpService(AmqpSettings settings, std::shared_ptr<ToolsClock> clock)
    : clock_(std::move(clock)) {
    settings.connectionName = randomConnectionName(settings.connectionName);
    client_ = std::make_shared<AmqpClient>(std::move(settings), clock_);
    // Passing this as the context object ends the connection with the keeper, so the captured
    // pointer is not used after its destruction.
    QObject::connect(client_.get(), &AmqpClient::errorOccurred, this,
                     [this](const AmqpError& error) { handleError(error); });
}

QString AmqpService::randomConnectionName(const QString& baseName) {
    // A name, not a secret: an ordinary generator is enough.
    static const QString alphabet = QString::fromLatin1(connectionNameAlphabet);
    std::mt19937 generator(QRandomGenerator::global()->generate());
    // Both bounds are inclusive: the 62 characters of the alphabet give indexes 0 to 61.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString name;
    for (int i = 0; i < 8; ++i)
        name += alphabet.at(pick(generator));
    return name + QLatin1Char('_') + baseName;
}

QCoro::Task<> AmqpService::connect() {
    auto self = shared_from_this();
    if (disposed_)
        co_return;
    AmqpDevLog::write(QStringLiteral(" [*] AMQP запрошено подключение client[%1] reconnectAttempt[%2] "
                                     "оставшийсяБюджет[%3]")
                          .arg(client_->identityHash())
                          .arg(reconnectAttempt_)
                          .arg(reconnectBudget_));
    // Kept for after the try block, so one place handles what any of the catches caught and drops
    // it if the keeper was disposed during the wait.
    std::optional<AmqpError> failure;
    try {
        auto channel = co_await client_->channel();
        if (disposed_) {
            // Retired while connecting: the link it made is nobody's.
            co_await client_->close();
            co_return;
        }
        // Runs inside the try, so an exception out of the owner's connectedCallback is handled
        // like a failed connect, with kind other unless it is an AmqpError.
        onClientConnectedAndChannelCreated(std::move(channel));
    } catch (const AmqpError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = AmqpError(AmqpErrorKind::other, QString::fromUtf8(error.what()));
    } catch (...) {
        failure = AmqpError(AmqpErrorKind::other, QStringLiteral("unknown error"));
    }
    if (failure && !disposed_)
        handleError(*failure);
}

QCoro::Task<> AmqpService::dispose() {
    auto self = shared_from_this();
    if (disposed_)
        co_return;
    // Set before the wait below, so steps that resume while the client is closing see it and stop.
    disposed_ = true;
    connectedCallback = nullptr;
    disconnectedCallback = nullptr;
    errorCallback = nullptr;
    if (reconnectTimer_)
        reconnectTimer_->cancel();
    reconnectTimer_.reset();
    channel_.reset();
    co_await client_->close();
}

void AmqpService::onClientConnectedAndChannelCreated(std::shared_ptr<AmqpChannel> channel) {
    channel_ = std::move(channel);
    reconnectBudget_ = reconnectBudgetSize;
    isReconnecting_ = false;
    reconnectAttempt_ = 0;
    AmqpDevLog::write(
        QStringLiteral("\x1b[32m AMQP client Connected channel[%1]").arg(channel_->identityHash()));
    if (connectedCallback)
        connectedCallback();
}

void AmqpService::handleError(const AmqpError& error) {
    // The owner's callback may drop its reference to this keeper.
    auto self = shared_from_this();
    if (disposed_)
        return;
    AmqpDevLog::write(QStringLiteral(" [*] Исключение AMQP ") + error.toString() +
                          QStringLiteral(" идетПереподключение[") + LoggerTools::boolText(isReconnecting_) +
                          QStringLiteral("] оставшийсяБюджет[") + QString::number(reconnectBudget_) +
                          QLatin1Char(']'),
                      error);
    if (errorCallback)
        errorCallback(error);
    // A callback that has just disposed the keeper is covered: reconnect() checks disposed_ before
    // doing anything.
    if (error.triggersReconnect())
        fireAndForget(reconnect());
}

QCoro::Task<> AmqpService::reconnect() {
    auto self = shared_from_this();
    if (disposed_)
        co_return;
    // The flag stays up from the first error until the timer fires, so further errors, such as
    // those raised while the old link closes, neither spend budget nor arm a second timer.
    if (isReconnecting_) {
        AmqpDevLog::write(QStringLiteral(" [*] Переподключение уже выполняется, пропускаем"));
        co_return;
    }
    isReconnecting_ = true;
    ++reconnectAttempt_;
    // From 5, failures in a row leave 4, 3, 2 and 1, each followed by another connect after the
    // short wait; the fifth leaves 0 and brings the long pause. Counting the connect that began
    // the series, that makes five connects.
    --reconnectBudget_;
    AmqpDevLog::write(QStringLiteral(" [*] Попытка переподключения[%1] оставшийсяБюджет[%2]")
                          .arg(reconnectAttempt_)
                          .arg(reconnectBudget_));

    if (reconnectBudget_ <= 0) {
        AmqpDevLog::write(QStringLiteral(" [*] Серия попыток AMQP исчерпана; повтор через 1 минуту"));
        // isReconnecting_ stays true through the pause, so errors arriving meanwhile are reported
        // but start nothing. reconnectAttempt_ is not reset here, so the log keeps counting across
        // series until a connect succeeds.
        reconnectTimer_ = clock_->singleShot(budgetPause, this, [this] {
            reconnectBudget_ = reconnectBudgetSize;
            isReconnecting_ = false;
            fireAndForget(connect());
        });
        co_return;
    }

    try {
        if (channel_) {
            // Caught on its own, so a channel that fails to close does not keep the client from
            // being closed.
            try {
                co_await channel_->close();
            } catch (const std::exception& error) {
                AmqpDevLog::write(QStringLiteral(" [*] Не удалось закрыть канал во время переподключения"),
                                  error);
            }
        }
        // Dropped before disconnectedCallback runs, so the owner finds no channel() there.
        channel_.reset();
        try {
            co_await client_->close();
        } catch (const std::exception& error) {
            AmqpDevLog::write(QStringLiteral(" [*] Не удалось закрыть клиент во время переподключения"),
                              error);
        }
        if (disconnectedCallback)
            disconnectedCallback();
    } catch (const std::exception& error) {
        // The next connect is due whatever went wrong while leaving the old link.
        AmqpDevLog::write(QStringLiteral(" [*] Исключение AMQP ") + QString::fromUtf8(error.what()), error);
    }
    // dispose() may have run during the closes above; a timer armed now would escape its cancel.
    if (disposed_)
        co_return;
    reconnectTimer_ = clock_->singleShot(client_->settings().reconnectWait, this, [this] {
        // Lowered before connect(), otherwise a failure of that connect would be skipped as
        // already reconnecting and the retries would end.
        isReconnecting_ = false;
        fireAndForget(connect());
    });
}
