/*
 * Checks the decision on whether a display applies or ignores an incoming message, and the reason
 * it gives. Builders make a real RabbitMessage from JSON and a Known value holding the display's
 * own state, and decide() receives just these two. Time is part of that state, so every case is
 * measured from one fixed moment and the results do not depend on the system clock. A table pairs
 * each message and state with the expected verdict, a piece of the reason and whether the last
 * accepted time is to be forgotten.
 */
#include "app/services/message_acceptance.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace message_acceptance_test {

using MessageAcceptance::Verdict;
using Json = nlohmann::ordered_json;

const QString kDisplay = QStringLiteral("display-7");
const QString kPos = QStringLiteral("pos-1");
// Message times and last accepted times are both offsets in seconds from this moment; negative
// ones lie in the past.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-18T12:00:00.000Z"), Qt::ISODateWithMs);

QString at(qint64 secondsFromNow) {
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODateWithMs);
}

// A context message as the POS plug-in sends it; "" leaves the field out.
RabbitMessage context(const QString& createdAt, const QString& contextTerminal = kPos,
                      const QString& to = kDisplay, const char* component = "guest-screen-app",
                      const char* taskMethod = "gs_update_context") {
    Json payload = Json::object();
    // An empty argument omits the key entirely, so the decision sees a missing terminal, which its
    // reason prints as null.
    if (!contextTerminal.isEmpty())
        payload["terminalId"] = contextTerminal.toStdString();
    Json data = {{"id", "t1"},
                 {"terminal_id", to.toStdString()},
                 {"component_key", component},
                 {"method", taskMethod},
                 {"payload", payload}};
    if (!createdAt.isEmpty())
        data["created_at"] = createdAt.toStdString();
    return RabbitMessage::fromJson({{"method", "create_task"}, {"data", data}});
}

// Carries no created_at, so the time rules have nothing to work on; these cases turn on the
// terminal and the component key.
RabbitMessage configUpdate(const QString& to, const char* key) {
    return RabbitMessage::fromJson(
        {{"method", "update_config"},
         {"data", {{"terminal_id", to.toStdString()}, {"key", key}, {"data", Json::object()}}}});
}

// The first argument is the offset of the last accepted message, with nullopt for none so far.
// Passing nullopt as the second makes the display unpaired, in which case a context is refused.
MessageAcceptance::Known known(std::optional<qint64> lastAcceptedFromNow,
                               std::optional<QString> paired = kPos) {
    MessageAcceptance::Known display;
    display.ownTerminal = kDisplay;
    display.componentKey = QStringLiteral("guest-screen-app");
    display.payloadTerminal = paired;
    if (lastAcceptedFromNow)
        display.lastAccepted = kNow.addSecs(*lastAcceptedFromNow);
    display.now = kNow;
    return display;
}

TEST(MessageAcceptanceTest, DecidesEachMessageWithItsReason) {
    struct Case {
        const char* name;
        RabbitMessage message;
        MessageAcceptance::Known display;
        Verdict verdict;
        const char* reasonHas; // "" for no reason
        // Defaulted so that only the rows which expect the stored time to be dropped need to name
        // it.
        bool forgetsLast = false;
    };
    // With the last message at -5, one at -16 is 11000 ms older and refused, while one at -15 is
    // exactly 10 s older and accepted with a note. A time 299 s ahead passes and 301 s does not. A
    // stored time 400 s ahead is itself too far in the future and is dropped; otherwise the
    // message at -600 would count as 1000 s older and be refused, and so would later ones until
    // the clock caught up.
    const Case cases[] = {
        {"a context in order", context(at(-1)), known(-5), Verdict::applyContext, ""},
        {"the first context", context(at(-1)), known(std::nullopt), Verdict::applyContext, ""},
        {"another display's", context(at(-1), kPos, "display-8"), known(-5), Verdict::ignoreAddressee,
         "messageTerminalId[display-8] expectedTerminalId[display-7]"},
        {"another component's", context(at(-1), kPos, kDisplay, "pos-plugin"), known(-5),
         Verdict::ignoreAddressee, "messageComponentKey[pos-plugin]"},
        {"settings for this display", configUpdate(kDisplay, "guest-screen-app"), known(-5),
         Verdict::applyConfig, ""},
        {"settings for another component", configUpdate(kDisplay, "other"), known(-5),
         Verdict::ignoreAddressee, "expectedComponentKey[guest-screen-app]"},
        {"a task the display does not handle",
         context(at(-1), kPos, kDisplay, "guest-screen-app", "gs_other"), known(-5), Verdict::ignoreMethod,
         "method[create_task]"},
        {"a context of another POS terminal", context(at(-1), "pos-2"), known(-5),
         Verdict::ignoreOtherTerminal, "contextTerminalId[pos-2] payloadTerminalId[pos-1]"},
        {"a context without its terminal", context(at(-1), ""), known(-5), Verdict::ignoreOtherTerminal,
         "contextTerminalId[null]"},
        {"not paired", context(at(-1)), known(-5, std::nullopt), Verdict::ignoreOtherTerminal,
         "payloadTerminalId[null]"},
        {"from the future", context(at(301)), known(-5), Verdict::ignoreFuture, "из будущего newCreatedAt"},
        {"just inside the future tolerance", context(at(299)), known(-5), Verdict::applyContext, ""},
        {"older by more than 10 s", context(at(-16)), known(-5), Verdict::ignoreOld, "deltaMs[11000]"},
        {"older by 10 s exactly", context(at(-15)), known(-5), Verdict::applyContext,
         "слегка несортированное сообщение"},
        {"without created_at", context(""), known(-5), Verdict::applyContext, "без createdAt"},
        {"the last time lay in the future: forgotten, then in order", context(at(-600)), known(400),
         Verdict::applyContext, "", true},
        {"the last time forgotten though the message is refused", context(at(400)), known(400),
         Verdict::ignoreFuture, "из будущего", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto decision = MessageAcceptance::decide(test.message, test.display);
        EXPECT_EQ(decision.verdict, test.verdict);
        // An applied message can carry a reason too, so the table decides whether one is expected,
        // not the verdict. Only a fragment is compared, but an expected empty reason must be truly
        // empty.
        if (*test.reasonHas)
            EXPECT_TRUE(decision.reason.contains(QString::fromUtf8(test.reasonHas)))
                << decision.reason.toStdString();
        else
            EXPECT_TRUE(decision.reason.isEmpty()) << decision.reason.toStdString();
        // forgetLastAccepted is a text, and being non-empty is the signal to drop the stored time.
        // It is independent of the verdict: the last row refuses the message and still forgets.
        EXPECT_EQ(!decision.forgetLastAccepted.isEmpty(), test.forgetsLast)
            << decision.forgetLastAccepted.toStdString();
        // Only the two apply verdicts have an empty key; each ignoring verdict in the table must
        // supply one.
        const bool ignored = test.verdict != Verdict::applyContext && test.verdict != Verdict::applyConfig;
        EXPECT_EQ(!MessageAcceptance::ignoreKey(test.verdict).isEmpty(), ignored);
    }
}

} // namespace message_acceptance_test
