/*
 * Checks the debug service: its stored switches, the slowing of requests, the log file, the
 * overlay style, and loading or dropping a configuration at run time. Each test changes a setting
 * through the service or directly in storage, then looks at the effect elsewhere, such as the
 * static SlowRequests values, the service registry, the design service, the log or the preferences
 * file. The fixture redirects the log file into a temporary directory and counts design update
 * events. Some effects are deferred, so those tests run processEvents before they look.
 */
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/https_test_server.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "common/await_task.h"
#include "fake_backend/fake_backend.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/libs/rest/slow_requests.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerResponse>

using Json = nlohmann::ordered_json;

namespace {
// A key in the form the configuration server expects; never to be seen in a log or a plain file.
const QString kSecret = QStringLiteral("Api-Key abcdEFGH.0123456789abcdef0123456789ABCDEF");

// A file that cannot be opened gives an empty string, so a check that some text is absent proves
// something only next to a check that other text is present.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class ServiceZorvanDebugTest : public BrandFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because the subscription below already takes a service from
        // the registry.
        BrandFixture::SetUp();
        // The setter returns the provider it replaces, which TearDown puts back. The new provider
        // captures this fixture, so it must not stay installed once the fixture is gone.
        previousDocuments = LimitedFileOutput::setDocumentsDirProvider([this] { return logDir.path(); });
        designUpdates = di<ToolsEventBus>()->subscribe<EventDesignUpdate>(
            [this](const EventDesignUpdate&) { ++designUpdateCount; });
    }
    void TearDown() override {
        // The subscriber also captures this fixture, so it is cut off before the rest is taken
        // apart.
        designUpdates->unsubscribe();
        // The slow request settings are static and would otherwise delay requests in the tests
        // that follow.
        SlowRequests::update(false, {}, {});
        LimitedFileOutput::setDocumentsDirProvider(previousDocuments);
        BrandFixture::TearDown();
    }

    std::shared_ptr<ServiceZorvanDebug> debug() { return di<ServiceZorvanDebug>(); }
    std::shared_ptr<ToolsStorage> storage() { return di<ToolsStorage>(); }
    QString logFile() const { return logDir.filePath(QStringLiteral("app_logs.txt")); }

    // A configuration server on loopback answering the document path with the given status and body.
    QString serve(const QByteArray& body, int status = 200) {
        // The body is sent as raw bytes, so a case can serve something that is not a valid
        // configuration. A later call replaces the previous server and its certificate.
        server = std::make_unique<HttpsTestServer>();
        HttpClient::setAdditionalCaCertificates({server->certificate});
        server->http.route("/api/v01/config-app/<arg>/",
                           [this, body, status](const QString&, const QHttpServerRequest& request) {
                               receivedAuthorization = request.value("Authorization");
                               return QHttpServerResponse(
                                   "application/json", body,
                                   static_cast<QHttpServerResponse::StatusCode>(status));
                           });
        // The address is handed back and not installed as the debug address, because
        // loadBuildConfig is expected to do that itself, and only on success.
        return server->origin() + "/api/v01/config-app/7a3c/";
    }

    QTemporaryDir logDir;
    LimitedFileOutput::DocumentsDirProvider previousDocuments;
    std::shared_ptr<EventBusSubscriber<EventDesignUpdate>> designUpdates;
    // Counts the events since SetUp. applyDesign posts none, so a test may prepare a design
    // without disturbing the count.
    int designUpdateCount = 0;
    std::unique_ptr<HttpsTestServer> server;
    QByteArray receivedAuthorization;
};

