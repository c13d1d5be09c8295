#include "e2e/e2e_fixture.h"

using namespace e2e;

namespace {
// The recorded request's JSON body.
Json body(const Json& request) {
    return Json::parse(request.value("body", ""), nullptr, false);
}

bool hasAttribute(const Json& connectBody, const std::string& key, const std::string& value) {
    for (const Json& attribute : connectBody.value("attributes", Json::array()))
        if (attribute.value("key", "") == key && attribute.value("value", "") == value)
            return true;
    return false;
}
} // namespace

// Started by the plug-in with the payload split at its blanks, as an unquoted command line gives
// it: the display glues the arguments, pairs (token, connect, subscribe) and paints the context
// the subscribe answer carries.
TEST_F(GuestScreenE2E, CommandLinePayloadPairsAndPaintsTheFirstContext) {
    startDisplay(QString::fromStdString(pairingPayload().dump()).split(QLatin1Char(' ')));
    ASSERT_TRUE(waitForLog("step2 payload"));

    // Token and connect are done before the queue exists; the screen is still empty.
    openQueueOnConnect();
    ASSERT_FALSE(HasFatalFailure());
    const QImage empty = screenshot("start");
    EXPECT_LT(screen::inkShare(empty, orderListTop()), 0.01);

    ASSERT_TRUE(waitForLog("sendSubscribe[ручной] контекст применен terminalIdКонтекста[" + posTerminalId +
                           "] currentIikoScreen[OrderEditScreen] orderOpened[true]"));
    const QImage painted = screenshotWhen(
        "first-context", [&](const QImage& image) { return screen::inkShare(image, orderListTop()) > 0.02; });
    EXPECT_GT(screen::inkShare(painted, orderListTop()), 0.02) << "no order positions on screen";
    EXPECT_GT(screen::changedShare(empty, painted, orderPanel()), 0.05);

    const Json tokens = fake.requestsTo("POST", "/realms/master/protocol/openid-connect/token");
    ASSERT_EQ(tokens.size(), 1u);
    const QString form = QString::fromStdString(tokens[0]["body"].get<std::string>());
    EXPECT_TRUE(form.contains("grant_type=password") && form.contains("client_id=services-cli") &&
                form.contains("username=guest-screen-app"))
        << form.toStdString();

    const Json connects = fake.requestsTo("PUT", "/components/guest-screen-app/connect");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_TRUE(requestHeader(connects[0], "Authorization").starts_with("Bearer "));
    // The names with blanks arrive whole: the arguments were joined with single blanks.
    const Json attributes = body(connects[0]);
    EXPECT_TRUE(hasAttribute(attributes, "Device.DeviceGuid", displayTerminalId.toStdString())) << attributes;
    EXPECT_TRUE(hasAttribute(attributes, "Iiko.Terminal.Name", "Касса 1")) << attributes;
    EXPECT_TRUE(hasAttribute(attributes, "Iiko.Terminal.Group.Name", "Зал у окна")) << attributes;
    EXPECT_TRUE(hasAttribute(attributes, "Iiko.Restaurant.Address", "ул. Ленина, 1")) << attributes;

    // The subscribe task goes to the plug-in's terminal and component, synchronously.
    const Json subscribes =
        fake.requestsTo("POST", "/api/v1/terminals/" + posTerminalId + "/components/iiko-plugin/tasks");
    ASSERT_EQ(subscribes.size(), 1u);
    EXPECT_EQ(subscribes[0]["query"], "sync=true");
    const Json task = body(subscribes[0]);
    EXPECT_EQ(task.value("method", ""), "guest_screen_subscribe");
    EXPECT_EQ(task["payload"].value("terminal_id", ""), displayTerminalId.toStdString());
    EXPECT_EQ(task["payload"].value("component_key", ""), "guest-screen-app");
}

// The identity service fails the first token request: the retry alert covers the screen with its
// barrier, presses its own repeat button after 10 s, and the display pairs by itself.
TEST_F(GuestScreenE2E, TokenFailureShowsTheRetryAlertAndPairsOnceTheServiceRecovers) {
    fake.answer("POST", "/token$", 500, {{"error", "down"}}, 1);
    startDisplay();
    ASSERT_TRUE(waitForLog("Failed get new token"));
    ASSERT_TRUE(waitForLog("WidgetAlert: Создано окно ошибки")) << "no alert was made";
    // The alert stays 10 s: a light panel in the middle, and a barrier that darkens the rest of the
    // screen, corners included.
    const QImage alert = screenshotWhen("alert", [](const QImage& image) {
        return screen::brightness(image, corner()) < 180 &&
               screen::brightness(image, alertPanel()) > screen::brightness(image, corner()) + 30;
    });
    const double alertCorner = screen::brightness(alert, corner());

    openQueueOnConnect();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(fake.requestsTo("POST", "/token").size(), 2u);
    ASSERT_TRUE(waitForLog("sendSubscribe[ручной] контекст применен"));
    // Paired, the alert is gone: the order is on screen and the corners are light again.
    const QImage paired = screenshotWhen("paired", [](const QImage& image) {
        return screen::inkShare(image, orderListTop()) > 0.02 && screen::brightness(image, corner()) > 200;
    });
    EXPECT_GT(screen::inkShare(paired, orderListTop()), 0.02);
    EXPECT_LT(alertCorner, 0.8 * screen::brightness(paired, corner()))
        << "the alert's barrier did not darken the screen";
    EXPECT_EQ(logCount("WidgetAlert: Создано окно ошибки"), 1);
}
