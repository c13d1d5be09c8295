/*
 * Exercises the font loader from a design config to usable fonts. Families are collected from the
 * config, then registered either from brand assets or from files in the documents folder, and the
 * download step is what puts files there. The fixture supplies a font manifest and that folder,
 * and the tests write real or broken bytes into them under made-up names. Asynchronous calls run
 * through test::await, so a failed load reaches the test as an exception. The last test runs a
 * local HTTPS server and changes certificate settings that outlive it, so it resets them at its
 * end.
 */
#include "app/libs/zorvan_core/tools/fonts_loader.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/https_test_server.h"
#include "app/libs/zorvan_core/tools/bundled_fonts.h"
#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"
#include "common/await_task.h"
#include "support/libs/rest/http_client.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHttpServerResponse>

using Json = nlohmann::ordered_json;

namespace {
// Reads a real font from the source tree so a test can store it under an invented name; the family
// inside the bytes then tells which file was picked up.
QByteArray sourceAsset(const char* name) {
    QFile file(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

Json styleOf(const char* family) {
    return {{"font_family", family}, {"size", 20}};
}
} // namespace

class FontsLoaderTest : public BrandFixture {
protected:
    void SetUp() override {
        BrandFixture::SetUp();
        writeAsset("assets/FontManifest.json", Json::parse(R"([{"family": "packages/brand/Pragmatica"}])"));
    }

    // Writes to the same documents folder in which the download test finds its fetched file. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void saveLocal(const QString& name, const QByteArray& bytes) {
        QFile file(documents.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(FontsLoaderTest, BundledBrandFamiliesResolveToThePackagedFaces) {
    // The real source tree replaces the asset root here, because the packaged faces have to be
    // found.
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    const QStringList registered = BundledFonts::registerAll();
    EXPECT_TRUE(registered.contains("Pragmatica"));
    EXPECT_TRUE(registered.contains("Helsa Display"));
    // QFontInfo reports the face Qt really matched, not the name asked for, so a brand name
    // answered with a PT family proves that the substitution works.
    EXPECT_EQ(QFontInfo(QFont("Pragmatica")).family(), "PT Sans");
    EXPECT_EQ(QFontInfo(QFont("Helsa Display")).family(), "PT Serif");
    // A style of the design resolves the same way, weight included.
    TextStyle style = TextStyle::of("Pragmatica", 20, 0.4, 1, 700, 50);
    const QFontInfo info(style.toFont());
    EXPECT_EQ(info.family(), "PT Sans");
    EXPECT_TRUE(info.bold());
}

TEST_F(FontsLoaderTest, RegistersFamiliesFromAssetsAndDownloadedFiles) {
    // Three invented names over real PT faces: one among the assets, two in documents. The third
    // has an extra dot before its extension.
    writeAsset("assets/fonts/BrandAsset-Regular.ttf", sourceAsset("fonts/PTSerif-Bold.ttf"));
    saveLocal("BrandLocal.ttf", sourceAsset("fonts/PTSansNarrow-Bold.ttf"));
    saveLocal("BrandTwoDots.v2.ttf", sourceAsset("fonts/PTSansNarrow-Bold.ttf"));

    // Families sit in two presets of the general config and in a brand config under localizations,
    // so all these places have to be searched. BrandLocal comes once as a link and once as a bare
    // name; the link is cut down to its file name without extension, and the two become one entry,
    // kept at its first position.
    const BuildConfig config = BuildConfig::fromJson(Json::parse(R"({
        "general_config": {"config": {
            "design_config_basic": {"small": {"font_family": "Pragmatica"},
                                    "big": {"font_family": "https://x/BrandLocal.ttf"}},
            "design_config_modern": {"big": {"font_family": "BrandLocal"}, "name": {"font_family": "BrandAsset"}}}},
        "localizations": [{"brands": [{"config": {
            "design_config_classic": {"title": {"font_family": "BrandTwoDots"}}}}]}]})"));
    EXPECT_EQ(FontsLoader::_extractFontFamilies(config),
              (QStringList{"Pragmatica", "BrandLocal", "BrandAsset", "BrandTwoDots"}));

    const int before = QFontDatabase::families().size();
    test::await(FontsLoader::loadFonts(config));

    // The log shows the order of the search: a family in the manifest is skipped, the others are
    // looked for among the assets, and only then in documents.
    EXPECT_TRUE(logged("Skip font family Pragmatica from FontManifest"));
    EXPECT_TRUE(logged("Not found asset for font family BrandLocal trying load in local"));
    EXPECT_TRUE(logged("Found local file for font family BrandLocal.ttf"));
    // BrandTwoDots is asked for, but the file is BrandTwoDots.v2.ttf, so it is not taken as a
    // match and the name does not resolve to that face.
    EXPECT_FALSE(logged("Found font BrandTwoDots.v2.ttf"));
    EXPECT_EQ(QFontInfo(QFont("BrandLocal")).family(), "PT Sans Narrow");
    EXPECT_EQ(QFontInfo(QFont("BrandAsset")).family(), "PT Serif");
    EXPECT_NE(QFontInfo(QFont("BrandTwoDots")).family(), "PT Sans Narrow");
    // Equality is allowed, since the PT families may already be known to the database.
    EXPECT_GE(QFontDatabase::families().size(), before);
}

TEST_F(FontsLoaderTest, FailuresEndTheRun) {
    const BuildConfig config = BuildConfig::fromJson(
        {{"general_config", {{"config", {{"design_config_basic", {{"big", styleOf("Broken")}}}}}}}});
    // Broken is neither in the manifest nor among the assets, so the search gets as far as this
    // file, whose bytes are not a font.
    saveLocal("Broken.ttf", "not a font");
    EXPECT_THROW(test::await(FontsLoader::loadFonts(config)), std::runtime_error);

    writeAsset("assets/FontManifest.json", QByteArray("{}"));
    EXPECT_THROW(test::await(FontsLoader::loadFonts(config)), std::runtime_error);
}

TEST_F(FontsLoaderTest, DownloadListsEachFileOnceAndNeedsTheDocumentShape) {
    QStringList list;
    const Json preset = {{"small", styleOf("/f/A.ttf")},
                         {"nested", {{"deeper", styleOf("/f/A.ttf")}}},
                         {"list", {styleOf("/f/B.ttf")}}};
    FontsLoader::extractFontFamilies(list, preset);
    EXPECT_EQ(list, QStringList{"/f/A.ttf"}); // duplicates once, lists not entered

    // Only family names: nothing is fetched, but the shape is still checked.
    const Json names = {
        {"general_config", {{"config", {{"design_config_basic", {{"small", styleOf("Pragmatica")}}}}}}},
        {"brands", {{{"config", Json::object()}, {"localizations", Json::array()}}}}};
    // Nothing is expected to listen on port 1, so any attempt to fetch would throw, as the last
    // check of this test shows. No exception therefore means no request.
    EXPECT_NO_THROW(test::await(FontsLoader::download("https://127.0.0.1:1", names)));
    // In turn: no general_config, no brands, a brand without config, a brand without
    // localizations. An empty brands list is itself allowed, as the server test below relies on
    // it.
    const Json shapes[] = {
        {{"brands", Json::array()}},
        {{"general_config", Json::object()}},
        {{"general_config", Json::object()}, {"brands", {{{"localizations", Json::array()}}}}},
        {{"general_config", Json::object()}, {"brands", {{{"config", Json::object()}}}}},
    };
    for (const Json& shape : shapes)
        EXPECT_ANY_THROW(test::await(FontsLoader::download("https://127.0.0.1:1", shape))) << shape.dump();

    const Json unreachable = {
        {"general_config", {{"config", {{"design_config_basic", {{"small", styleOf("/f/A.ttf")}}}}}}},
        {"brands", Json::array()}};
    EXPECT_THROW(test::await(FontsLoader::download("https://127.0.0.1:1", unreachable)), AppBuilderException);
}

TEST_F(FontsLoaderTest, RelativeFontLinksAreFetchedFromTheServerWithOneSlashAtTheSeam) {
    HttpsTestServer server;
    // The client has to be told of the test server's certificate before the first request, or the
    // TLS handshake would be refused.
    HttpClient::setAdditionalCaCertificates({server.certificate});
    const QByteArray font("font bytes");
    server.http.route("/fonts/Brand.ttf", [font] { return QHttpServerResponse("font/ttf", font); });
    const QString origin = server.origin();
    const struct {
        QString origin;
        QString link;
    } cases[] = {
        {origin, "fonts/Brand.ttf"},
        {origin, "/fonts/Brand.ttf"},
        {origin + "/", "fonts/Brand.ttf"},
        {origin + "/", "/fonts/Brand.ttf"},
        // An absolute link is fetched as it is, wherever the origin points.
        {"https://127.0.0.1:1", origin + "/fonts/Brand.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.origin + " + " + c.link).toStdString());
        // Removes the file of the previous case; otherwise a download that saved nothing would
        // still find the right bytes below.
        QFile::remove(documents.filePath("Brand.ttf"));
        const Json document = {
            {"general_config",
             {{"config", {{"design_config_basic", {{"big", {{"font_family", c.link.toStdString()}}}}}}}}},
            {"brands", Json::array()}};
        EXPECT_NO_THROW(test::await(FontsLoader::download(c.origin, document)));
        QFile saved(documents.filePath("Brand.ttf"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The bytes are not a real font, so this also shows that downloading stores what it
        // receives without parsing it. That check belongs to loadFonts.
        EXPECT_EQ(saved.readAll(), font);
    }
    // The certificate list is static and would otherwise carry over into later tests in the same
    // process.
    HttpClient::setAdditionalCaCertificates({});
}
