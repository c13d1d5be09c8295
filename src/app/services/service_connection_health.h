#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

#include "support/tools/tools_clock.h"

// Counts what happens on the terminal link and writes one summary line to the application log
// every 30 minutes, so a shipped log shows the link's health per half hour. It decides nothing:
// the terminal session and the context intake report to it.
class ServiceConnectionHealth {
public:
    static constexpr ToolsClock::Duration summaryPeriod = std::chrono::minutes(30);

    // Counts per text key, printed in the order the keys first appeared.
    class Counts {
    public:
        void add(const QString& key);
        int value(const QString& key) const;
        bool isEmpty() const { return entries_.isEmpty(); }
        void clear() { entries_.clear(); }
        // "-" when empty, else "key:count" pieces joined by ",".
        QString toString() const;

    private:
        QList<QPair<QString, int>> entries_;
    };

    // Reads the time and arms its timer through the registered ToolsClock.
    ServiceConnectionHealth();
    ~ServiceConnectionHealth();
    ServiceConnectionHealth(const ServiceConnectionHealth&) = delete;
    ServiceConnectionHealth& operator=(const ServiceConnectionHealth&) = delete;

    // Starts a fresh window and the periodic summary.
    void init();

    void markRabbitConnected();
    void markRabbitDisconnected();
    void markRabbitError(const QString& error);
    void markRabbitMessageReceived();
    void markRabbitIgnored(const QString& reason);
    void markRabbitDecodeError(const QString& error);
    void markContextUpdated(const std::optional<QDateTime>& createdAt);
    void markSubscribeSuccess(const QString& source);
    void markSubscribeError(const QString& error, const QString& source);
    void markPingSuccess();
    void markPingError(const std::optional<QString>& error = std::nullopt);

    // Logs the window's line, then starts a new window.
    void logWindowSummary();

    // Stops the timer and logs the partial window.
    void onDispose();

    bool isRabbitConnectedNow() const { return isRabbitConnectedNow_; }
    const QDateTime& windowStartedAt() const { return windowStartedAt_; }

private:
    void resetWindow();

    std::shared_ptr<ToolsClock> clock_;
    std::shared_ptr<ToolsClock::Timer> summaryTimer_;
    QDateTime windowStartedAt_;
    bool isRabbitConnectedNow_ = false;

    std::optional<QDateTime> lastRabbitConnectedAt_;
    std::optional<QDateTime> lastRabbitDisconnectedAt_;
    std::optional<QDateTime> lastRabbitErrorAt_;
    std::optional<QDateTime> lastContextUpdatedAt_;
    std::optional<QDateTime> lastSubscribeSuccessAt_;
    std::optional<QDateTime> lastSubscribeErrorAt_;

    int rabbitConnects_ = 0;
    int rabbitDisconnects_ = 0;
    int rabbitErrors_ = 0;
    int rabbitMessages_ = 0;
    int contextUpdates_ = 0;
    int rabbitDecodeErrors_ = 0;
    int subscribeSuccesses_ = 0;
    int subscribeErrors_ = 0;
    int pingSuccesses_ = 0;
    int pingErrors_ = 0;

    Counts ignoredByReason_;
    Counts subscribeSuccessBySource_;
    Counts subscribeErrorsBySource_;
};
