/*
 * Checks that models compare by their encoded JSON and print as class name plus JSON, using a
 * sample type that returns whatever JSON it was given.
 */
#include "support/models/json_serializable_model.h"

#include <gtest/gtest.h>

namespace {
// A record whose encoding is whatever the test gives it.
struct Sample : JsonSerializableModel {
    explicit Sample(nlohmann::ordered_json json, QString name = QStringLiteral("Sample"))
        : json(std::move(json))
        , name(std::move(name)) {}
    nlohmann::ordered_json toJson() const override { return json; }
    QString className() const override { return name; }
    nlohmann::ordered_json json;
    QString name;
};
} // namespace

TEST(JsonSerializableModelTest, EqualityFollowsTheEncodedText) {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array of
    // arrays.
    const Sample ab({{"a", 1}, {"b", "x"}});
    EXPECT_EQ(ab, Sample({{"a", 1}, {"b", "x"}}));
    EXPECT_NE(ab, Sample({{"b", "x"}, {"a", 1}})); // key order matters
    EXPECT_NE(ab, Sample({{"a", 2}, {"b", "x"}}));
    // The class name takes no part in the comparison, so models of different names with the same
    // JSON are equal.
    EXPECT_EQ(ab, Sample({{"a", 1}, {"b", "x"}}, QStringLiteral("Other")));
}

TEST(JsonSerializableModelTest, TextFormIsClassNameAndJson) {
    const Sample sample({{"name", "Борщ"}, {"price", "350.5"}});
    EXPECT_EQ(sample.toJsonString(), R"({"name":"Борщ","price":"350.5"})");
    EXPECT_EQ(sample.toString(), QStringLiteral(R"(Sample: {"name":"Борщ","price":"350.5"})"));
}
