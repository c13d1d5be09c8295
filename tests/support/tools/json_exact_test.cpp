#include "support/tools/json_exact.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

TEST(JsonExactTest, NonIntegerNumbersKeepTheirOriginalText) {
    // The value of a has 20 significant digits, more than a double can hold, and f equals 100 but
    // has to come back in its own spelling.
    const auto json = JsonExact::parse(
        R"({"a": 12345678901234567.891, "b": 0.1, "c": 15, "d": -3, "e": 123456789012345678901234, "f": 1E+2})");
    EXPECT_EQ(JsonExact::numberText(json["a"]), "12345678901234567.891");
    EXPECT_EQ(JsonExact::numberText(json["b"]), "0.1");
    EXPECT_TRUE(json["c"].is_number_integer());
    EXPECT_EQ(JsonExact::numberText(json["d"]), "-3");
    // Beyond 64 bits nlohmann falls back to a double; the text is still exact.
    EXPECT_EQ(JsonExact::numberText(json["e"]), "123456789012345678901234");
    EXPECT_EQ(JsonExact::numberText(json["f"]), "1E+2");
    for (const char* key : {"a", "b", "c", "d", "e", "f"})
        EXPECT_TRUE(JsonExact::isNumber(json[key])) << key;
    EXPECT_DOUBLE_EQ(JsonExact::toDouble(json["b"]), 0.1);
    EXPECT_DOUBLE_EQ(JsonExact::toDouble(json["c"]), 15.0);
}

TEST(JsonExactTest, DumpWritesRawNumbersBackAsJsonNumbersInEveryLayout) {
    // A double would lose the final zero of 1.50. The escaped quote, the non-ASCII letter and the
    // empty containers check that the rest of the writer agrees with nlohmann as well.
    const std::string valid = R"({"z":[1.50,{"y":null,"x":"т\"ext"},[],{}],"a":true,"n":-0.0001})";
    const auto exact = JsonExact::parse(valid);
    EXPECT_EQ(JsonExact::dump(exact), valid);
    // Apart from the verbatim numbers the layout is nlohmann's own.
    const auto plain = ordered_json::parse(valid);
    // An indent of -1 gives the compact form on one line, while 0 breaks lines without indenting
    // them.
    for (int indent : {-1, 0, 2, 4}) {
        std::string expected = plain.dump(indent);
        // Only 1.50 differs between the two dumps, because a plain double prints it as 1.5 and
        // prints -0.0001 just as written. One replacement therefore gives the full expected text.
        const auto at = expected.find("1.5");
        expected.replace(at, 3, "1.50");
        EXPECT_EQ(JsonExact::dump(exact, indent), expected) << indent;
    }
    EXPECT_EQ(JsonExact::parse(JsonExact::dump(exact)), exact);
}

TEST(JsonExactTest, KeepsKeyOrderAndTheLastOfRepeatedKeys) {
    const auto json = JsonExact::parse(R"({"b": 1, "a": [2.5, {"k": 1, "k": 2}], "b": 3})");
    // The key b keeps the place of its first appearance, ahead of a, but takes the later value 3.
    // The inner k goes from 1 to 2 in the same way.
    EXPECT_EQ(JsonExact::dump(json), R"({"b":3,"a":[2.5,{"k":2}]})");
    EXPECT_EQ(JsonExact::dump(JsonExact::parse("  7.25 ")), "7.25");

    // Many siblings make the containers grow while their children are being filled.
    ordered_json big = ordered_json::array();
    // Each entry has a key of its own, z0 to z299, and carries its index, so a child filled into
    // the wrong parent would change the dump. The numbers are integers, which makes nlohmann's
    // dump the exact expected text.
    for (int i = 0; i < 300; ++i)
        big.push_back({{"z" + std::to_string(i), {{"n", i}, {"list", {i, "x", nullptr, {{"deep", {true}}}}}}},
                       {"a", ordered_json::object()}});
    EXPECT_EQ(JsonExact::dump(JsonExact::parse(big.dump())), big.dump());
}

TEST(JsonExactTest, SyntaxErrorsThrow) {
    for (const char* text : {"", "{", R"({"a":})", "[1,]", "{} x", "01", R"({"a":1.})", "NaN",
                             // does not fit a double
                             "1e400"})
        EXPECT_THROW(JsonExact::parse(text), JsonExact::ParseError) << text;
}

