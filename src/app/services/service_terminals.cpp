#include "app/services/service_terminals.h"

#include "app/api/request.h"
#include "app/api/terminals_rest_client.h"
#include "app/models/app_context.h"
#include "app/models/errors.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/service_rabbit.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QUuid>
#include <cmath>

namespace {

QString isoOrNull(const std::optional<QDateTime>& time) {
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

QString errorText(const std::exception_ptr& error) {
    return LogError(error).text();
}

template <typename T> QString outcomeText(const ResponseDetails<T>& details) {
    if (details.exception)
        return details.exception->toString();
    if (details.errorNetwork)
        return details.errorNetwork->text();
    if (details.errorInternal)
        return details.errorInternal->text();
    return QStringLiteral("null");
}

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

template <typename T>
QCoro::Task<ResponseDetails<T>> sendRequest(QCoro::Task<T> call, bool isShowDefaultErrors,
                                            bool withProgressDialog) {
    auto request = std::make_shared<Request<T>>(std::move(call), true, isShowDefaultErrors);
    if (withProgressDialog)
        request->withProgressDialog();
    co_return co_await request->send();
}

// The connect answer for a log line: the broker password and the settings PIN left out.
QString redactedJson(const ConnectResponse& data) {
    nlohmann::ordered_json json = data.toJson();
    if (json.contains("rabbit_mq_config") && json["rabbit_mq_config"].is_object())
        json["rabbit_mq_config"].erase("password");
    if (json.contains("config") && json["config"].is_object() && json["config"].contains("data") &&
        json["config"]["data"].is_object())
        json["config"]["data"].erase("settings_pin");
    return QString::fromStdString(JsonExact::dump(json));
}

const QString failedConnectText = QStringLiteral("Failed terminals connect");

} // namespace

struct ServiceTerminals::State {
    // Owner of the armed timers, so none outlives the service.
    QObject lifetime;
    std::shared_ptr<ToolsClock::Timer> subscriptionTimer;
    std::optional<QDateTime> firstTimerErrorAt;
    bool isErrorPopupShown = false;
    std::optional<QString> lastPingTaskId;
    // The running full reconnect; later callers wait for its end.
    std::optional<QFuture<void>> reconnectInFlight;
    std::optional<RabbitLink> rabbitLink;
};

ServiceTerminals::ServiceTerminals()
    : state_(std::make_unique<State>()) {}
ServiceTerminals::~ServiceTerminals() = default;

void ServiceTerminals::setRabbitLink(RabbitLink link) {
    state_->rabbitLink = std::move(link);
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
    terminalId_ = storage->getString(keyTerminalId);
    if (terminalId_.isEmpty()) {
        terminalId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->putString(keyTerminalId, terminalId_);
    }
}

void ServiceTerminals::setData(const std::optional<ConnectResponse>& data) {
    logI("Вызван " + (data ? redactedJson(*data) : QStringLiteral("null")));
    connectData_ = data;
    auto storage = di<ToolsStorage>();
    if (data)
        storage->putString(keyStorage, QString::fromStdString(data->toJsonString()));
    else
        storage->remove(keyStorage);
}

QList<Attribute> ServiceTerminals::buildAttributes(const QString& deviceName) const {
    QList<Attribute> attributes;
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

QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(bool isShowDefaultErrors,
                                                           bool withProgressDialog) {
    const QString deviceName = co_await di<ServiceDevice>()->getDeviceName();
    ConnectData body;
    body.attributes = buildAttributes(deviceName);
    const auto details = co_await sendRequest(
        di<TerminalsRestClient>()->sendConnect(QString::fromLatin1(componentKey), body, terminalId_),
        isShowDefaultErrors, withProgressDialog);
    if (details.isError || !details.data)
        throwOutcome(details, failedConnectText);
    const ConnectResponse answer = *details.data;
    setData(answer);
    if (state_->rabbitLink)
        co_await state_->rabbitLink->startListen(answer.rabbitMqConfig);
    else
        co_await di<ServiceRabbit>()->startListen(answer.rabbitMqConfig);
    co_return answer;
}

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

QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(bool isShowDefaultErrors,
                                                                         bool restartTimerOnSuccess,
                                                                         QString source,
                                                                         bool withProgressDialog) {
    const QString deviceName = co_await di<ServiceDevice>()->getDeviceName();
    auto health = di<ServiceConnectionHealth>();
    const auto& payload = di<ServicePayloads>()->data();
    if (!payload) {
        logE("sendSubscribe[" + source + "] пропущен: pluginConnectionData == null");
        health->markSubscribeError(QStringLiteral("pluginConnectionData == null"), source);
        co_return std::nullopt;
    }
    const Connection plugin = payload->payload.connection;
    QElapsedTimer elapsed;
    elapsed.start();
    logI("sendSubscribe[" + source + "] старт terminalIdПлагина[" + plugin.terminalId +
         "] componentПлагина[" + plugin.componentName + "] terminalIdЛокальный[" + terminalId_ + "]");

    TaskData task;
    task.method = QStringLiteral("guest_screen_subscribe");
    task.relativeExpiration = 60;
    task.payload.terminalId = terminalId_;
    task.payload.deviceName = deviceName;
    task.payload.componentKey = QString::fromLatin1(componentKey);
    const auto details = co_await sendRequest(
        di<TerminalsRestClient>()->sendTask(plugin.componentName, task, plugin.terminalId, true),
        isShowDefaultErrors, withProgressDialog);
    const qint64 elapsedMs = elapsed.elapsed();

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
    if (response.status != TaskResponse::statusCompleted) {
        const std::optional<QString> message = taskErrorText(response.result);
        const QString resultText = message.value_or(QStringLiteral("null"));
        logE("sendSubscribe[" + source + "] завершился неуспешно по статусу status[" +
             QString::number(response.status) + "] result[" + resultText + "]");
        health->markSubscribeError(
            "status[" + QString::number(response.status) + "] result[" + resultText + "]", source);
        throw FailedSubscribeError(message);
    }

    state_->firstTimerErrorAt.reset();
    health->markSubscribeSuccess(source);
    updateSubscribedAt();
    if (restartTimerOnSuccess)
        startSubscriptionTimer();
    if (response.result && !response.result->is_null()) {
        AppContext context = AppContext::fromJson(*response.result);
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

// ---- subscription cycle

void ServiceTerminals::cancelTimer() {
    if (state_->subscriptionTimer)
        state_->subscriptionTimer->cancel();
    state_->subscriptionTimer.reset();
}

void ServiceTerminals::armTimer(std::chrono::milliseconds after) {
    cancelTimer();
    state_->subscriptionTimer = di<ToolsClock>()->singleShot(
        after, &state_->lifetime, [this] { fireAndForget(onSubscriptionTimerFire()); });
}

void ServiceTerminals::startSubscriptionTimer() {
    cancelTimer();
    logI("Запуск таймера подписки через [" + QString::number(subscriptionTick.count()) +
         "] сек последнееОбновление[" + isoOrNull(lastSubscribedAt_) + "]");
    armTimer(subscriptionTick);
}

int64_t ServiceTerminals::thresholdMinutes(std::optional<int64_t> sessionTimeoutMinutes) {
    const int64_t timeout = sessionTimeoutMinutes.value_or(defaultSessionTimeoutMinutes);
    return static_cast<int64_t>(std::llround(static_cast<double>(timeout) * 0.75));
}

QCoro::Task<> ServiceTerminals::onSubscriptionTimerFire() {
    if (!connectData_) {
        logE(QStringLiteral("_onSubscriptionTimerFire пропущен: connectData == null"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await sendPing();
        std::optional<int64_t> timeout;
        if (connectData_ && connectData_->config.data)
            timeout = connectData_->config.data->sessionTimeoutMinutes;
        const int64_t minutes = thresholdMinutes(timeout);
        const QDateTime threshold = di<ToolsClock>()->now().addSecs(-minutes * 60);
        logI("_onSubscriptionTimerFire таймаутСессииМинут[" + QString::number(minutes) + "] порогВремени[" +
             threshold.toString(Qt::ISODateWithMs) + "] последнееОбновление[" + isoOrNull(lastSubscribedAt_) +
             "]");
        if (lastSubscribedAt_ && *lastSubscribedAt_ >= threshold)
            logI(QStringLiteral("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"));
        else
            co_await sendSubscribe(false, false, QStringLiteral("таймер"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        startSubscriptionTimer();
        co_return;
    }
    const QString text = errorText(failure);
    di<ServiceConnectionHealth>()->markSubscribeError(text, QStringLiteral("исключение_колбэка_таймера"));
    logE(QStringLiteral("_onSubscriptionTimerFire завершился с ошибкой, включаем восстановление"),
         LogError(text));
    handleSubscriptionTimerError(text);
}

void ServiceTerminals::handleSubscriptionTimerError(const QString& errorText) {
    const QDateTime now = di<ToolsClock>()->now();
    if (!state_->firstTimerErrorAt)
        state_->firstTimerErrorAt = now;
    const qint64 elapsedMs = state_->firstTimerErrorAt->msecsTo(now);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(errorAlertAfter).count();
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
    if (isOperational()) {
        logI(QStringLiteral("Ошибка subscribe, но приложение уже получает контекст — popup не показываем"));
        state_->firstTimerErrorAt.reset();
        startSubscriptionTimer();
        return;
    }
    auto& registry = ServiceRegistry::instance();
    state_->isErrorPopupShown = true;
    // The alert presses its repeat button after 10 s, which runs the tick again; it closes itself
    // once the link is operational.
    const bool shown = registry.isRegistered<AlertPresenter>() &&
                       registry.get<AlertPresenter>()->showRetryAlert(
                           errorText, [this] { fireAndForget(onSubscriptionTimerFire()); },
                           [this] { state_->isErrorPopupShown = false; });
    if (!shown) {
        state_->isErrorPopupShown = false;
        logE(QStringLiteral("Не удалось показать popup: отсутствует контекст"));
        armTimer(retryAfterFailedTick);
    }
}

// ---- ping

QCoro::Task<> ServiceTerminals::judgePingTask(TaskResponse task, QString source) {
    auto health = di<ServiceConnectionHealth>();
    if (task.status == TaskResponse::statusFailed) {
        const std::optional<QString> text = taskErrorText(task.result);
        const QString raw =
            task.result ? QString::fromStdString(JsonExact::dump(*task.result)) : QStringLiteral("null");
        health->markPingError(text ? *text : raw);
        logE("guest_screen_ping неуспешен источник[" + source + "] taskId[" + task.id + "] result[" + raw +
             "]");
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

QCoro::Task<> ServiceTerminals::sendPing() {
    if (!connectData_) {
        logI(QStringLiteral("sendPing пропущен: connectData == null"));
        co_return;
    }
    try {
        auto client = di<TerminalsRestClient>();
        if (const auto previous = state_->lastPingTaskId) {
            logI("sendPing проверка предыдущей задачи taskId[" + *previous + "]");
            const auto check = co_await sendRequest(client->getTask(*previous), false, false);
            if (!check.isError && check.data) {
                logI("sendPing статус предыдущей задачи taskId[" + *previous + "] status[" +
                     QString::number(check.data->status) + "]");
                co_await judgePingTask(*check.data, QStringLiteral("get"));
            } else {
                logE("sendPing не удалось прочитать предыдущую задачу taskId[" + *previous + "] details[" +
                     outcomeText(check) + "]");
            }
        }
        logI("sendPing старт terminalId[" + terminalId_ + "] componentKey[" +
             QString::fromLatin1(componentKey) + "]");
        QElapsedTimer elapsed;
        elapsed.start();
        const auto posted = co_await sendRequest(
            client->sendTask(QString::fromLatin1(componentKey), TaskData::guestScreenPing(), terminalId_),
            false, false);
        if (posted.isError || !posted.data) {
            const QString outcome = outcomeText(posted);
            di<ServiceConnectionHealth>()->markPingError(outcome);
            logE("sendPing ошибка запроса details[" + outcome + "]");
            throwOutcome(posted, failedConnectText);
        }
        const TaskResponse task = *posted.data;
        logI("sendPing ответ taskId[" + task.id + "] status[" + QString::number(task.status) +
             "] elapsedMs[" + QString::number(elapsed.elapsed()) + "]");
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

QCoro::Task<> ServiceTerminals::reconnectFull(QString source) {
    if (state_->reconnectInFlight) {
        logI("reconnectFull[" + source + "]: ожидаем текущее переподключение");
        QFuture<void> running = *state_->reconnectInFlight;
        co_await running;
        co_return;
    }
    QPromise<void> promise;
    promise.start();
    state_->reconnectInFlight = promise.future();
    std::exception_ptr failure;
    try {
        co_await reconnectFullImpl(source);
    } catch (...) {
        failure = std::current_exception();
    }
    state_->reconnectInFlight.reset();
    // Joined callers only wait for the end; the failure goes to the one who started it.
    promise.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ServiceTerminals::reconnectFullImpl(QString source) {
    if (!di<ServicePayloads>()->data()) {
        logE("reconnectFull[" + source + "] пропущен: pluginConnectionData == null");
        co_return;
    }
    logI("reconnectFull[" + source + "] старт: connect → rabbit → subscribe");
    if (state_->rabbitLink)
        state_->rabbitLink->prepareForFullReconnect();
    else
        di<ServiceRabbit>()->prepareForFullReconnect();
    try {
        co_await sendConnect(false);
    } catch (...) {
        logE("reconnectFull[" + source + "] ошибка connect", LogError(std::current_exception()));
        throw;
    }
    logI("reconnectFull[" + source + "] connect и rabbit выполнены");
    try {
        co_await sendSubscribe(false, true, source);
    } catch (...) {
        logE("reconnectFull[" + source + "] ошибка subscribe", LogError(std::current_exception()));
        throw;
    }
    logI("reconnectFull[" + source + "] subscribe выполнен");
    state_->lastPingTaskId.reset();
}

// ---- settings and state

void ServiceTerminals::updateConfig(const TerminalConfigData& data) {
    // The PIN guards the service dialogs: it never goes to a log.
    nlohmann::ordered_json logged = data.toJson();
    logged.erase("settings_pin");
    logI("data [" + QString::fromStdString(JsonExact::dump(logged)) + "]");
    if (!connectData_)
        return;
    connectData_ = connectData_->copyWith(connectData_->config.copyWith(data));
}

void ServiceTerminals::updateSubscribedAt() {
    lastSubscribedAt_ = di<ToolsClock>()->now();
    state_->firstTimerErrorAt.reset();
}

QString ServiceTerminals::getSettingsPin() const {
    if (connectData_ && connectData_->config.data && connectData_->config.data->settingsPin)
        return *connectData_->config.data->settingsPin;
    return di<Config>()->settingsPin();
}

bool ServiceTerminals::isOperational() const {
    if (!connectData_)
        return false;
    const bool connected =
        state_->rabbitLink ? state_->rabbitLink->isConnected() : di<ServiceRabbit>()->isConnected();
    return connected && di<ServiceAppContext>()->context() != nullptr;
}

void ServiceTerminals::clear() {
    setData(std::nullopt);
    cancelTimer();
    state_->lastPingTaskId.reset();
    state_->firstTimerErrorAt.reset();
}

void ServiceTerminals::unpair() {
    logI(QStringLiteral("Сопряжение забыто: подписка и связь с брокером остановлены, заказ убран с экрана"));
    di<ServicePayloads>()->clear();
    clear();
    if (state_->rabbitLink) {
        if (state_->rabbitLink->stopListen)
            fireAndForget(state_->rabbitLink->stopListen());
    } else if (ServiceRegistry::instance().isRegistered<ServiceRabbit>()) {
        fireAndForget(di<ServiceRabbit>()->stopListen());
    }
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceAppContext>())
        di<ServiceAppContext>()->clear();
    if (registry.isRegistered<ToolsEventBus>()) {
        const auto bus = di<ToolsEventBus>();
        bus->post(EventAppContextChanged{});
        bus->post(EventPairingCleared{});
    }
}

void ServiceTerminals::onDispose() {
    cancelTimer();
    state_->firstTimerErrorAt.reset();
    state_->isErrorPopupShown = false;
}