TEST_F(ServiceZorvanDebugTest, DebugModeStaysOffWhileStartUpHoldsItsLockAndIsReadWithoutALogLine) {
    EXPECT_TRUE(debug()->startupLock());
    // The value is stored while the lock is still held; only the reading is suppressed. That is
    // why releasing the lock is enough to make debug mode appear on.
    debug()->setDebugEnabled(true);
    EXPECT_FALSE(debug()->isDebugEnabled());
    debug()->setStartupLock(false);
    EXPECT_TRUE(debug()->isDebugEnabled());
    debug()->setDebugEnabled(false);
    EXPECT_FALSE(debug()->isDebugEnabled());
    EXPECT_TRUE(logged("ToolsStorage putBool[ServiceZorvanDebug.keyDebugEnabled][true]"));
    // Writing the switch is logged but reading it is not. The same holds for the log file switch
    // read below.
    EXPECT_FALSE(logged("getBool[ServiceZorvanDebug.keyDebugEnabled]"));
    debug()->isSavedLogsInFile();
    EXPECT_FALSE(logged("getBool[ServiceDebug.keyCachedLogsInFile]"));
}

TEST_F(ServiceZorvanDebugTest, SlowRequestsTakeEffectOnlyWithAnAddressPartAndADelayAboveZero) {
    struct Case {
        bool on;
        QString url;
        QString ms;
        QString expectedUrl;
        int expectedMs;
    };
    // Valid input is applied as a pair and anything else resets the pair. With "terminals" and
    // "1.5" the delay is not a whole number, so the effective address is "" and the delay 0, even
    // though the address was fine.
    const Case cases[] = {
        {true, "terminals", "3000", "terminals", 3000},
        {true, "", "3000", "", 0},
        {true, "terminals", "0", "", 0},
        {true, "terminals", "abc", "", 0},
        {true, "terminals", "1.5", "", 0},
        {true, "terminals", "-20", "", 0},
        {false, "terminals", "3000", "", 0},
    };
    for (const Case& c : cases) {
        // Each setter stores its value and applies all three at once.
        debug()->setSlowRequests(c.on);
        debug()->setSlowRequestsUrl(c.url);
        debug()->setSlowRequestsMs(c.ms);
        EXPECT_EQ(SlowRequests::slowRequestsUrl, c.expectedUrl)
            << c.url.toStdString() << " " << c.ms.toStdString();
        EXPECT_EQ(SlowRequests::slowRequestsMs, c.expectedMs)
            << c.url.toStdString() << " " << c.ms.toStdString();
        // The getters return what was typed, even when it had no effect: after the "abc" case the
        // stored delay is still "abc" while the effective one is 0.
        EXPECT_EQ(debug()->isSlowRequests(), c.on);
        EXPECT_EQ(debug()->getSlowRequestsUrl(), c.url);
        EXPECT_EQ(debug()->getSlowRequestsMs(), c.ms);
    }
}

TEST_F(ServiceZorvanDebugTest, StoredSlowRequestsWaitForTheNextChangeAfterARestart) {
    // Writing to storage directly bypasses the setters, which would have applied the values at
    // once.
    storage()->putBool(ServiceZorvanDebug::keySlowRequests, true);
    storage()->putString(ServiceZorvanDebug::keySlowRequestsUrl, "tasks");
    storage()->putString(ServiceZorvanDebug::keySlowRequestsMs, "250");
    // A new process: the service is made, nothing is slowed yet.
    ServiceRegistry::instance().registerLazySingleton<ServiceZorvanDebug>(
        [] { return std::make_shared<ServiceZorvanDebug>(); });
    // Registration is lazy, so this call is what constructs the service. The next check shows that
    // construction applies nothing.
    debug();
    EXPECT_EQ(SlowRequests::slowRequestsMs, 0);
    // Changing the delay alone also brings in the stored switch and the address "tasks"; the new
    // 300 replaces the stored 250.
    debug()->setSlowRequestsMs("300");
    EXPECT_EQ(SlowRequests::slowRequestsUrl, "tasks");
    EXPECT_EQ(SlowRequests::slowRequestsMs, 300);
}

