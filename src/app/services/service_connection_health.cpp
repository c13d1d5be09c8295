/*
 * Keeps counters and last-event times for the terminal link and turns them into one log line per
 * window. The mark methods record, and some also log at once; logWindowSummary, run by the
 * periodic timer or by onDispose, prints the totals and then has resetWindow zero them. The
 * connected flag and the last-event times outlive the reset, so a summary can show a time from
 * before its window. Times come from clock_, so ToolsClock must be registered before this object
 * is built.
 */
#include "app/services/service_connection_health.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/libs/logger/logger_tools.h"

// Scans a list instead of hashing, which keeps the first-seen order: the keys a, b, a print as
// a:2,b:1.
void ServiceConnectionHealth::Counts::add(const QString& key) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            ++entry.second;
            return;
        }
    }
    entries_.append({key, 1});
}

int ServiceConnectionHealth::Counts::value(const QString& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key)
            return entry.second;
    return 0;
}

QString ServiceConnectionHealth::Counts::toString() const {
    if (entries_.isEmpty())
        return QStringLiteral("-");
    QStringList pieces;
    for (const auto& entry : entries_)
        pieces << entry.first + QLatin1Char(':') + QString::number(entry.second);
    return pieces.join(QLatin1Char(','));
}

// clock_ is declared before windowStartedAt_ in the class, so it is set by the time the window
// start is read from it.
ServiceConnectionHealth::ServiceConnectionHealth()
    : clock_(di<ToolsClock>())
    , windowStartedAt_(clock_->now()) {}

// The timer callback captures this, so it must not outlive the object.
ServiceConnectionHealth::~ServiceConnectionHealth() {
    if (summaryTimer_)
        summaryTimer_->cancel();
}

// Can be called again: the old timer is cancelled first, so two timers do not log side by side.
// Only the window start moves; counts marked before this call stay and appear in the first
// summary.
void ServiceConnectionHealth::init() {
    if (summaryTimer_)
        summaryTimer_->cancel();
    windowStartedAt_ = clock_->now();
    summaryTimer_ = clock_->periodic(summaryPeriod, nullptr, [this] { logWindowSummary(); });
    logI(QStringLiteral("Мониторинг подключения запущен периодМинут[%1]")
             .arg(std::chrono::duration_cast<std::chrono::minutes>(summaryPeriod).count()));
}

void ServiceConnectionHealth::markRabbitConnected() {
    isRabbitConnectedNow_ = true;
    ++rabbitConnects_;
    lastRabbitConnectedAt_ = clock_->now();
}

void ServiceConnectionHealth::markRabbitDisconnected() {
    isRabbitConnectedNow_ = false;
    ++rabbitDisconnects_;
    lastRabbitDisconnectedAt_ = clock_->now();
}

