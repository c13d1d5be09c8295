/*
 * Keeps the display's debug switches in the shared storage and passes changes on to the code that
 * acts on them. Getters read the storage when called, so the object holds just the start-up lock
 * and the pending flag of the log file. Setters store first and apply afterwards, since the
 * slow-request and design updates read the values back from storage. Loading a server document
 * runs the other way round: it has to take effect before its address and key are kept.
 */
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/register_logger.h"
#include "support/libs/rest/slow_requests.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QTimer>

namespace {
std::shared_ptr<ToolsStorage> storage() {
    return di<ToolsStorage>();
}
} // namespace

bool ServiceZorvanDebug::isDebugEnabled() const {
    // The lock is tested before the storage, so a stored "on" has no effect until start-up
    // releases it.
    if (startupLock_)
        return false;
    return storage()->getBool(keyDebugEnabled, false);
}

void ServiceZorvanDebug::setDebugEnabled(bool enabled) {
    storage()->putBool(keyDebugEnabled, enabled);
}

bool ServiceZorvanDebug::isUseDefaultConfig() const {
    return storage()->getBool(keyUseDefaultConfig);
}

void ServiceZorvanDebug::setUseDefaultConfig(bool value) {
    storage()->putBool(keyUseDefaultConfig, value);
}

void ServiceZorvanDebug::changeUseDefaultConfig(bool value) {
    // The value must be stored before the rebuild, because the design service reads the same key
    // from storage to choose its layers. The event goes last, so that views redraw from the
    // finished design.
    setUseDefaultConfig(value);
    di<ServiceZorvanDesign>()->onBuildConfigUpdate();
    di<ToolsEventBus>()->post(EventDesignUpdate{});
}

bool ServiceZorvanDebug::isSavedLogsInFile() const {
    return storage()->getBool(keyCachedLogsInFile, false);
}

QCoro::Task<> ServiceZorvanDebug::switchSavedLogsInFile() {
    const bool saveInFile = !isSavedLogsInFile();
    // Stored before the wait, so a second call made while the logger is still switching sees the
    // new value and flips it back.
    storage()->putBool(keyCachedLogsInFile, saveInFile);
    co_await updateLogger(saveInFile);
}

void ServiceZorvanDebug::followLogFileSwitch() {
    if (logFileSyncPending_)
        return;
    // Marks a timer as queued; further calls return early until it fires. The timer reads the
    // switch when it runs, so after on, off, on within one frame the log file is set once, to on.
    logFileSyncPending_ = true;
    // The registry may have dropped the service by then (tests reset it).
    std::weak_ptr<ServiceZorvanDebug> self = weak_from_this();
    QTimer::singleShot(0, [self] {
        const auto service = self.lock();
        if (!service)
            return;
        // Cleared before the switch is read, so a change made from here on can queue another
        // timer.
        service->logFileSyncPending_ = false;
        fireAndForget(updateLogger(service->isSavedLogsInFile()));
    });
}

bool ServiceZorvanDebug::isSlowRequests() const {
    return storage()->getBool(keySlowRequests);
}

QString ServiceZorvanDebug::getSlowRequestsUrl() const {
    return storage()->getString(keySlowRequestsUrl);
}

QString ServiceZorvanDebug::getSlowRequestsMs() const {
    return storage()->getString(keySlowRequestsMs);
}

void ServiceZorvanDebug::setSlowRequests(bool value) {
    storage()->putBool(keySlowRequests, value);
    updateSlowRequests();
}

void ServiceZorvanDebug::setSlowRequestsUrl(const QString& value) {
    storage()->putString(keySlowRequestsUrl, value);
    updateSlowRequests();
}

void ServiceZorvanDebug::setSlowRequestsMs(const QString& value) {
    storage()->putString(keySlowRequestsMs, value);
    updateSlowRequests();
}

void ServiceZorvanDebug::updateSlowRequests() {
    // All three values go together, so each setter, though it changes one, hands over a complete
    // and current set.
    SlowRequests::update(isSlowRequests(), getSlowRequestsUrl(), getSlowRequestsMs());
}

DebugOverlayStyle ServiceZorvanDebug::overlayStyle() const {
    DebugOverlayStyle style;
    style.isEnabled = isDebugEnabled();
    // Black on the light basic ground, white on the darker classic and modern grounds.
    const bool basic = isBasic();
    // Alpha 31 of 255 is about 12%, a faint tint behind an icon drawn in the full colour.
    style.iconBackground = basic ? QColor(0, 0, 0, 31) : QColor(255, 255, 255, 31);
    style.iconColor = basic ? QColor(Qt::black) : QColor(Qt::white);
    return style;
}

QString ServiceZorvanDebug::getDebugUrl() const {
    return storage()->getString(keyDebugUrl);
}

QString ServiceZorvanDebug::getDebugSecret() const {
    return storage()->getString(keyDebugSecret);
}

QCoro::Task<> ServiceZorvanDebug::loadBuildConfig(QString address, QString secret) {
    const auto buildConfig = di<ServiceZorvanBuildConfig>();
    // A failed fetch throws here, before anything has been changed.
    const BuildConfig fetched = co_await buildConfig->fetchFromBackEnd(secret, address);
    // The document goes in first: if the design cannot be built from it, the previous one is put
    // back and nothing else has changed.
    const std::optional<BuildConfig> previous =
        buildConfig->hasBuildConfig() ? std::optional<BuildConfig>(buildConfig->getBuildConfig())
                                      : std::nullopt;
    try {
        // Applying the document also rebuilds the design, which may throw. The earlier document
        // was copied beforehand because this call overwrites the one that getBuildConfig() refers
        // to.
        buildConfig->setBuildConfig(fetched);
    } catch (...) {
        if (previous)
            buildConfig->setBuildConfig(*previous);
        throw;
    }
    ServiceZorvanBuildConfig::setDebugUrl(address);
    ServiceZorvanBuildConfig::setDebugSecret(secret);
    ServiceZorvanBuildConfig::isDevConfig = true;
    auto store = storage();
    store->putString(keyDebugUrl, address);
    store->putString(keyDebugSecret, secret);
    di<ToolsEventBus>()->post(EventDesignUpdate{});
}

void ServiceZorvanDebug::useBuiltInConfig() {
    // Settings, stored values and the flag are reset before init() starts. As init() is not
    // awaited, the packaged document may not be in force yet when this returns.
    ServiceZorvanBuildConfig::restoreDebugSettings();
    auto store = storage();
    store->remove(keyDebugUrl);
    store->remove(keyDebugSecret);
    ServiceZorvanBuildConfig::isDevConfig = false;
    fireAndForget(di<ServiceZorvanBuildConfig>()->init());
}

bool ServiceZorvanDebug::hasBuiltInConfig() {
    // Tests only that the asset loads; its content is not parsed here.
    return AssetBundle::load(ServiceZorvanBuildConfig::assetKey).has_value();
}
