/*
 * Runs the start-up of the display and checks what it leaves in the service registry, the storage
 * and the log. Payload arguments are first decoded on their own, then passed through App::start,
 * where a valid one replaces the stored payload and a bad or absent one leaves it alone. Other
 * tests call App::init, which is enough to see the terminal identifier, a damaged stored payload
 * and configuration problems. The last test starts with unreachable services and keeps the event
 * loop running until the alert shows and the progress overlay is gone.
 */
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "common/app_fixture.h"
#include "configs/config.h"
#include "startup/app.h"
#include "support/app/service_registry.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/tools_storage.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/feedback/alert_presenter_dialogs.h"
#include "ui/feedback/tools_progress_indicator.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QUuid>
#include <QWidget>

namespace {
// Several values contain blanks, such as "Касса 1", so splitting also cuts inside texts and
// joining has to restore them.
const char* kStartPayload = R"({"connection": {"terminal_id": "t-1", "component_name": "plugin"},
 "terminal_info": {"terminal": {"id": "a", "name": "Касса 1"}, "terminal_group": {"id": "g", "name": "Зал"},
 "restaurant": {"name": "Пельменная", "company_name": "ООО Тесто", "address": "Ленина, 1"}}})";

// The payload split at blanks, as a shell hands an unquoted JSON text to the process.
QStringList splitAtBlanks(const QString& text) {
    // simplified() turns each run of blanks and line breaks into one blank, so joining the parts
    // with single blanks gives equivalent JSON. The text {"a": "b c"} becomes three arguments:
    // {"a": then "b and c"}.
    return text.simplified().split(' ');
}

class AppTest : public AppFixture {};
} // namespace

TEST_F(AppTest, PayloadArgumentsSplitAtBlanksAreJoinedAndDecoded) {
    const auto payload = App::tryParsePayloadData(splitAtBlanks(QString::fromUtf8(kStartPayload)));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->connection.terminalId, "t-1");
    EXPECT_EQ(payload->terminalInfo.restaurant.name, "Пельменная");
    EXPECT_TRUE(logged("step1 json "));
    EXPECT_TRUE(logged("step2 payload "));
    EXPECT_TRUE(logged("[App.tryParsePayloadData] tryParsePayloadData in args ["));
}

TEST_F(AppTest, BadPayloadArgumentsAreLoggedAndIgnored) {
    // In order: no JSON at all, valid JSON that is an array, an object lacking required parts, and
    // a complete payload whose address is a number instead of a text.
    const QStringList cases[] = {
        {"not", "json"},
        {"[1,", "2]"},
        {R"({"connection": {"terminal_id": "t-1"}})"},
        {QString::fromUtf8(kStartPayload).replace(R"("address": "Ленина, 1")", R"("address": 5)")},
    };
    for (const auto& arguments : cases) {
        EXPECT_FALSE(App::tryParsePayloadData(arguments)) << arguments.join(' ').toStdString();
    }
    // One error line for each of the four cases. The count is taken before the empty list is
    // tried, which is logged as skipped.
    EXPECT_EQ(logLines().filter("Error parse args").size(), 4);
    EXPECT_FALSE(App::tryParsePayloadData({}));
    EXPECT_TRUE(logged("Args is empty skip"));
}

TEST_F(AppTest, CommandLinePayloadReplacesTheStoredOneAndOtherwiseItStays) {
    RootPayload stored{30, PayloadData::fromJson(nlohmann::ordered_json::parse(kStartPayload))};
    // A different identifier tells the stored payload apart from the one given on the command
    // line.
    stored.payload.connection.terminalId = "stored";
    di<ServicePayloads>()->setData(stored);

    auto config = std::make_shared<Config>();
    QCoro::waitFor(App::start(config, {}));
    ASSERT_TRUE(di<ServicePayloads>()->data());
    EXPECT_EQ(di<ServicePayloads>()->data()->payload.connection.terminalId, "stored");

    // Arguments that cannot be decoded count as none: the start goes on and the stored payload
    // survives.
    QCoro::waitFor(App::start(config, {"garbage"}));
    EXPECT_EQ(di<ServicePayloads>()->data()->payload.connection.terminalId, "stored");

    QCoro::waitFor(App::start(config, splitAtBlanks(QString::fromUtf8(kStartPayload))));
    const auto& data = di<ServicePayloads>()->data();
    ASSERT_TRUE(data);
    // A payload from the command line starts with one second left and does not inherit the 30 of
    // the stored one.
    EXPECT_EQ(data->secondsLeft, 1);
    EXPECT_EQ(data->payload.connection.terminalId, "t-1");
    const auto text = di<ToolsStorage>()->getString(ServicePayloads::keyPayload);
    // Both sides are compared as JSON, so the stored text must decode to the same payload the
    // service holds in memory.
    EXPECT_EQ(RootPayload::fromJson(nlohmann::ordered_json::parse(text.toStdString())).toJson(),
              data->toJson());
    ASSERT_TRUE(App::window());
    EXPECT_TRUE(App::window()->isVisible());
}

