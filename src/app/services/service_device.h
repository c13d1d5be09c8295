#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Supplies the device name sent with connect and subscribe.
class ServiceDevice {
public:
    static constexpr const char* keyDeviceName = "ServiceDevice.keyDeviceName";

    // Reads the name kept under keyDeviceName (nothing in this system writes it).
    void init();
    // The held name, looked up once from the platform when none is held; "" when there is none.
    QCoro::Task<QString> getDeviceName();

    const std::optional<QString>& deviceName() const { return deviceName_; }

private:
    QCoro::Task<QString> lookupPlatformName();

    std::optional<QString> deviceName_;
};
