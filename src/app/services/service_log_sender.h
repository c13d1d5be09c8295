#pragma once

#include "support/libs/logger/log_event.h"
#include "support/libs/logger/log_output.h"
#include "support/tools/tools_clock.h"

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

// Queues every log record in memory and pushes the queue to the Loki log server every five
// minutes, labelled with the display's terminal identifier and the current order, so that support
// staff can read a display's logs remotely. Nothing is persisted.
class ServiceLogSender {
public:
    static constexpr int kMaxLogs = 1000;
    static constexpr const char* kPushPath = "/loki/api/v1/push/mobile";
    static constexpr ToolsClock::Duration kSendInterval = std::chrono::seconds(300);
    static constexpr std::chrono::seconds kMaxAge = std::chrono::hours(24);

    // One queued record; the id tells a record apart from an equal one logged later.
    struct Entry {
        std::uint64_t id;
        LogEvent event;
    };

    // While the queue holds more than kMaxLogs records, drops the oldest; then appends.
    void addLog(const LogEvent& event);
    // Arms the first push; called when the home screen starts.
    void init();
    void updateTimer();
    QCoro::Task<> sendLogs();
    void onSuccessLogSend(const std::vector<Entry>& batch);
    void onErrorLogSend(const QString& error);

    const std::deque<Entry>& logs() const { return logs_; }
    // The push body for a batch: one stream with the labels and [time in ns, message] values.
    nlohmann::ordered_json buildBody(const std::vector<Entry>& batch) const;
    nlohmann::ordered_json labels() const;

private:
    void removeOldLogs();
    int removeBefore(std::chrono::system_clock::time_point limit);

    std::deque<Entry> logs_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<ToolsClock::Timer> sendTimer_;
    QObject timerOwner_;
};

// The logging pipeline's extra output that feeds the queue.
class LogSenderOutput : public LogOutput {
public:
    void output(const OutputEvent& event) override;
};
