/*
 * Checks how a DSN becomes a store URL, and that error reports reach a fake backend with their
 * secrets removed. The fixture starts the backend first, because dsn() is built from its base URL.
 * A test then calls start(), captures something and awaits flush() before it looks at what
 * arrived. The remaining tests cover a DSN that cannot be used and a service that does not answer,
 * where the caller must notice nothing.
 */
#include "common/await_task.h"
#include "common/support_fixture.h"
#include "fake_backend/fake_backend.h"
#include "support/libs/error_reporting/sentry_error_reporter.h"
#include "support/tools/json_exact.h"

TEST(SentryDsnTest, ParsesKeyHostAndProject) {
    struct Case {
        QString dsn;
        bool valid;
        QString storeUrl;
    };
    // The last path segment is the project and whatever stands before it stays a prefix, so
    // /base/path/7 becomes /base/path/api/7/store/. A DSN without a key, without a project or with
    // the ftp scheme is refused.
    const QList<Case> cases = {
        {"https://abc123@errors.example.com/42", true, "https://errors.example.com/api/42/store/"},
        {"http://k@127.0.0.1:9000/base/path/7", true, "http://127.0.0.1:9000/base/path/api/7/store/"},
        {"https://errors.example.com/42", false, {}},
        {"https://k@errors.example.com/", false, {}},
        {"ftp://k@host/1", false, {}},
        {"not a dsn", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn.toStdString());
        const auto dsn = SentryDsn::parse(c.dsn);
        ASSERT_EQ(dsn.has_value(), c.valid);
        if (dsn) {
            EXPECT_EQ(dsn->storeUrl().toString(), c.storeUrl);
        }
    }
}

class SentryErrorReporterTest : public SupportFixture {
protected:
    void SetUp() override {
        SupportFixture::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a backend.
        ASSERT_NE(backend.start(), 0);
    }
    void start(const QString& dsn) {
        ErrorReporterOptions options;
        options.dsn = dsn;
        bool ran = false;
        // The callback writes to a local variable, so it has to run before init() returns; the
        // check below relies on that too.
        reporter.init(options, [&] { ran = true; });
        EXPECT_TRUE(ran);
    }
    QString dsn() const { return QString(backend.baseUrl()).replace("://", "://pubkey777@") + "/3"; }

    FakeBackend backend;
    SentryErrorReporter reporter;
};

TEST_F(SentryErrorReporterTest, SendsEachReportWithoutSecrets) {
    start(dsn());
    // The secrets travel by different routes: a URL parameter in a breadcrumb, a request header, a
    // JSON body held as a string, and the DSN itself among the extras.
    reporter.addBreadcrumb({{"category", "http"}, {"data", {{"url", "https://x/api?access_token=LEAK1"}}}});
    reporter.captureException(LogError("Connection refused"), "frame 1\nframe 2");
    reporter.captureEvent({{"request",
                            {{"headers", {{"Authorization", "Bearer LEAK2"}, {"Accept", "json"}}},
                             {"data", R"({"password":"LEAK3","x":1})"}}},
                           {"tags", {{"status_code", "500"}}},
                           {"extra", {{"dsn", dsn().toStdString()}}}});
    test::await(reporter.flush());

    ASSERT_EQ(backend.reportedEvents().size(), 2);
    // The two sends run side by side; they may arrive in either order.
    auto events = backend.reportedEvents();
    // Only the report from captureEvent() has a request key, so after the swap the exception comes
    // first.
    if (events[0].contains("request"))
        std::swap(events[0], events[1]);
    const auto& first = events[0];
    EXPECT_EQ(first["exception"]["values"][0]["value"], "Connection refused");
    EXPECT_EQ(first["extra"]["stack_trace"], "frame 1\nframe 2");
    EXPECT_EQ(first["event_id"].get<std::string>().size(), 32u);
    const auto& second = events[1];
    EXPECT_EQ(second["request"]["headers"]["Accept"], "json");
    EXPECT_EQ(second["tags"]["status_code"], "500");
    // Searching the serialized reports finds a secret at whatever depth it is nested.
    const QString all = QString::fromStdString(JsonExact::dump(backend.reportedEvents()[0]) +
                                               JsonExact::dump(backend.reportedEvents()[1]));
    for (const QString secret : {"LEAK1", "LEAK2", "LEAK3", "pubkey777"})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    // The key has to go out in the authentication header; it is only the report bodies and the log
    // that must not show it.
    EXPECT_TRUE(backend.requests().first().header("X-Sentry-Auth").contains("sentry_key=pubkey777"));
    EXPECT_FALSE(logged("pubkey777"));
}

TEST_F(SentryErrorReporterTest, SendsNothingWithoutAUsableEndpoint) {
    // An empty DSN and one without a key both leave the reporter disabled. start() still expects
    // the callback, so init() must call it in this case as well.
    for (const QString& dsn : {QString(), QString("https://no-key-here/5")}) {
        start(dsn);
        EXPECT_FALSE(reporter.isEnabled());
        reporter.captureException(LogError("x"));
        reporter.captureEvent({{"a", 1}});
        EXPECT_EQ(reporter.sendsInFlight(), 0);
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(SentryErrorReporterTest, UnreachableServiceNeverFailsTheCaller) {
    // Nothing is expected to listen on port 1, so the send fails. flush() must still finish, and
    // the log is the only place where the failure shows.
    start("http://k@127.0.0.1:1/9");
    EXPECT_NO_THROW(reporter.captureException(LogError("x")));
    test::await(reporter.flush());
    EXPECT_TRUE(logged("An error report could not be sent"));
}
