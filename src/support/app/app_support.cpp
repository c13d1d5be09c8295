/*
 * Opens the registered storage and decides which folder the stores live in; ToolsStorage must be
 * registered before init(), or the lookup throws.
 */
#include "support/app/app_support.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_storage.h"

#include <QStandardPaths>

QCoro::Task<> AppSupport::init() {
    co_await di<ToolsStorage>()->init();
}

QString AppSupport::dataDir() {
    const QString fromEnvironment = qEnvironmentVariable("GUEST_SCREEN_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
