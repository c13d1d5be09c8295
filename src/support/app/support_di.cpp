/*
 * Registers the support library's services and then awaits the logger's set-up, handing it the
 * extra outputs. The registrations are lazy and build nothing yet, so their order among themselves
 * does not matter.
 */
#include "support/app/support_di.h"

#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/register_logger.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_device.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

QCoro::Task<> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput) {
    auto& registry = ServiceRegistry::instance();
    // Time and timers of the services; tests put a clock they advance by hand in its place.
    registry.registerLazySingleton<ToolsClock>([] { return std::make_shared<ToolsClockSystem>(); });
    // The folder is worked out when the storage is first looked up, so GUEST_SCREEN_DATA_DIR has
    // to be set by then.
    registry.registerLazySingleton<ToolsStorage>(
        [] { return std::make_shared<ToolsStorage>(AppSupport::dataDir()); });
    registry.registerLazySingleton<ToolsDevice>([] { return std::make_shared<ToolsDevice>(); });
    registry.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    co_await registerLogger(false, std::nullopt, std::nullopt, std::nullopt,
                            std::move(additionalListLogOutput));
}
