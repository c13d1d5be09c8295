/*
 * Copies the application's name and version from QCoreApplication on load; both getters throw
 * NotLoaded before that.
 */
#include "support/wrappers/wrapper_package_info.h"

#include <QCoreApplication>

void WrapperPackageInfo::load() {
    name_ = QCoreApplication::applicationName();
    // Setting version_ marks the information as loaded, even when the version is empty.
    version_ = QCoreApplication::applicationVersion();
}

QString WrapperPackageInfo::getName() const {
    if (!isLoaded())
        throw NotLoaded("package information is not loaded");
    return name_;
}

QString WrapperPackageInfo::getVersion() const {
    if (!isLoaded())
        throw NotLoaded("package information is not loaded");
    return *version_;
}