TEST(JsonExactTest, NestingDeeperThanTheBoundIsRefusedWithoutCrashing) {
    // A depth of 2 gives [[]].
    const auto arrays = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto objects = [](std::size_t depth) {
        std::string text;
        // The innermost object is opened without a key so that it is empty and valid: a depth of 3
        // gives {"a":{"a":{}}}.
        for (std::size_t i = 0; i < depth; ++i)
            text += i + 1 < depth ? R"({"a":)" : "{";
        for (std::size_t i = 0; i < depth; ++i)
            text += '}';
        return text;
    };
    struct Case {
        std::string text;
        bool accepted;
    };
    // The bound is tested from both sides: kMaxDepth levels are accepted and one more is refused,
    // for arrays and for objects.
    const Case cases[] = {
        {arrays(JsonExact::kMaxDepth), true},
        {objects(JsonExact::kMaxDepth), true},
        {arrays(JsonExact::kMaxDepth + 1), false},
        {objects(JsonExact::kMaxDepth + 1), false},
        // Deep enough to overflow the stack of any recursive walk over the value.
        {R"({"order":{"number":)" + arrays(200'000) + "}}", false},
        {std::string(200'000, '['), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text.substr(0, 40));
        // This list compiles only while both functions have one and the same signature.
        for (const auto parse : {&JsonExact::parse, &JsonExact::parsePlain}) {
            if (item.accepted) {
                EXPECT_NO_THROW(parse(item.text));
            } else {
                try {
                    parse(item.text);
                    ADD_FAILURE() << "accepted";
                } catch (const JsonExact::ParseError& error) {
                    // The run of brackets that is never closed may fail with another message, so
                    // for it any ParseError will do. The number 64 is spelled out here and does
                    // not follow kMaxDepth.
                    EXPECT_TRUE(std::string(error.what()).find("nesting deeper than 64 levels") !=
                                    std::string::npos ||
                                item.text.find(']') == std::string::npos)
                        << error.what();
                }
            }
        }
    }
}

// The documents read here hold passwords and tokens: a parse error tells where and why, and never
// quotes what it read.
TEST(JsonExactTest, ParseErrorsNeverQuoteTheInput) {
    for (const char* text :
         {R"({"password": "hunter2-secret" "token": 1})", R"({"token": hunter2-secret})",
          R"(["hunter2-secret", tru)", R"({"pin": 1e999999, "x": "hunter2-secret"})",
          R"({"access_token": "hunter2-secret)", "hunter2-secret", "{\"a\": \"hunter2-secret\n\"}"}) {
        for (const auto parse : {&JsonExact::parse, &JsonExact::parsePlain}) {
            try {
                parse(text);
                ADD_FAILURE() << "accepted " << text;
            } catch (const JsonExact::ParseError& error) {
                const std::string what = error.what();
                // Only the first part of the marker is searched for, so an excerpt cut off after
                // it is still found.
                EXPECT_EQ(what.find("hunter2"), std::string::npos) << what;
                EXPECT_TRUE(what.find("parse error") != std::string::npos ||
                            what.find("number overflow") != std::string::npos)
                    << what;
            }
        }
    }
    // The cut falls at "; last read:", and the expectation that follows goes with it. Position and
    // reason stay.
    EXPECT_EQ(JsonExact::withoutExcerpt("[json.exception.parse_error.101] parse error at line 1, column 9: "
                                        "syntax error while parsing value - invalid literal; last read: "
                                        "'hunter2'; expected end of input"),
              "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error while parsing "
              "value - invalid literal");
}

TEST(JsonExactTest, PlainReadingGivesDoublesUnderTheSameRules) {
    const auto json = JsonExact::parsePlain(R"({"b": 1.5, "a": [2, "x"]})");
    EXPECT_TRUE(json["b"].is_number_float());
    EXPECT_EQ(json["b"].get<double>(), 1.5);
    // Insertion order holds here too: b comes first although a sorts before it.
    EXPECT_EQ(json.begin().key(), "b");
    EXPECT_THROW(JsonExact::parsePlain("{} x"), JsonExact::ParseError);
}

TEST(JsonExactTest, OrdinaryDoublesUseTheirShortestText) {
    // The value 5.0 comes out as "5", whereas nlohmann's own dump would write 5.0.
    ordered_json json = {{"a", 0.1}, {"b", 1e21}, {"c", 5.0}};
    EXPECT_EQ(JsonExact::numberText(json["a"]), "0.1");
    EXPECT_EQ(JsonExact::numberText(json["b"]), "1e+21");
    EXPECT_EQ(JsonExact::numberText(json["c"]), "5");
    EXPECT_FALSE(JsonExact::isNumber(ordered_json("1")));
    EXPECT_FALSE(JsonExact::isNumber(ordered_json::binary({1, 2})));
    EXPECT_THROW(JsonExact::numberText(ordered_json("1")), std::invalid_argument);
}
