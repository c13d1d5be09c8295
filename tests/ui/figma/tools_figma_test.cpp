// The design overlay tool's settings and downloads against a fake Figma API on 127.0.0.1: stored
// keys, the requests it sends, its failures, and its access token kept out of logs and storage.
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/test_images.h"
#include "configs/config.h"
#include "fake_backend/fake_backend.h"
#include "startup/app.h"
#include "startup/di.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/tools/network_image_loader.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/figma/event_figma_update.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_tools_figma.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

namespace {
// A personal access token has 45 characters.
const QString kToken = QStringLiteral("figd_Q7w2Xk9LmP4rT8vZ1nB6cY3hJ5sD0fG_aE2uI9oK");
// The link writes the node id with a hyphen, 12-34, while the API is asked for 12:34; the tests
// below serve the frame under the second form.
const QString kLink =
    QStringLiteral("https://www.figma.com/design/AbC123xyz/Guest-screen?node-id=12-34&t=abc");

// Points the tool at a local backend and counts the update events it posts. Tests queue the
// backend's answers first, then set a link and await the picture.
class ToolsFigmaTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_EQ(kToken.size(), 45);
        // The server must be running before its baseUrl() is handed to the tool.
        ASSERT_NE(backend.start(), 0);
        // Gives toasts a window to appear in, so a test that finds none has really checked that
        // the tool raised none.
        di<ToolsFlushbar>()->setRoot(&window);
        tools = di<ToolsFigma>();
        tools->init(kToken, backend.baseUrl());
        // The handler captures the fixture, so TearDown has to unsubscribe it before the members
        // go.
        updates =
            di<ToolsEventBus>()->subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate&) { ++posted; });
    }
    void TearDown() override {
        updates->unsubscribe();
        AppFixture::TearDown();
    }

    // The API names the frame's picture; the picture is served beside it.
    void serveFrame(const QString& fileKey, const QString& nodeId, const QByteArray& picture,
                    const QString& picturePath = QStringLiteral("/pictures/frame.png")) {
        // Builds {"err": null, "images": {"12:34": "<base>/pictures/frame.png"}}, with the node id
        // in its colon form as the key.
        nlohmann::ordered_json answer;
        answer["err"] = nullptr;
        answer["images"][nodeId.toStdString()] = (backend.baseUrl() + picturePath).toStdString();
        backend.answerNext("GET", "^/v1/images/" + fileKey + "$",
                           {200, QByteArray::fromStdString(answer.dump())});
        // The path is escaped because the dot in .png would otherwise match any character.
        backend.addRule({QStringLiteral("GET"),
                         QRegularExpression("^" + QRegularExpression::escape(picturePath) + "$"),
                         {200, picture, "image/png"},
                         -1});
    }
    // Declared first and so destroyed last: the server outlives the tool reference and the window
    // below.
    FakeBackend backend;
    QWidget window;
    std::shared_ptr<ToolsFigma> tools;
    std::shared_ptr<EventBusSubscriber<EventFigmaUpdate>> updates;
    int posted = 0;
};
} // namespace

