/*
 * Checks where the build configuration comes from and what gets installed when a source fails: the
 * packaged asset, the development server, or the test document as the last resort. The tests write
 * an asset or start a loopback HTTPS server, run the loading call to its end with test::await, and
 * read the outcome from the config service, the design service and the captured log. The debug
 * address, the debug secret, the development flag and the extra CA certificates are static
 * settings, so they must be in place before the awaited call.
 */
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/https_test_server.h"
#include "common/await_task.h"
#include "support/libs/logger/logger_tools.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

using Json = nlohmann::ordered_json;

namespace {
// Reads the font from the source tree, so the server's reply and the saved download are measured
// against the same bytes.
QByteArray fontBytes() {
    QFile file(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/fonts/PTSansNarrow-Regular.ttf"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

class ServiceZorvanBuildConfigTest : public BrandFixture {
protected:
    std::shared_ptr<ServiceZorvanBuildConfig> service() { return di<ServiceZorvanBuildConfig>(); }

    // A configuration server on loopback that serves `document` to the expected key and font files.
    void startServer(Json document, int status = 200) {
        // Assigning a new server destroys the one from an earlier call, which lets a loop call
        // this once per case. The client must then be given the new server's certificate before
        // the first request.
        server = std::make_unique<HttpsTestServer>();
        HttpClient::setAdditionalCaCertificates({server->certificate});
        server->http.route("/api/v01/config-app/<arg>/",
                           [this, document, status](const QString&, const QHttpServerRequest& request) {
                               // The handler answers whatever key arrives and just records it, so
                               // a test that cares about the key has to compare
                               // receivedAuthorization itself.
                               receivedAuthorization = request.value("Authorization");
                               return QHttpServerResponse(
                                   "application/json", QByteArray::fromStdString(document.dump()),
                                   static_cast<QHttpServerResponse::StatusCode>(status));
                           });
        server->http.route("/fonts/<arg>", [](const QString& name) {
            if (name == QStringLiteral("Missing.ttf"))
                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
            return QHttpServerResponse("font/ttf", fontBytes());
        });
        // The key travels as "http://": the service asks over HTTPS anyway.
        ServiceZorvanBuildConfig::setDebugUrl(server->origin().replace("https://", "http://") +
                                              "/api/v01/config-app/8e1d3c52-0000-4000-8000-000000000001/");
        ServiceZorvanBuildConfig::setDebugSecret("Api-Key abcdEFGH.0123456789abcdef0123456789ABCDEF");
    }

    // Equality with the whole test document is how the tests tell that the fallback was installed;
    // after a normal load this must be false.
    bool hasDebugConfig() { return service()->getBuildConfig() == ServiceZorvanBuildConfig::debugConfig(); }

    std::unique_ptr<HttpsTestServer> server;
    QByteArray receivedAuthorization;
};

TEST_F(ServiceZorvanBuildConfigTest, PackagedDocumentIsAppliedWithCredentialsMasked) {
    writeAsset("assets/build_config.json",
               Json{{"general_config",
                     {{"intercom_ios_api_key", "ios-secret"},
                      {"config", {{"preset", "modern"}, {"maps", {{"api_key", "maps-secret"}}}}}}}});
    test::await(service()->init());
    EXPECT_TRUE(di<ServiceZorvanDesign>()->designConfig().isModern());
    EXPECT_TRUE(logged("[ServiceZorvanBuildConfig.initFromFile] завершен"));
    const QString lines = logLines().join('\n');
    // The file text must still reach the log; without this check the two absence checks below
    // would also pass on an empty log.
    EXPECT_TRUE(lines.contains("текст файла["));
    EXPECT_FALSE(lines.contains("ios-secret"));
    EXPECT_FALSE(lines.contains("maps-secret"));
    EXPECT_TRUE(lines.contains("\"api_key\":\"" + LoggerTools::credentialPlaceholder + "\""));
}

TEST_F(ServiceZorvanBuildConfigTest, EmptyDocumentFallsBackToTheBuiltInDesign) {
    writeAsset("assets/build_config.json", QByteArray("{}"));
    test::await(service()->init());
    EXPECT_TRUE(service()->getBuildConfig().localizations.isEmpty());
    EXPECT_TRUE(di<ServiceZorvanDesign>()->designConfig().isBasic());
}

TEST_F(ServiceZorvanBuildConfigTest, BadPackagedDocumentWithoutServerEndsInTheTestDocument) {
    const QByteArray documents[] = {
        R"({"general_config": {"title": 5}})",
        R"({"general_config": {"config": {"design_config_basic": {"languages": {"ru": 1}}}}})",
        "not json",
    };
    // Nothing is expected to listen on port 1, so the development path tried after a bad asset
    // fails as well and the test document is the last thing left.
    ServiceZorvanBuildConfig::setDebugUrl("https://127.0.0.1:1/api/v01/config-app/x/");
    for (const QByteArray& document : documents) {
        writeAsset("assets/build_config.json", document);
        test::await(service()->init());
        EXPECT_TRUE(hasDebugConfig()) << document.toStdString();
        EXPECT_EQ(service()->getBuildConfig().localizations.first().brands.first().name, "alpha");
    }
    EXPECT_TRUE(logged("[ServiceZorvanBuildConfig.initFromFile] Ошибка"));
    EXPECT_TRUE(
        logged("[ServiceZorvanBuildConfig.initDev] Ошибка загрузки, подстановка тестового конфига (in "));
    EXPECT_TRUE(di<ServiceZorvanDesign>()->designConfig().isBasic());
}

TEST_F(ServiceZorvanBuildConfigTest, DevelopmentPathFetchesOverHttpsAndDownloadsFonts) {
    startServer({{"general_config",
                  {{"config",
                    {{"preset", "classic"},
                     {"design_config_classic",
                      {{"title", {{"font_family", "/fonts/BrandTitle.ttf"}, {"size", 70}}},
                       {"name", {{"font_family", "Helsa Display"}, {"size", 50}}}}}}}}},
                 {"brands", Json::array()},
                 {"texts_model", {{"orderTitle", "Ваш заказ"}}}});
    // With this flag set, init takes the development path, so the test needs no packaged asset.
    ServiceZorvanBuildConfig::isDevConfig = true;
    test::await(service()->init());

    EXPECT_FALSE(hasDebugConfig());
    EXPECT_EQ(receivedAuthorization, "Api-Key abcdEFGH.0123456789abcdef0123456789ABCDEF");
    EXPECT_FALSE(logLines().join('\n').contains("abcdEFGH"));
    EXPECT_TRUE(di<ServiceZorvanDesign>()->designConfig().isClassic());
    // The family name is the file name without its extension: "/fonts/BrandTitle.ttf" becomes
    // "BrandTitle".
    EXPECT_EQ(di<ServiceZorvanDesign>()->classic().styleTitle70.fontFamily, "BrandTitle");
    QFile saved(documents.filePath("BrandTitle.ttf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), fontBytes());
    EXPECT_TRUE(logged("[ServiceZorvanBuildConfig._initFromBackEnd] завершен"));
}

TEST_F(ServiceZorvanBuildConfigTest, DevelopmentPathFailuresInstallTheTestDocument) {
    struct Case {
        const char* name;
        Json document;
        int status;
    };
    // The one missing font is enough to reject the whole document, although its required parts are
    // present.
    const Json fontMissing = {
        {"general_config",
         {{"config", {{"design_config_basic", {{"big", {{"font_family", "/fonts/Missing.ttf"}}}}}}}}},
        {"brands", Json::array()}};
    const Case cases[] = {
        {"server error", Json::object(), 500},
        {"not an object", Json::array(), 200},
        {"no brands list", {{"general_config", Json::object()}}, 200},
        {"font missing", fontMissing, 200},
    };
    for (const Case& c : cases) {
        startServer(c.document, c.status);
        // Calling initDev directly makes the development flag irrelevant. It must return normally
        // in all four cases, because an exception here would end the test.
        test::await(service()->initDev());
        EXPECT_TRUE(hasDebugConfig()) << c.name;
    }
}

TEST_F(ServiceZorvanBuildConfigTest, UntrustedCertificateIsRefused) {
    startServer({{"general_config", Json::object()}, {"brands", Json::array()}});
    // startServer has just registered the certificate, so the list has to be emptied after that
    // call and before the request.
    HttpClient::setAdditionalCaCertificates({});
    // fetchFromBackEnd lets the failure out to its caller, whereas initDev turns one into the test
    // document.
    EXPECT_ANY_THROW(test::await(service()->fetchFromBackEnd("key", ServiceZorvanBuildConfig::debugUrl())));
}
