/*
 * Converts the build configuration between JSON and typed models. BuildConfig holds the general
 * config and the localizations, a localization holds its brands, and the general config,
 * localizations and brands each carry a design config. fromJson works from the top down, handing
 * each nested object to its own type's fromJson, and toJson writes the same keys back. A round
 * trip can change the document: keys that were absent may appear, and a server URL may gain a
 * slash.
 */
#include "app/libs/zorvan_core/models/build_config.h"

#include "support/tools/json_reader.h"

using Json = nlohmann::ordered_json;

namespace {
// A missing "config" gives a default design, so the models hold a design by value and callers need
// no check for its absence.
DesignConfig designOf(const JsonReader& in) {
    return in.has("config") ? in.decode("config", DesignConfig::fromJson) : DesignConfig();
}

// The JSON library has no conversion for QString, so texts pass through a UTF-8 std::string.
Json text(const QString& value) {
    return value.toStdString();
}
} // namespace

FirebaseConfig FirebaseConfig::fromJson(const Json& json) {
    const JsonReader in(json);
    FirebaseConfig config;
    config.androidPackageName = in.textOr("android_package_name");
    config.iosAppId = in.textOr("ios_app_id");
    config.iosBundleId = in.textOr("ios_bundle_id");
    return config;
}

Json FirebaseConfig::toJson() const {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"android_package_name", text(androidPackageName)},
            {"ios_app_id", text(iosAppId)},
            {"ios_bundle_id", text(iosBundleId)}};
}

GeneralConfig GeneralConfig::fromJson(const Json& json) {
    const JsonReader in(json);
    GeneralConfig config;
    config.title = in.textOr("title");
    config.slug = in.textOr("slug");
    config.icon = in.textOr("icon");
    config.iconBackgroundColor = in.textOr("icon_background_color");
    config.appstoreAppId = in.textOr("appstore_app_id");
    config.googlePlayAppId = in.textOr("google_play_app_id");
    config.appGalleryAppId = in.textOr("app_gallery_app_id");
    config.intercomAppId = in.textOr("intercom_app_id");
    config.intercomIosApiKey = in.textOr("intercom_ios_api_key");
    config.intercomAndroidApiKey = in.textOr("intercom_android_api_key");
    config.deepLinkSchema = in.textOr("deep_link_schema");
    config.vendorVersion = in.textOr("vendor_version");
    config.miniappAuthUrl = in.textOr("miniapp_auth_url");
    config.designConfig = designOf(in);
    // Stays unset when the key is absent, which toJson needs to tell a missing section from one
    // with empty fields.
    if (in.has("firebase_config"))
        config.firebaseConfig = in.decode("firebase_config", FirebaseConfig::fromJson);
    config.googleServicesConfig = in.optionalText("google_services_config");
    config.googleServiceInfo = in.optionalText("google_service_info");
    config.agconnectServices = in.optionalText("agconnect_services");
    return config;
}

Json GeneralConfig::toJson() const {
    // ordered_json keeps insertion order, so the output follows the order written here, with the
    // optional keys after "config".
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
    // The optional sections are written only when set; otherwise the key is left out, not written
    // as null.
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
    const JsonReader in(json);
    Brand brand;
    brand.name = in.textOr("name");
    brand.companyName = in.textOr("company_name");
    brand.slug = in.textOr("slug");
    brand.designConfig = designOf(in);
    return brand;
}

Json Brand::toJson() const {
    return {{"name", text(name)},
            {"company_name", text(companyName)},
            {"slug", text(slug)},
            {"config", designConfig.toJson()}};
}

Localization Localization::fromJson(const Json& json) {
    const JsonReader in(json);
    Localization localization;
    localization.name = in.textOr("name");
    localization.serverUrl = in.textOr("server_url");
    // Keeps the rule that a decoded server URL ends in a slash, so relative paths can be appended
    // directly: "host/api" becomes "host/api/", and one that already ends in a slash is unchanged.
    // An empty text becomes "/".
    if (!localization.serverUrl.endsWith(QLatin1Char('/')))
        localization.serverUrl += QLatin1Char('/');
    localization.designConfig = designOf(in);
    localization.associatedDomains = in.textListOr("associated_domains");
    localization.brands = in.decodeListOr("brands", Brand::fromJson);
    return localization;
}

Json Localization::toJson() const {
    // Started as an explicit array because a default Json is null, and an empty list would then be
    // written as null instead of [].
    Json domains = Json::array();
    for (const QString& domain : associatedDomains)
        domains.push_back(text(domain));
    Json brandList = Json::array();
    for (const Brand& brand : brands)
        brandList.push_back(brand.toJson());
    // The two lists are moved into the result and must not be used after this point.
    return {{"name", text(name)},
            {"server_url", text(serverUrl)},
            {"config", designConfig.toJson()},
            {"associated_domains", std::move(domains)},
            {"brands", std::move(brandList)}};
}

// An argument left as nullopt keeps the current value, while an empty text does replace it.
// Design, domains and brands are carried over unchanged.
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
    const JsonReader in(json);
    BuildConfig config;
    // Without this section the general config keeps its defaults.
    if (in.has("general_config"))
        config.generalConfig = in.decode("general_config", GeneralConfig::fromJson);
    config.localizations = in.decodeListOr("localizations", Localization::fromJson);
    // The texts are kept as raw JSON and their entries are not checked here.
    // _getBuildConfigTranslate decodes an entry when it is asked for, so a malformed text does not
    // stop the config from loading but throws at its lookup.
    if (const auto texts = in.optionalObject("texts_model"))
        config.textsModel = texts->json();
    return config;
}

Json BuildConfig::toJson() const {
    Json list = Json::array();
    for (const Localization& localization : localizations)
        list.push_back(localization.toJson());
    // All three keys are written even when their parts are empty.
    return {{"general_config", generalConfig.toJson()},
            {"localizations", std::move(list)},
            {"texts_model", textsModel}};
}