TEST(ToolsFigmaLinkTest, FileKeyAndNodeIdOfALink) {
    // A null fileKey marks a link that must be refused. The node id is returned as the link has it
    // once percent-decoded: 12-34 keeps its hyphen and 1%3A2 becomes 1:2.
    const struct {
        const char* link;
        const char* fileKey;
        const char* nodeId;
    } cases[] = {
        {"https://www.figma.com/file/AbC123/Name?node-id=12-34", "AbC123", "12-34"},
        {"https://www.figma.com/design/AbC123/Name?type=design&node-id=1%3A2&mode=dev", "AbC123", "1:2"},
        {"https://www.figma.com/file/AbC123?node-id=5-6", "AbC123", "5-6"},
        {"https://www.figma.com/file/AbC123/Name", nullptr, nullptr},
        {"https://www.figma.com/AbC123?node-id=5-6", nullptr, nullptr},
        {"https://www.figma.com/file/AbC123/Name?node-id=", nullptr, nullptr},
        // A key that would move the API request elsewhere on its host.
        {"https://www.figma.com/file/../Name?node-id=5-6", nullptr, nullptr},
        {"https://www.figma.com/file/%2E%2E/Name?node-id=5-6", nullptr, nullptr},
        {"not a link at all", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const auto extracted = ToolsFigma::extractFileKeyAndNodeId(QString::fromUtf8(c.link));
        ASSERT_EQ(extracted.has_value(), c.fileKey != nullptr);
        // Refused links have nothing to compare; the assertion above has already checked that they
        // gave no result.
        if (extracted) {
            EXPECT_EQ(extracted->fileKey, c.fileKey);
            EXPECT_EQ(extracted->nodeId, c.nodeId);
        }
    }
}

TEST_F(ToolsFigmaTest, SettingsAreStoredUnderTheirKeysAndSurviveARestart) {
    EXPECT_FALSE(tools->isFigmaEnabled());
    EXPECT_EQ(tools->getFigmaUrl(), "");
    tools->setFigmaEnabled(true);
    // Setting a link starts a download, so the answers have to be in place before it.
    serveFrame("AbC123xyz", "12:34", test::solidPng(Qt::red, {40, 80}));
    test::await(tools->setFigmaUrl(kLink));
    EXPECT_TRUE(di<ToolsStorage>()->getBool("ToolsFigma.figmaEnabledKey"));
    EXPECT_EQ(di<ToolsStorage>()->getString("ToolsFigma.figmaUrlKey"), kLink);
    EXPECT_TRUE(logged("ToolsStorage putBool[ToolsFigma.figmaEnabledKey][true]"));
    EXPECT_TRUE(logged("ToolsStorage putString[ToolsFigma.figmaUrlKey]"));
    // The second start reads from disk, so pending writes must be out before the registry is
    // emptied.
    di<ToolsStorage>()->flush();

    // A restart: a new registry over the same data folder. The picture is not kept.
    ServiceRegistry::instance().reset();
    QCoro::waitFor(setupDI());
    QCoro::waitFor(AppSupport::init());
    // Asked from the new registry; the member tools still points at the instance from before the
    // restart.
    auto restarted = di<ToolsFigma>();
    EXPECT_TRUE(restarted->isFigmaEnabled());
    EXPECT_EQ(restarted->getFigmaUrl(), kLink);
    EXPECT_TRUE(restarted->image().isNull());
    // The token is not among the stored settings: it comes in through init(), which nobody has
    // called with one since the restart.
    EXPECT_FALSE(restarted->hasToken());
}

TEST_F(ToolsFigmaTest, DownloadsTheFrameThroughTheApiAndThenItsPicture) {
    serveFrame("AbC123xyz", "12:34", test::solidPng(Qt::blue, {60, 120}));
    // One wait covers both requests, first the API's answer and then the picture it names.
    const QImage image = test::await(tools->setFigmaUrl(kLink));
    ASSERT_EQ(image.size(), QSize(60, 120));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(tools->image(), image);
    EXPECT_EQ(tools->figmaUrl(), kLink);
    EXPECT_FALSE(tools->isLoading());
    EXPECT_FALSE(tools->error());
    // Once when the link was set, once when the picture arrived.
    EXPECT_EQ(posted, 2);

    const auto api = backend.requestsTo("GET", "/v1/images/");
    ASSERT_EQ(api.size(), 1);
    EXPECT_EQ(api[0].path, "/v1/images/AbC123xyz");
    const QUrlQuery query(api[0].query);
    // Decoded first, because the colon may travel as %3A in the raw query.
    EXPECT_EQ(query.queryItemValue("ids", QUrl::FullyDecoded), "12:34");
    EXPECT_EQ(query.queryItemValue("format"), "png");
    EXPECT_EQ(api[0].header("X-Figma-Token"), kToken.toUtf8());
    // The picture's host gets no token.
    const auto picture = backend.requestsTo("GET", "/pictures/frame.png");
    ASSERT_EQ(picture.size(), 1);
    EXPECT_TRUE(picture[0].header("X-Figma-Token").isEmpty());
}

TEST_F(ToolsFigmaTest, ANewLinkDropsThePictureAndAFailureIsKeptAsItsText) {
    // One way for a link to fail: serve queues the backend's answers for it, and error is the
    // exact text the tool must end up with.
    struct Case {
        const char* name;
        QString link;
        std::function<void()> serve;
        QString error;
    };
    const QString link = QStringLiteral("https://www.figma.com/file/Bad1/x?node-id=7-8");
    const auto api = [&](int status, const QByteArray& body) {
        // Copies status and body: they are parameters of the outer lambda and are gone by the time
        // the returned one runs.
        return [=, this] { backend.answerNext("GET", "^/v1/images/Bad1$", {status, body}); };
    };
    const QString pictureUrl = backend.baseUrl() + "/pictures/bad.png";
    const auto picture = [&, this](FakeBackend::Answer answer) {
        // Two answers in a row: the API names an address for node 7:8, then that address gives the
        // answer under test.
        return [=, this] {
            backend.answerNext("GET", "^/v1/images/Bad1$",
                               {200, QByteArray(R"({"images":{"7:8":")") + pictureUrl.toUtf8() + "\"}}"});
            backend.answerNext("GET", "^/pictures/bad.png$", answer);
        };
    };
    // The first case queues nothing, since a link without a node id fails before any request. A
    // refusal by the API reads UNKNOWN rather than the reason in its body, whereas for a refused
    // picture the body is the error. The last one answers 200 as image/png, yet its bytes cannot
    // be decoded.
    const Case cases[] = {
        {"no node id", "https://www.figma.com/file/Bad1/x", [] {}, "Error: not extracted"},
        {"refused by the API", link, api(403, R"({"status":403,"err":"Invalid token"})"), "Error: UNKNOWN"},
        {"no picture for the node", link, api(200, R"({"images":{"9:9":"x"}})"), "Error: imageUrl == null"},
        {"a null picture", link, api(200, R"({"images":{"7:8":null}})"), "Error: imageUrl == null"},
        {"a local file instead of a picture", link, api(200, R"({"images":{"7:8":"file:///etc/passwd"}})"),
         "Error: imageUrl is not an http(s) address"},
        // The picture's host says why in its body; a malformed byte reads as a replacement character.
        {"the picture is missing", link,
         picture({404, "<Error><Code>NoSuchKey</Code></Error>", "application/xml"}),
         "Error: <Error><Code>NoSuchKey</Code></Error>"},
        {"the picture is refused", link, picture({403, "Access \xff denied", "text/plain"}),
         QString::fromUtf8("Error: Access \uFFFD denied")},
        {"the picture is no picture", link, picture({200, "not a png", "image/png"}),
         "Error: the picture cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture on the overlay before each link.
        serveFrame("Shown1", "1:1", test::solidPng(Qt::green, {30, 30}), "/pictures/shown.png");
        // The picture must really be there first, or finding none after the next link would prove
        // nothing.
        ASSERT_FALSE(
            test::await(tools->setFigmaUrl("https://www.figma.com/file/Shown1/x?node-id=1-1")).isNull());
        ASSERT_FALSE(tools->image().isNull());

        c.serve();
        // The link before posted its own events. From here two are expected, one when the link is
        // set and one when it fails.
        posted = 0;
        // Held back instead of awaited, so the state can be looked at while the new link is still
        // loading.
        auto loading = tools->setFigmaUrl(c.link);
        EXPECT_TRUE(tools->image().isNull()) << "the picture of the link before is gone at once";
        const QImage result = test::await(std::move(loading));
        EXPECT_TRUE(result.isNull());
        // An assertion because the optional is read on the next line.
        ASSERT_TRUE(tools->error());
        EXPECT_EQ(*tools->error(), c.error);
        EXPECT_FALSE(tools->isLoading());
        EXPECT_TRUE(tools->image().isNull());
        EXPECT_EQ(posted, 2);
        EXPECT_TRUE(logged("[E] [ToolsFigma.setFigmaUrl] Error  ERROR: " + c.error));
        EXPECT_EQ(di<ToolsFlushbar>()->current(), nullptr) << "the overlay's panel tells it, not a toast";
    }

    // A fresh object on which init() was not called. loadFromUrl() passes the failure on as an
    // exception, where setFigmaUrl() above turned it into state and a null image.
    ToolsFigma withoutToken;
    EXPECT_THROW(test::await(withoutToken.loadFromUrl(kLink)), FigmaError);
    // Awaited a second time to read the text. The catch alone would pass in silence if nothing
    // were thrown, which is why EXPECT_THROW comes first.
    try {
        test::await(withoutToken.loadFromUrl(kLink));
    } catch (const FigmaError& error) {
        EXPECT_EQ(error.text(), "figmaToken is Empty. Please call ToolsFigma.init with figmaToken.");
    }
}

TEST_F(ToolsFigmaTest, OnlyTheLatestLinkChangesTheState) {
    // The first link's API answer is held back until the second link has its picture.
    nlohmann::ordered_json first;
    first["images"]["1:1"] = (backend.baseUrl() + "/pictures/first.png").toStdString();
    FakeBackend::Answer held{200, QByteArray::fromStdString(first.dump())};
    // The backend keeps this answer until releaseHeld().
    held.hold = true;
    backend.answerNext("GET", "^/v1/images/First1$", held);
    backend.addRule({"GET",
                     QRegularExpression("^/pictures/first.png$"),
                     {200, test::solidPng(Qt::red, {10, 10}), "image/png"},
                     -1});
    serveFrame("Second2", "2:2", test::solidPng(Qt::blue, {20, 20}), "/pictures/second.png");

    auto typedFirst = tools->setFigmaUrl("https://www.figma.com/file/First1/x?node-id=1-1");
    // The first request must have arrived before the second link is set; otherwise nothing would
    // be held and the late answer would not be tested.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !backend.requestsTo("GET", "/v1/images/First1").isEmpty(); }, 5000));
    const QImage second = test::await(tools->setFigmaUrl("https://www.figma.com/file/Second2/x?node-id=2-2"));
    EXPECT_EQ(second.size(), QSize(20, 20));
    // One answer released means the first download was still waiting when the second had finished.
    EXPECT_EQ(backend.releaseHeld(), 1);
    // Whoever awaits the older link still gets its own picture, 10 x 10; what it must not do is
    // replace the 20 x 20 one in the tool.
    const QImage firstImage = test::await(std::move(typedFirst));

    // The first download finished, but the state stays with the second link.
    EXPECT_EQ(firstImage.size(), QSize(10, 10));
    EXPECT_EQ(tools->figmaUrl(), "https://www.figma.com/file/Second2/x?node-id=2-2");
    EXPECT_EQ(tools->image(), second);
    EXPECT_FALSE(tools->isLoading());
}

TEST_F(ToolsFigmaTest, TokenNeverReachesALogLineOrAFile) {
    serveFrame("AbC123xyz", "12:34", test::solidPng(Qt::blue, {8, 8}));
    test::await(tools->setFigmaUrl(kLink));
    // A failing request as well, because errors are logged and would be another way out for the
    // token.
    backend.answerNext("GET", "^/v1/images/Bad1$", {403, R"({"err":"Invalid token"})"});
    test::await(tools->setFigmaUrl("https://www.figma.com/file/Bad1/x?node-id=7-8"));
    tools->setFigmaEnabled(true);
    // Proves that the token was in use and really sent; without that, not finding it below would
    // mean little.
    ASSERT_EQ(backend.requestsTo("GET", "/v1/images/").first().header("X-Figma-Token"), kToken.toUtf8());

    // Were the header ever sent through a client of the application, its request log masks it.
    auto client = HttpClientBuilder().instanceHttpClient({}, [](RequestOptions&) {});
    RequestOptions options;
    options.method = "GET";
    options.baseUrl = backend.baseUrl();
    options.path = "/v1/me";
    options.headers.set("X-Figma-Token", kToken);
    backend.answerNext("GET", "^/v1/me$", {404, R"({"status":404})"});
    // The 404 makes fetch() throw. The interest lies in the request line it has logged by then,
    // where the header's name stays and its value reads <hidden>.
    EXPECT_THROW(test::await(client->fetch(options)), HttpException);
    EXPECT_TRUE(
        logged("Request => [GET " + backend.baseUrl() + "/v1/me] headers[{X-Figma-Token: <hidden>}]"));

    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
    // Brings pending settings to disk, so the search below covers them too.
    di<ToolsStorage>()->flush();
    // Hidden files and subfolders are included, so the whole data folder is searched.
    QDirIterator files(dataDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(kToken.toUtf8())) << file.fileName().toStdString();
        ++checked;
    }
    // An empty folder would pass the loop without a single check.
    EXPECT_GT(checked, 0);
}

TEST_F(ToolsFigmaTest, StartUpInstallsTheTokenAndWrapsTheApplicationInTheOverlay) {
    // Here the token arrives the way the application gets it, from its configuration, and
    // App::init() has to pass it on to the tool.
    auto config = std::make_shared<Config>();
    config->setValue("figma_token", kToken);
    config->setValue("figma_api_url", backend.baseUrl());
    QCoro::waitFor(App::init(config));
    EXPECT_TRUE(di<ToolsFigma>()->hasToken());
    // Downloading a frame shows that the API address was taken from the configuration as well: the
    // picture comes from the local backend.
    serveFrame("AbC123xyz", "12:34", test::solidPng(Qt::blue, {8, 8}));
    EXPECT_FALSE(test::await(di<ToolsFigma>()->setFigmaUrl(kLink)).isNull());

    const auto root = App::instanceApp();
    // The outermost widget must be the overlay with the application as its child, even though the
    // overlay itself is off.
    auto* overlay = dynamic_cast<WidgetToolsFigma*>(root.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->child(), nullptr);
    EXPECT_FALSE(overlay->isOverlayOn());
    // Pages and dialogs over the window keep the application's font; the window keeps its title.
    EXPECT_EQ(root->font().family(), overlay->child()->font().family());
    EXPECT_EQ(root->windowTitle(), overlay->child()->windowTitle());
    // Needed beside the comparison above, since two empty titles would be equal too.
    EXPECT_FALSE(root->windowTitle().isEmpty());
    // Searched again here because start-up handles a configuration that contains the token.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
}
