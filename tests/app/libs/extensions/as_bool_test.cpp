/*
 * Checks which JSON values are read as a boolean and which give no value, without an error being
 * raised.
 */
#include "app/libs/extensions/as_bool.h"
#include "support/tools/json_exact.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

TEST(AsBoolTest, ReadsTolerantBooleans) {
    // Numbers must equal 1 or 0 exactly: the raw 1.0000000000000000001 would round to 1 as a
    // double, yet it gives nothing. Words match in any letter case but are not trimmed, so " yes"
    // gives nothing.
    const struct {
        ordered_json json;
        std::optional<bool> expected;
    } cases[] = {
        {nullptr, std::nullopt},
        {true, true},
        {false, false},
        {1, true},
        {0, false},
        {1.0, true},
        {0.0, false},
        {2, std::nullopt},
        {-1, std::nullopt},
        {0.5, std::nullopt},
        {JsonExact::rawNumber("1.00"), true},
        {JsonExact::rawNumber("1.0000000000000000001"), std::nullopt},
        {"Yes", true},
        {"TRUE", true},
        {"on", true},
        {"1", true},
        {"OFF", false},
        {"No", false},
        {"false", false},
        {"0", false},
        {"2", std::nullopt},
        {"", std::nullopt},
        {" yes", std::nullopt},
        {ordered_json::array({true}), std::nullopt},
        {ordered_json::object(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ext::asBool(c.json), c.expected) << JsonExact::dump(c.json);
}