TEST_F(ServiceZorvanDebugTest, SlowedRequestsReallyWaitInTheRequestLog) {
    FakeBackend backend;
    ASSERT_NE(backend.start(), 0);
    backend.answerNext("", ".*", {200, R"({"ok":true})"}, -1);
    auto client = HttpClientBuilder().instanceHttpClient({}, [](RequestOptions&) {});
    debug()->setSlowRequests(true);
    // The address part is upper case while the request path is lower case, so the match has to
    // ignore case.
    debug()->setSlowRequestsUrl("TERMINALS");
    debug()->setSlowRequestsMs("400");
    RequestOptions slowed;
    slowed.method = "GET";
    slowed.baseUrl = backend.baseUrl();
    slowed.path = "/api/v1/terminals/1";
    // Copying the slowed request leaves the path as the sole difference, so the delay can depend
    // on nothing else.
    RequestOptions other = slowed;
    other.path = "/api/v1/tasks/1";

    // The wait is a coarse timer, which may end up to 5 % early.
    QElapsedTimer clock;
    clock.start();
    test::await(client->fetch(slowed));
    // The limit is 400 ms less 5 %, which is 380. restart also returns the clock to zero, so the
    // next reading covers the second request alone.
    EXPECT_GE(clock.restart(), 380);
    test::await(client->fetch(other));
    EXPECT_LT(clock.elapsed(), 200);
    // The "!=" mark appears in the log for the delayed request and must be missing for the other
    // one.
    EXPECT_TRUE(logged("Request != [GET " + backend.baseUrl() + "/api/v1/terminals/1] headers["));
    EXPECT_FALSE(logged("!= [GET " + backend.baseUrl() + "/api/v1/tasks/1]"));
}

TEST_F(ServiceZorvanDebugTest, LogFileSwitchWritesTheLogIntoTheFileAndStopsWritingWhenOff) {
    // This line has to be logged before the file exists, as it is the one that tests the replay of
    // cached lines.
    logI(QStringLiteral("written before the switch"));
    test::await(debug()->switchSavedLogsInFile());
    EXPECT_TRUE(debug()->isSavedLogsInFile());
    // The file output is registered only while the switch is on, so the registry shows whether
    // writing is active.
    ASSERT_TRUE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    logI(QStringLiteral("written while the file is on"));
    QString text = fileText(logFile());
    // The cached lines are replayed into the new file as info records, then new records follow.
    const QStringList replayed = text.split('\n').filter("written before the switch");
    ASSERT_EQ(replayed.size(), 1) << text.toStdString();
    // The cached line already carries its own "[I] " and gets a second one when it is written
    // again as an info record, hence two marks on one line.
    EXPECT_EQ(replayed[0].count("[I] "), 2) << replayed[0].toStdString();
    EXPECT_TRUE(text.contains("written while the file is on"));
    EXPECT_TRUE(logged("ToolsStorage putBool[ServiceDebug.keyCachedLogsInFile][true]"));

    // The same call toggles back. It removes the output from the registry but leaves the file and
    // its contents in place.
    test::await(debug()->switchSavedLogsInFile());
    EXPECT_FALSE(debug()->isSavedLogsInFile());
    EXPECT_FALSE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    logI(QStringLiteral("written after the switch went off"));
    text = fileText(logFile());
    EXPECT_TRUE(text.contains("written while the file is on")) << "the file stays";
    EXPECT_FALSE(text.contains("written after the switch went off"));
}

TEST_F(ServiceZorvanDebugTest, OverlaysBringTheLogFileInLineWithTheStoredSwitchAfterTheFrame) {
    // Setting storage directly changes the stored switch without touching the output, which
    // creates the mismatch that followLogFileSwitch has to repair.
    storage()->putBool(ServiceZorvanDebug::keyCachedLogsInFile, true);
    // Two calls before the frame ends stand for repeated overlay builds; both requests must be
    // settled by one pass of the event loop.
    debug()->followLogFileSwitch();
    debug()->followLogFileSwitch();
    EXPECT_FALSE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>()) << "not before the frame";
    // The work is queued on the event loop, so nothing is registered until the events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    logI(QStringLiteral("after the frame"));
    EXPECT_TRUE(fileText(logFile()).contains("after the frame"));

    storage()->putBool(ServiceZorvanDebug::keyCachedLogsInFile, false);
    debug()->followLogFileSwitch();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
}

