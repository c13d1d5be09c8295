/*
 * Covers the toolkit's link joining, its error wrapping and its file loading. Links are made
 * absolute by three functions that treat slashes differently, and loadFile reports its failures as
 * the same exception type that throwError produces. The loading test starts a local HTTPS server
 * and sets the shared certificate list for its own duration.
 */
#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"

#include "app/libs/zorvan_core/https_test_server.h"
#include "common/await_task.h"
#include "support/libs/rest/http_client.h"

#include <QHttpServerResponse>
#include <gtest/gtest.h>

TEST(ZorvanToolkit, LinksAreMadeAbsoluteByEachVariant) {
    struct Case {
        const char* link;
        const char* base;
        const char* toolkit;
        const char* views;
    };
    const Case cases[] = {
        {"/f/a.ttf", "https://h/", "https://h//f/a.ttf", "https://h/f/a.ttf"},
        {"f/a.ttf", "https://h/", "https://h/f/a.ttf", "https://h/f/a.ttf"},
        {"/f/a.ttf", "https://h", "https://h/f/a.ttf", "https://h/f/a.ttf"},
        {"HTTPS:///cdn/a.svg", "https://h/", "HTTPS://cdn/a.svg", "HTTPS://cdn/a.svg"},
        {"", "https://h/", "", ""},
        {"//x", "https:/", "https://x", "https://x"}, // the "///" rule applies after joining
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZorvanTools::useGlobalLinkIfNeed(c.link, c.base), c.toolkit) << c.link << " + " << c.base;
        EXPECT_EQ(ZorvanViews::useGlobalLinkIfNeed(c.link, c.base), c.views) << c.link << " + " << c.base;
    }
}

TEST(ZorvanToolkit, JoinedLinksMeetWithExactlyOneSlash) {
    const struct {
        const char* base;
        const char* link;
        const char* joined;
    } cases[] = {
        {"https://host", "fonts/a.ttf", "https://host/fonts/a.ttf"},
        {"https://host", "/fonts/a.ttf", "https://host/fonts/a.ttf"},
        {"https://host/", "fonts/a.ttf", "https://host/fonts/a.ttf"},
        {"https://host/", "/fonts/a.ttf", "https://host/fonts/a.ttf"},
        {"https://host:8443//", "//fonts/a.ttf", "https://host:8443/fonts/a.ttf"},
        {"https://host", "https://cdn.test/a.ttf", "https://cdn.test/a.ttf"},
        {"https://host", "HTTP://cdn.test/a.ttf", "HTTP://cdn.test/a.ttf"},
        {"https://host", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZorvanTools::joinLink(c.base, c.link), c.joined) << c.base << " + " << c.link;
}

TEST(ZorvanToolkit, BannerAndErrorsDoNotNest) {
    const QString bang(62, '!');
    const AppBuilderException plain("M", "E");
    EXPECT_EQ(plain.toString(),
              "[ZORVAN SDK]\n" + bang + "\n" + bang + "\nM\nException:\nE\n" + bang + "\n" + bang + "\n");

    try {
        // Wrapping an AppBuilderException replaces the message but carries over the inner error
        // and stack trace. Using the inner toString() instead would put one banner inside another.
        ZorvanTools::throwError(
            "outer", std::make_exception_ptr(AppBuilderException("inner", "root cause", "at frame 1")));
        FAIL() << "throwError returned";
    } catch (const AppBuilderException& error) {
        EXPECT_EQ(error.message(), "outer");
        EXPECT_EQ(error.error(), "root cause");
        EXPECT_EQ(error.stackTrace(), QString("at frame 1"));
    }
    try {
        // Any other standard exception contributes its what() text as the error.
        ZorvanTools::throwError("outer", std::make_exception_ptr(std::runtime_error("boom")));
    } catch (const AppBuilderException& error) {
        EXPECT_EQ(error.error(), "boom");
    }
}

TEST(ZorvanToolkit, LoadFileReportsStatusAndUnreachableServers) {
    HttpsTestServer server;
    HttpClient::setAdditionalCaCertificates({server.certificate});
    server.http.route("/ok", [] { return QHttpServerResponse("text/plain", QByteArray(150, 'x')); });
    server.http.route("/gone", [] { return QHttpServerResponse(QHttpServerResponse::StatusCode::Gone); });

    EXPECT_EQ(test::await(ZorvanTools::loadFile(server.origin(), "/ok")), QByteArray(150, 'x'));
    try {
        test::await(ZorvanTools::loadFile(server.origin(), "/gone"));
        FAIL() << "a 410 was accepted";
    } catch (const AppBuilderException& error) {
        const QString url = server.origin() + "/gone";
        EXPECT_EQ(error.message(), "CAN NOT LOAD FILE WITH URL[" + url + "]. PLEASE CHECK URL GETTING");
        // The error text starts with the full URL and the HTTP status, so a refused file can be
        // told from an unreachable server.
        EXPECT_TRUE(error.error().startsWith(url + " - 410 ")) << error.error().toStdString();
    }
    // A failed connection has no status, yet it arrives as the same exception type, so callers
    // need one handler for both.
    EXPECT_THROW(test::await(ZorvanTools::loadFile("https://127.0.0.1:1", "/x")), AppBuilderException);
    // Clears the process-wide certificate list for the tests that follow.
    HttpClient::setAdditionalCaCertificates({});
}
