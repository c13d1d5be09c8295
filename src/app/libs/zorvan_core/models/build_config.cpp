#include "app/libs/zorvan_core/models/build_config.h"

#include "app/libs/zorvan_core/models/json_read.h"

using Json = nlohmann::ordered_json;
using namespace JsonRead;

namespace {
DesignConfig designOf(const Json& json) {
    const Json* config = optObject(json, "config");
    return config ? DesignConfig::fromJson(*config) : DesignConfig();
}

Json text(const QString& value) {
    return value.toStdString();
}
} // namespace

FirebaseConfig FirebaseConfig::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("firebase_config"));
    FirebaseConfig config;
    config.androidPackageName = string(json, "android_package_name");
    config.iosAppId = string(json, "ios_app_id");
    config.iosBundleId = string(json, "ios_bundle_id");
    return config;
}

Json FirebaseConfig::toJson() const {
    return {{"android_package_name", text(androidPackageName)},
            {"ios_app_id", text(iosAppId)},
            {"ios_bundle_id", text(iosBundleId)}};
}

GeneralConfig GeneralConfig::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("general_config"));
    GeneralConfig config;
    config.title = string(json, "title");
    config.slug = string(json, "slug");
    config.icon = string(json, "icon");
    config.iconBackgroundColor = string(json, "icon_background_color");
    config.appstoreAppId = string(json, "appstore_app_id");
    config.googlePlayAppId = string(json, "google_play_app_id");
    config.appGalleryAppId = string(json, "app_gallery_app_id");
    config.intercomAppId = string(json, "intercom_app_id");
    config.intercomIosApiKey = string(json, "intercom_ios_api_key");
    config.intercomAndroidApiKey = string(json, "intercom_android_api_key");
    config.deepLinkSchema = string(json, "deep_link_schema");
    config.vendorVersion = string(json, "vendor_version");
    config.miniappAuthUrl = string(json, "miniapp_auth_url");
    config.designConfig = designOf(json);
    if (const Json* firebase = find(json, "firebase_config"))
        config.firebaseConfig = FirebaseConfig::fromJson(*firebase);
    config.googleServicesConfig = optString(json, "google_services_config");
    config.googleServiceInfo = optString(json, "google_service_info");
    config.agconnectServices = optString(json, "agconnect_services");
    return config;
}

Json GeneralConfig::toJson() const {
    Json json = {{"title", text(title)},
                 {"slug", text(slug)},
                 {"icon", text(icon)},
                 {"icon_background_color", text(iconBackgroundColor)},
                 {"appstore_app_id", text(appstoreAppId)},
                 {"google_play_app_id", text(googlePlayAppId)},
                 {"app_gallery_app_id", text(appGalleryAppId)},
                 {"intercom_app_id", text(intercomAppId)},
                 {"intercom_ios_api_key", text(intercomIosApiKey)},
                 {"intercom_android_api_key", text(intercomAndroidApiKey)},
                 {"deep_link_schema", text(deepLinkSchema)},
                 {"vendor_version", text(vendorVersion)},
                 {"miniapp_auth_url", text(miniappAuthUrl)},
                 {"config", designConfig.toJson()}};
    if (firebaseConfig)
        json["firebase_config"] = firebaseConfig->toJson();
    if (googleServicesConfig)
        json["google_services_config"] = text(*googleServicesConfig);
    if (googleServiceInfo)
        json["google_service_info"] = text(*googleServiceInfo);
    if (agconnectServices)
        json["agconnect_services"] = text(*agconnectServices);
    return json;
}

Brand Brand::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("brand"));
    Brand brand;
    brand.name = string(json, "name");
    brand.companyName = string(json, "company_name");
    brand.slug = string(json, "slug");
    brand.designConfig = designOf(json);
    return brand;
}

Json Brand::toJson() const {
    return {{"name", text(name)},
            {"company_name", text(companyName)},
            {"slug", text(slug)},
            {"config", designConfig.toJson()}};
}

Localization Localization::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("localization"));
    Localization localization;
    localization.name = string(json, "name");
    localization.serverUrl = string(json, "server_url");
    if (!localization.serverUrl.endsWith(QLatin1Char('/')))
        localization.serverUrl += QLatin1Char('/');
    localization.designConfig = designOf(json);
    if (const Json* domains = find(json, "associated_domains"))
        localization.associatedDomains = stringList(*domains, QStringLiteral("associated_domains"));
    if (const Json* brands = optArray(json, "brands"))
        for (const Json& brand : *brands)
            localization.brands << Brand::fromJson(brand);
    return localization;
}

Json Localization::toJson() const {
    Json domains = Json::array();
    for (const QString& domain : associatedDomains)
        domains.push_back(text(domain));
    Json brandList = Json::array();
    for (const Brand& brand : brands)
        brandList.push_back(brand.toJson());
    return {{"name", text(name)},
            {"server_url", text(serverUrl)},
            {"config", designConfig.toJson()},
            {"associated_domains", std::move(domains)},
            {"brands", std::move(brandList)}};
}

Localization Localization::copyWith(std::optional<QString> newName,
                                    std::optional<QString> newServerUrl) const {
    Localization copy = *this;
    if (newName)
        copy.name = *newName;
    if (newServerUrl)
        copy.serverUrl = *newServerUrl;
    return copy;
}

BuildConfig BuildConfig::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("BuildConfig"));
    BuildConfig config;
    if (const Json* general = optObject(json, "general_config"))
        config.generalConfig = GeneralConfig::fromJson(*general);
    if (const Json* localizations = optArray(json, "localizations"))
        for (const Json& localization : *localizations)
            config.localizations << Localization::fromJson(localization);
    if (const Json* texts = optObject(json, "texts_model"))
        config.textsModel = *texts;
    return config;
}

Json BuildConfig::toJson() const {
    Json list = Json::array();
    for (const Localization& localization : localizations)
        list.push_back(localization.toJson());
    return {{"general_config", generalConfig.toJson()},
            {"localizations", std::move(list)},
            {"texts_model", textsModel}};
}
