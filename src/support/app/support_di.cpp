#include "support/app/support_di.h"

#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/register_logger.h"
#include "support/libs/translator/translator_service.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_date.h"
#include "support/tools/tools_delay.h"
#include "support/tools/tools_device.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_mapper.h"
#include "support/tools/tools_storage.h"
#include "support/tools/tools_version_checker.h"
#include "support/utils/utils_timer.h"
#include "support/wrappers/wrapper_package_info.h"
#include "support/wrappers/wrapper_platform.h"

QCoro::Task<> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput) {
    auto& registry = ServiceRegistry::instance();
    // Time and timers of the services; tests put a clock they advance by hand in its place.
    registry.registerLazySingleton<ToolsClock>([] { return std::make_shared<ToolsClockSystem>(); });
    registry.registerLazySingleton<ToolsDelay>([] { return std::make_shared<ToolsDelay>(); });
    registry.registerLazySingleton<ToolsStorage>(
        [] { return std::make_shared<ToolsStorage>(AppSupport::dataDir()); });
    registry.registerLazySingleton<ToolsDate>([] { return std::make_shared<ToolsDate>(); });
    registry.registerLazySingleton<ToolsDevice>([] { return std::make_shared<ToolsDevice>(); });
    registry.registerLazySingleton<ToolsMapper>([] { return std::make_shared<ToolsMapper>(); });
    registry.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    registry.registerLazySingleton<ToolsVersionChecker>(
        [] { return std::make_shared<ToolsVersionChecker>(); });
    registry.registerLazySingleton<TranslatorService>([] { return std::make_shared<TranslatorService>(); });
    registry.registerFactory<WrapperPlatform>([] { return std::make_shared<WrapperPlatform>(); });
    registry.registerFactory<WrapperPackageInfo>([] { return std::make_shared<WrapperPackageInfo>(); });
    registry.registerFactoryParam<UtilsTimer, std::chrono::milliseconds, std::function<void(UtilsTimer&)>>(
        [](std::chrono::milliseconds duration, std::function<void(UtilsTimer&)> callback) {
            auto timer = std::make_shared<UtilsTimer>(duration, std::move(callback));
            timer->start();
            return timer;
        });
    co_await registerLogger(false, std::nullopt, std::nullopt, std::nullopt,
                            std::move(additionalListLogOutput));
}
