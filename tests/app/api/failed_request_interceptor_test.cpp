/*
 * Checks what a failed HTTP call looks like once it has been reported: which bodies are attached,
 * which size is given and which status. A test makes a real call fail, against the fixture's
 * backend or a small local server, and catches the HttpException. It then passes that exception to
 * a FailedRequestInterceptor built with the limits under test, flushes the reports and reads the
 * resulting event back from the intake. Failing and reporting are separate steps, so one test can
 * inspect the exception in between.
 */
#include "app/api/failed_request_interceptor.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/tools/json_exact.h"

#include <QTcpServer>
#include <QTcpSocket>

using nlohmann::ordered_json;
using Limit = FailedRequestInterceptor::BodyLimit;

namespace {
// Answers every request with a chunked 500: an answer without a content-length header.
class ChunkedServer : public QTcpServer {
public:
    // The server lives in the test's thread, so it accepts and answers only while the event loop
    // runs, which is during the awaited call.
    ChunkedServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // With the socket as context object, the handler is disconnected when the socket
                // is destroyed. The request is discarded unread, as the answer does not depend on
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                                  "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                  "4\r\nboom\r\n0\r\n\r\n");
                    // Closes only after the pending bytes are written, so the answer still goes
                    // out whole.
                    socket->disconnectFromHost();
                });
                // Sockets are children of the server; this frees them on disconnect instead of at
                // the server's end.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};
} // namespace

// Reports of failed calls as the HTTP client raises them against a real server, read back from the
// error-reporting intake.
class FailedRequestReportTest : public BackendFixture {
protected:
    static HttpException failedCall(RequestOptions options) {
        auto client = HttpClientBuilder().instanceHttpClient(
            {}, [](RequestOptions&) {}, HttpClientBuilder::logTypeNone);
        try {
            test::await(client->fetch(options));
        } catch (const HttpException& error) {
            return error;
        }
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and a placeholder exception satisfies the return type.
        ADD_FAILURE() << "the call did not fail";
        return HttpException(options, HttpException::Type::unknown, QString());
    }

    // Hands the error to the reporter and returns the event it produced. The reports must be
    // flushed before counting. The count check does not stop the test, hence the guard before
    // last(), which needs a non-empty list; a null JSON value is returned then.
    ordered_json reported(const FailedRequestInterceptor& reporter, const HttpException& error) {
        const auto before = backend.reportedEvents().size();
        reporter.onError(error);
        flushReports();
        EXPECT_EQ(backend.reportedEvents().size(), before + 1);
        return backend.reportedEvents().isEmpty() ? ordered_json() : backend.reportedEvents().last();
    }
};

// A body is attached only when its length in characters fits the limit, and is never cut; the
// reported body size is the answer's content-length header: bytes, not characters.
TEST_F(FailedRequestReportTest, BodiesWithinTheLimitAreAttachedWholeAndTheSizeIsTheContentLength) {
    struct Case {
        Limit limit;
        int length;
        bool attached;
    };
    // The rows sit on both sides of each boundary: 4000 characters fit small and 4001 do not,
    // while medium takes 4001 and stops after 10000.
    const Case cases[] = {
        {Limit::none, 10, false},     {Limit::small, 4000, true},   {Limit::small, 4001, false},
        {Limit::medium, 4001, true},  {Limit::medium, 10000, true}, {Limit::medium, 10001, false},
        {Limit::always, 30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(static_cast<int>(c.limit));
        // The request's JSON body: {"t":"aaa…"} is `length` characters once written out.
        const ordered_json sent = {{"t", std::string(c.length - 8, 'a')}};
        // The frame {"t":""} takes 8 characters, so a length of 10 leaves two letters: {"t":"aa"}.
        // The assertion below guards this arithmetic.
        const std::string sentText = JsonExact::dump(sent);
        ASSERT_EQ(static_cast<int>(sentText.size()), c.length);
        // The answer: `length` Cyrillic characters, two bytes each.
        const QString answerText(c.length, QChar(0x0436));
        backend.answerNext("POST", "^/probe$", {500, answerText.toUtf8(), "text/plain; charset=utf-8"});
        RequestOptions options;
        options.method = QStringLiteral("POST");
        options.baseUrl = backend.baseUrl();
        options.path = QStringLiteral("/probe");
        options.data = sent;

        // Kept non-const because operator[] on a const JSON object requires the key to exist,
        // while here a missing one becomes null and fails the checks.
        ordered_json event = reported(FailedRequestInterceptor(c.limit, c.limit), failedCall(options));

        auto& request = event["request"];
        auto& response = event["contexts"]["response"];
        EXPECT_EQ(request.contains("data"), c.attached);
        EXPECT_EQ(response.contains("data"), c.attached);
        if (c.attached) {
            EXPECT_EQ(request["data"], sentText);
            EXPECT_EQ(response["data"], answerText.toStdString());
        }
        // Expected even when the body is left out: 4001 characters under the small limit still
        // report 8002 bytes. The default of -1 tells a missing size from a wrong one.
        EXPECT_EQ(response.value("body_size", -1), 2 * c.length);
        EXPECT_EQ(response["status_code"], 500);
    }
}

// Each limit is its own: attached request bodies and left-out answers, and the other way round.
TEST_F(FailedRequestReportTest, RequestAndAnswerBodiesFollowTheirOwnLimits) {
    struct Case {
        Limit requestLimit;
        Limit responseLimit;
    };
    for (const Case& c : {Case{Limit::always, Limit::none}, Case{Limit::none, Limit::always}}) {
        SCOPED_TRACE(static_cast<int>(c.requestLimit));
        backend.answerNext("POST", "^/probe$", {500, R"({"detail":"no"})"});
        RequestOptions options;
        options.method = QStringLiteral("POST");
        options.baseUrl = backend.baseUrl();
        options.path = QStringLiteral("/probe");
        options.data = ordered_json{{"t", "x"}};

        ordered_json event =
            reported(FailedRequestInterceptor(c.requestLimit, c.responseLimit), failedCall(options));

        EXPECT_EQ(event["request"].contains("data"), c.requestLimit == Limit::always);
        EXPECT_EQ(event["contexts"]["response"].contains("data"), c.responseLimit == Limit::always);
        // The text {"detail":"no"} is 15 bytes long, and that size is reported under both limits.
        EXPECT_EQ(event["contexts"]["response"].value("body_size", -1), 15);
    }
}

TEST_F(FailedRequestReportTest, AnswerWithoutContentLengthReportsNoBodySize) {
    ChunkedServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    RequestOptions options;
    // listen() was given no port, so the system picked a free one, which has to be asked for here.
    options.baseUrl = QString("http://127.0.0.1:%1").arg(server.serverPort());
    options.path = QStringLiteral("/chunked");
    const HttpException error = failedCall(options);
    ASSERT_TRUE(error.response.has_value());
    // Confirms the premise of the test: with a content-length header the missing size below would
    // prove nothing.
    ASSERT_FALSE(error.response->header("content-length").has_value());

    ordered_json event = reported(FailedRequestInterceptor(Limit::always, Limit::always), error);

    // The size is left out altogether, not reported as 0 or counted from the 4 characters of the
    // body that was received.
    EXPECT_FALSE(event["contexts"]["response"].contains("body_size"));
    EXPECT_EQ(event["contexts"]["response"]["data"], "boom");
    EXPECT_EQ(event["contexts"]["response"]["status_code"], 500);
}
