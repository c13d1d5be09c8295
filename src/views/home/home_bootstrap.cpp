#include "views/home/home_bootstrap.h"

#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/tools_async.h"
#include "views/dialogs/home_dialogs.h"

HomeBootstrap::HomeBootstrap(std::function<bool()> isMounted)
    : isMounted_(std::move(isMounted)) {}

HomeBootstrap::~HomeBootstrap() = default;

bool HomeBootstrap::skipBootstrapErrorIfOperational() {
    auto terminals = di<ServiceTerminals>();
    if (!terminals->isOperational())
        return false;
    logI(QStringLiteral("checkConfig: контекст уже обновляется, bootstrap-ошибку пропускаем"));
    terminals->startSubscriptionTimer();
    return true;
}

QCoro::Task<> HomeBootstrap::checkConfig() {
    if (!di<ServicePayloads>()->data()) {
        // Unpaired: the staff pair the display in the connect dialog, which cannot be dismissed.
        co_await HomeDialogs::open(HomeDialogs::Kind::connect, nullptr, false);
        co_return;
    }
    if (skipBootstrapErrorIfOperational())
        co_return;

    auto auth = di<ServiceAuth>();
    const auto& data = auth->authData();
    const bool hasToken = data && (!data->accessToken.isEmpty() || !data->refreshToken.isEmpty());
    if (!hasToken) {
        std::exception_ptr failure;
        try {
            co_await auth->getNewToken(true);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isMounted_())
            co_return;
        if (failure) {
            onStepFailed(QStringLiteral("Failed get new token"), failure);
            co_return;
        }
    }

    auto terminals = di<ServiceTerminals>();
    try {
        co_await terminals->sendConnect(false, true);
    } catch (...) {
        onStepFailed(QStringLiteral("Failed connect to terminals"), std::current_exception());
        co_return;
    }
    try {
        co_await terminals->sendSubscribe(false, true, QStringLiteral("ручной"), false);
    } catch (...) {
        onStepFailed(QStringLiteral("Failed subscribe to updates"), std::current_exception());
    }
}

void HomeBootstrap::onStepFailed(const QString& logText, const std::exception_ptr& error) {
    const LogError logError(error);
    logE(logText, logError);
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ErrorReporter>())
        registry.get<ErrorReporter>()->captureException(logError);
    if (skipBootstrapErrorIfOperational())
        return;
    showRetryAlert(logError.text());
}

void HomeBootstrap::showRetryAlert(const QString& errorText) {
    if (!isMounted_())
        return;
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AlertPresenter>())
        return;
    // Its repeat button (pressed by itself after 10 s) runs the whole check again.
    registry.get<AlertPresenter>()->showRetryAlert(errorText,
                                                   [this, alive = std::weak_ptr<bool>(alive_)] {
                                                       if (alive.lock())
                                                           fireAndForget(checkConfig());
                                                   },
                                                   {});
}