TEST_F(ServiceZorvanDebugTest, StandardConfigurationSwitchRebuildsTheDesignAndTellsTheViews) {
    // The modern preset differs from the built-in basic one, so the switch has a visible effect in
    // both directions.
    applyDesign({{"preset", "modern"}});
    debug()->changeUseDefaultConfig(true);
    EXPECT_TRUE(debug()->isUseDefaultConfig());
    EXPECT_TRUE(design()->designConfig().isBasic());
    EXPECT_EQ(designUpdateCount, 1);
    // The applied document survives while the standard configuration is in use, so switching back
    // restores modern without loading anything. Each change posts one event.
    debug()->changeUseDefaultConfig(false);
    EXPECT_TRUE(design()->designConfig().isModern());
    EXPECT_EQ(designUpdateCount, 2);
}

TEST_F(ServiceZorvanDebugTest, OverlayIconIsBlackOnBasicAndWhiteOnTheOtherPresets) {
    // The overlay is enabled only when the start-up lock is released and debug mode is on, so both
    // are needed for isEnabled below.
    debug()->setStartupLock(false);
    debug()->setDebugEnabled(true);
    struct Case {
        const char* preset;
        QColor background;
        QColor icon;
    };
    const Case cases[] = {
        {"basic", QColor(0, 0, 0, 31), Qt::black},
        {"classic", QColor(255, 255, 255, 31), Qt::white},
        {"modern", QColor(255, 255, 255, 31), Qt::white},
    };
    for (const Case& c : cases) {
        // Forcing the preset is enough to change the style; no document has to be applied for each
        // case.
        design()->setDesignConfigType(QString::fromLatin1(c.preset));
        const DebugOverlayStyle style = debug()->overlayStyle();
        EXPECT_TRUE(style.isEnabled);
        EXPECT_EQ(style.iconBackground, c.background) << c.preset;
        EXPECT_EQ(style.iconColor, c.icon) << c.preset;
    }
}

TEST_F(ServiceZorvanDebugTest, LoadedConfigurationIsInForceWithItsServerAndKeyStoredSafely) {
    // Starting from modern makes the change to the served classic preset visible.
    applyDesign({{"preset", "modern"}});
    const QString address = serve(
        QByteArray::fromStdString(Json{{"general_config", {{"config", {{"preset", "classic"}}}}}}.dump()));

    test::await(debug()->loadBuildConfig(address, kSecret));

    EXPECT_EQ(receivedAuthorization, kSecret.toUtf8());
    EXPECT_TRUE(design()->designConfig().isClassic());
    // The load as a whole posts a single event.
    EXPECT_EQ(designUpdateCount, 1);
    EXPECT_TRUE(ServiceZorvanBuildConfig::isDevConfig);
    // The static settings are replaced as well as the stored ones, so a later development load
    // uses the same server and key.
    EXPECT_EQ(ServiceZorvanBuildConfig::debugUrl(), address);
    EXPECT_EQ(ServiceZorvanBuildConfig::debugSecret(), kSecret);
    EXPECT_EQ(debug()->getDebugUrl(), address);
    EXPECT_EQ(debug()->getDebugSecret(), kSecret);
    // The key is kept by the protected store: neither the plain preferences nor the log hold it.
    storage()->flush();
    EXPECT_FALSE(fileText(dataDir.filePath("preferences.ini")).contains("abcdEFGH"));
    // Finding the address shows that the file was written and could be read, which gives the
    // absence of the key its meaning.
    EXPECT_TRUE(fileText(dataDir.filePath("preferences.ini")).contains("config-app"));
    EXPECT_FALSE(logLines().join('\n').contains("abcdEFGH"));
}

