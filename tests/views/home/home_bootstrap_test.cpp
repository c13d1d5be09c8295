#include "app/services/service_auth.h"
#include "app/services/service_display_scale.h"
#include "app/services/terminals_fixture.h"
#include "ui/designed/widget_app_button.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/feedback/alert_presenter_dialogs.h"
#include "views/home/home_bootstrap.h"

#include <QTest>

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
    ASSERT_EQ(alerts->retryAlerts.size(), 1);
    EXPECT_TRUE(alerts->alerts.isEmpty());

    // The alert's repeat button runs the whole check again, this time to the end.
    alerts->pressRetry();
    // (The fake backend keeps only the tasks it answered itself.)
    ASSERT_TRUE(waitUntil([this] { return subscribes() == 1 && di<ServiceAppContext>()->context(); }));
    EXPECT_EQ(connects(), 2);
    EXPECT_EQ(alerts->retryAlerts.size(), 1);
}

TEST_F(HomeBootstrapTest, FailureWhileOperationalOnlyLogsAndRestartsTheTimer) {
    pair();
    signIn();
    test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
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
    EXPECT_TRUE(alerts->retryAlerts.isEmpty());
    EXPECT_EQ(connects(), 0);
    EXPECT_FALSE(clock->nextDueIn());
}

// The bootstrap with the alerts the product draws: real retry alerts over a window.
class HomeBootstrapOnScreen : public HomeBootstrapTest {
protected:
    void SetUp() override {
        HomeBootstrapTest::SetUp();
        if (HasFatalFailure())
            return;
        auto& registry = ServiceRegistry::instance();
        presenter =
            std::make_shared<AlertPresenterDialogs>([] { return di<ServiceTerminals>()->isOperational(); });
        registry.registerSingleton<AlertPresenter>(presenter);
        registry.registerSingleton<ToolsNavigator>(std::make_shared<ToolsNavigator>());
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        registry.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        registry.get<ToolsNavigator>()->setRoot(window.get());
        window->show();
    }
    void TearDown() override {
        bootstrap.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HomeBootstrapTest::TearDown();
    }

    // Alerts on the window, without those already closing.
    QList<WidgetAlert*> alertsOnScreen() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<WidgetAlert*> shown;
        // WidgetAlert has no meta-object of its own, so the type is told apart here.
        for (auto* widget : window->findChildren<QWidget*>())
            if (auto* alert = dynamic_cast<WidgetAlert*>(widget); alert && alert->isVisibleTo(window.get()))
                shown << alert;
        return shown;
    }

    std::shared_ptr<AlertPresenterDialogs> presenter;
    std::unique_ptr<QWidget> window;
};

TEST_F(HomeBootstrapOnScreen, OneRetryAlertOnScreenThatPressesItselfUntilPaired) {
    pair();
    backend.answerNext("POST", "token$", {500, "{}"}, 2);
    test::await(bootstrap->checkConfig());
    ASSERT_EQ(alertsOnScreen().size(), 1);
    WidgetAlert* alert = alertsOnScreen().first();
    EXPECT_EQ(alert->mainButton()->text().toUpper(), "ПОВТОРИТЬ");
    EXPECT_EQ(alert->badgeText(), "0:10");

    // A second failure while it is up, from the bootstrap or from another flow, joins it.
    test::await(bootstrap->checkConfig());
    int otherRetries = 0;
    bool otherClosed = false;
    EXPECT_TRUE(presenter->showRetryAlert(
        QStringLiteral("tick failed"), [&] { ++otherRetries; }, [&] { otherClosed = true; }));
    EXPECT_EQ(alertsOnScreen().size(), 1);

    // Not dismissible: a tap beside it and Escape leave it up.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(alertsOnScreen().size(), 1);

    // On the tenth second it presses itself: both waiting retries run, and the token now comes.
    clock->advance(9s);
    EXPECT_EQ(alert->badgeText(), "0:01");
    clock->advance(1s);
    EXPECT_EQ(otherRetries, 1);
    EXPECT_TRUE(otherClosed);
    ASSERT_TRUE(waitUntil([this] { return di<ServiceAppContext>()->context() != nullptr; }));
    EXPECT_TRUE(alertsOnScreen().isEmpty());
}

TEST_F(HomeBootstrapOnScreen, RetryAlertClosesItselfOnceTheLinkIsOperational) {
    pair();
    signIn();
    backend.answerNext("POST", "/tasks$", {500, "{}"});
    test::await(bootstrap->checkConfig());
    ASSERT_EQ(alertsOnScreen().size(), 1);
    makeOperational();
    EXPECT_TRUE(alertsOnScreen().isEmpty());
    EXPECT_FALSE(presenter->isRetryAlertShown());
    clock->advance(10s);
    EXPECT_EQ(connects(), 1) << "closed without retrying";
}
