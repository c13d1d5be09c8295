/*
 * Drives the pairing dialog from the typed code to the status alert against a fake backend.
 * submit() starts the button's step without waiting for its end, because the step stops at the
 * confirmation alert until someone answers it; waitForConfirmation() then tells whether it got
 * that far. Outcomes are read from the dialog's state, the backend's request counts, the stored
 * payload and the navigator's routes. The base fixture's finished and failures lists gain an entry
 * with each started step, so their last entries belong to the latest submit().
 */
#include "app/services/service_auth.h"
#include "service_dialogs_fixture.h"
#include "support/tools/tools_storage.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_field.h"
#include "views/dialogs/home_dialogs.h"
#include "views/dialogs/install_home_dialogs.h"
#include "views/home/home_bootstrap.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// The restaurant's name at the end comes from the payload, and the space after "в" is
// non-breaking.
const QString kConfirm = QStringLiteral("Вы хотите подключить терминал в\u00A0ресторане Ресторан?");
} // namespace

class DialogConnectTest : public ServiceDialogsFixture {
protected:
    // The start-up test installs the home dialogs, which are static state, so they are reset after
    // each test and before the base fixture goes.
    void TearDown() override {
        HomeDialogs::reset();
        ServiceDialogsFixture::TearDown();
    }

    // The usual payload with another restaurant, so that a second confirmation can be told from
    // the first by its text.
    static nlohmann::ordered_json payloadNamed(const char* restaurant) {
        auto json = payloadJson();
        json["payload"]["terminal_info"]["restaurant"]["name"] = restaurant;
        return json;
    }

    // Types the code and taps the button; the step runs on until the confirmation or the end.
    void submit(DialogConnect* dialog, const QString& text) {
        // The dialog keeps a declined code in its field, so a second code typed without clearing
        // would be appended to it.
        dialog->field()->input()->clear();
        QTest::keyClicks(dialog->field()->input(), text);
        start(dialog->button()->press());
    }
    // Waits for the confirmation alert, or for the last started step to end.
    bool waitForConfirmation() {
        // Needs an earlier submit(), as the list must not be empty. Waiting for the end of the
        // step as well lets a failed code return false at once instead of running into the
        // timeout.
        const auto done = finished.back();
        waitUntil([&] { return topName() == "alert" || *done; });
        return topName() == "alert";
    }
};

// The button is enabled by any text and disabled again when the field is empty. No requests may go
// out for an empty field, not even for a token.
TEST_F(DialogConnectTest, ButtonFollowsTheFieldAndAnEmptyTapDoesNothing) {
    DialogConnect* dialog = openConnect(true);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_EQ(dialog->titleLabel()->text(), "ПОДКЛЮЧИТЬ\u2028ТЕРМИНАЛ");
    EXPECT_EQ(dialog->field()->input()->placeholderText(), "КОД");
    EXPECT_FALSE(dialog->button()->isButtonEnabled());
    EXPECT_FALSE(dialog->state().isCameraAvailable);

    test::await(dialog->button()->press());
    test::await(dialog->onButtonTap()); // even past the button: an empty field sends nothing
    EXPECT_EQ(tokenRequests() + payloadRequests(), 0);

    QTest::keyClicks(dialog->field()->input(), "ab 1");
    EXPECT_EQ(dialog->field()->input()->text(), "ab 1") << "typed as is, no capitals added";
    EXPECT_TRUE(dialog->button()->isButtonEnabled());
    // Four backspaces, one for each character of "ab 1".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(dialog->field()->input(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->button()->isButtonEnabled());
}

// One answer of the payloads service and what must follow from it: the message at the field, a
// default alert or the confirmation.
struct CodeCase {
    const char* name;
    int status; // what the payloads service answers; 200 for a known code
    bool invalidCode;
    int defaultAlerts;
    bool confirmation;
};

class DialogConnectCodeTest : public DialogConnectTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(DialogConnectCodeTest, AnswerDecidesWhatTheStaffSee) {
    const auto& c = GetParam();
    // A 404 needs no preparation: the backend has no payload for the code then. Other failures are
    // queued as its next answer.
    if (c.status == 200)
        backend.setPayload(QString::fromLatin1(code), payloadJson());
    else if (c.status != 404)
        backend.answerNext("GET", "^/api/v1/payload/", {c.status, R"({"detail":"boom"})"});
    DialogConnect* dialog = openConnect(true);
    submit(dialog, QString::fromLatin1(code));
    EXPECT_EQ(waitForConfirmation(), c.confirmation);

