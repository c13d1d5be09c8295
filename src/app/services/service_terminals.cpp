/*
 * Keeps a paired display supplied with order context. A connect request yields an answer that is
 * stored and whose broker parameters start the broker intake; a subscribe task sent to the plugin
 * named in the kept payload then brings the current context. A timer cycle pings, subscribes again
 * once the last context has grown too old, and turns lasting failures into a retry alert, while a
 * full reconnect repeats connect and subscribe for whoever asks. Requests carry the terminal
 * identifier that init() loads, so init() has to run before them. An unpairing counter shared by
 * the coroutines ends work begun for an earlier pairing.
 */
#include "app/services/service_terminals.h"

#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/api/terminals_rest_client.h"
#include "app/models/app_context.h"
#include "app/models/errors.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/completion.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QElapsedTimer>
#include <QUuid>
#include <cmath>

namespace {

QString isoOrNull(const std::optional<QDateTime>& time) {
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

// Reduces a caught exception to the text that LogError gives it, which the health status and the
// retry alert then both show.
QString pairingErrorText(const std::exception_ptr& error) {
    return LogError(error).text();
}

// Checks the errors in the same order as throwOutcome, so the logged text and the exception thrown
// for one answer describe the same error. Gives "null" when the details carry none.
template <typename T> QString outcomeText(const ResponseDetails<T>& details) {
    if (details.exception)
        return details.exception->toString();
    if (details.errorNetwork)
        return details.errorNetwork->text();
    if (details.errorInternal)
        return details.errorInternal->text();
    return QStringLiteral("null");
}

// A kept exception is rethrown as it was, so callers can still catch it by its own type; an error
// that holds text alone becomes an ApiUnknownError.
[[noreturn]] void rethrowError(const AnyError& error) {
    if (error.exception())
        std::rethrow_exception(error.exception());
    throw ApiUnknownError(error.text());
}

// The failure a caller sees for a failed request: the API error, else the network error, else the
// internal one, else an unknown error with the fallback text.
template <typename T>
[[noreturn]] void throwOutcome(const ResponseDetails<T>& details, const QString& fallback) {
    if (details.exception)
        throw *details.exception;
    if (details.errorNetwork)
        rethrowError(*details.errorNetwork);
    if (details.errorInternal)
        rethrowError(*details.errorInternal);
    throw ApiUnknownError(fallback);
}

// Sends one call and returns its outcome as details, which callers test with `isError || !data`.
// Without a look given, default error alerts are off, as the background pings need. The
// coroutine's frame holds the request until send() has finished.
template <typename T>
QCoro::Task<ResponseDetails<T>> sendRequest(QCoro::Task<T> call,
                                            RequestLook look = {.isShowDefaultErrors = false}) {
    auto request = std::make_shared<Request<T>>(std::move(call), true, look.isShowDefaultErrors);
    if (look.withProgressDialog)
        request->withProgressDialog();
    co_return co_await request->send();
}

// The connect answer for a log line: the broker password and the settings PIN left out.
QString redactedJson(const ConnectResponse& data) {
    // Works on a copy of the answer's JSON, so the stored answer keeps its fields. Each section is
    // checked before it is indexed, because operator[] on a mutable JSON object would insert a
    // missing key as null and the log would then show a section that the answer never had.
    nlohmann::ordered_json json = data.toJson();
    if (json.contains("rabbit_mq_config") && json["rabbit_mq_config"].is_object())
        json["rabbit_mq_config"].erase("password");
    // The settings may be absent or null inside the config, and erasing a key from a null value
    // throws; hence the object check at each level.
    if (json.contains("config") && json["config"].is_object() && json["config"].contains("data") &&
        json["config"]["data"].is_object())
        json["config"]["data"].erase("settings_pin");
    return QString::fromStdString(JsonExact::dump(json));
}

// Fallback for a failed request that carries no error of its own; connect, subscribe and ping
// share it.
const QString failedConnectText = QStringLiteral("Failed terminals connect");

} // namespace

// What the subscription cycle, the pings and the reconnects remember between their steps. It lives
// in memory alone, so a restart begins with no error period and no ping to check.
struct ServiceTerminals::State {
    // Owner of the armed timers, so none outlives the service.
    QObject lifetime;
    // At most one tick is armed: armTimer cancels the previous timer before it fills this slot.
    std::shared_ptr<ToolsClock::Timer> subscriptionTimer;
    // Start of the current run of failed ticks, empty while there is none. Later failures leave it
    // as it is, so the time until the alert counts from the first one.
    std::optional<QDateTime> firstTimerErrorAt;
    // Keeps a second retry alert from opening over the first.
    bool isErrorPopupShown = false;
    // The ping posted last. The next ping reads this task again first, so a failure that came
    // after the post was answered is still noticed.
    std::optional<QString> lastPingTaskId;
    // The running full reconnect; later callers wait for its end.
    std::optional<Completion<>> reconnectInFlight;
    // Bumped by every unpairing: a step that began under an older pairing stops at its next wait
    // instead of registering, subscribing or starting a broker link for a forgotten pairing.
    quint64 pairingEpoch = 0;
};

// The session's callbacks read state_, so it is created in the initialiser list, before the intake
// is given anything to call.
ServiceTerminals::ServiceTerminals(std::shared_ptr<BrokerIntake> intake)
    : intake_(std::move(intake))
    , state_(std::make_unique<State>()) {
    intake_->attachSession(brokerSession());
}

ServiceTerminals::~ServiceTerminals() {
    // The intake may outlive this session; it must not call into a gone one.
    intake_->attachSession({});
}

// The callbacks hold a plain `this`, which is why the destructor replaces the session with an
// empty one. An accepted broker context goes to updateSubscribedAt and so counts like a subscribe:
// while contexts keep arriving, the ticks find the subscription fresh and send none.
BrokerIntake::Session ServiceTerminals::brokerSession() {
    BrokerIntake::Session session;
    session.terminalId = [this] { return terminalId_; };
    session.isReconnectInFlight = [this] { return isReconnectInFlight(); };
    session.reconnectFull = [this](QString source) { return reconnectFull(std::move(source)); };
    session.configReceived = [this](const TerminalConfigData& data) { updateConfig(data); };
    session.contextAccepted = [this] { updateSubscribedAt(); };
    return session;
}

std::optional<QDateTime> ServiceTerminals::firstTimerErrorAt() const {
    return state_->firstTimerErrorAt;
}
std::optional<QString> ServiceTerminals::lastPingTaskId() const {
    return state_->lastPingTaskId;
}
bool ServiceTerminals::isErrorPopupShown() const {
    return state_->isErrorPopupShown;
}

// Restores what outlives a restart: the last connect answer and the display's own identifier.
void ServiceTerminals::init() {
    auto storage = di<ToolsStorage>();
    if (const auto stored = storage->getStringNullable(keyStorage)) {
        try {
            connectData_ = ConnectResponse::fromJson(JsonExact::parse(stored->toStdString()));
        } catch (const std::exception& error) {
            // Only a damaged store gets here: the text stays for inspection and the display counts as
            // unregistered until the next connect replaces it.
            logE(QStringLiteral("Не удалось прочитать сохраненный ответ connect"), LogError(error));
        }
    }
    // An empty identifier counts as none: a new one is made once and stored at once, so later
    // starts use the same. clear() does not touch its key, so the display keeps its identity
    // through an unpairing and the next pairing.
    terminalId_ = storage->getString(keyTerminalId);
    if (terminalId_.isEmpty()) {
        terminalId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->putString(keyTerminalId, terminalId_);
    }
}

// Changes the memory and the store together: an answer is written under its key, null removes the
// key. The next init() therefore finds what was set last, or nothing after an unpairing.
void ServiceTerminals::setData(const std::optional<ConnectResponse>& data) {
    logI("Вызван " + (data ? redactedJson(*data) : QStringLiteral("null")));
    connectData_ = data;
    auto storage = di<ToolsStorage>();
    if (data)
        storage->putString(keyStorage, QString::fromStdString(data->toJsonString()));
    else
        storage->remove(keyStorage);
}

// Describes the display for the connect request. The restaurant and terminal attributes come from
// the kept payload and are left out while there is none, which is why pairWithPayload stores the
// payload before it connects.
QList<Attribute> ServiceTerminals::buildAttributes(const QString& deviceName) const {
    QList<Attribute> attributes;
    // An empty value is skipped, so an attribute that is sent has content.
    auto add = [&attributes](const char* key, const QString& value) {
        if (!value.isEmpty())
            attributes.append(Attribute(QString::fromLatin1(key), value));
    };
    add("Device.os", QStringLiteral("windows"));
    add("Device.name", deviceName);
    // No version source exists in this build, so the version attribute cannot be sent.
    logE(QStringLiteral("Connect: не удалось прочитать версию приложения"),
         LogError(QStringLiteral("application version source is not initialised")));
    logI(QStringLiteral("Connect: версия приложения недоступна, атрибут App.*.Version пропущен"));
    add("Device.DeviceGuid", terminalId_);
    if (const auto& payload = di<ServicePayloads>()->data()) {
        const TerminalInfo& info = payload->payload.terminalInfo;
        add("Iiko.Restaurant.Address", info.restaurant.address);
        add("Iiko.Restaurant.CompanyName", info.restaurant.companyName);
        add("Iiko.Restaurant.Name", info.restaurant.name);
        add("Iiko.Terminal.Name", info.terminal.name);
        add("Iiko.Terminal.Group.Id", info.terminalGroup.id);
        add("Iiko.Terminal.Group.Name", info.terminalGroup.name);
    }
    return attributes;
}

// Compares the counter taken at the start of an operation with the current one. If a coroutine
// noted 3 and unpair() ran while it was suspended, the counter is 4 and PairingForgottenError ends
// the coroutine. It belongs after each wait whose result would otherwise be applied to a forgotten
// pairing.
void ServiceTerminals::ensureSamePairing(quint64 epoch) const {
    if (state_->pairingEpoch != epoch)
        throw PairingForgottenError();
}

// Registers the display and brings up the broker link; it returns when both are done. A broker
// that does not start fails the whole call just as a refused connect does, so callers handle one
// failure for both steps.
QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(RequestLook look) {
    // Taken before the first wait; read later, it could already be the counter of the next
    // pairing, and the checks below would then pass.
    const quint64 epoch = state_->pairingEpoch;
    const QString deviceName = co_await di<ServiceDevice>()->getDeviceName();
    ensureSamePairing(epoch);
    ConnectData body;
    body.attributes = buildAttributes(deviceName);
    const auto details = co_await sendRequest(
        di<TerminalsRestClient>()->sendConnect(QString::fromLatin1(componentKey), body, terminalId_), look);
    // The answer of a forgotten pairing is neither kept nor listened to.
    ensureSamePairing(epoch);
    if (details.isError || !details.data)
        throwOutcome(details, failedConnectText);
    const ConnectResponse answer = *details.data;
    // Kept before the broker starts: configuration updates from the broker are merged into this
    // answer and dropped without it, and a timer tick does nothing while it is missing. If the
    // broker then fails to start, the answer stays.
    setData(answer);
    try {
        co_await intake_->startListen(answer.rabbitMqConfig);
    } catch (...) {
        // Unpairing stops the link, which ends its start with a failure: that is no failure to
        // report or retry.
        ensureSamePairing(epoch);
        throw;
    }
    ensureSamePairing(epoch);
    co_return answer;
}

// Picks the most readable text out of a task result. A string is taken as it is,
// {"message":"busy"} gives busy, a message that is no string is dumped as JSON, and an object
// without a message is dumped whole. No result, a null result and {"message":null} all give
// nothing.
std::optional<QString> ServiceTerminals::taskErrorText(const std::optional<nlohmann::ordered_json>& result) {
    if (!result || result->is_null())
        return std::nullopt;
    if (result->is_string())
        return QString::fromStdString(result->get<std::string>());
    if (result->is_object() && result->contains("message")) {
        const auto& message = (*result)["message"];
        if (message.is_null())
            return std::nullopt;
        if (message.is_string())
            return QString::fromStdString(message.get<std::string>());
        return QString::fromStdString(JsonExact::dump(message));
    }
    return QString::fromStdString(JsonExact::dump(*result));
}

// Asks the plugin for the current context with a task and applies what comes back. A failed
// request or a task that did not complete marks the connection health and throws; a missing
// payload marks the health too but returns nothing, so the timer tick does not take it for a
// failure.
QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(SubscribeOptions options) {
    // Refers into `options`, which is passed by value and so lives in the coroutine's frame across
    // the waits below.
    const QString& source = options.source;
    const quint64 epoch = state_->pairingEpoch;
    const QString deviceName = co_await di<ServiceDevice>()->getDeviceName();
    ensureSamePairing(epoch);
    auto health = di<ServiceConnectionHealth>();
    const auto& payload = di<ServicePayloads>()->data();
    if (!payload) {
        logE("sendSubscribe[" + source + "] пропущен: pluginConnectionData == null");
        health->markSubscribeError(QStringLiteral("pluginConnectionData == null"), source);
        co_return std::nullopt;
    }
    // Copied before the request is awaited, because unpair() can clear the kept payload meanwhile
    // and these fields are needed to address the plugin.
    const Connection plugin = payload->payload.connection;
    QElapsedTimer elapsed;
    elapsed.start();
    logI("sendSubscribe[" + source + "] старт terminalIdПлагина[" + plugin.terminalId +
         "] componentПлагина[" + plugin.componentName + "] terminalIdЛокальный[" + terminalId_ + "]");

    // Two terminals are involved: the task's payload names this display, while sendTask below is
    // addressed to the plugin's component and terminal.
    TaskData task;
    task.method = QStringLiteral("guest_screen_subscribe");
    task.relativeExpiration = 60;
    task.payload.terminalId = terminalId_;
    task.payload.deviceName = deviceName;
    task.payload.componentKey = QString::fromLatin1(componentKey);
    const auto details = co_await sendRequest(
        di<TerminalsRestClient>()->sendTask(plugin.componentName, task, plugin.terminalId, true),
        {.isShowDefaultErrors = options.isShowDefaultErrors,
         .withProgressDialog = options.withProgressDialog});
    const qint64 elapsedMs = elapsed.elapsed();
    // The context of a forgotten pairing is not shown, and its outcome counts for nothing.
    ensureSamePairing(epoch);

    if (details.isError || !details.data) {
        const QString outcome = outcomeText(details);
        logE("sendSubscribe[" + source + "] ошибка запроса elapsedMs[" + QString::number(elapsedMs) +
             "] details[" + outcome + "]");
        health->markSubscribeError(outcome, source);
        throwOutcome(details, failedConnectText);
    }

    const TaskResponse response = *details.data;
    logI("sendSubscribe[" + source + "] ответ status[" + QString::number(response.status) + "] elapsedMs[" +
         QString::number(elapsedMs) + "]");
    // An answered request is not yet a subscription: the task itself has to be completed. Any
    // other status throws FailedSubscribeError with the text found in the result, if there is one.
    if (response.status != TaskResponse::statusCompleted) {
        const std::optional<QString> message = taskErrorText(response.result);
        const QString resultText = message.value_or(QStringLiteral("null"));
        logE("sendSubscribe[" + source + "] завершился неуспешно по статусу status[" +
             QString::number(response.status) + "] result[" + resultText + "]");
        health->markSubscribeError(
            "status[" + QString::number(response.status) + "] result[" + resultText + "]", source);
        throw FailedSubscribeError(message);
    }

    // A completed task ends the run of failed ticks and renews the freshness time even when it
    // brings no context.
    state_->firstTimerErrorAt.reset();
    health->markSubscribeSuccess(source);
    updateSubscribedAt();
    // The timer's own tick switches this off because it arms the next tick itself when it ends;
    // for other callers the full interval begins again here.
    if (options.restartTimerOnSuccess)
        startSubscriptionTimer();
    // Without a result the context on display stays as it was.
    if (response.result && !response.result->is_null()) {
        AppContext context = AppContext::fromJson(*response.result);
        // The values for the log are read out first, since the context is moved into its service
        // below.
        const QString contextTerminal = context.terminalId.value_or(QStringLiteral("null"));
        const QString screen = context.currentIikoScreen.value_or(QStringLiteral("null"));
        const QString opened = context.orderOpened
                                   ? (*context.orderOpened ? QStringLiteral("true") : QStringLiteral("false"))
                                   : QStringLiteral("null");
        di<ServiceAppContext>()->setContext(std::move(context));
        logI("sendSubscribe[" + source + "] контекст применен terminalIdКонтекста[" + contextTerminal +
             "] currentIikoScreen[" + screen + "] orderOpened[" + opened + "]");
    }
    co_return response;
}

// ---- pairing and the start-up connection

void ServiceTerminals::reportStepFailure(const QString& logText, const std::exception_ptr& error) {
    const LogError logError(error);
    logE(logText, logError);
    // The reporter is optional: where none is registered, the failure is logged and nothing more.
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ErrorReporter>())
        registry.get<ErrorReporter>()->captureException(logError);
}

