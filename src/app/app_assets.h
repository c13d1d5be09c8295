#pragma once

#include "app/libs/zorvan_core/models/build_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class EventBusSubscriberBase;

// Preloads the brand's image assets at start-up, remembers which could be loaded, starts the brand
// font loader and answers whether an asset exists.
class ServiceAssets {
public:
    static inline const QString manifestKey = QStringLiteral("assets/build_assets.json");

    ~ServiceAssets();

    QCoro::Task<> init();
    QCoro::Task<> _loadAssets();
    QCoro::Task<std::optional<QByteArray>> _loadAsset(QString path);
    bool isAssetExists(const QString& path) const;
    void onDispose();

    const QHash<QString, bool>& loaded() const { return loaded_; }
    const QHash<QString, QString>& assets() const { return assets_; }

private:
    QHash<QString, bool> loaded_;
    std::optional<BuildConfig> buildConfig_;
    QHash<QString, QString> assets_;
    bool initialized_ = false;
    std::shared_ptr<EventBusSubscriberBase> designSubscription_;
};

// The promotion stub image of the active preset.
QString designedAsset();
