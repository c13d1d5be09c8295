#include "app/services/service_auth.h"
#include "app/services/terminals_fixture.h"
#include "views/home/home_bootstrap.h"

using namespace std::chrono_literals;

class HomeBootstrapTest : public TerminalsFixture {
protected:
    void SetUp() override {
        TerminalsFixture::SetUp();
        if (HasFatalFailure())
            return;
        bootstrap = std::make_unique<HomeBootstrap>([this] { return mounted; });
    }
    void TearDown() override {
        bootstrap.reset();
        TerminalsFixture::TearDown();
    }

    // Paths of the backend calls so far, without the error-reporting intake.
    QStringList calls() const {
        QStringList paths;
        for (const auto& request : backend.requests())
            if (request.path.startsWith("/realms") || request.path.startsWith("/api/v1/terminals"))
                paths << request.method + " " + request.path.section('/', -1);
        return paths;
    }

    bool mounted = true;
    std::unique_ptr<HomeBootstrap> bootstrap;
};

TEST_F(HomeBootstrapTest, UnpairedDisplaySendsNothing) {
    test::await(bootstrap->checkConfig());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(alerts->alerts.isEmpty());
}

TEST_F(HomeBootstrapTest, PairedDisplayGetsATokenThenConnectsThenSubscribes) {
    pair();
    test::await(bootstrap->checkConfig());
    EXPECT_EQ(calls(), QStringList({"POST token", "PUT connect", "POST tasks"}));
    EXPECT_TRUE(di<ServiceAuth>()->isContainsToken());
    EXPECT_NE(di<ServiceAppContext>()->context(), nullptr);
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));
    EXPECT_TRUE(alerts->alerts.isEmpty());

    // With a held token the next run goes straight to connect.
    backend.clearRequests();
    test::await(bootstrap->checkConfig());
    EXPECT_EQ(calls(), QStringList({"PUT connect", "POST tasks"}));
}

TEST_F(HomeBootstrapTest, FailureRetriesThroughTheSelfPressingAlert) {
    pair();
    signIn();
    backend.answerNext("POST", "/tasks$", {500, "{}"});
    test::await(bootstrap->checkConfig());
    EXPECT_TRUE(logged("Failed subscribe to updates"));
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].first, "Что-то пошло не так");

    // The alert presses itself after 10 s and the whole check runs again, this time to the end.
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(10s));
    clock->advance(10s);
    // (The fake backend keeps only the tasks it answered itself.)
    ASSERT_TRUE(waitUntil([this] { return subscribes() == 1 && di<ServiceAppContext>()->context(); }));
    EXPECT_EQ(connects(), 2);
    EXPECT_EQ(alerts->alerts.size(), 1);
}

TEST_F(HomeBootstrapTest, FailureWhileOperationalOnlyLogsAndRestartsTheTimer) {
    pair();
    signIn();
    test::await(terminals->sendConnect(false));
    di<ServiceAppContext>()->setContext(AppContext::fromJson(backend.context));
    // The broker starts delivering by itself while this connect fails.
    onStartListen = [this] {
        rabbitConnected = true;
        throw std::runtime_error("broker start failed");
    };
    test::await(bootstrap->checkConfig());
    EXPECT_TRUE(logged("Failed connect to terminals"));
    EXPECT_TRUE(logged("checkConfig: контекст уже обновляется, bootstrap-ошибку пропускаем"));
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_EQ(subscribes(), 0);
    EXPECT_EQ(clock->nextDueIn(), ToolsClock::Duration(60s));
    flushReports();
    EXPECT_FALSE(backend.reportedEvents().isEmpty());

    // Once operational, a new run stops before any request.
    backend.clearRequests();
    test::await(bootstrap->checkConfig());
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(HomeBootstrapTest, NoAlertOnceTheScreenIsGone) {
    pair();
    backend.answerNext("POST", "token$", {500, "{}"});
    mounted = false;
    test::await(bootstrap->checkConfig());
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_EQ(connects(), 0);
    EXPECT_FALSE(clock->nextDueIn());
}
