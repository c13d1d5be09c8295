#pragma once

#include "app/models/connect.h"
#include "app/models/tasks.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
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

    static constexpr std::chrono::seconds subscriptionTick{60};
    static constexpr std::chrono::seconds retryAfterFailedTick{300};
    static constexpr std::chrono::minutes errorAlertAfter{60};
    static constexpr int64_t defaultSessionTimeoutMinutes = 240;

    // What the session needs of the broker intake; by default the registered ServiceRabbit.
    struct RabbitLink {
        std::function<QCoro::Task<>(RabbitMQConfig)> startListen;
        std::function<QCoro::Task<>()> stopListen; // may be left empty
        std::function<void()> prepareForFullReconnect;
        std::function<bool()> isConnected;
    };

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
    // (Re)arms the 60 s tick; at most one subscription timer is pending.
    void startSubscriptionTimer();
    // One tick of the subscription cycle; also what the error alert's repeat button runs.
    QCoro::Task<> onSubscriptionTimerFire();
    // Never fails.
    QCoro::Task<> sendPing();
    // Single-flight: a second caller awaits the running one.
    QCoro::Task<> reconnectFull(QString source);
    bool isReconnectInFlight() const;
    // Remote settings from the broker; held in memory only.
    void updateConfig(const TerminalConfigData& data);
    void updateSubscribedAt();
    QString getSettingsPin() const;
    bool isOperational() const;
    void clear();
    // Forgets the pairing and everything that follows from it: the payload and the connect answer
    // go, the subscription timer and the broker link stop, the order leaves the screen, and
    // `EventPairingCleared` tells the views.
    void unpair();
    void onDispose();

    // Renewal threshold in minutes: 0.75 of the session timeout, halves rounded away from zero.
    static int64_t thresholdMinutes(std::optional<int64_t> sessionTimeoutMinutes);
    // The error text a task carries in its "result": a text as is, an object's "message".
    static std::optional<QString> taskErrorText(const std::optional<nlohmann::ordered_json>& result);

    // Replaces the broker intake the session talks to (tests).
    void setRabbitLink(RabbitLink link);

    const QString& terminalId() const { return terminalId_; }
    const std::optional<ConnectResponse>& connectData() const { return connectData_; }
    std::optional<QDateTime> lastSubscribedAt() const { return lastSubscribedAt_; }
    std::optional<QDateTime> firstTimerErrorAt() const;
    std::optional<QString> lastPingTaskId() const;
    bool isErrorPopupShown() const;

private:
    struct State;

    QList<Attribute> buildAttributes(const QString& deviceName) const;
    QCoro::Task<> reconnectFullImpl(QString source);
    QCoro::Task<> judgePingTask(TaskResponse task, QString source);
    void handleSubscriptionTimerError(const QString& errorText);
    void showSubscriptionErrorPopup(const QString& errorText);
    void armTimer(std::chrono::milliseconds after);
    void cancelTimer();

    QString terminalId_;
    std::optional<ConnectResponse> connectData_;
    std::optional<QDateTime> lastSubscribedAt_;
    std::unique_ptr<State> state_;
};
