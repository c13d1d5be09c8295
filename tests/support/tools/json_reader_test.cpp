/*
 * Checks a reader that takes typed values out of a JSON object by key and reports a mismatch as a
 * DecodeError made of a key path, a colon and a reason. The documents come from JsonExact::parse,
 * so numbers reach the reader with the digits they were written with, which the integer test
 * relies on. Nested reads lengthen the path on the way out, so the message names the place as seen
 * from the root. Most checks run a read through failureOf and compare the resulting text.
 */
#include "support/tools/json_reader.h"

#include "support/tools/json_exact.h"

#include <functional>
#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {
// The text of the DecodeError a read throws, or "" when it reads.
std::string failureOf(const std::function<void()>& read) {
    // Only a DecodeError is turned into text. Another exception type passes through and fails the
    // test.
    try {
        read();
    } catch (const DecodeError& error) {
        return error.what();
    }
    return {};
}
} // namespace

TEST(JsonReaderTest, EachReadSaysWhatAnAbsentKeyMeans) {
    // Here n holds an explicit null and "missing" is not a key at all, which lets the cases tell
    // null from absent.
    const auto json = JsonExact::parse(R"({"t": "x", "n": null, "i": 7, "b": true, "o": {}, "l": ["a"]})");
    const JsonReader in(json);
    struct Case {
        const char* name;
        std::function<void()> read;
        std::string failure; // "" when the read succeeds
    };
    // The optional and fallback reads treat null like an absent key, while a required read reports
    // it as a wrong type and value simply hands it over. Reads that succeed check their result
    // inside the lambda, since failureOf returns only an error text.
    const std::vector<Case> cases = {
        {"required text", [&] { EXPECT_EQ(in.text("t"), "x"); }, ""},
        {"required text absent", [&] { in.text("missing"); }, "missing: missing"},
        {"required text null", [&] { in.text("n"); }, "n: expected a text, got null"},
        {"required text of a number", [&] { in.text("i"); }, "i: expected a text, got number"},
        {"optional text absent", [&] { EXPECT_FALSE(in.optionalText("missing")); }, ""},
        {"optional text null", [&] { EXPECT_FALSE(in.optionalText("n")); }, ""},
        {"optional text of a boolean", [&] { in.optionalText("b"); }, "b: expected a text, got boolean"},
        {"text with a fallback", [&] { EXPECT_EQ(in.textOr("n", "f"), "f"); }, ""},
        {"required integer absent", [&] { in.integer("missing"); }, "missing: missing"},
        {"integer with a fallback", [&] { EXPECT_EQ(in.integerOr("missing", 5), 5); }, ""},
        {"optional integer", [&] { EXPECT_EQ(in.optionalInteger("i"), 7); }, ""},
        {"boolean with a fallback", [&] { EXPECT_TRUE(in.booleanOr("missing", true)); }, ""},
        {"boolean of a text", [&] { in.booleanOr("t"); }, "t: expected a boolean, got string"},
        {"required object of a list", [&] { in.object("l"); }, "l: expected an object, got array"},
        {"optional object absent", [&] { EXPECT_FALSE(in.optionalObject("missing")); }, ""},
        {"raw value may be null", [&] { EXPECT_TRUE(in.value("n").is_null()); }, ""},
        {"text list with a fallback", [&] { EXPECT_TRUE(in.textListOr("n").isEmpty()); }, ""},
        {"required list of an object", [&] { in.list("o"); }, "o: expected a list, got object"},
        {"a document that is no object", [&] { (void)JsonReader(ordered_json::array()); },
         "<root>: expected an object, got array"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.read), c.failure) << c.name;
}

