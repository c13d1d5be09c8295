/*
 * Checks how RequestBase turns one awaited call into ResponseDetails and which callbacks it runs
 * on the way. Each test builds a request around a task that succeeds, fails or finishes late,
 * registers callbacks, awaits send and compares the calls made with the details returned. An error
 * with an answer goes through the mapper to the API handlers, one without an answer counts as a
 * network error, and a fault in the mapper itself becomes an internal error.
 */
#include "common/await_task.h"
#include "common/support_fixture.h"
#include "support/libs/rest/request_base.h"

#include <QCoroTimer>

namespace {
// Writes the status into the display text, 404 becoming "mapped 404", so a test can tell that the
// mapper ran and on which answer.
class EchoMapper : public RequestExceptionMapperBase {
public:
    RequestException instanceException(const HttpResponse& response) const override {
        return RequestException(response, "mapped " + QString::number(response.statusCode), std::nullopt);
    }
};

QCoro::Task<int> succeeding(int value) {
    co_return value;
}

QCoro::Task<int> failing(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but the co_return makes this function a coroutine. The exception is therefore
    // stored in the task and comes out when the task is awaited. Without it, the exception would
    // fly out of the call to failing itself, before a request exists.
    co_return 0;
}

// Completes later, so that the caller can cancel first.
QCoro::Task<int> late(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return value;
}

// Builds the error of a server that answered. The response inside it is what leads to the mapper
// and the API handlers. The address only fills the options, as nothing is sent.
HttpException answered(int status) {
    RequestOptions options;
    options.baseUrl = "http://127.0.0.1:1";
    HttpResponse response;
    response.statusCode = status;
    response.data = "failure";
    response.requestOptions = options;
    return HttpException(options, HttpException::Type::badResponse, "status", response);
}

// The same kind of exception without a response, which makes it a network error.
HttpException unanswered() {
    RequestOptions options;
    options.baseUrl = "http://127.0.0.1:1";
    return HttpException(options, HttpException::Type::connectionError, "Connection refused");
}

std::shared_ptr<RequestBase<int>> requestFor(QCoro::Task<int> call) {
    return std::make_shared<RequestBase<int>>(std::move(call), std::make_shared<EchoMapper>());
}
} // namespace

class RequestBaseTest : public SupportFixture {};

TEST_F(RequestBaseTest, SuccessRunsResponseAndFinishCallbacksInOrderButNotTheErrorOnes) {
    auto request = requestFor(succeeding(7));
    QStringList calls;
    request->onFinish([&](const auto& details) { calls << "finish1"; });
    // Registered after finish1 but expected before it: response callbacks run ahead of finish
    // callbacks, and the order of registration counts only within one kind.
    request->onResponse([&](int value) { calls << "response " + QString::number(value); });
    request->onFinishWithError([&](const auto&) { calls << "finishWithError"; });
    request->onFinish([&](const auto& details) { calls << "finish2"; });

    const auto details = test::await(request->send());

    EXPECT_FALSE(details.isError);
    EXPECT_EQ(details.data, 7);
    EXPECT_EQ(calls, QStringList({"response 7", "finish1", "finish2"}));
}

