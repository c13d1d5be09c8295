/*
 * Runs the HTTP client against a fake backend and checks the requests it sends, the errors it
 * reports, how interceptors change or queue those errors, and what the compact log prints. The
 * fixture starts the backend before each test. A test then scripts answers, awaits its calls and
 * looks at the recorded requests, the thrown error or the log text. The slow-request setting is
 * shared by the whole process, so the fixture puts it back after each test.
 */
#include "common/await_task.h"
#include "common/support_fixture.h"
#include "fake_backend/fake_backend.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/libs/rest/plain_http.h"
#include "support/libs/rest/slow_requests.h"

#include <QCoroTimer>
#include <QTcpServer>
#include <QUrlQuery>

namespace {
// Resolves every error with a made-up answer.
class ResolvingInterceptor : public Interceptor {
public:
    // Status 299 is not scripted on the backend anywhere, so a test that sees it knows the answer
    // was made here. Calling resolve instead of next ends the error, and the caller's await
    // returns normally.
    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override {
        HttpResponse response;
        response.statusCode = 299;
        response.requestOptions = error.requestOptions;
        handler.resolve(response);
        co_return;
    }
};

class CountingInterceptor : public Interceptor {
public:
    QCoro::Task<> onRequest(RequestOptions& options, RequestInterceptorHandler& handler) override {
        ++requests;
        // The request goes on unchanged, so counting does not affect the result of the call.
        handler.next();
        co_return;
    }
    int requests = 0;
};

// Records when each error enters and leaves; waits a little inside, so a second error arriving
// meanwhile would overlap unless queued.
class SlowQueued : public QueuedInterceptor {
public:
    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override {
        // The prefixes "in " and "out " are 3 and 4 characters long. The queue test cuts exactly
        // that many to compare the paths, so change both together.
        trace << "in " + error.requestOptions.path;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        trace << "out " + error.requestOptions.path;
        // Passing the error on keeps it an error, so callers still see the failure after the wait.
        handler.next();
    }
    QStringList trace;
};

// Turns a call into text: the status code as digits, such as "200", or the name of the error type.
// The exception is caught here, so a failing first call does not stop the caller from collecting
// the second. Exceptions other than HttpException still pass through.
QCoro::Task<QString> outcome(QCoro::Task<HttpResponse> call) {
    try {
        const HttpResponse response = co_await std::move(call);
        co_return QString::number(response.statusCode);
    } catch (const HttpException& error) {
        co_return HttpException::typeName(error.type);
    }
}

// QCoro tasks start running when they are created, so both calls are already under way when this
// function gets them. Awaiting them one after the other only fixes the order of the results, first
// before second, and does not make the calls sequential.
QCoro::Task<QStringList> both(QCoro::Task<QString> first, QCoro::Task<QString> second) {
    QStringList results;
    results << co_await std::move(first);
    results << co_await std::move(second);
    co_return results;
}
} // namespace

class HttpClientTest : public SupportFixture {
protected:
    void SetUp() override {
        SupportFixture::SetUp();
        // A zero from start counts as failure. The fatal assertion in SetUp keeps the test body
        // from running without a backend.
        ASSERT_NE(backend.start(), 0);
    }
    void TearDown() override {
        // The setting is static and would outlast the test, slowing or logging requests of
        // whichever test runs next.
        SlowRequests::update(false, {}, {});
        SupportFixture::TearDown();
    }
    RequestOptions options(const QString& method, const QString& path) const {
        RequestOptions result;
        result.method = method;
        result.baseUrl = backend.baseUrl();
        result.path = path;
        return result;
    }
    std::shared_ptr<HttpClient> compactClient() {
        // The callback adds X-Test to the request options. The log tests expect that header in the
        // printed lines, so its name and value must match there.
        return HttpClientBuilder().instanceHttpClient(
            {}, [](RequestOptions& o) { o.headers.set("X-Test", "1"); });
    }
    FakeBackend backend;
};

