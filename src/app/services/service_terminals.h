#pragma once

#include "app/models/connect.h"
#include "app/models/tasks.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// Keeps the display attached to its POS terminal through the terminals service: registration
// (connect), the subscription cycle with its renewal timer, ping tasks, and one full reconnect
// (connect, broker, subscribe) at a time.
class ServiceTerminals {
public:
    static constexpr const char* keyStorage = "ServiceTerminals.keyStorage";
    static constexpr const char* keyTerminalId = "ServiceTerminals.keyTerminalId";
    static constexpr const char* componentKey = "guest-screen-app";

    ServiceTerminals();
    ~ServiceTerminals();

    // Restores the stored connect answer and the terminal identifier (made once per installation).
    void init();
    // Holds, logs (without the broker password and the settings PIN) and persists the answer.
    void setData(const std::optional<ConnectResponse>& data);

    QCoro::Task<ConnectResponse> sendConnect(bool isShowDefaultErrors = true,
                                             bool withProgressDialog = false);
    // Nothing when unpaired; fails with FailedSubscribeError or the request's error.
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(bool isShowDefaultErrors = true,
                                                           bool restartTimerOnSuccess = true,
                                                           QString source = QStringLiteral("ручной"),
                                                           bool withProgressDialog = false);
    void startSubscriptionTimer();
    // Never fails.
    QCoro::Task<> sendPing();
    // Single-flight: a second caller awaits the running one.
    QCoro::Task<> reconnectFull(QString source);
    bool isReconnectInFlight() const;
    void updateConfig(const TerminalConfigData& data);
    void updateSubscribedAt();
    QString getSettingsPin() const;
    bool isOperational() const;
    void clear();
    void onDispose();

    const QString& terminalId() const { return terminalId_; }
    const std::optional<ConnectResponse>& connectData() const { return connectData_; }
    std::optional<QDateTime> lastSubscribedAt() const { return lastSubscribedAt_; }

private:
    struct State;

    QString terminalId_;
    std::optional<ConnectResponse> connectData_;
    std::optional<QDateTime> lastSubscribedAt_;
    std::unique_ptr<State> state_;
};
