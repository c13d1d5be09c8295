// The shared network image loader against a real HTTP server on 127.0.0.1: decoding, the memory
// and disk caches, one download for many callers, and the errors it reports.
#include "common/await_task.h"
#include "common/support_fixture.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/tools/network_image_loader.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <memory>

namespace {

// The tests check sizes against this default of 64 by 48. One colour throughout means that any
// single pixel identifies the picture.
QByteArray png(QColor color, QSize size = {64, 48}) {
    return test::solidPng(color, size);
}

class NetworkImageLoaderTest : public SupportFixture {
protected:
    void SetUp() override {
        SupportFixture::SetUp();
        // The application registers the loader; here the support library is on its own.
        ServiceRegistry::instance().registerLazySingleton<NetworkImageLoader>(
            [] { return std::make_shared<NetworkImageLoader>(); });
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_NE(backend.start(), 0);
        serve("/images/red.png", png(Qt::red));
        serve("/images/blue.png", png(Qt::blue, {32, 32}));
    }

    // The path is escaped and anchored at both ends, so the dot in red.png matches only a dot and
    // a longer path cannot be answered by this rule. The tests use delayMs to keep a download in
    // flight while they act on the loader.
    void serve(const QString& path, const QByteArray& body, int delayMs = 0) {
        backend.addRule({QStringLiteral("GET"),
                         QRegularExpression("^" + QRegularExpression::escape(path) + "$"),
                         {200, body, "image/png", delayMs},
                         -1});
    }
    QString url(const QString& path) const { return backend.baseUrl() + path; }
    // Counts the requests that reached the server. A load answered from memory or disk shows as a
    // count that did not grow.
    qsizetype downloads(const QString& path) const { return backend.requestsTo("GET", path).size(); }

    FakeBackend backend;
};

// What a load ended with: the image, or the loader's reason.
struct Outcome {
    QImage image;
    QString error;
};

// Turns the exception of a failed load into data: success leaves the error empty, failure leaves
// the image null. On the way it checks that the error names the address that was asked for.
Outcome attempt(NetworkImageLoader& loader, const QString& address) {
    try {
        return {test::await(loader.load(address)), {}};
    } catch (const NetworkImageError& error) {
        EXPECT_EQ(error.url(), address);
        return {{}, error.reason()};
    }
}

} // namespace

TEST_F(NetworkImageLoaderTest, DecodesAndServesTheSecondLoadFromMemory) {
    auto loader = di<NetworkImageLoader>();
    const QImage first = test::await(loader->load(url("/images/red.png")));
    ASSERT_EQ(first.size(), QSize(64, 48));
    EXPECT_EQ(QColor(first.pixel(10, 10)), QColor(Qt::red));

    EXPECT_EQ(loader->cached(url("/images/red.png")).size(), QSize(64, 48));
    const QImage second = test::await(loader->load(url("/images/red.png")));
    EXPECT_EQ(second, first);
    EXPECT_EQ(downloads("/images/red.png"), 1);
    // This address was served but not loaded, and cached gives a null image for it instead of
    // fetching it.
    EXPECT_TRUE(loader->cached(url("/images/blue.png")).isNull());
}

TEST_F(NetworkImageLoaderTest, DiskCacheInTheDataFolderOutlivesTheLoader) {
    const QString cacheDir = QDir(dataDir.path()).filePath("image_cache");
    // Comparing QDir objects instead of strings keeps a different spelling of the same folder from
    // failing the check.
    EXPECT_EQ(QDir(di<NetworkImageLoader>()->cacheDirectory()), QDir(cacheDir));
    {
        // The inner scope destroys this loader before the next one opens the folder. Its memory
        // cache goes with it, so only the files can answer later.
        NetworkImageLoader loader(cacheDir);
        test::await(loader.load(url("/images/blue.png")));
    }
    EXPECT_FALSE(QDir(cacheDir).isEmpty());

    // A new process with the same folder has it without asking the server.
    NetworkImageLoader restarted(cacheDir);
    const QImage image = test::await(restarted.load(url("/images/blue.png")));
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(downloads("/images/blue.png"), 1);
}

