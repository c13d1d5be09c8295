#pragma once

#include "app/libs/zorvan_core/models/design_carried_types.h"
#include "app/libs/zorvan_core/models/design_config.h"
#include "support/models/json_serializable_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The brand build configuration: general settings with the brand's design, localizations with
// their brands, and the brand texts. The display uses the design and the texts; the rest is kept.

struct FirebaseConfig : JsonSerializableModel {
    QString androidPackageName;
    QString iosAppId;
    QString iosBundleId;

    static FirebaseConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("FirebaseConfig"); }
};

struct GeneralConfig : JsonSerializableModel {
    QString title;
    QString slug;
    QString icon;
    QString iconBackgroundColor;
    QString appstoreAppId;
    QString googlePlayAppId;
    QString appGalleryAppId;
    QString intercomAppId;
    QString intercomIosApiKey;
    QString intercomAndroidApiKey;
    QString deepLinkSchema;
    QString vendorVersion;
    QString miniappAuthUrl;
    DesignConfig designConfig;
    std::optional<FirebaseConfig> firebaseConfig;
    std::optional<QString> googleServicesConfig;
    std::optional<QString> googleServiceInfo;
    std::optional<QString> agconnectServices;

    static GeneralConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("GeneralConfig"); }
};

struct Brand : JsonSerializableModel {
    QString name;
    QString companyName;
    QString slug;
    DesignConfig designConfig;

    static Brand fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Brand"); }
};

struct Localization : JsonSerializableModel {
    QString name;
    QString serverUrl;
    DesignConfig designConfig;
    QStringList associatedDomains;
    QList<Brand> brands;

    // Reads a list element of the document: a server address always ends with "/".
    static Localization fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Localization"); }

    Localization copyWith(std::optional<QString> name, std::optional<QString> serverUrl) const;
};

struct BuildConfig : JsonSerializableModel {
    GeneralConfig generalConfig;
    QList<Localization> localizations;
    // Text key to a text, or to an object of language code to text.
    nlohmann::ordered_json textsModel = nlohmann::ordered_json::object();

    static BuildConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("BuildConfig"); }
};