TEST_F(AppTest, TerminalIdentifierIsMadeOnceAndReusedAfterRestart) {
    auto config = std::make_shared<Config>();
    QCoro::waitFor(App::init(config));
    // A copy of the text, since the registry and its services are reset before the comparison.
    const QString first = di<ServiceTerminals>()->terminalId();
    EXPECT_FALSE(QUuid::fromString(first).isNull());
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);

    // A restart: a new registry over the same storage folder.
    ServiceRegistry::instance().reset();
    QCoro::waitFor(App::init(config));
    EXPECT_EQ(di<ServiceTerminals>()->terminalId(), first);
}

TEST_F(AppTest, DamagedStoredPayloadStartsUnpairedAndKeepsTheStoredText) {
    // The closing brace is missing, so parsing fails. It is stored before App::init, which reads
    // it.
    di<ToolsStorage>()->putString(ServicePayloads::keyPayload, "{\"payload\": 1");
    auto config = std::make_shared<Config>();
    QCoro::waitFor(App::init(config));
    EXPECT_FALSE(di<ServicePayloads>()->data());
    EXPECT_EQ(di<ToolsStorage>()->getString(ServicePayloads::keyPayload), "{\"payload\": 1");
    EXPECT_TRUE(logged("Stored payload cannot be read"));
}

TEST_F(AppTest, SettingsProblemsAreLogged) {
    struct BrokenConfig : Config {
        // The problem is recorded while the configuration is built, before there is a start-up to
        // log it.
        BrokenConfig() { addProblem("Config: key[auth_realm] must be a text, default used"); }
    };
    QCoro::waitFor(App::init(std::make_shared<BrokenConfig>()));
    EXPECT_TRUE(logged("Config: key[auth_realm] must be a text, default used"));
}

// Started as the terminal's plug-in starts it, with a pairing whose identity service does not
// answer: the staff see the retry alert over the window, not just a log line.
TEST_F(AppTest, StartDrawsFeedbackOverTheWindow) {
    auto config = std::make_shared<Config>();
    for (const char* key : {"terminals_url", "payloads_url", "auth_url"})
        config->setValue(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9"));
    QCoro::waitFor(App::start(config, splitAtBlanks(kStartPayload)));
    // Both lookups must lead to one object; the cast gives the two pointers the same type for the
    // comparison.
    EXPECT_EQ(di<ProgressOverlay>().get(), static_cast<ProgressOverlay*>(di<ToolsProgressIndicator>().get()));
    EXPECT_NE(dynamic_cast<AlertPresenterDialogs*>(di<AlertPresenter>().get()), nullptr);

    QWidget* window = App::window();
    ASSERT_NE(window, nullptr);
    QElapsedTimer waited;
    waited.start();
    auto alertShown = [&] {
        // WidgetAlert has no meta-object of its own, so the type is told apart here.
        for (auto* widget : window->findChildren<QWidget*>())
            if (dynamic_cast<WidgetAlert*>(widget) && widget->isVisibleTo(window))
                return true;
        return false;
    };
    // Events are processed by hand in slices of up to 50 ms. The 20 seconds are shared with the
    // second loop, as the clock is not restarted.
    while (!alertShown() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(alertShown());
    EXPECT_TRUE(logged("Failed get new token"));
    EXPECT_TRUE(logged("WidgetAlert: Создано окно ошибки"));
    // The token request's progress overlay goes 100 ms after it; its wait must not outlive the test.
    auto indicator = di<ToolsProgressIndicator>();
    while ((!indicator->entries().empty() || indicator->route()) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(indicator->entries().empty());
}