TEST_F(NetworkImageLoaderTest, CallersOfOneAddressShareOneDownload) {
    // The delay of 150 ms keeps the download open while the preload, both tasks and the callback
    // join it.
    serve("/images/slow.png", png(Qt::green), 150);
    auto loader = di<NetworkImageLoader>();
    const QString address = url("/images/slow.png");

    // The address is passed twice, yet pendingCount is 1 even then, so repeated requests for one
    // address do not add up.
    loader->preload({address, address});
    EXPECT_TRUE(loader->isLoading(address));
    EXPECT_EQ(loader->pendingCount(), 1);
    // Both tasks start before either is awaited. Awaiting the first one at once would finish the
    // download, and the second would then test the cache instead of the sharing.
    auto firstTask = loader->load(address);
    auto secondTask = loader->load(address);
    QImage fromCallback;
    // Declared after fromCallback and therefore destroyed before it, so the callback's context
    // never outlives the variable that the callback writes to.
    QObject context;
    loader->load(address, &context, [&](const QImage& image, const QString&) { fromCallback = image; });

    const QImage first = test::await(std::move(firstTask));
    const QImage second = test::await(std::move(secondTask));
    // The callback is delivered separately from the tasks and may come after them, hence a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fromCallback.isNull(); }, 2000));
    EXPECT_EQ(first.size(), QSize(64, 48));
    EXPECT_EQ(second, first);
    EXPECT_EQ(fromCallback, first);
    EXPECT_FALSE(loader->isLoading(address));
    EXPECT_EQ(loader->pendingCount(), 0);
    EXPECT_EQ(downloads("/images/slow.png"), 1);
}

TEST_F(NetworkImageLoaderTest, ReportsWhyThereIsNoImage) {
    // Added directly because serve can only answer with status 200.
    backend.addRule(
        {"GET", QRegularExpression("^/images/broken.png$"), {500, "{}", "application/json", 0}, -1});
    serve("/images/text.png", "this is not a picture");
    serve("/images/empty.png", QByteArray());
    // These 40 bytes hold the 8-byte PNG signature and the 25-byte IHDR chunk and end inside the
    // next chunk. The data starts like a real picture but has no complete image in it.
    serve("/images/cut.png", png(Qt::red).left(40));
    struct Case {
        QString address;
        QString reason;
    };
    // No rule was added for missing.png, so its 404 is the fake server's answer to an unknown
    // path. An address made only of spaces counts as empty.
    const Case cases[] = {
        {url("/images/missing.png"), "HTTP 404"},
        {url("/images/broken.png"), "HTTP 500"},
        {url("/images/text.png"), "cannot decode image"},
        {url("/images/empty.png"), "empty response"},
        {url("/images/cut.png"), "cannot decode image"},
        {QString(), "empty image address"},
        {"   ", "empty image address"},
    };
    auto loader = di<NetworkImageLoader>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Outcome outcome = attempt(*loader, c.address);
        EXPECT_TRUE(outcome.image.isNull());
        // Only the beginning is compared, which leaves room for detail after the reason.
        EXPECT_TRUE(outcome.error.startsWith(c.reason)) << outcome.error.toStdString();

        // The callback form tells the same.
        QString error;
        bool called = false;
        // The lambda writes to variables of this loop pass, so the wait below has to see the
        // callback before the pass ends.
        loader->load(c.address, loader.get(), [&](const QImage& image, const QString& reason) {
            called = true;
            error = reason;
            EXPECT_TRUE(image.isNull());
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 2000));
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
    }
}

TEST_F(NetworkImageLoaderTest, FailureIsNotRememberedAndNextLoadAsksAgain) {
    // This answer is used for one request only. After it the rule added by serve applies, so the
    // same address fails first and then succeeds.
    backend.answerNext("GET", "^/images/later.png$", {404, "{}", "application/json", 0});
    serve("/images/later.png", png(Qt::yellow));
    auto loader = di<NetworkImageLoader>();

    EXPECT_TRUE(attempt(*loader, url("/images/later.png")).error.startsWith("HTTP 404"));
    const QImage image = test::await(loader->load(url("/images/later.png")));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::yellow));
    // Two requests, the failed one and the repeat, show that the 404 was not kept in a cache.
    EXPECT_EQ(downloads("/images/later.png"), 2);
}

