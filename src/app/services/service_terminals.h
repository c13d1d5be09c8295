#pragma once

#include "app/models/connect.h"
#include "app/models/payload.h"
#include "app/models/tasks.h"
#include "app/services/broker_intake.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// How a request of the session shows itself: the request framework's default error alerts, and
// the progress overlay while it runs.
struct RequestLook {
    bool isShowDefaultErrors = true;
    bool withProgressDialog = false;
};

struct SubscribeOptions {
    bool isShowDefaultErrors = true;
    // A success (re)arms the 60 s tick; the tick itself re-arms after its own run.
    bool restartTimerOnSuccess = true;
    // Who asked, for the log lines and the health counters.
    QString source = QStringLiteral("ручной");
    bool withProgressDialog = false;
};

// What a pairing code led to.
struct PayloadLookup {
    enum class Outcome {
        found,       // the payload is in `payload`
        unknownCode, // the payloads service does not know the code
        failed,      // no token, or the request failed (already shown or logged)
        abandoned,   // the screen that asked no longer waits
    };
    Outcome outcome = Outcome::failed;
    std::optional<RootPayload> payload;
};

// Keeps the display attached to its POS terminal through the terminals service: pairing and
// unpairing, registration (connect), the start-up connection, the subscription cycle with its
// renewal timer, ping tasks, and one full reconnect (connect, broker, subscribe) at a time. It
// drives the broker intake and is the session that intake reports to.
class ServiceTerminals : public std::enable_shared_from_this<ServiceTerminals> {
public:
    static constexpr const char* keyStorage = "ServiceTerminals.keyStorage";
    static constexpr const char* keyTerminalId = "ServiceTerminals.keyTerminalId";
    static constexpr const char* componentKey = "guest-screen-app";

    static constexpr std::chrono::seconds subscriptionTick{60};
    static constexpr std::chrono::seconds retryAfterFailedTick{300};
    static constexpr std::chrono::minutes errorAlertAfter{60};
    static constexpr int64_t defaultSessionTimeoutMinutes = 240;

    // Whether the screen that started a flow still waits for it; a flow stops quietly when not.
    using IsStillWanted = std::function<bool()>;

    // Installs itself as the intake's session for its lifetime.
    explicit ServiceTerminals(std::shared_ptr<BrokerIntake> intake);
    ~ServiceTerminals();
    ServiceTerminals(const ServiceTerminals&) = delete;
    ServiceTerminals& operator=(const ServiceTerminals&) = delete;

    // Restores the stored connect answer and the terminal identifier (made once per installation).
    void init();
    // Holds, logs (without the broker password and the settings PIN) and persists the answer.
    void setData(const std::optional<ConnectResponse>& data);

    // Registers the display and starts the broker intake with the answer's broker parameters.
    QCoro::Task<ConnectResponse> sendConnect(RequestLook look = {});
    // Nothing when unpaired; fails with FailedSubscribeError or the request's error.
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(SubscribeOptions options = {});

    // The pairing code the POS plugin shows: a token first when none is held (a failure is logged
    // and reported), then the payload the code names, with the progress overlay and the default
    // error alerts, except for an unknown code.
    QCoro::Task<PayloadLookup> findPayloadByCode(QString code, IsStillWanted isStillWanted);
    // Pairs with the payload the staff confirmed: keeps it, registers (with the progress overlay
    // and the default error alerts) and starts the subscription without waiting for it. Fails with
    // the connect's error; the payload stays kept. False when the screen stopped waiting after the
    // connect, and then nothing is subscribed.
    QCoro::Task<bool> pairWithPayload(RootPayload payload, IsStillWanted isStillWanted);
    // The start-up connection of a paired display: a token when none is held, connect, subscribe.
    // A failed step is logged and reported; nothing more happens when the link delivers contexts
    // anyway (the subscription timer is restarted) or the screen stopped waiting. Otherwise the
    // failure's text comes back for the retry alert.
    QCoro::Task<std::optional<QString>> connectAtStart(IsStillWanted isStillWanted);
    // True when the link already delivers contexts; then the subscription timer is restarted.
    bool skipStartupErrorIfOperational();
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

    // What the broker intake may ask of and tell this session; installed in the session's own
    // intake at construction.
    BrokerIntake::Session brokerSession();

    // Renewal threshold in minutes: 0.75 of the session timeout, halves rounded away from zero.
    static int64_t thresholdMinutes(std::optional<int64_t> sessionTimeoutMinutes);
    // The error text a task carries in its "result": a text as is, an object's "message".
    static std::optional<QString> taskErrorText(const std::optional<nlohmann::ordered_json>& result);

    const QString& terminalId() const { return terminalId_; }
    const std::optional<ConnectResponse>& connectData() const { return connectData_; }
    std::optional<QDateTime> lastSubscribedAt() const { return lastSubscribedAt_; }
    std::optional<QDateTime> firstTimerErrorAt() const;
    std::optional<QString> lastPingTaskId() const;
    bool isErrorPopupShown() const;

private:
    struct State;

    QList<Attribute> buildAttributes(const QString& deviceName) const;
    // Throws PairingForgottenError when the display was unpaired since `epoch` was read.
    void ensureSamePairing(quint64 epoch) const;
    // A token when none is held. False when the screen stopped waiting (then nothing is logged) or
    // the token could not be had (logged and reported, the error in `failure`).
    QCoro::Task<bool> ensureToken(IsStillWanted isStillWanted, std::exception_ptr& failure);
    // Logs and reports a failed step of a flow.
    static void reportStepFailure(const QString& logText, const std::exception_ptr& error);
    QCoro::Task<> reconnectFullImpl(QString source);
    QCoro::Task<> judgePingTask(TaskResponse task, QString source);
    void handleSubscriptionTimerError(const QString& errorText);
    void showSubscriptionErrorPopup(const QString& errorText);
    void armTimer(std::chrono::milliseconds after);
    void cancelTimer();

    QString terminalId_;
    std::optional<ConnectResponse> connectData_;
    std::optional<QDateTime> lastSubscribedAt_;
    std::shared_ptr<BrokerIntake> intake_;
    std::unique_ptr<State> state_;
};
