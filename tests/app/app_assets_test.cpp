/*
 * Runs the asset service against a small bundle in a temporary folder. The first two cases write
 * files, set the build configuration and only then await init(), which reads both. The last checks
 * that the promo image path follows the design preset.
 */
#include "app/app_assets.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "common/await_task.h"

using Json = nlohmann::ordered_json;

class ServiceAssetsTest : public BrandFixture {
protected:
    void SetUp() override {
        BrandFixture::SetUp();
        writeAsset("assets/FontManifest.json", QByteArray("[]"));
    }
    std::shared_ptr<ServiceAssets> assets() { return di<ServiceAssets>(); }
};

TEST_F(ServiceAssetsTest, PreloadsManifestAndPreloaderImage) {
    // The manifest maps a short name to a path, and a loaded asset answers to both. The file
    // behind "missing" is not written, so neither of its names is known, yet init() still
    // finishes.
    writeAsset("assets/build_assets.json",
               Json{{"stub", "assets/images/dish_stub.svg"}, {"missing", "assets/images/none.png"}});
    writeAsset("assets/images/dish_stub.svg", QByteArray("<svg/>"));
    writeAsset("assets/images/loader.png", QByteArray("png"));
    di<ServiceZorvanBuildConfig>()->setBuildConfig(BuildConfig::fromJson(
        {{"general_config", {{"config", {{"preloader_file", "https://cdn.example/brand/loader.png"}}}}}}));

    test::await(assets()->init());
    struct Case {
        const char* path;
        bool exists;
    };
    const Case cases[] = {
        {"assets/images/dish_stub.svg", true}, {"stub", true},
        {"assets/images/none.png", false},     {"missing", false},
        {"assets/images/loader.png", true},    {"never/loaded.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assets()->isAssetExists(c.path), c.exists) << c.path;
    EXPECT_TRUE(
        logged("Ошибка при загрузке файла: assets/images/none.png. Файл не существует или недоступен."));

    // The skip is logged only if assets() hands back the instance that is already initialised.
    test::await(assets()->init());
    EXPECT_TRUE(logged("Skip - already init"));
}

TEST_F(ServiceAssetsTest, BadManifestIsLoggedAndStartGoesOn) {
    // A number stands where a path string belongs; loading the manifest fails, but init()
    // completes.
    writeAsset("assets/build_assets.json", QByteArray(R"({"a": 1})"));
    di<ServiceZorvanBuildConfig>()->setBuildConfig(BuildConfig());
    test::await(assets()->init());
    EXPECT_TRUE(logged("Failed load assets"));
    EXPECT_FALSE(assets()->isAssetExists("a"));
}

TEST_F(ServiceAssetsTest, PromotionStubFollowsThePreset) {
    const std::pair<const char*, const char*> cases[] = {{"basic", "assets/basic/image_promo.png"},
                                                         {"classic", "assets/classic/image_promo.png"},
                                                         {"modern", "assets/modern/image_promo.png"}};
    for (const auto& [preset, path] : cases) {
        applyDesign({{"preset", preset}});
        EXPECT_EQ(designedAsset(), path);
        // This case writes no promo image into the temporary bundle, so the source tree is
        // searched too.
        EXPECT_TRUE(AssetBundle::exists(path) ||
                    QFile::exists(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/") + path));
    }
}
