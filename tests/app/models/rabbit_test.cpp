/*
 * Checks decoding of broker messages, where the method selects what data becomes: create_task
 * yields a task, update_config yields a settings change, and an unknown method keeps its data as
 * plain JSON. Tests ask the message which kind it is, then read the typed part through a pointer
 * that is checked for null first. Timestamps are compared as instants, so their zone may differ.
 */
#include "app/models/rabbit.h"

#include "support/tools/json_exact.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

TEST(RabbitMessageTest, CreateTaskDecodesDefaultsAndWritesBackInKeyOrder) {
    // Covers three lenient readings at once: a null id and a missing component_key both become
    // empty strings, and 30.9 becomes 30.
    const auto message = RabbitMessage::fromJson(JsonExact::parse(
        R"({"method":"create_task","data":{"id":null,"terminal_id":"d1","relative_expiration":30.9,)"
        R"("method":"gs_update_context","payload":{"terminalId":"p1","roundingRule":"Up","greetingPromoImages":[]},)"
        R"("created_at":"2024-03-01T07:00:05.250Z"}})"));
    ASSERT_NE(message.task(), nullptr);
    EXPECT_TRUE(message.isGsUpdateContext());
    EXPECT_FALSE(message.isConfigUpdate());
    const CreateTaskData& task = *message.task();
    EXPECT_EQ(task.id, "");
    EXPECT_EQ(task.componentKey, "");
    EXPECT_EQ(task.relativeExpiration, 30);
    EXPECT_EQ(task.createdAt, QDateTime(QDate(2024, 3, 1), QTime(7, 0, 5, 250), Qt::UTC));
    EXPECT_EQ(*task.payload.terminalId, "p1");
    const auto written = task.toJson();
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    // The two defaulted keys are written as well, although the input had one as null and lacked
    // the other.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "terminal_id", "component_key", "relative_expiration",
                                              "method", "payload", "created_at"}));
    // The written form is compared with itself after another pass, since the original text had
    // values that decoding normalises.
    EXPECT_EQ(CreateTaskData::fromJson(written).toJson(), written);
}

TEST(RabbitMessageTest, CreatedAtWithAndWithoutZoneNameTheSameInstantWhenLocalMatches) {
    // Without a time spec QDateTime takes the machine's local zone, which keeps the test
    // independent of where it runs.
    const QDateTime local(QDate(2024, 3, 1), QTime(10, 0, 0));
    EXPECT_EQ(parseIsoDateTime("2024-03-01T10:00:00"), local);
    EXPECT_EQ(parseIsoDateTime(local.toUTC().toString(Qt::ISODate)), local);
    // 10:00 at +03:00 is 07:00 UTC, and the six fractional digits .123456 come down to 123 ms.
    EXPECT_EQ(parseIsoDateTime("2024-03-01T10:00:00.123456+03:00"),
              QDateTime(QDate(2024, 3, 1), QTime(7, 0, 0, 123), Qt::UTC));
    EXPECT_THROW(parseIsoDateTime("tomorrow"), std::exception);
}

TEST(RabbitMessageTest, UpdateConfigAndUnknownMethods) {
    const auto update = RabbitMessage::fromJson(JsonExact::parse(
        R"({"method":"update_config","data":{"terminal_id":"d1","key":"guest-screen-app","data":{"settings_pin":"9"}}})"));
    ASSERT_NE(update.configUpdate(), nullptr);
    EXPECT_TRUE(update.isConfigUpdate());
    EXPECT_EQ(*update.configUpdate()->data.settingsPin, "9");

    const auto other = RabbitMessage::fromJson(JsonExact::parse(R"({"method":"later","data":[1]})"));
    EXPECT_FALSE(other.isGsUpdateContext());
    EXPECT_EQ(other.toJson().dump(), R"({"method":"later","data":[1]})");
}