TEST_F(RequestBaseTest, SpecificHandlersRunBeforeDefaultsAndUnhandledOnlyWhenNothingMatched) {
    struct Case {
        int status;
        bool specific404;
        bool defaultApi;
        QStringList expected;
    };
    // With both handlers set, 404 runs only the specific one and 500 only the default. Without a
    // default, 500 has no match and falls to the unhandled handler. Without the specific handler,
    // 404 goes to the default.
    const QList<Case> cases = {
        {404, true, true, {"404"}},
        {500, true, true, {"default"}},
        {500, true, false, {"unhandled RequestException"}},
        {404, false, true, {"default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto request = requestFor(failing(std::make_exception_ptr(answered(c.status))));
        QStringList ran;
        if (c.specific404)
            request->onErrorApi([&](const RequestException&) { ran << "404"; }, 404);
        if (c.defaultApi)
            request->onErrorApiDefault([&](const RequestException&) { ran << "default"; });
        // Registered in each case, so its absence from the expected list proves that it stays
        // silent once another handler has matched.
        request->onErrorUnhandledDefault(
            [&](const AnyError& error) { ran << "unhandled " + error.typeName(); });
        QStringList finished;
        // Runs once per failed request, whichever handler dealt with the error.
        request->onFinishWithError([&](const auto& details) { finished << "withError"; });

        const auto details = test::await(request->send());

        EXPECT_TRUE(details.isError);
        ASSERT_TRUE(details.exception.has_value());
        EXPECT_EQ(details.exception->displayText, "mapped " + QString::number(c.status));
        EXPECT_EQ(ran, c.expected);
        EXPECT_EQ(finished, QStringList{"withError"});
    }
}

TEST_F(RequestBaseTest, EveryMatchingExecutorRuns) {
    auto request = requestFor(failing(std::make_exception_ptr(unanswered())));
    int calls = 0;
    request->onErrorNetworkDefault([&](const AnyError&) { ++calls; });
    // A second registration adds to the first and does not replace it, hence two calls.
    request->onErrorNetworkDefault([&](const AnyError&) { ++calls; });
    test::await(request->send());
    EXPECT_EQ(calls, 2);
}

TEST_F(RequestBaseTest, FailuresWithoutAnAnswerAreNetworkErrorsAndFallToUnhandledWithTheOriginalError) {
    // The second error is no HttpException at all, yet it also has to end up in errorNetwork.
    for (auto error :
         {std::make_exception_ptr(unanswered()), std::make_exception_ptr(std::runtime_error("bad json"))}) {
        auto request = requestFor(failing(error));
        QString received;
        request->onErrorUnhandledDefault(
            [&](const AnyError& e) { received = e.typeName() + ": " + e.text(); });
        const auto details = test::await(request->send());
        ASSERT_TRUE(details.errorNetwork.has_value());
        // The handler must get the same error that the details hold, so type name and text are
        // compared together.
        EXPECT_EQ(received, details.errorNetwork->typeName() + ": " + details.errorNetwork->text());
        EXPECT_FALSE(received.isEmpty());
    }
    // The loop only compares the two sides with each other. This request pins the actual type name
    // for an HttpException.
    auto request = requestFor(failing(std::make_exception_ptr(unanswered())));
    QString type;
    request->onErrorUnhandledDefault([&](const AnyError& e) { type = e.typeName(); });
    test::await(request->send());
    EXPECT_EQ(type, "HttpException");
}

// A call may throw finished ResponseDetails. They are taken over as they are, without being
// wrapped in another error, and their internal error still reaches the unhandled handler.
TEST_F(RequestBaseTest, ThrownResponseDetailsIsTheOutcomeUnchanged) {
    ResponseDetails<int> thrown;
    thrown.errorInternal = AnyError::fromText("prepared");
    thrown.isError = true;
    auto request = requestFor(failing(std::make_exception_ptr(thrown)));
    QString unhandled;
    request->onErrorUnhandledDefault([&](const AnyError& e) { unhandled = e.text(); });

    const auto details = test::await(request->send());

    ASSERT_TRUE(details.errorInternal.has_value());
    EXPECT_EQ(details.errorInternal->text(), "prepared");
    EXPECT_EQ(unhandled, "prepared");
}

TEST_F(RequestBaseTest, CancelledRequestDropsItsOutcomeAndRunsNoCallback) {
    auto request = requestFor(late(1));
    request->withProgressDialog();
    bool called = false;
    request->onResponse([&](int) { called = true; });
    request->onFinish([&](const auto&) { called = true; });
    // The zero timer fires once the event loop runs, well before the 20 ms of late are over, so
    // cancel arrives while the call is pending. The lambda holds its own shared pointer to the
    // request.
    QTimer::singleShot(0, [request] { request->cancel(); });

    const auto details = test::await(request->send());

    // Awaiting a cancelled request does not throw. It returns details marked as an error with the
    // text "Was Skip", so a caller has to check isError before using the data.
    EXPECT_TRUE(details.isError);
    ASSERT_TRUE(details.errorInternal.has_value());
    EXPECT_EQ(details.errorInternal->text(), "Was Skip");
    EXPECT_FALSE(called);
}

// An exception from a callback is not turned into error details. It leaves through the await on
// send, and the finish callback after it is skipped.
TEST_F(RequestBaseTest, FailingCallbackPropagatesAndStopsLaterCallbacks) {
    auto request = requestFor(succeeding(1));
    bool later = false;
    request->onResponse([](int) { throw std::logic_error("callback fault"); });
    request->onFinish([&](const auto&) { later = true; });
    EXPECT_THROW(test::await(request->send()), std::logic_error);
    EXPECT_FALSE(later);
}

namespace {
// A mapper that fails: the framework's own fault, logged as an internal error.
class BrokenMapper : public RequestExceptionMapperBase {
public:
    // Throws while the 500 answer is being mapped, so there is no RequestException to give to API
    // handlers.
    RequestException instanceException(const HttpResponse&) const override {
        throw std::out_of_range("mapper fault");
    }
};
} // namespace

TEST_F(RequestBaseTest, InternalErrorIsLoggedWithItsTypeName) {
    auto request = std::make_shared<RequestBase<int>>(failing(std::make_exception_ptr(answered(500))),
                                                      std::make_shared<BrokenMapper>());
    const auto details = test::await(request->send());
    ASSERT_TRUE(details.errorInternal.has_value());
    EXPECT_TRUE(logged("RequestBase catchInternalError"));
    // The log has to name the thrown type, std::out_of_range, and not just a base class it was
    // caught by.
    EXPECT_TRUE(logged("Exception[std::out_of_range]["));
    EXPECT_TRUE(logged("mapper fault"));
}
