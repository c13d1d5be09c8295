#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/api/terminals_rest_client.h"
#include "app/services/service_auth.h"
#include "app/services/service_display_scale.h"
#include "common/await_task.h"
#include "common/backend_fixture.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/feedback/alert_presenter_dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTcpServer>

namespace {
const QString kIdentityFault = QStringLiteral("identity service fault");
const QString kTokenPath = QStringLiteral("/realms/master/protocol/openid-connect/token");

struct FailedRefreshCase {
    const char* name;
    // The payloads client logs a failure after the refresh has handled it, the terminals client
    // before.
    bool payloadsClient;
    // The identity service gives no answer at all instead of a 500.
    bool identityDown;
    const char* alert;
};

void PrintTo(const FailedRefreshCase& c, std::ostream* out) {
    *out << c.name;
}
} // namespace

// A backend call whose token refresh the identity service fails, as the people at the display,
// the error reports and the log see it: the identity service's own call is named with its status
// and answer, and its words never reach the screen. The alerts are the application's own, drawn
// over a window.
class FailedRefreshTest : public BackendFixture, public ::testing::WithParamInterface<FailedRefreshCase> {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto& registry = ServiceRegistry::instance();
        registry.registerSingleton<AlertPresenter>(std::make_shared<AlertPresenterDialogs>());
        registry.registerSingleton<ToolsNavigator>(std::make_shared<ToolsNavigator>());
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        registry.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        registry.get<ToolsNavigator>()->setRoot(window.get());
        window->show();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendFixture::TearDown();
    }

    // The texts of the alerts on the window.
    QStringList alertTexts() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        // WidgetAlert has no meta-object of its own, so the type is told apart here.
        for (auto* widget : window->findChildren<QWidget*>())
            if (auto* alert = dynamic_cast<WidgetAlert*>(widget); alert && alert->isVisibleTo(window.get()))
                for (auto* label : alert->findChildren<QLabel*>())
                    texts << label->text();
        return texts;
    }

    // Points the identity service's client at an address where nothing listens.
    void takeIdentityServiceDown() {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        identityBase = QString("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        config->setValue("auth_url", identityBase);
        ServiceRegistry::instance().registerLazySingleton<AuthRestClient>(
            [] { return std::make_shared<AuthRestClient>(); });
    }

    // Runs the call the way the application does, with the default error displays on.
    bool callFails(bool payloadsClient) {
        if (payloadsClient) {
            auto request =
                std::make_shared<Request<RootPayload>>(di<PayloadsRestClient>()->getPayload("1234"), false);
            return test::await(request->send()).isError;
        }
        auto request = std::make_shared<Request<TaskResponse>>(di<TerminalsRestClient>()->getTask("t"));
        return test::await(request->send()).isError;
    }

    std::unique_ptr<QWidget> window;
    QString identityBase;
};

TEST_P(FailedRefreshTest, IdentityServiceCallIsNamedAndItsWordsStayOffTheScreen) {
    const FailedRefreshCase& c = GetParam();
    identityBase = backend.baseUrl();
    signIn();
    const QString token = *di<ServiceAuth>()->accessToken();
    backend.expireTokens();
    if (c.identityDown)
        takeIdentityServiceDown();
    else
        backend.answerNext("POST", kTokenPath + "$", {500, R"({"error":"identity service fault"})"});
    ASSERT_FALSE(HasFatalFailure());
    const QString callUri =
        backend.baseUrl() + (c.payloadsClient ? "/api/v1/payload/1234" : "/api/v1/tasks/t");
    const QString tokenUri = identityBase + kTokenPath;
    const auto reportsBefore = backend.reportedEvents().size();
    const auto linesBefore = logLines().size();

    EXPECT_TRUE(callFails(c.payloadsClient));
    flushReports();

    // The display keeps its sign-in for the next try.
    EXPECT_EQ(di<ServiceAuth>()->accessToken(), token);

    const QStringList texts = alertTexts();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.alert))) << texts.join(" | ").toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(kIdentityFault)) << text.toStdString();

    // Reports: the call itself is only ever reported with its own 401; the identity service's
    // failure is reported under the identity service's address.
    bool identityReported = false;
    for (auto i = reportsBefore; i < backend.reportedEvents().size(); ++i) {
        const auto& event = backend.reportedEvents()[i];
        const QString value = QString::fromStdString(
            event.value(nlohmann::ordered_json::json_pointer("/exception/values/0/value"), std::string()));
        if (value.contains(callUri)) {
            EXPECT_TRUE(value.endsWith("status code: 401")) << value.toStdString();
        }
        if (!value.contains(tokenUri))
            continue;
        if (c.identityDown) {
            identityReported = true;
        } else if (value == "Failed POST " + tokenUri + ",  status code: 500") {
            identityReported = true;
            const auto& response = event.at("contexts").at("response");
            EXPECT_EQ(response.value("status_code", 0), 500);
            EXPECT_TRUE(QString::fromStdString(JsonExact::dump(response)).contains(kIdentityFault));
        }
    }
    EXPECT_TRUE(identityReported);

    // The log: the call's address only with its own 401, the identity service's with its
    // failure (and its answer, when it gave one).
    bool identityLogged = false;
    const QStringList lines = logLines().mid(static_cast<int>(linesBefore));
    for (const QString& line : lines) {
        if (line.contains("Request <= [GET " + callUri + "]")) {
            EXPECT_TRUE(line.contains("ERROR 401")) << line.toStdString();
        }
        if (line.contains("Request <= [POST " + tokenUri + "]"))
            identityLogged = identityLogged || c.identityDown ||
                             (line.contains("ERROR 500") && line.contains(kIdentityFault));
    }
    EXPECT_TRUE(identityLogged);
    EXPECT_FALSE(leaked(password));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRefreshTest,
    ::testing::Values(
        FailedRefreshCase{"TerminalsIdentityAnswers500", false, false, "Что-то пошло не так"},
        FailedRefreshCase{"PayloadsIdentityAnswers500", true, false, "Что-то пошло не так"},
        FailedRefreshCase{"TerminalsIdentityDown", false, true, "Не удалось подключиться к интернету"},
        FailedRefreshCase{"PayloadsIdentityDown", true, true, "Не удалось подключиться к интернету"}),
    [](const ::testing::TestParamInfo<FailedRefreshCase>& info) { return std::string(info.param.name); });
