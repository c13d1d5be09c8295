#include "startup/di.h"

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_device.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_log_sender.h"
#include "app/services/service_payloads.h"
#include "app/services/service_rabbit.h"
#include "app/services/service_terminals.h"
#include "app/tools/tools_mapper_decimal.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/app/support_di.h"
#include "support/libs/error_reporting/sentry_error_reporter.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/network_image_loader.h"
#include "ui/ui_di.h"

QCoro::Task<> setupDI() {
    auto& registry = ServiceRegistry::instance();
    // Before the logging pipeline: its extra output feeds this queue from the first record on.
    registry.registerLazySingleton<ServiceLogSender>([] { return std::make_shared<ServiceLogSender>(); });
    std::vector<std::shared_ptr<LogOutput>> extraOutputs;
    extraOutputs.push_back(std::make_shared<LogSenderOutput>());
    co_await setupSupportDI(std::move(extraOutputs));
    ZorvanSetup::registerServices();
    // Sends nothing while no reporting endpoint is configured.
    registry.registerLazySingleton<ErrorReporter>([] { return std::make_shared<SentryErrorReporter>(); });
    // Progress and errors of requests, and the retry alerts of the link, are drawn over the window;
    // a retry alert closes by itself once the terminal link is operational again.
    setupUiDI([] { return di<ServiceTerminals>()->isOperational(); });
    registry.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    registry.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    // The terminal session drives the broker intake and is the session the intake reports to.
    registry.registerLazySingleton<ServiceTerminals>(
        [] { return std::make_shared<ServiceTerminals>(di<ServiceRabbit>()); });
    registry.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    registry.registerLazySingleton<ServiceConnectionHealth>(
        [] { return std::make_shared<ServiceConnectionHealth>(); });
    registry.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    registry.registerLazySingleton<ServiceRabbit>([] { return std::make_shared<ServiceRabbit>(); });
    registry.registerLazySingleton<AuthRestClient>([] { return std::make_shared<AuthRestClient>(); });
    registry.registerLazySingleton<PayloadsRestClient>([] { return std::make_shared<PayloadsRestClient>(); });
    registry.registerLazySingleton<TerminalsRestClient>(
        [] { return std::make_shared<TerminalsRestClient>(); });
    registry.registerLazySingleton<ServiceDisplayScale>(
        [] { return std::make_shared<ServiceDisplayScale>(); });
    registry.registerLazySingleton<ToolsMapperDecimal>([] { return std::make_shared<ToolsMapperDecimal>(); });
    registry.registerLazySingleton<NetworkImageLoader>([] { return std::make_shared<NetworkImageLoader>(); });
    registry.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
}