    EXPECT_EQ(tokenRequests(), 1) << "no token was held";
    EXPECT_EQ(payloadRequests(), 1);
    // value(0) gives an empty request when none was made, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(backend.requestsTo("GET", "/api/v1/payload/").value(0).path,
              QStringLiteral("/api/v1/payload/") + code);
    EXPECT_EQ(dialog->state().isInvalidCode, c.invalidCode);
    EXPECT_EQ(dialog->field()->isMessageVisible(), c.invalidCode);
    if (c.invalidCode)
        EXPECT_TRUE(labels(dialog->field()).contains("Неверный код"));
    EXPECT_EQ(alerts->alerts.size(), c.defaultAlerts);
    if (c.confirmation) {
        WidgetAlert* alert = topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(labels(alert), (QStringList{"ПОДКЛЮЧЕНИЕ", kConfirm}));
        EXPECT_EQ(alert->mainButton()->text(), "ДА, ПОДКЛЮЧИТЬ");
    }
    EXPECT_FALSE(di<ServicePayloads>()->data()) << "nothing is kept before the staff confirm";
    EXPECT_EQ(connects(), 0);
}

// Of the failures only 404 marks the code as wrong. A 400 is treated like a server error: a
// default alert, and no message at the field.
INSTANTIATE_TEST_SUITE_P(Answers, DialogConnectCodeTest,
                         ::testing::Values(CodeCase{"unknownCode", 404, true, 0, false},
                                           CodeCase{"serverError", 500, false, 1, false},
                                           CodeCase{"badRequest", 400, false, 1, false},
                                           CodeCase{"knownCode", 200, false, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No payload is set for 999, so it is refused as unknown. One more key must remove the message
// while leaving the typed text alone, which ends as 9999.
TEST_F(DialogConnectTest, InvalidCodeTextGoesWithTheNextCharacter) {
    DialogConnect* dialog = openConnect(true);
    submit(dialog, QStringLiteral("999"));
    waitUntil([&] { return dialog->state().isInvalidCode; });
    ASSERT_TRUE(dialog->field()->isMessageVisible());
    QTest::keyClicks(dialog->field()->input(), "9");
    EXPECT_FALSE(dialog->state().isInvalidCode);
    EXPECT_FALSE(dialog->field()->isMessageVisible());
    EXPECT_EQ(dialog->field()->input()->text(), "9999");
}

// The whole successful path: the payload is stored, the terminal connects and subscribes, and the
// status alert takes the dialog's place.
TEST_F(DialogConnectTest, ConfirmedPairingStoresConnectsSubscribesAndShowsTheStatus) {
    backend.setPayload(QString::fromLatin1(code), payloadJson());
    DialogConnect* dialog = openConnect(false);
    submit(dialog, QString::fromLatin1(code));
    ASSERT_TRUE(waitForConfirmation());
    topAlert()->pressMainButton();
    // Waits for the request and the alert together, so the checks below do not depend on which
    // comes first.
    ASSERT_TRUE(waitUntil([&] { return subscribes() == 1 && topName() == "status"; }));

    ASSERT_TRUE(di<ServicePayloads>()->data());
    // The expected JSON also goes through the model, so anything the model drops or fills in is
    // the same on both sides.
    EXPECT_EQ(di<ServicePayloads>()->data()->toJson(), RootPayload::fromJson(payloadJson()).toJson());
    EXPECT_TRUE(di<ToolsStorage>()->getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)));
    EXPECT_EQ(connects(), 1);
    EXPECT_TRUE(terminals->connectData());
    EXPECT_EQ(navigator->routeNames(), QStringList{"status"}) << "the connect dialog went";
    ASSERT_TRUE(connectResult->has_value());
    EXPECT_TRUE(labels(topAlert()).contains("Терминал №t1\u2028в ресторане Ресторан"));
    EXPECT_FALSE(*failures.back());
}

// Three ways to leave the confirmation without agreeing; all must have the same effect.
struct DeclineCase {
    const char* name;
    enum { cancelButton, tapBeside, escape } how;
};

class DialogConnectDeclineTest : public DialogConnectTest,
                                 public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DialogConnectDeclineTest, NothingIsKeptAndAnotherCodeWorks) {
    backend.setPayload(QString::fromLatin1(code), payloadJson());
    backend.setPayload(QStringLiteral("77"), payloadNamed("Бистро"));
    DialogConnect* dialog = openConnect(true);
    submit(dialog, QString::fromLatin1(code));
    ASSERT_TRUE(waitForConfirmation());
    switch (GetParam().how) {
    case DeclineCase::cancelButton:
        topAlert()->pressSecondaryButton();
        break;
    case DeclineCase::tapBeside:
        tapBeside(topDialog()); // answers true, which is no confirmation
        break;
    case DeclineCase::escape:
        pressEscape(topDialog());
        break;
    }
    // The step has to end before the checks, otherwise "nothing stored" could simply mean "not
    // yet".
    ASSERT_TRUE(waitUntil([&] { return *finished.back(); }));
    EXPECT_FALSE(di<ServicePayloads>()->data());
    EXPECT_EQ(connects(), 0);
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_EQ(dialog->field()->input()->text(), QString::fromLatin1(code)) << "the code is kept";

    submit(dialog, QStringLiteral("77"));
    ASSERT_TRUE(waitForConfirmation());
    EXPECT_TRUE(labels(topAlert()).contains("Вы хотите подключить терминал в\u00A0ресторане Бистро?"));
    EXPECT_EQ(tokenRequests(), 1) << "the token fetched for the first code is reused";
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogConnectDeclineTest,
                         ::testing::Values(DeclineCase{"cancelButton", DeclineCase::cancelButton},
                                           DeclineCase{"tapBeside", DeclineCase::tapBeside},
                                           DeclineCase{"escape", DeclineCase::escape}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no token the step ends before the payload request. The staff see neither an alert nor a
// message at the field, and the failure shows only in the log and the report.
TEST_F(DialogConnectTest, TokenFailureIsOnlyLoggedAndReported) {
    backend.answerNext("POST", "/token$", {500, R"({"error":"down"})"});
    DialogConnect* dialog = openConnect(true);
    submit(dialog, QString::fromLatin1(code));
    ASSERT_TRUE(waitUntil([&] { return *finished.back(); }));
    EXPECT_TRUE(logged("Failed get new token"));
    EXPECT_EQ(payloadRequests(), 0);
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_FALSE(dialog->state().isInvalidCode);
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    // Sends the waiting reports, so that the backend has them when it is asked.
    flushReports();
    EXPECT_FALSE(backend.reportedEvents().isEmpty());
}

// The payload is stored before the connect request, so a 503 there leaves it in place. The step
// fails, nothing is subscribed and the dialog stays open.
TEST_F(DialogConnectTest, ConnectFailureKeepsThePayloadAndTheDialogAndFailsTheStep) {
    backend.setPayload(QString::fromLatin1(code), payloadJson());
    backend.answerNext("PUT", "/connect$", {503, R"({"detail":"busy"})"});
    DialogConnect* dialog = openConnect(true);
    submit(dialog, QString::fromLatin1(code));
    ASSERT_TRUE(waitForConfirmation());
    topAlert()->pressMainButton();
    ASSERT_TRUE(waitUntil([&] { return *finished.back(); }));
    EXPECT_TRUE(*failures.back()) << "the failure goes on to the global handler";
    EXPECT_TRUE(di<ServicePayloads>()->data()) << "the display counts as paired";
    EXPECT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(subscribes(), 0);
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_TRUE(dialog->isShownDialog());
}

// Goes through the start-up check instead of openConnect(), so it covers the dialog as an unpaired
// display gets it: no close icon, and neither a tap beside it nor Escape closes it.
TEST_F(DialogConnectTest, StartUpOfAnUnpairedDisplayAsksForACodeThatCannotBeDismissed) {
    installHomeDialogs();
    HomeBootstrap bootstrap([] { return true; });
    start(bootstrap.checkConfig());
    WidgetGeneralDialog* dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->name(), "connect");
    EXPECT_FALSE(dialog->isCancelable());
    EXPECT_FALSE(dialog->closeIcon());
    tapBeside(dialog);
    pressEscape(dialog);
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_FALSE(*finished.back()) << "the start-up check waits on the dialog";
    EXPECT_EQ(connects(), 0);

    // The order list's dismissible variant closes on a tap beside it.
    navigator->clearBackStack();
    DialogConnect* dismissible = openConnect(true);
    ASSERT_TRUE(dismissible);
    tapBeside(topDialog());
    ASSERT_TRUE(connectResult->has_value());
    // The outer dereference is for the shared pointer, the inner for the optional. The answer true
    // comes from the tap beside the dialog and does not mean that anything was paired.
    EXPECT_EQ(**connectResult, QVariant(true));
}
