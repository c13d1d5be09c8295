/*
 * Loads the asset manifest, tries to load the files it names, and records per path whether bytes
 * came back, so isAssetExists can answer from memory without touching storage. init drives this
 * once: manifest and assets first, then the build config and its preloader image, then the font
 * loader and the event subscription. The destructor and onDispose share the release of that
 * subscription.
 */
#include "app/app_assets.h"
#include "support/tools/json_exact.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/tools/fonts_loader.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/logger/log.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <stdexcept>

ServiceAssets::~ServiceAssets() {
    onDispose();
}

QCoro::Task<> ServiceAssets::init() {
    if (initialized_) {
        logT(QString::fromUtf8("Skip - already init"));
        co_return;
    }
    // Set before the first co_await, so a second call made while the first is suspended returns at
    // once instead of loading again. That second caller does not wait for the assets.
    initialized_ = true;
    co_await _loadAssets();
    buildConfig_ = di<ServiceZorvanBuildConfig>()->getBuildConfig();

    if (const auto& preloader = buildConfig_->generalConfig.designConfig.preloaderFile) {
        // Only the part after the last slash counts: "brand/img/loader.png" becomes
        // "assets/images/loader.png". A value ending in a slash gives an empty name and is
        // skipped.
        const QString name = preloader->section(QLatin1Char('/'), -1);
        const QString path = QString::fromUtf8("assets/images/") + name;
        if (!name.isEmpty())
            co_await _loadAsset(path);
    }
    // Not awaited, so init finishes without waiting for the fonts.
    fireAndForget(FontsLoader::loadFonts(*buildConfig_));
    designSubscription_ = di<ToolsEventBus>()->subscribe<EventDesignUpdate>([](const EventDesignUpdate&) {});
}

// A manifest failure is logged and reported but not thrown, so init still goes on to the build
// config and the preloader.
QCoro::Task<> ServiceAssets::_loadAssets() {
    std::exception_ptr failure;
    QStringList paths;
    try {
        const auto bytes = AssetBundle::load(manifestKey);
        if (!bytes)
            throw std::runtime_error("asset manifest not found: " + manifestKey.toStdString());
        // A blank manifest is valid and means no assets; a missing one is an error.
        if (!bytes->trimmed().isEmpty()) {
            const auto json = JsonExact::parsePlain(bytes->toStdString());
            if (!json.is_object())
                throw std::runtime_error("the asset manifest is not a JSON object");
            QHash<QString, QString> manifest;
            for (const auto& [key, value] : json.items()) {
                if (!value.is_string())
                    throw std::runtime_error("asset manifest entry " + key + " is not a text");
                manifest.insert(QString::fromStdString(key),
                                QString::fromStdString(value.get<std::string>()));
                paths << QString::fromStdString(value.get<std::string>());
            }
            // Assigned only after each entry has passed the text check, so a bad entry leaves the
            // earlier map untouched.
            assets_ = manifest;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logE(QString::fromUtf8("Failed load assets"), LogError(failure));
        di<ErrorReporter>()->captureException(LogError(failure));
        co_return;
    }
    // Asset reads are local and quick; they run one after another on the event loop.
    for (const QString& path : paths)
        co_await _loadAsset(path);
}

// The path is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<std::optional<QByteArray>> ServiceAssets::_loadAsset(QString path) {
    logI(QString::fromUtf8("Попытка загрузить файл: ") + path);
    const auto bytes = AssetBundle::load(path);
    // Failures are recorded too, as false.
    loaded_.insert(path, bytes.has_value());
    if (bytes)
        logI(QString::fromUtf8("Файл ") + path + QString::fromUtf8(" успешно загружен"));
    else
        logI(QString::fromUtf8("Ошибка при загрузке файла: ") + path +
             QString::fromUtf8(". Файл не существует или недоступен."));
    co_return bytes;
}

bool ServiceAssets::isAssetExists(const QString& path) const {
    if (const auto it = loaded_.constFind(path); it != loaded_.constEnd())
        return *it;
    // The argument may also be a manifest key: with "logo" mapped to "assets/images/logo.png",
    // asking for "logo" returns the result stored for that file. An unknown key falls to "fake",
    // which gives false unless such a path was loaded.
    const QString target = assets_.value(path, QStringLiteral("fake"));
    return loaded_.value(target, false);
}

// Resetting the pointer makes a second call harmless, which matters because the destructor calls
// this again.
void ServiceAssets::onDispose() {
    if (designSubscription_) {
        designSubscription_->unsubscribe();
        designSubscription_.reset();
    }
}

QString designedAsset() {
    return configSwitch(
        [](const DesignConfigBasic&) { return QStringLiteral("assets/basic/image_promo.png"); },
        [](const DesignConfigClassic&) { return QStringLiteral("assets/classic/image_promo.png"); },
        [](const DesignConfigModern&) { return QStringLiteral("assets/modern/image_promo.png"); });
}
