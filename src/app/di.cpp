/*
 * Fills the shared service registry at start-up, handing over a factory for each app service
 * instead of a finished instance. The support layer's setup is awaited first, so the app's
 * registrations follow it.
 */
#include "app/di.h"

#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/tools/tools_mapper_decimal.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/app/support_di.h"
#include "support/libs/error_reporting/error_reporter.h"

QCoro::Task<> setupDI() {
    auto& registry = ServiceRegistry::instance();
    co_await setupSupportDI({});
    // Registered under the base type, so code asking for ErrorReporter, such as the asset service,
    // does not depend on the implementation chosen here.
    registry.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporterNoop>(); });
    registry.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    registry.registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
    registry.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    registry.registerLazySingleton<ServiceDisplayScale>(
        [] { return std::make_shared<ServiceDisplayScale>(); });
    registry.registerLazySingleton<ToolsMapperDecimal>([] { return std::make_shared<ToolsMapperDecimal>(); });
}