TEST_F(ServiceZorvanDebugTest, FailedLoadLeavesTheDesignTheSettingsAndTheStoredValuesAsTheyWere) {
    struct Case {
        const char* name;
        QByteArray body;
        int status;
    };
    // The cases fail at different stages: the status, the shape of the document, the type of a
    // field, and the building of the design from a document whose "ru" entry is a number.
    const Case cases[] = {
        {"server error", R"({"detail":"down"})", 500},
        {"not an object", "[1, 2]", 200},
        {"wrong type", R"({"general_config": {"title": 5}})", 200},
        {"design cannot be built",
         R"({"general_config": {"config": {"design_config_basic": {"languages": {"ru": 1}}}}})", 200},
    };
    applyDesign({{"preset", "modern"}});
    // Recognisable earlier values are stored first, so an overwrite or a removal by a failed load
    // would show.
    storage()->putString(ServiceZorvanDebug::keyDebugUrl, "https://127.0.0.1:1/earlier/");
    storage()->putString(ServiceZorvanDebug::keyDebugSecret, "earlier key");
    const QString builtInUrl = ServiceZorvanBuildConfig::debugUrl();
    for (const Case& c : cases) {
        const QString address = serve(c.body, c.status);
        EXPECT_ANY_THROW(test::await(debug()->loadBuildConfig(address, kSecret))) << c.name;
        EXPECT_TRUE(design()->designConfig().isModern()) << c.name;
        // The configuration is checked besides the design, since a failure while building the
        // design must not leave the new document behind in the config service.
        EXPECT_EQ(di<ServiceZorvanBuildConfig>()->getBuildConfig().generalConfig.designConfig.preset,
                  "modern")
            << c.name;
        EXPECT_FALSE(ServiceZorvanBuildConfig::isDevConfig) << c.name;
        EXPECT_EQ(ServiceZorvanBuildConfig::debugUrl(), builtInUrl) << c.name;
        EXPECT_EQ(debug()->getDebugUrl(), "https://127.0.0.1:1/earlier/") << c.name;
        EXPECT_EQ(debug()->getDebugSecret(), "earlier key") << c.name;
    }
    // The count is taken over all the cases: views must not be told about a design that never came
    // into force.
    EXPECT_EQ(designUpdateCount, 0);
}

TEST_F(ServiceZorvanDebugTest, ReturningToTheBuiltInConfigurationForgetsTheServerAndReadsThePackagedFile) {
    writeAsset("assets/build_config.json", Json{{"general_config", {{"config", {{"preset", "modern"}}}}}});
    // The packaged modern preset is loaded first, then replaced by the server's classic one, so
    // the return to modern can only come from the file.
    test::await(di<ServiceZorvanBuildConfig>()->init());
    const QString builtInUrl = ServiceZorvanBuildConfig::debugUrl();
    const QString address = serve(
        QByteArray::fromStdString(Json{{"general_config", {{"config", {{"preset", "classic"}}}}}}.dump()));
    test::await(debug()->loadBuildConfig(address, kSecret));
    ASSERT_TRUE(design()->designConfig().isClassic());
    EXPECT_TRUE(ServiceZorvanDebug::hasBuiltInConfig());

    debug()->useBuiltInConfig();
    // The packaged file is read after the call returns, so the events have to be processed before
    // the results are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ServiceZorvanBuildConfig::isDevConfig);
    EXPECT_EQ(ServiceZorvanBuildConfig::debugUrl(), builtInUrl);
    EXPECT_NE(ServiceZorvanBuildConfig::debugSecret(), kSecret);
    // The entries are removed, not set to an empty string, so the nullable getter reports no
    // value.
    EXPECT_FALSE(storage()->getStringNullable(ServiceZorvanDebug::keyDebugUrl));
    EXPECT_FALSE(storage()->getStringNullable(ServiceZorvanDebug::keyDebugSecret));
    EXPECT_TRUE(design()->designConfig().isModern());
    EXPECT_TRUE(logged("[ServiceZorvanBuildConfig.initFromFile] завершен"));
}

TEST_F(ServiceZorvanDebugTest, WithoutAPackagedFileThereIsNoBuiltInConfigurationToReturnTo) {
    EXPECT_FALSE(ServiceZorvanDebug::hasBuiltInConfig());
    // The presence of the file is what counts: even an empty document gives a configuration to
    // return to.
    writeAsset("assets/build_config.json", QByteArray("{}"));
    EXPECT_TRUE(ServiceZorvanDebug::hasBuiltInConfig());
}
