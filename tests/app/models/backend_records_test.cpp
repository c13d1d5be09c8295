/*
 * Checks how the backend's JSON records are read and written: JsonExact parses the text, a
 * record's static fromJson decodes it, and toJson or toJsonString writes it again. Three compact
 * sample texts serve as input and, for the round trips, as the expected output too. Tests that
 * need a variant edit the parsed JSON before decoding it. The cases cover refusal of incomplete
 * input, optional parts, number conversion and copies that replace one part.
 */
#include "app/models/auth_data.h"
#include "app/models/connect.h"
#include "app/models/payload.h"
#include "app/models/tasks.h"
#include "support/tools/json_exact.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {
// The samples are compared as whole strings, so key order and the absence of spaces are part of
// the expectation. The token value "a" must stay unique among the values here, because the last
// test searches the output for it in quotes.
const char* kAuth = R"({"access_token":"a","expires_in":300,"refresh_expires_in":1800,"refresh_token":"r",)"
                    R"("token_type":"Bearer","not-before-policy":0,"session_state":"s","scope":"email"})";
// The port is a string here, and a number in its place is refused by a case below. The copy test
// relies on both settings, the timeout of 240 and the pin 1234.
const char* kConnect = R"({"id":"c1","number":7,"rabbit_mq_config":{"user":"u","password":"p","vhost":"/",)"
                       R"("host":"h","port":"5672"},"config":{"data":{"session_timeout_minutes":240,)"
                       R"("settings_pin":"1234"}},"attributes":[{"key":"k","value":"v"}],"tasks":[]})";
// The null inside result must survive the round trip, while a payload that is itself null is
// dropped on writing.
const char* kTask =
    R"({"id":"t1","terminal_id":"term","component_key":"guest-screen-app","relative_expiration":60,)"
    R"("method":"guest_screen_subscribe","payload":{"x":1},"status":3,"result":{"order":null},)"
    R"("updated_at":"2024-01-01T00:00:00Z","created_at":"2024-01-01T00:00:00Z"})";

std::string roundTrip(const JsonSerializableModel& model) {
    return model.toJsonString();
}
} // namespace

TEST(BackendRecordsTest, RecordsWriteBackWhatTheyRead) {
    EXPECT_EQ(roundTrip(AuthData::fromJson(JsonExact::parse(kAuth))), kAuth);
    EXPECT_EQ(roundTrip(ConnectResponse::fromJson(JsonExact::parse(kConnect))), kConnect);
    EXPECT_EQ(roundTrip(TaskResponse::fromJson(JsonExact::parse(kTask))), kTask);
}

TEST(BackendRecordsTest, MissingOrMistypedRequiredKeysFailDecoding) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const ordered_json&)> decode;
    };
    // Each text is valid JSON, so the failure has to come from decoding. In the port case the
    // empty config is acceptable by itself, as the next test shows, which leaves the numeric port
    // as the cause.
    const QList<Case> cases = {
        {"auth without scope",
         R"({"access_token":"a","expires_in":1,"refresh_expires_in":1,"refresh_token":"r",)"
         R"("token_type":"B","not-before-policy":0,"session_state":"s"})",
         [](const ordered_json& j) { AuthData::fromJson(j); }},
        {"auth token as number", R"({"access_token":5})",
         [](const ordered_json& j) { AuthData::fromJson(j); }},
        {"connect port as number",
         R"({"id":"c","number":1,"rabbit_mq_config":{"user":"u","password":"p",)"
         R"("vhost":"/","host":"h","port":5672},"config":{},"attributes":[],"tasks":[]})",
         [](const ordered_json& j) { ConnectResponse::fromJson(j); }},
        {"task without status",
         R"({"id":"t","terminal_id":"x","component_key":"c","relative_expiration":60,)"
         R"("method":"m","updated_at":"u","created_at":"c"})",
         [](const ordered_json& j) { TaskResponse::fromJson(j); }},
        {"payload without address",
         R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"t",)"
         R"("component_name":"c"},"terminal_info":{"terminal":{"id":"i","name":"n"},)"
         R"("terminal_group":{"id":"g","name":"n"},"restaurant":{"name":"r",)"
         R"("company_name":"c"}}}})",
         [](const ordered_json& j) { RootPayload::fromJson(j); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(c.decode(JsonExact::parse(c.text)));
    }
}

TEST(BackendRecordsTest, OptionalPartsAndNumbersInAnyForm) {
    ordered_json connect = JsonExact::parse(kConnect);
    // An empty config decodes to absent data and is written as {} again, without a null data key.
    connect["config"] = ordered_json::object();
    const ConnectResponse noData = ConnectResponse::fromJson(connect);
    EXPECT_FALSE(noData.config.data.has_value());
    EXPECT_EQ(noData.toJson()["config"], ordered_json::object());

    // The fraction is cut off, not rounded: 240.9 becomes 240, not 241. The absent pin stays out
    // of the written text.
    const auto data = TerminalConfigData::fromJson(JsonExact::parse(R"({"session_timeout_minutes":240.9})"));
    EXPECT_EQ(data.sessionTimeoutMinutes, 240);
    EXPECT_FALSE(data.settingsPin.has_value());
    EXPECT_EQ(data.toJsonString(), R"({"session_timeout_minutes":240})");

    // A result may be an array, a number or a string as well as an object, and its text comes back
    // unchanged.
    for (const char* result : {"[1,2]", "42", "\"failed\""}) {
        ordered_json task = JsonExact::parse(kTask);
        task["result"] = JsonExact::parse(result);
        EXPECT_EQ(JsonExact::dump(*TaskResponse::fromJson(task).result), result);
    }
    // An absent result and a null payload end the same way: neither key is written. The search
    // covers the whole text, so no other value in the sample may contain these two words.
    ordered_json task = JsonExact::parse(kTask);
    task.erase("result");
    task["payload"] = nullptr;
    const std::string written = TaskResponse::fromJson(task).toJsonString();
    EXPECT_EQ(written.find("result"), std::string::npos);
    EXPECT_EQ(written.find("payload"), std::string::npos);
}

TEST(BackendRecordsTest, CopiesShareEverythingButTheReplacedPart) {
    const ConnectResponse original = ConnectResponse::fromJson(JsonExact::parse(kConnect));
    TerminalConfigData newer;
    newer.settingsPin = "9999";
    // The new data replaces the old data as a whole and is not merged field by field, so the 240
    // minutes of the original are gone from the copy.
    const ConnectResponse copy = original.copyWith(original.config.copyWith(newer));
    EXPECT_EQ(copy.config.data->settingsPin, "9999");
    EXPECT_FALSE(copy.config.data->sessionTimeoutMinutes.has_value());
    EXPECT_EQ(copy.rabbitMqConfig.toJsonString(), original.rabbitMqConfig.toJsonString());
    EXPECT_EQ(original.config.data->settingsPin, "1234");

    const TaskData ping = TaskData::guestScreenPing();
    EXPECT_EQ(ping.toJsonString(), R"({"method":"guest_screen_ping","relative_expiration":60,)"
                                   R"("payload":{"terminal_id":"","device_name":"","component_key":""}})");
    EXPECT_EQ(AuthData::fromJson(JsonExact::parse(kAuth)).toJsonWithoutTokens().dump().find("\"a\""),
              std::string::npos);
}
