/*
 * Checks how the build configuration is read from JSON and written back. Missing keys get
 * defaults, a wrongly typed value makes the read throw, and what has been written reads back to
 * the same document.
 */
#include "app/libs/zorvan_core/models/build_config.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(BuildConfig, EmptyDocumentGivesDefaultsAndWritesEveryKey) {
    const BuildConfig config = BuildConfig::fromJson(Json::object());
    EXPECT_TRUE(config.localizations.isEmpty());
    EXPECT_EQ(config.textsModel, Json::object());
    const Json written = config.toJson();
    EXPECT_EQ(written["localizations"], Json::array());
    EXPECT_EQ(written["general_config"].size(), 14u); // optional members stay out
    EXPECT_EQ(written["general_config"]["config"], Json::object());
}

TEST(BuildConfig, LocalizationServerAddressEndsWithSlash) {
    const std::pair<Json, const char*> cases[] = {
        {Json("https://a.example"), "https://a.example/"},
        {Json("https://a.example/"), "https://a.example/"},
        {Json(nullptr), "/"},
    };
    for (const auto& [url, expected] : cases) {
        Json localization = {{"name", "ru"}};
        // The key is left out, not written as null, so the last row tests absence.
        if (!url.is_null())
            localization["server_url"] = url;
        const auto config = BuildConfig::fromJson({{"localizations", {localization}}});
        EXPECT_EQ(config.localizations.first().serverUrl, expected);
    }
}

TEST(BuildConfig, WrongTypesFailTheWholeRead) {
    // One bad value, however deep, rejects the whole document; the third entry, for example, has a
    // brand given as a string instead of an object.
    const Json bad[] = {
        {{"general_config", {{"title", 5}}}},
        {{"general_config", {{"config", {{"preset", false}}}}}},
        {{"localizations", {{{"brands", {"alpha"}}}}}},
        {{"localizations", {"ru"}}},
        {{"texts_model", {"orderTitle"}}},
    };
    for (const Json& json : bad)
        EXPECT_ANY_THROW(BuildConfig::fromJson(json)) << json.dump();
}

TEST(BuildConfig, RoundTripKeepsCarriedSettings) {
    const Json document = {
        {"general_config",
         {{"title", "Brand"}, {"firebase_config", {{"ios_app_id", "x"}}}, {"agconnect_services", "{}"}}},
        {"localizations",
         {{{"name", "ru"},
           {"associated_domains", {"a.example"}},
           {"brands", {{{"name", "alpha"}, {"config", {{"preset", "modern"}}}}}}}}},
        {"texts_model", {{"orderTitle", {{"ru", "Ваш заказ"}}}}}};
    const BuildConfig config = BuildConfig::fromJson(document);
    EXPECT_EQ(config.localizations.first().brands.first().designConfig.preset, "modern");
    const Json written = config.toJson();
    // The document gave only ios_app_id, so the other field comes out as an empty string.
    EXPECT_EQ(written["general_config"]["firebase_config"]["android_package_name"], "");
    EXPECT_EQ(written["general_config"]["agconnect_services"], "{}");
    // The written form is compared with itself after another pass, not with the input, because
    // writing adds defaults the input lacked.
    EXPECT_EQ(BuildConfig::fromJson(written).toJson(), written);

    // An empty optional means keep the present value, so the brand list survives the renaming.
    const Localization renamed = config.localizations.first().copyWith(QString("en"), std::nullopt);
    EXPECT_EQ(renamed.name, "en");
    EXPECT_EQ(renamed.brands.size(), 1);
}
