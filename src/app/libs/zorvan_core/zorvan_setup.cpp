/*
 * Registers the brand library's services and runs their start-up. registerServices has to come
 * first, because start resolves the services through di.
 */
#include "app/libs/zorvan_core/zorvan_setup.h"

#include "app/app_assets.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_base_url.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/bundled_fonts.h"
#include "app/libs/zorvan_core/translate/translate.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"

namespace ZorvanSetup {

// The factories only run when a service is first resolved, so the order of registration does not
// matter here.
void registerServices() {
    auto& registry = ServiceRegistry::instance();
    registry.registerLazySingleton<ServiceZorvanBuildConfig>(
        [] { return std::make_shared<ServiceZorvanBuildConfig>(); });
    registry.registerLazySingleton<ServiceZorvanBaseUrl>(
        [] { return std::make_shared<ServiceZorvanBaseUrl>(); });
    registry.registerLazySingleton<ServiceZorvanDesign>(
        [] { return std::make_shared<ServiceZorvanDesign>(); });
    // Created with its start-up lock on: debug mode stays off until start-up has ended.
    registry.registerLazySingleton<ServiceZorvanDebug>([] { return std::make_shared<ServiceZorvanDebug>(); });
    registry.registerLazySingleton<Translate>([] { return std::make_shared<Translate>(); });
    registry.registerLazySingleton<ServiceAssets>([] { return std::make_shared<ServiceAssets>(); });
}

QCoro::Task<> start() {
    BundledFonts::registerAll();
    // The design is looked up inside the lambda, at each call, so setting the provider does not
    // create the design service yet.
    ext::setDefaultUpperCaseProvider([] { return di<ServiceZorvanDesign>()->isDefaultUpperCase(); });
    // A translation failure is kept and logged, and start-up goes on with the texts read so far.
    // The two init calls at the end have no such guard: their exceptions reach whoever awaits
    // start, and a failed build configuration keeps the assets from being initialised.
    std::exception_ptr failure;
    try {
        co_await di<Translate>()->init();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logE(QString::fromUtf8("Translations not read"), LogError(failure));
    co_await di<ServiceZorvanBuildConfig>()->init();
    co_await di<ServiceAssets>()->init();
}

} // namespace ZorvanSetup