// Leaves the connected flag as it is; only the connect and disconnect marks change it.
void ServiceConnectionHealth::markRabbitError(const QString& error) {
    ++rabbitErrors_;
    lastRabbitErrorAt_ = clock_->now();
    logE(QStringLiteral("Мониторинг подключения: ошибка Rabbit [") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markRabbitMessageReceived() {
    ++rabbitMessages_;
}

void ServiceConnectionHealth::markRabbitIgnored(const QString& reason) {
    ignoredByReason_.add(reason);
}

void ServiceConnectionHealth::markRabbitDecodeError(const QString& error) {
    ++rabbitDecodeErrors_;
    logE(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [") + error + QLatin1Char(']'));
}

// The last-update time is the moment of this call, not createdAt, which serves only the log line;
// without it the update is still counted.
void ServiceConnectionHealth::markContextUpdated(const std::optional<QDateTime>& createdAt) {
    ++contextUpdates_;
    lastContextUpdatedAt_ = clock_->now();
    if (createdAt)
        logI(QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[") +
             LoggerTools::timeText(createdAt) + QLatin1Char(']'));
}

void ServiceConnectionHealth::markSubscribeSuccess(const QString& source) {
    ++subscribeSuccesses_;
    lastSubscribeSuccessAt_ = clock_->now();
    subscribeSuccessBySource_.add(source);
}

void ServiceConnectionHealth::markSubscribeError(const QString& error, const QString& source) {
    ++subscribeErrors_;
    lastSubscribeErrorAt_ = clock_->now();
    subscribeErrorsBySource_.add(source);
    logE(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[") + source +
         QStringLiteral("] ошибка[") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markPingSuccess() {
    ++pingSuccesses_;
}

// Without a text the failure is counted but gets no log line of its own.
void ServiceConnectionHealth::markPingError(const std::optional<QString>& error) {
    ++pingErrors_;
    if (error)
        logE(QStringLiteral("Мониторинг подключения: ошибка ping [") + *error + QLatin1Char(']'));
}

void ServiceConnectionHealth::logWindowSummary() {
    // Whole minutes, cut down: a window of 29 min 59 s is 1799000 ms and prints 29.
    const qint64 minutes = windowStartedAt_.msecsTo(clock_->now()) / 60000;
    // Joining with + leaves free text untouched; in a chain of arg() calls a %1 inside a reason or
    // source would be taken as a placeholder.
    const QString line =
        QStringLiteral("Сводка состояния подключения окноМинут[") + QString::number(minutes) +
        QStringLiteral("] rabbitПодключенСейчас[") + LoggerTools::boolText(isRabbitConnectedNow_) +
        QStringLiteral("] rabbitПодключения[") + QString::number(rabbitConnects_) +
        QStringLiteral("] rabbitОтключения[") + QString::number(rabbitDisconnects_) +
        QStringLiteral("] rabbitОшибки[") + QString::number(rabbitErrors_) +
        QStringLiteral("] rabbitСообщения[") + QString::number(rabbitMessages_) +
        QStringLiteral("] обновленияКонтекста[") + QString::number(contextUpdates_) +
        QStringLiteral("] ошибкиДекодированияRabbit[") + QString::number(rabbitDecodeErrors_) +
        QStringLiteral("] subscribeУспех[") + QString::number(subscribeSuccesses_) +
        QStringLiteral("] subscribeОшибки[") + QString::number(subscribeErrors_) +
        QStringLiteral("] pingУспех[") + QString::number(pingSuccesses_) + QStringLiteral("] pingОшибки[") +
        QString::number(pingErrors_) + QStringLiteral("] игнорыПоПричинам[") + ignoredByReason_.toString() +
        QStringLiteral("] subscribeУспехПоИсточнику[") + subscribeSuccessBySource_.toString() +
        QStringLiteral("] subscribeОшибкиПоИсточнику[") + subscribeErrorsBySource_.toString() +
        QStringLiteral("] последнееПодключениеRabbit[") + LoggerTools::timeText(lastRabbitConnectedAt_) +
        QStringLiteral("] последнееОтключениеRabbit[") + LoggerTools::timeText(lastRabbitDisconnectedAt_) +
        QStringLiteral("] последняяОшибкаRabbit[") + LoggerTools::timeText(lastRabbitErrorAt_) +
        QStringLiteral("] последнееОбновлениеКонтекста[") + LoggerTools::timeText(lastContextUpdatedAt_) +
        QStringLiteral("] последнийУспехSubscribe[") + LoggerTools::timeText(lastSubscribeSuccessAt_) +
        QStringLiteral("] последняяОшибкаSubscribe[") + LoggerTools::timeText(lastSubscribeErrorAt_) +
        QLatin1Char(']');
    logI(line);
    // Must follow the building of the line, since it zeroes the counters printed there.
    resetWindow();
}

// The timer is dropped before the last summary, so the partial window is not followed by further
// periodic lines.
void ServiceConnectionHealth::onDispose() {
    if (summaryTimer_) {
        summaryTimer_->cancel();
        summaryTimer_.reset();
    }
    logWindowSummary();
}

// A new counter must be zeroed here too, or its total would run on across windows.
void ServiceConnectionHealth::resetWindow() {
    windowStartedAt_ = clock_->now();
    rabbitConnects_ = rabbitDisconnects_ = rabbitErrors_ = rabbitMessages_ = contextUpdates_ = 0;
    rabbitDecodeErrors_ = subscribeSuccesses_ = subscribeErrors_ = pingSuccesses_ = pingErrors_ = 0;
    ignoredByReason_.clear();
    subscribeSuccessBySource_.clear();
    subscribeErrorsBySource_.clear();
}