TEST_F(HttpClientTest, SendsQueryWithoutEmptyValuesAndJsonOrFormBodies) {
    // The empty method and the pattern ".*" cover both the POST and the PUT below with one
    // scripted answer.
    backend.answerNext("", ".*", {200, R"({"ok":true})"}, -1);
    HttpClient client;
    auto json = options("POST", "/json");
    // Three kinds of value: a plain one, one without a value that must vanish along with its name,
    // and one with a space and an ampersand. Unescaped, "a b&c" would split at the ampersand and q
    // would read back as "a b".
    json.queryParameters = {{"sync", QString("true")}, {"skipped", std::nullopt}, {"q", QString("a b&c")}};
    json.data = nlohmann::ordered_json{{"n", 1}};
    auto form = options("PUT", "/form");
    // The same kind of JSON object is sent as form fields once this flag is set. The ampersand in
    // "p&q" checks the escaping in the body.
    form.formEncoded = true;
    form.data = nlohmann::ordered_json{{"user", "x y"}, {"password", "p&q"}};

    const auto response = test::await(client.fetch(json));
    test::await(client.fetch(form));

    EXPECT_TRUE(response.data.value("ok", false));
    const auto& sent = backend.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(QUrlQuery(sent[0].query).queryItemValue("q", QUrl::FullyDecoded), "a b&c");
    EXPECT_FALSE(sent[0].query.contains("skipped"));
    EXPECT_EQ(sent[0].json(), (nlohmann::ordered_json{{"n", 1}}));
    // Only the start is compared, which leaves room for a parameter such as a charset after the
    // media type.
    EXPECT_TRUE(sent[0].header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(sent[1].form().value("password"), "p&q");
    EXPECT_EQ(sent[1].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, FailuresCarryTheAnswerOnlyWhenTheServerAnswered) {
    // Two bodies that do not parse as JSON: one declared as HTML, one wrongly declared as JSON.
    backend.answerNext("GET", "^/html$", {500, "<html><b>Oops</b></html>", "text/html"});
    backend.answerNext("GET", "^/broken-json$", {502, "{not json", "application/json"});
    QTcpServer closed; // a port with nobody listening once closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port must be read while the server listens, because serverPort returns 0 after close.
    const quint16 deadPort = closed.serverPort();
    closed.close();
    HttpClient client;

    for (const QString path : {"/html", "/broken-json"}) {
        try {
            test::await(client.fetch(options("GET", path)));
            ADD_FAILURE() << "no error";
        } catch (const HttpException& error) {
            ASSERT_TRUE(error.response.has_value());
            EXPECT_EQ(error.type, HttpException::Type::badResponse);
            // The unparsable body is kept as a string, and the failure to parse it does not
            // replace the badResponse error.
            EXPECT_TRUE(error.response->data.is_string()) << path.toStdString();
        }
    }
    RequestOptions refused = options("GET", "/x");
    refused.baseUrl = QString("http://127.0.0.1:%1").arg(deadPort);
    try {
        test::await(client.fetch(refused));
        ADD_FAILURE() << "no error";
    } catch (const HttpException& error) {
        // Nobody answered, so there is no response to carry. Code that handles these errors has to
        // check the optional before using it.
        EXPECT_FALSE(error.response.has_value());
        EXPECT_EQ(error.type, HttpException::Type::connectionError);
    }
}

TEST_F(HttpClientTest, TimeOutIsAnErrorWithoutAnswer) {
    backend.answerNext("GET", "^/slow$", {200, "{}", "application/json", 5000});
    using namespace std::chrono_literals;
    // All three limits are 200 ms, far below the 5000 given for the scripted answer. The
    // connection itself succeeds, so it is the receive limit that runs out.
    HttpClient client(HttpBaseOptions{200ms, 200ms, 200ms});
    try {
        test::await(client.fetch(options("GET", "/slow")));
        ADD_FAILURE() << "no error";
    } catch (const HttpException& error) {
        EXPECT_FALSE(error.response.has_value());
        EXPECT_EQ(error.type, HttpException::Type::receiveTimeout);
    }
}

TEST_F(HttpClientTest, InterceptorResolvingAnErrorTurnsItIntoSuccessAndRepeatsPassTheWholeChain) {
    HttpClient client;
    auto counter = std::make_shared<CountingInterceptor>();
    // The counter stands before the resolver and sees each request on its way out. If the second
    // fetch skipped the chain, the count would stay at 1.
    client.interceptors().append(counter);
    client.interceptors().append(std::make_shared<ResolvingInterceptor>());

    const auto response = test::await(client.fetch(options("GET", "/missing")));
    test::await(client.fetch(options("GET", "/missing")));

    EXPECT_EQ(response.statusCode, 299);
    EXPECT_EQ(counter->requests, 2);
}

TEST_F(HttpClientTest, QueuedInterceptorHandlesOneErrorAtATime) {
    HttpClient client;
    auto queued = std::make_shared<SlowQueued>();
    client.interceptors().append(queued);

    // Both fetches are created before either is awaited, so their errors can arrive during each
    // other's 30 ms wait.
    const auto results = test::await(
        both(outcome(client.fetch(options("GET", "/a"))), outcome(client.fetch(options("GET", "/b")))));

    EXPECT_EQ(results, QStringList({"bad response", "bad response"}));
    // Two errors with two entries each. Handled in turn they give in, out, in, out, while an
    // overlap would put a second "in" at index 1.
    ASSERT_EQ(queued->trace.size(), 4);
    EXPECT_TRUE(queued->trace[0].startsWith("in"));
    EXPECT_TRUE(queued->trace[1].startsWith("out"));
    // Cutting the prefixes leaves "/a" or "/b". Comparing the two entries with each other avoids
    // assuming which request fails first.
    EXPECT_EQ(queued->trace[0].mid(3), queued->trace[1].mid(4));
}

TEST_F(HttpClientTest, CompactLogWritesOneLinePerEventWithCredentialsMasked) {
    // Secrets are put in the response body here, and in the form body and the Authorization header
    // below. Each has its own value, so a leak can be traced to its place.
    backend.answerNext("POST", "^/realms/",
                       {200, R"({"access_token":"AT-123","refresh_token":"RT-456","x":1})"});
    backend.answerNext("GET", "^/fail$", {404, R"({"detail":"gone"})"});
    auto client = compactClient();
    auto token = options("POST", "/realms/master/token");
    token.formEncoded = true;
    token.data = nlohmann::ordered_json{{"username", "u"}, {"password", "PW-789"}};
    token.headers.set("Authorization", "Bearer AT-000");

    test::await(client->fetch(token));
    EXPECT_EQ(test::await(outcome(client->fetch(options("GET", "/fail")))), "bad response");

    const QString url = backend.baseUrl();
    EXPECT_TRUE(logged("Request => [POST " + url +
                       "/realms/master/token] headers[{Authorization: <hidden>, X-Test: 1}] "
                       "data[{\"username\":\"u\",\"password\":\"<hidden>\"}]"));
    EXPECT_TRUE(logged("Request <= [POST " + url + "/realms/master/token] code[200] headers["));
    EXPECT_TRUE(logged("data[{\"access_token\":\"<hidden>\",\"refresh_token\":\"<hidden>\",\"x\":1}]"));
    // The error line holds the request headers and then the answer. Its body is printed as
    // {detail: gone} without quotes, unlike the JSON text of a successful answer.
    EXPECT_TRUE(logged("Request <= [GET " + url + "/fail] ERROR 404 headers[{X-Test: 1}] [GET " + url +
                       "/fail] code[404] data[{detail: gone}]"));
    // The masked lines above could be right while another line still shows a value, so the whole
    // log is searched for each secret.
    for (const QString secret : {"AT-123", "RT-456", "PW-789", "AT-000"})
        EXPECT_FALSE(logged(secret)) << secret.toStdString();
}

TEST_F(HttpClientTest, SlowRequestHookDelaysOnlyMatchingAddresses) {
    backend.answerNext("", ".*", {200, "[1,2]"}, -1);
    auto client = compactClient();
    // The filter "terminals" has to match "/Terminals/1", so letter case is ignored. The tasks
    // request that follows does not match and gets no delay line.
    SlowRequests::update(true, "terminals", "1");
    test::await(client->fetch(options("GET", "/api/v1/Terminals/1")));
    test::await(client->fetch(options("GET", "/api/v1/tasks/1")));
    // With a delay of "0" even a matching address is left alone, so no "!=" line for tasks may
    // appear.
    SlowRequests::update(true, "tasks", "0");
    test::await(client->fetch(options("GET", "/api/v1/tasks/2")));

    EXPECT_TRUE(logged("Request != [GET " + backend.baseUrl() + "/api/v1/Terminals/1] headers["));
    EXPECT_TRUE(logged("] Запрос замедлен!"));
    EXPECT_FALSE(logged("!= [GET " + backend.baseUrl() + "/api/v1/tasks"));
    EXPECT_TRUE(logged("data[[1, 2]]"));
}

TEST_F(HttpClientTest, ResponseBodyTextIsJsonOnlyForObjectsAndArraysOfObjects) {
    using nlohmann::ordered_json;
    // An object and an array of objects give compact JSON. An array of numbers gives a list with a
    // space after each comma, [1,2,3] becoming "[1, 2, 3]". A string loses its quotes, and an
    // empty JSON value reads "null".
    const QList<QPair<ordered_json, QString>> cases = {
        {ordered_json{{"a", 1}}, R"({"a":1})"},
        {ordered_json::parse(R"([{"a":1},{"b":"x"}])"), R"([{"a":1},{"b":"x"}])"},
        {ordered_json::parse("[1,2,3]"), "[1, 2, 3]"},
        {ordered_json("plain text"), "plain text"},
        {ordered_json(), "null"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(CompactLogInterceptor::responseBodyText(body), expected);
}

TEST_F(HttpClientTest, PlainRequestsReturnAnyStatusAndDecodeJson) {
    backend.answerNext("GET", "^/config$", {200, R"({"k":"v"})"});
    // Unlike HttpClient, where a 404 or 500 throws, the plain helper hands back the 400 as an
    // ordinary result with its text in body.
    backend.answerNext("POST", "^/push$", {400, "bad batch", "text/plain"});
    const auto got = test::await(PlainHttp::get(QUrl(backend.baseUrl() + "/config")));
    const auto posted = test::await(PlainHttp::post(QUrl(backend.baseUrl() + "/push"), {{"streams", 1}}));
    EXPECT_EQ(got.statusCode, 200);
    EXPECT_EQ(got.json.value("k", ""), "v");
    EXPECT_EQ(posted.statusCode, 400);
    EXPECT_EQ(posted.body, "bad batch");
}
