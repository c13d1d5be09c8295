#include "app/services/service_device.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_storage.h"

void ServiceDevice::init() {
    deviceName_ = di<ToolsStorage>()->getStringNullable(keyDeviceName);
    logI("Вызван " + deviceName_.value_or(QStringLiteral("null")));
}

QCoro::Task<QString> ServiceDevice::getDeviceName() {
    // The lookup completes without waiting, so no second lookup can start while one runs; a
    // platform source that waits would need its callers to join the running lookup.
    if (!deviceName_)
        deviceName_ = co_await lookupPlatformName();
    co_return deviceName_.value_or(QString());
}

QCoro::Task<QString> ServiceDevice::lookupPlatformName() {
    // This system has no platform source for the device name.
    co_return QString();
}