TEST_F(NetworkImageLoaderTest, UnreachableServerIsAnErrorNotAWait) {
    // A port that was free a moment ago and is closed again: the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port has to be read before close, since a QTcpServer that is not listening reports port
    // 0.
    const QString address = QStringLiteral("http://127.0.0.1:%1/images/red.png").arg(probe.serverPort());
    probe.close();
    const Outcome outcome = attempt(*di<NetworkImageLoader>(), address);
    EXPECT_TRUE(outcome.image.isNull());
    EXPECT_FALSE(outcome.error.isEmpty());
}

TEST_F(NetworkImageLoaderTest, MemoryHoldsOnlyTheNewestWithinItsBoundAndDiskTheRest) {
    // At 4 bytes a pixel each picture takes 256 * 256 * 4 = 262,144 bytes. The limit set below is
    // 307,200 bytes, and both together would need 524,288.
    serve("/images/big1.png", png(Qt::red, {256, 256}));
    serve("/images/big2.png", png(Qt::blue, {256, 256}));
    auto loader = di<NetworkImageLoader>();
    // Room for one 256 x 256 picture (256 KiB), not two.
    loader->setMemoryCacheLimit(300 * 1024);

    test::await(loader->load(url("/images/big1.png")));
    test::await(loader->load(url("/images/big2.png")));
    EXPECT_TRUE(loader->cached(url("/images/big1.png")).isNull());
    EXPECT_FALSE(loader->cached(url("/images/big2.png")).isNull());

    // Memory has dropped big1 by now, and the request count stays at 1, so this load was served
    // from disk.
    const QImage again = test::await(loader->load(url("/images/big1.png")));
    EXPECT_EQ(QColor(again.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(downloads("/images/big1.png"), 1);
}

TEST_F(NetworkImageLoaderTest, CallbackComesLaterAndOnlyWhileItsContextLives) {
    auto loader = di<NetworkImageLoader>();
    // Puts the picture into memory first, so the callback load below could be answered at once.
    test::await(loader->load(url("/images/red.png")));

    // From memory, still not from inside the call.
    bool called = false;
    QObject context;
    loader->load(url("/images/red.png"), &context, [&](const QImage&, const QString&) { called = true; });
    // No event has been processed since the call, so a loader that called back from inside load
    // would fail here.
    EXPECT_FALSE(called);
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 1000));

    // The delay of 100 ms leaves the download in flight when its context is deleted.
    serve("/images/gone.png", png(Qt::red), 100);
    bool calledAfterDeath = false;
    auto* shortLived = new QObject;
    loader->load(url("/images/gone.png"), shortLived,
                 [&](const QImage&, const QString&) { calledAfterDeath = true; });
    delete shortLived;
    // The download goes on without its listener. Once it has ended, processEvents gives a callback
    // that was queued by mistake the chance to run before the check that it did not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader->isLoading(url("/images/gone.png")); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(calledAfterDeath);
    // The finished picture is still kept for later callers.
    EXPECT_FALSE(loader->cached(url("/images/gone.png")).isNull());
}

TEST_F(NetworkImageLoaderTest, WaitersHearOfALoaderThatCloses) {
    serve("/images/never.png", png(Qt::red), 2000);
    // The test needs sole ownership to destroy the loader at a chosen moment, which the registered
    // singleton would not give it.
    auto loader = std::make_unique<NetworkImageLoader>(QDir(dataDir.path()).filePath("other_cache"));
    auto task = loader->load(url("/images/never.png"));
    // The reply is held back for 2 seconds, so the task is still waiting here. It is awaited after
    // the loader is gone and must end with an error instead of hanging.
    loader.reset();
    QString reason;
    try {
        test::await(std::move(task));
    } catch (const NetworkImageError& error) {
        reason = error.reason();
    }
    // Had the task ended without an error, reason would still be empty and this would fail.
    EXPECT_EQ(reason, "image loader closed");
}
