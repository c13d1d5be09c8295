/*
 * Queues log events in memory and pushes them to Loki in rounds, one JSON body each.
 * LogSenderOutput feeds the queue; init arms a single-shot timer, and when it fires sendLogs drops
 * entries past their age, copies the queue and posts the copy. A success removes the copied
 * entries, while a failure leaves them queued apart from those Loki reports as too old. Both
 * handlers re-arm the timer, so the next round is timed from the end of the last.
 */
#include "app/services/service_log_sender.h"

#include "app/services/service_app_context.h"
#include "app/services/service_terminals.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/plain_http.h"
#include "support/tools/tools_async.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <unordered_set>

namespace {
std::string utf8(const QString& text) {
    return text.toStdString();
}

std::string nanosecondsText(std::chrono::system_clock::time_point time) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return std::to_string(static_cast<long long>(micros) * 1000);
}

std::chrono::system_clock::time_point toTimePoint(const QDateTime& time) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}
} // namespace

void ServiceLogSender::addLog(const LogEvent& event) {
    // A long outage costs the oldest records first.
    while (static_cast<int>(logs_.size()) > kMaxLogs)
        logs_.pop_front();
    // The id tells entries apart even when time and text are equal; onSuccessLogSend removes by
    // it.
    logs_.push_back(Entry{nextId_++, event});
}

void ServiceLogSender::init() {
    updateTimer();
}

// Cancels the pending timer first, so however often this runs, at most one round is waiting.
void ServiceLogSender::updateTimer() {
    if (sendTimer_)
        sendTimer_->cancel();
    sendTimer_ =
        di<ToolsClock>()->singleShot(kSendInterval, &timerOwner_, [this] { fireAndForget(sendLogs()); });
}

// Read when the body is built, so the whole batch carries the terminal and order of that moment,
// even records logged under an earlier order. Empty context values are left out, while guest_id is
// set in any case.
nlohmann::ordered_json ServiceLogSender::labels() const {
    nlohmann::ordered_json stream = nlohmann::ordered_json::object();
    stream["guest_id"] = utf8(di<ServiceTerminals>()->terminalId());
    if (const AppContext* context = di<ServiceAppContext>()->context()) {
        if (context->terminalId && !context->terminalId->isEmpty())
            stream["context_terminalID"] = utf8(*context->terminalId);
        if (context->order) {
            if (context->order->number && !context->order->number->isEmpty())
                stream["context_orderNum"] = utf8(*context->order->number);
            if (!context->order->id.isEmpty())
                stream["context_orderId"] = utf8(context->order->id);
        }
    }
    return stream;
}

nlohmann::ordered_json ServiceLogSender::buildBody(const std::vector<Entry>& batch) const {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const Entry& entry : batch)
        values.push_back({nanosecondsText(entry.event.time), utf8(entry.event.message)});
    // One stream holds the whole batch: its labels under "stream", and under "values" a pair of
    // time text and message per entry.
    nlohmann::ordered_json stream = {{"stream", labels()}, {"values", std::move(values)}};
    return {{"streams", nlohmann::ordered_json::array({std::move(stream)})}};
}

QCoro::Task<> ServiceLogSender::sendLogs() {
    removeOldLogs();
    // A copy, because logs_ can change while the push is awaited; the success handler then removes
    // exactly these entries.
    const std::vector<Entry> batch(logs_.begin(), logs_.end());
    auto config = di<Config>();
    const QString credentials = config->lokiUser() + ":" + config->lokiPassword();
    const QMap<QString, QString> headers{
        {"Content-Type", "application/json"},
        {"X-Scope-OrgID", config->lokiTenant()},
        {"Authorization", "Basic " + QString::fromLatin1(credentials.toUtf8().toBase64())},
    };
    const QUrl url(config->lokiUrl() + QString::fromLatin1(kPushPath));
    QString failure;
    bool sent = false;
    try {
        const auto result = co_await PlainHttp::post(url, buildBody(batch), headers);
        // Any status that starts with 2 counts as accepted, such as 204.
        if (QString::number(result.statusCode).startsWith('2'))
            sent = true;
        else
            failure =
                QStringLiteral("Ошибка отправки логов код(%1) [%2]").arg(result.statusCode).arg(result.body);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (sent)
        onSuccessLogSend(batch);
    else
        onErrorLogSend(failure);
}

void ServiceLogSender::onSuccessLogSend(const std::vector<Entry>& batch) {
    std::unordered_set<std::uint64_t> sent;
    for (const Entry& entry : batch)
        sent.insert(entry.id);
    // Records added while the push was under way stay for the next one.
    std::erase_if(logs_, [&sent](const Entry& entry) { return sent.count(entry.id) > 0; });
    updateTimer();
}

void ServiceLogSender::onErrorLogSend(const QString& error) {
    logE("Ошибка при отправке логов в loki [" + error + "]");
    // Matches the text built in sendLogs, which holds both the status and the answer; changing
    // that format can stop this branch from running.
    if (error.contains("400") && error.contains("too far behind")) {
        logI("Удаляем старые логи из-за ошибки таймстемпов");
        static const QRegularExpression limitPattern("oldest acceptable timestamp is: ([0-9TZ:-]+)");
        const auto match = limitPattern.match(error);
        if (match.hasMatch()) {
            const QDateTime limit = QDateTime::fromString(match.captured(1), Qt::ISODate);
            if (limit.isValid()) {
                // Without this the next push would carry the same refused records again.
                const int removed = removeBefore(toTimePoint(limit));
                logI(QStringLiteral("Удалено %1 логов старше %2").arg(removed).arg(match.captured(1)));
            } else {
                // The whole answer, which holds the time that did not parse.
                logE("Ошибка парсинга времени из ошибки Loki: " + error);
            }
        }
    }
    updateTimer();
}

void ServiceLogSender::removeOldLogs() {
    const auto limit = toTimePoint(di<ToolsClock>()->now()) - kMaxAge;
    const int removed = removeBefore(limit);
    if (removed > 0)
        logI(QStringLiteral("Удалено старых логов: %1").arg(removed));
}

// Removes only entries strictly earlier than the limit; one exactly at the limit stays.
int ServiceLogSender::removeBefore(std::chrono::system_clock::time_point limit) {
    const auto before = logs_.size();
    std::erase_if(logs_, [limit](const Entry& entry) { return entry.event.time < limit; });
    return static_cast<int>(before - logs_.size());
}

// Events that arrive before the sender is registered are passed over, so logging works at any
// point of the start-up.
void LogSenderOutput::output(const OutputEvent& event) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceLogSender>())
        registry.get<ServiceLogSender>()->addLog(event.origin);
}