TEST(JsonReaderTest, IntegersAreAnyNumberTruncatedExactly) {
    struct Case {
        const char* number;
        std::optional<std::int64_t> value; // none: a DecodeError
    };
    // Truncation goes toward zero, so 3.9 gives 3 and -3.9 gives -3. The range is judged after the
    // fraction is dropped: 9223372036854775807.999999 still fits, but 9223372036854775808 is one
    // too many.
    const std::vector<Case> cases = {
        {"3", 3},
        {"3.0", 3},
        {"3.9", 3},
        {"-3.9", -3},
        {"1e3", 1000},
        {"9223372036854775807.999999", INT64_MAX}, // a double would round this out of range
        {"9223372036854775808", std::nullopt},
        {"1e19", std::nullopt},
        {"\"3\"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The number is spliced in without quotes so that its spelling reaches the parser
        // unchanged. The last case brings its own quotes and thus becomes a JSON string.
        const auto json = JsonExact::parse(std::string(R"({"n": )") + c.number + "}");
        const JsonReader in(json);
        if (c.value)
            EXPECT_EQ(in.integer("n"), *c.value) << c.number;
        else
            EXPECT_NE(failureOf([&] { in.integer("n"); }).find("n: "), std::string::npos) << c.number;
    }
}

TEST(JsonReaderTest, FailuresNameTheKeyPathThroughRecordsListsAndOtherDecoders) {
    const auto json = JsonExact::parse(
        R"({"order": {"items": [{"amount": "1"}, {"amount": {}}], "note": "a secret", "tags": ["a", 5]}})");
    const auto readItem = [](const JsonReader& item) { return item.text("amount"); };
    // Each call starts again from the root with the given options and steps into order, so the
    // options must carry over to the nested reader for the quoting and limit checks below to hold.
    const auto order = [&](JsonReadOptions options = {}) {
        return JsonReader(json, {}, options).object("order");
    };

    // The first item reads well. The failure comes from the second one, which has index 1.
    EXPECT_EQ(failureOf([&] { order().recordList("items", readItem); }),
              "order.items[1].amount: expected a text, got object");
    EXPECT_EQ(failureOf([&] { order().textList("tags"); }), "order.tags[1]: expected a text, got number");
    // Another decoder's failure is placed under the key; any other exception becomes one there.
    EXPECT_EQ(failureOf([&] {
                  // The lambda picks items[0] itself, so the inner reader knows nothing of the
                  // index and reports only "x: missing". That is why the final path has no [0].
                  order().decode("items",
                                 [](const ordered_json& items) { return JsonReader(items[0]).integer("x"); });
              }),
              "order.items.x: missing");
    EXPECT_EQ(failureOf([&] {
                  order().decode("note",
                                 [](const ordered_json&) -> int { throw std::invalid_argument("bad note"); });
              }),
              "order.note: bad note");
    // A dot joins the parent to a name, but an index in brackets follows it directly, and an empty
    // path becomes the parent alone.
    const DecodeError error("items[2].amount", "expected a text");
    EXPECT_EQ(error.within("order").path(), "order.items[2].amount");
    EXPECT_EQ(DecodeError("[2]", "x").within("list").path(), "list[2]");
    EXPECT_EQ(DecodeError("", "x").within("list").what(), std::string("list: x"));

    // Values are quoted only when the document allows it, and bounds name their limit.
    EXPECT_EQ(failureOf([&] { order().integer("note"); }), "order.note: expected a number, got string");
    JsonReadOptions quoting;
    quoting.quoteValues = true;
    EXPECT_EQ(failureOf([&] { order(quoting).integer("note"); }),
              "order.note: expected a number, got string \"a secret\"");
    JsonReadOptions bounded;
    bounded.maxListEntries = 1;
    bounded.maxTextBytes = 1;
    // The list limit is reported before any entry is read; otherwise this would fail at
    // items[1].amount as above. The text "a secret" in the next check has 8 bytes.
    EXPECT_EQ(failureOf([&] { order(bounded).recordList("items", readItem); }),
              "order.items: a list of 2 entries, more than the limit of 1");
    EXPECT_EQ(failureOf([&] { order(bounded).text("note"); }),
              "order.note: a text of 8 bytes, more than the limit of 1");
}