// Returns true at once when a token exists, otherwise requests one. False with `failure` empty
// means that the caller's wish ended during the wait. An error is stored in `failure` in either
// case, but is logged and reported only if the caller still wants the result. `failure` refers to
// a variable of the awaiting caller, which has to outlive this coroutine.
QCoro::Task<bool> ServiceTerminals::ensureToken(IsStillWanted isStillWanted, std::exception_ptr& failure) {
    auto auth = di<ServiceAuth>();
    if (auth->isContainsToken())
        co_return true;
    try {
        co_await auth->getNewToken(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isStillWanted())
        co_return false;
    if (failure) {
        reportStepFailure(QStringLiteral("Failed get new token"), failure);
        co_return false;
    }
    co_return true;
}

// Looks up the payload behind a typed code without keeping it; pairWithPayload does that. The
// outcome separates an unknown code from a failure and from a lookup that nobody waits for any
// more.
QCoro::Task<PayloadLookup> ServiceTerminals::findPayloadByCode(QString code, IsStillWanted isStillWanted) {
    std::exception_ptr tokenFailure;
    if (!co_await ensureToken(isStillWanted, tokenFailure))
        co_return PayloadLookup{
            tokenFailure ? PayloadLookup::Outcome::failed : PayloadLookup::Outcome::abandoned, std::nullopt};

    auto request =
        std::make_shared<Request<RootPayload>>(di<PayloadsRestClient>()->getPayload(code), false, true);
    request->withProgressDialog();
    // An unknown code is the staff's typing, not a failure: no alert, the screen says so.
    bool isUnknownCode = false;
    // The handler is bound to status 404 and writes to a local variable, which is still alive
    // because send() is awaited in this same frame.
    request->onErrorApi([&isUnknownCode](const RequestException&) { isUnknownCode = true; }, 404);
    const auto details = co_await request->send();
    PayloadLookup lookup;
    // Checked first, as a 404 is an error of the request too and would otherwise look like any
    // other failure. If neither branch applies, the lookup keeps its default outcome.
    if (isUnknownCode) {
        lookup.outcome = PayloadLookup::Outcome::unknownCode;
    } else if (!details.isError && details.data) {
        lookup.outcome = PayloadLookup::Outcome::found;
        lookup.payload = *details.data;
    }
    co_return lookup;
}

QCoro::Task<bool> ServiceTerminals::pairWithPayload(RootPayload payload, IsStillWanted isStillWanted) {
    // Comes before the connect, which reads its attributes from the kept payload; the subscribe
    // later takes the plugin's address from it.
    di<ServicePayloads>()->setData(payload);
    // A failure leaves the payload kept; it goes on to the caller.
    try {
        co_await sendConnect({.isShowDefaultErrors = true, .withProgressDialog = true});
    } catch (const PairingForgottenError&) {
        logI(QStringLiteral("Сопряжение забыто во время подключения: подписка не запускается"));
        co_return false;
    }
    // The caller has gone, so no subscription is started; the payload and the finished connect
    // stay in place.
    if (!isStillWanted())
        co_return false;
    // Not awaited: the staff see the pairing's status at once, the subscription shows its own progress.
    fireAndForget([](std::shared_ptr<ServiceTerminals> self) -> QCoro::Task<> {
        // `self` is a parameter and not a capture: a coroutine keeps its parameters in its own
        // frame, while captures would vanish with the temporary lambda at the first suspension.
        // The shared pointer keeps the service alive until the subscribe ends.
        const SubscribeOptions options{.isShowDefaultErrors = true, .withProgressDialog = true};
        co_await self->sendSubscribe(options);
    }(shared_from_this()));
    co_return true;
}

// Tells whether a start-up step can be passed over because contexts already arrive. It arms the
// subscription timer in that case, since the subscribe that would have done so was skipped or has
// failed.
bool ServiceTerminals::skipStartupErrorIfOperational() {
    if (!isOperational())
        return false;
    logI(QStringLiteral("checkConfig: контекст уже обновляется, bootstrap-ошибку пропускаем"));
    startSubscriptionTimer();
    return true;
}

// Runs token, connect and subscribe in turn and returns the text for the retry alert. An empty
// result means that there is nothing to show: the steps succeeded, the link works anyway, the
// caller no longer wants it, or the pairing was forgotten.
QCoro::Task<std::optional<QString>> ServiceTerminals::connectAtStart(IsStillWanted isStillWanted) {
    if (skipStartupErrorIfOperational())
        co_return std::nullopt;
    // A failed step is logged and reported; the retry alert follows unless the link works anyway.
    const auto failedStep = [this](const QString& logText,
                                   const std::exception_ptr& error) -> std::optional<QString> {
        reportStepFailure(logText, error);
        if (skipStartupErrorIfOperational())
            return std::nullopt;
        return LogError(error).text();
    };

    // Unpaired meanwhile: the connect dialog asks for a new pairing; nothing is retried or shown.
    const auto forgotten = []() -> std::optional<QString> {
        logI(QStringLiteral("Подключение при запуске прервано: сопряжение забыто"));
        return std::nullopt;
    };
    // ensureToken does not look at the pairing counter, so it is compared by hand after that wait.
    // sendConnect and sendSubscribe check it themselves and throw.
    const quint64 epoch = state_->pairingEpoch;
    std::exception_ptr tokenFailure;
    const bool hasToken = co_await ensureToken(isStillWanted, tokenFailure);
    if (state_->pairingEpoch != epoch)
        co_return forgotten();
    if (!hasToken) {
        // A token failure has already been reported by ensureToken, so it does not go through
        // failedStep, which would report it a second time.
        if (!tokenFailure || skipStartupErrorIfOperational())
            co_return std::nullopt;
        co_return LogError(tokenFailure).text();
    }
    try {
        co_await sendConnect({.isShowDefaultErrors = false, .withProgressDialog = true});
    } catch (const PairingForgottenError&) {
        co_return forgotten();
    } catch (...) {
        co_return failedStep(QStringLiteral("Failed connect to terminals"), std::current_exception());
    }
    try {
        const SubscribeOptions options{.isShowDefaultErrors = false};
        co_await sendSubscribe(options);
    } catch (const PairingForgottenError&) {
        co_return forgotten();
    } catch (...) {
        co_return failedStep(QStringLiteral("Failed subscribe to updates"), std::current_exception());
    }
    co_return std::nullopt;
}

// ---- subscription cycle

void ServiceTerminals::cancelTimer() {
    if (state_->subscriptionTimer)
        state_->subscriptionTimer->cancel();
    state_->subscriptionTimer.reset();
}

// Replaces whatever timer is armed, so normal ticks and retries share one slot and cannot run side
// by side. `lifetime` owns the timer and goes with the service, so the captured `this` is still
// valid when it fires.
void ServiceTerminals::armTimer(std::chrono::milliseconds after) {
    cancelTimer();
    state_->subscriptionTimer = di<ToolsClock>()->singleShot(
        after, &state_->lifetime, [this] { fireAndForget(onSubscriptionTimerFire()); });
}

// Arms the next regular tick, counted from now. A tick that succeeds calls this at its end, so the
// interval lies between the end of one tick and the start of the next.
void ServiceTerminals::startSubscriptionTimer() {
    cancelTimer();
    logI("Запуск таймера подписки через [" + QString::number(subscriptionTick.count()) +
         "] сек последнееОбновление[" + isoOrNull(lastSubscribedAt_) + "]");
    armTimer(subscriptionTick);
}

// The age in minutes at which a subscription is renewed: three quarters of the session timeout, so
// that it happens before the session runs out. Halves round up: 20 gives 15, and 30 gives 22.5 and
// so 23. Without a timeout from the connect answer the default is used.
int64_t ServiceTerminals::thresholdMinutes(std::optional<int64_t> sessionTimeoutMinutes) {
    const int64_t timeout = sessionTimeoutMinutes.value_or(defaultSessionTimeoutMinutes);
    return static_cast<int64_t>(std::llround(static_cast<double>(timeout) * 0.75));
}

// One turn of the cycle: ping, subscribe again if the last context is too old, then arm the next
// turn or hand over to the error handling.
QCoro::Task<> ServiceTerminals::onSubscriptionTimerFire() {
    // No timer is armed on this path, so the cycle rests until something starts it again.
    if (!connectData_) {
        logE(QStringLiteral("_onSubscriptionTimerFire пропущен: connectData == null"));
        co_return;
    }
    const quint64 epoch = state_->pairingEpoch;
    std::exception_ptr failure;
    try {
        // sendPing logs its failures and does not pass them on, so a failed ping alone never makes
        // the tick fail. It can run a full reconnect, which renews lastSubscribedAt_ and makes the
        // subscribe below unnecessary.
        co_await sendPing();
        std::optional<int64_t> timeout;
        // Read after the ping, since a reconnect inside it may have replaced the connect answer
        // and an unpairing may have removed it.
        if (connectData_ && connectData_->config.data)
            timeout = connectData_->config.data->sessionTimeoutMinutes;
        const int64_t minutes = thresholdMinutes(timeout);
        const QDateTime threshold = di<ToolsClock>()->now().addSecs(-minutes * 60);
        logI("_onSubscriptionTimerFire таймаутСессииМинут[" + QString::number(minutes) + "] порогВремени[" +
             threshold.toString(Qt::ISODateWithMs) + "] последнееОбновление[" + isoOrNull(lastSubscribedAt_) +
             "]");
        // With a timeout of 30 minutes the age limit is 23: at 12:00 the threshold is 11:37, so an
        // update from 11:40 is still fresh and one from 11:30 leads to a subscribe. If there was
        // no update yet, it subscribes.
        if (lastSubscribedAt_ && *lastSubscribedAt_ >= threshold)
            logI(QStringLiteral("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"));
        else {
            // Named: a temporary with a destructor inside a co_await expression is not safe with
            // every compiler we build with.
            const SubscribeOptions options{.isShowDefaultErrors = false,
                                           .restartTimerOnSuccess = false,
                                           .source = QStringLiteral("таймер")};
            co_await sendSubscribe(options);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (state_->pairingEpoch != epoch) {
        // Unpaired while the tick ran: the cycle of that pairing ends here, timer and all.
        logI(QStringLiteral("_onSubscriptionTimerFire завершен: сопряжение забыто"));
        co_return;
    }
    if (!failure) {
        // Also replaces a timer that a reconnect within the ping may have armed, so one tick
        // follows and not two.
        startSubscriptionTimer();
        co_return;
    }
    const QString text = pairingErrorText(failure);
    di<ServiceConnectionHealth>()->markSubscribeError(text, QStringLiteral("исключение_колбэка_таймера"));
    logE(QStringLiteral("_onSubscriptionTimerFire завершился с ошибкой, включаем восстановление"),
         LogError(text));
    handleSubscriptionTimerError(text);
}

// Chooses between a quiet retry and the alert by the time since the first failure in a row. If the
// limit were 10 minutes and the first failure came at 12:00, a failure at 12:09 would be retried
// and one at 12:10 would raise the alert.
void ServiceTerminals::handleSubscriptionTimerError(const QString& errorText) {
    const QDateTime now = di<ToolsClock>()->now();
    if (!state_->firstTimerErrorAt)
        state_->firstTimerErrorAt = now;
    const qint64 elapsedMs = state_->firstTimerErrorAt->msecsTo(now);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(errorAlertAfter).count();
    // No timer is armed here: showSubscriptionErrorPopup decides how the cycle goes on.
    if (elapsedMs >= limit) {
        logE("Ошибка _onSubscriptionTimerFire не устранена за [" + QString::number(errorAlertAfter.count()) +
             "] минут, показываем popup");
        showSubscriptionErrorPopup(errorText);
        return;
    }
    cancelTimer();
    logI("Восстановление _onSubscriptionTimerFire: повтор через [" +
         QString::number(std::chrono::duration_cast<std::chrono::minutes>(retryAfterFailedTick).count()) +
         "] минут elapsedМинут[" + QString::number(elapsedMs / 60000) + "] лимитМинут[" +
         QString::number(errorAlertAfter.count()) + "]");
    armTimer(retryAfterFailedTick);
}

void ServiceTerminals::showSubscriptionErrorPopup(const QString& errorText) {
    if (state_->isErrorPopupShown)
        return;
    // Contexts arrive through the broker although the subscribe fails, so staff are not disturbed.
    // Clearing the first error time gives the next failure the whole waiting period again.
    if (isOperational()) {
        logI(QStringLiteral("Ошибка subscribe, но приложение уже получает контекст — popup не показываем"));
        state_->firstTimerErrorAt.reset();
        startSubscriptionTimer();
        return;
    }
    auto& registry = ServiceRegistry::instance();
    // Set before the alert is opened: if it closes within that call, the closing callback has the
    // last word and the flag does not stay set.
    state_->isErrorPopupShown = true;
    // The alert presses its repeat button after 10 s, which runs the tick again; it closes itself
    // once the link is operational.
    const bool shown = registry.isRegistered<AlertPresenter>() &&
                       registry.get<AlertPresenter>()->showRetryAlert(
                           errorText, [this] { fireAndForget(onSubscriptionTimerFire()); },
                           [this] { state_->isErrorPopupShown = false; });
    // With no alert there is no repeat button to run the tick, so a timer has to carry the cycle
    // on. The first error time is kept, so the next failure tries to show the alert again.
    if (!shown) {
        state_->isErrorPopupShown = false;
        logE(QStringLiteral("Не удалось показать popup: отсутствует контекст"));
        armTimer(retryAfterFailedTick);
    }
}

// ---- ping

QCoro::Task<> ServiceTerminals::judgePingTask(TaskResponse task, QString source) {
    // A ping task with the failed status leads to a full reconnect. Every other status counts as
    // success, also that of a task still under way; its final status is read at the next ping.
    auto health = di<ServiceConnectionHealth>();
    if (task.status == TaskResponse::statusFailed) {
        const std::optional<QString> text = taskErrorText(task.result);
        const QString raw =
            task.result ? QString::fromStdString(JsonExact::dump(*task.result)) : QStringLiteral("null");
        health->markPingError(text ? *text : raw);
        logE("guest_screen_ping неуспешен источник[" + source + "] taskId[" + task.id + "] result[" + raw +
             "]");
        // A failed reconnect ends here with a log line, so sendPing can go on and post a new ping
        // after judging the previous one.
        try {
            co_await reconnectFull(QStringLiteral("ping"));
        } catch (...) {
            logE(QStringLiteral("guest_screen_ping: переподключение не удалось"),
                 LogError(std::current_exception()));
        }
        co_return;
    }
    health->markPingSuccess();
    logI("guest_screen_ping успешен источник[" + source + "] taskId[" + task.id + "] status[" +
         QString::number(task.status) + "]");
}

// Judges the previous ping by its present status, then posts a new one and judges the answer.
// Errors are logged and go no further, so the tick that called it continues with the subscription
// check.
QCoro::Task<> ServiceTerminals::sendPing() {
    if (!connectData_) {
        logI(QStringLiteral("sendPing пропущен: connectData == null"));
        co_return;
    }
    try {
        auto client = di<TerminalsRestClient>();
        // A copy of the identifier, because a reconnect started while this task is judged resets
        // the field.
        if (const auto previous = state_->lastPingTaskId) {
            logI("sendPing проверка предыдущей задачи taskId[" + *previous + "]");
            const auto check = co_await sendRequest(client->getTask(*previous));
            if (!check.isError && check.data) {
                logI("sendPing статус предыдущей задачи taskId[" + *previous + "] status[" +
                     QString::number(check.data->status) + "]");
                co_await judgePingTask(*check.data, QStringLiteral("get"));
            } else {
                // A previous task that cannot be read does not prove a broken link, so the new
                // ping is still sent.
                logE("sendPing не удалось прочитать предыдущую задачу taskId[" + *previous + "] details[" +
                     outcomeText(check) + "]");
            }
        }
        logI("sendPing старт terminalId[" + terminalId_ + "] componentKey[" +
             QString::fromLatin1(componentKey) + "]");
        QElapsedTimer elapsed;
        elapsed.start();
        // Unlike the subscribe task, which goes to the plugin, the ping is addressed to this
        // display's own component and terminal.
        const auto posted = co_await sendRequest(
            client->sendTask(QString::fromLatin1(componentKey), TaskData::guestScreenPing(), terminalId_));
        if (posted.isError || !posted.data) {
            const QString outcome = outcomeText(posted);
            di<ServiceConnectionHealth>()->markPingError(outcome);
            logE("sendPing ошибка запроса details[" + outcome + "]");
            throwOutcome(posted, failedConnectText);
        }
        const TaskResponse task = *posted.data;
        logI("sendPing ответ taskId[" + task.id + "] status[" + QString::number(task.status) +
             "] elapsedMs[" + QString::number(elapsed.elapsed()) + "]");
        // Stored before the answer is judged: if judging leads to a successful reconnect, that
        // reconnect clears the field. Stored afterwards, the failed task would return and the next
        // ping would reconnect because of it once more.
        state_->lastPingTaskId = task.id;
        co_await judgePingTask(task, QStringLiteral("post"));
    } catch (...) {
        logE(QStringLiteral("sendPing завершился с ошибкой"), LogError(std::current_exception()));
    }
}

// ---- full reconnect

bool ServiceTerminals::isReconnectInFlight() const {
    return state_->reconnectInFlight.has_value();
}

// Lets one full reconnect run at a time. Whoever calls during it waits for its end and returns
// without learning its result.
QCoro::Task<> ServiceTerminals::reconnectFull(QString source) {
    if (state_->reconnectInFlight) {
        logI("reconnectFull[" + source + "]: ожидаем текущее переподключение");
        // Copied because the running call empties the optional before it completes; the copy
        // shares the completion's state and is still woken.
        const Completion<> running = *state_->reconnectInFlight;
        co_await running;
        co_return;
    }
    const Completion<> done;
    state_->reconnectInFlight = done;
    std::exception_ptr failure;
    try {
        co_await reconnectFullImpl(source);
    } catch (const PairingForgottenError&) {
        // Nothing is left to reconnect, so nothing failed.
        logI("reconnectFull[" + source + "] прерван: сопряжение забыто");
    } catch (...) {
        failure = std::current_exception();
    }
    // Emptied before the waiters are woken, so one that asks for another reconnect straight away
    // starts a new run and does not join the finished one.
    state_->reconnectInFlight.reset();
    // Joined callers only wait for the end; the failure goes to the one who started it.
    done.complete();
    // Rethrown after the completion, so the waiters are released when the reconnect fails too.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ServiceTerminals::reconnectFullImpl(QString source) {
    // Without a payload there is no plugin to subscribe to. The call ends normally, so the caller
    // sees no failure.
    if (!di<ServicePayloads>()->data()) {
        logE("reconnectFull[" + source + "] пропущен: pluginConnectionData == null");
        co_return;
    }
    logI("reconnectFull[" + source + "] старт: connect → rabbit → subscribe");
    // A context resync still pending is dropped first, since this run ends with a subscribe that
    // fetches the context itself.
    intake_->prepareForFullReconnect();
    try {
        co_await sendConnect({.isShowDefaultErrors = false});
    } catch (const PairingForgottenError&) {
        // Passed on without an error line, because an unpairing is no failure of the connect;
        // reconnectFull turns it into a normal end.
        throw;
    } catch (...) {
        logE("reconnectFull[" + source + "] ошибка connect", LogError(std::current_exception()));
        throw;
    }
    logI("reconnectFull[" + source + "] connect и rabbit выполнены");
    try {
        const SubscribeOptions options{.isShowDefaultErrors = false, .source = source};
        co_await sendSubscribe(options);
    } catch (const PairingForgottenError&) {
        throw;
    } catch (...) {
        logE("reconnectFull[" + source + "] ошибка subscribe", LogError(std::current_exception()));
        throw;
    }
    logI("reconnectFull[" + source + "] subscribe выполнен");
    // The ping posted before the reconnect concerns the old link: reading its failure later would
    // start another reconnect. This is reached after both steps succeeded, so a failed run leaves
    // the ping to be checked again.
    state_->lastPingTaskId.reset();
}

// ---- settings and state

void ServiceTerminals::updateConfig(const TerminalConfigData& data) {
    // The PIN guards the service dialogs: it never goes to a log.
    nlohmann::ordered_json logged = data.toJson();
    logged.erase("settings_pin");
    logI("data [" + QString::fromStdString(JsonExact::dump(logged)) + "]");
    // Before the first connect there is no answer to merge the settings into, so they are dropped.
    if (!connectData_)
        return;
    // The new settings take effect in memory: the next tick reads their session timeout and
    // getSettingsPin their PIN. The stored answer stays as it is until the next setData.
    connectData_ = connectData_->copyWith(connectData_->config.copyWith(data));
}

// Called for a completed subscribe and for a context accepted from the broker. Both prove that
// updates arrive, so both also end a run of failed ticks.
void ServiceTerminals::updateSubscribedAt() {
    lastSubscribedAt_ = di<ToolsClock>()->now();
    state_->firstTimerErrorAt.reset();
}

// The PIN received with the terminal's settings takes precedence; the configured one applies while
// there is no connect answer or it carries no PIN.
QString ServiceTerminals::getSettingsPin() const {
    if (connectData_ && connectData_->config.data && connectData_->config.data->settingsPin)
        return *connectData_->config.data->settingsPin;
    return di<Config>()->settingsPin();
}

// True when the display is registered, the broker link is up and a context is present. A context
// left from before a broken link is not enough, nor is a link that has not delivered one yet.
bool ServiceTerminals::isOperational() const {
    if (!connectData_)
        return false;
    return intake_->isConnected() && di<ServiceAppContext>()->context() != nullptr;
}

// Forgets the connect answer and stops the cycle. The terminal identifier stays, in memory and in
// the store.
void ServiceTerminals::clear() {
    setData(std::nullopt);
    cancelTimer();
    state_->lastPingTaskId.reset();
    state_->firstTimerErrorAt.reset();
}

void ServiceTerminals::unpair() {
    logI(QStringLiteral("Сопряжение забыто: подписка и связь с брокером остановлены, заказ убран с экрана"));
    // First: the steps under way for this pairing see it at their next wait, the stop below included.
    ++state_->pairingEpoch;
    // With the payload gone, a later reconnectFull or sendSubscribe finds no plugin and returns
    // early.
    di<ServicePayloads>()->clear();
    clear();
    // Not awaited, as unpair() is a plain function: the screen is cleared below without waiting
    // for the broker to close.
    fireAndForget(intake_->stopListen());
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceAppContext>())
        di<ServiceAppContext>()->clear();
    // Posted last, so that listeners which read the services in response find the payload, the
    // connect answer and the context already cleared.
    if (registry.isRegistered<ToolsEventBus>()) {
        const auto bus = di<ToolsEventBus>();
        bus->post(EventAppContextChanged{});
        bus->post(EventPairingCleared{});
    }
}

// Stops the cycle without forgetting the pairing: unlike clear(), it leaves the stored connect
// answer for the next start.
void ServiceTerminals::onDispose() {
    cancelTimer();
    state_->firstTimerErrorAt.reset();
    state_->isErrorPopupShown = false;
}
