// Log lines parsed back into rows of the log viewer, and the filters over them.
#include "ui/debug/screen_logs_filters.h"
#include "ui/debug/screen_logs_items.h"

#include <gtest/gtest.h>

using namespace ScreenLogsItems;
using Json = nlohmann::ordered_json;

namespace {
// One line must give exactly one item, even when the text has a line break in it.
ItemPtr parsed(const QString& line, bool isOld = false) {
    const auto items = mapLogs({line}, isOld);
    EXPECT_EQ(items.size(), 1u);
    return items.front();
}

// Gives null for an item of another type. The pointer is borrowed, so the item has to stay alive
// while it is used.
const ItemRequest* asRequest(const ItemPtr& item) {
    return dynamic_cast<const ItemRequest*>(item.get());
}
} // namespace

TEST(ScreenLogsItemsTest, TimeLevelColourAndMessageOfEachLine) {
    struct Case {
        const char* line;
        const char* date;
        const char* display;
        const char* level;
        QColor color;
    };
    // With six digits the stamp fills indexes 0 to 25, the bracket stands at 27 and the letter at
    // 28. With three digits everything moves left by three and index 28 falls on the message
    // itself, so "Warning" gives W despite its [E] label. W is yellow, E is red and other letters
    // are white. A line too short to have index 28 gets E.
    const Case cases[] = {
        // A stamp with microseconds: the level letter stands at index 28.
        {"2024-05-01 10:15:30.123456 [W] [ServiceRabbit.onMessage] word", "10:15:30",
         "[ServiceRabbit.onMessage] word", "W", yellow},
        {"2024-05-01 23:59:01.000001 [E] [ServiceAuth.refresh] failed  ERROR: timeout", "23:59:01",
         "[ServiceAuth.refresh] failed  ERROR: timeout", "E", red},
        {"2024-05-01 08:00:00.100200 [I] ToolsStorage getString[ServicePayloads.keyPayload]", "08:00:00",
         "ToolsStorage getString[ServicePayloads.keyPayload]", "I", Qt::white},
        // Without microseconds index 28 is the message's first character, whatever the label says.
        {"2024-05-01 10:15:30.123 [E] Warning text here", "10:15:30", "Warning text here", "W", yellow},
        {"2024-05-01 10:15:30.123 [W] Error text here", "10:15:30", "Error text here", "E", red},
        {"2024-05-01 10:15:30.123 [E] [Tag] message", "10:15:30", "[Tag] message", "[", Qt::white},
        // Not a log line: listed whole, without time; short ones count as errors.
        {"free text that is long enough to have index 28", "",
         "free text that is long enough to have index 28", "h", Qt::white},
        {"short", "", "short", "E", red},
        // A record spanning lines is listed whole, without time.
        {"2024-05-01 10:15:30.123456 [I] first\nsecond", "", "2024-05-01 10:15:30.123456 [I] first\nsecond",
         "I", Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ItemPtr item = parsed(QString::fromUtf8(c.line));
        EXPECT_NE(dynamic_cast<const ItemText*>(item.get()), nullptr);
        // The raw text stays the full line with its stamp and label; only the display text is
        // shortened.
        EXPECT_EQ(item->rawText, QString::fromUtf8(c.line));
        EXPECT_EQ(item->dateText, c.date);
        EXPECT_EQ(item->displayText, QString::fromUtf8(c.display));
        EXPECT_EQ(item->logLevel, c.level);
        EXPECT_EQ(item->color, c.color);
        EXPECT_FALSE(item->isSelected);
    }
}

TEST(ScreenLogsItemsTest, TitlesAreErrorsWithoutTextAndOldLinesAreMarked) {
    // A title carries no raw text or time of its own, yet it has the level and colour of an error.
    const ItemTitle title(QStringLiteral("Logs End\nLines count[3]\nMax Cash Size[1000]"));
    EXPECT_TRUE(title.rawText.isEmpty());
    EXPECT_TRUE(title.dateText.isEmpty());
    EXPECT_EQ(title.logLevel, "E");
    EXPECT_EQ(title.color, red);

    // The old-session flag is given once for the whole batch and must reach each item. The items
    // keep the order of the lines.
    const auto items =
        mapLogs({"2024-05-01 10:15:30.123456 [I] a", "2024-05-01 10:15:31.123456 [I] b"}, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->isOldSession && items[1]->isOldSession);
    EXPECT_EQ(items[1]->displayText, "b");
}

TEST(ScreenLogsItemsTest, RequestLinesAreTakenApart) {
    struct Case {
        const char* name;
        QString display;
        QString url;
        // Empty when the line has no code part at all, as in a request that is just being sent.
        std::optional<QString> code;
        // An empty optional means the line has no headers part, while an empty string means the
        // part is there with nothing between its brackets.
        std::optional<QString> headers;
        QString data;
        // Follows the code alone: 404 and 503 are errors, 200 is not, and a line without a code is
        // not one either, even if it names an exception.
        bool hasError;
        std::optional<Json> headersJson;
        std::optional<Json> dataJson;
    };
    const QString a = QStringLiteral("http://127.0.0.1:9/api/v1/terminals/connect");
    // Only the outer brackets of a part are taken off, so data[[...]] keeps its inner array.
    // Headers without braces stay as text but give no JSON. In the failure line the code comes
    // from code[404], and the closing [no data] is not read as a data part, so data is empty
    // there.
    const Case cases[] = {
        {"request", "Request => [POST " + a + "] headers[{Content-Type: application/json}] data[{\"n\":1}]",
         "=> POST " + a, std::nullopt, QStringLiteral("{Content-Type: application/json}"),
         QStringLiteral("{\"n\":1}"), false, Json{{"Content-Type", "application/json"}}, Json{{"n", 1}}},
        {"answer",
         "Request <= [POST " + a + "] code[200] headers[content-type: application/json] data[[{\"a\":[1]}]]",
         "<= POST " + a, QStringLiteral("200"), QStringLiteral("content-type: application/json"),
         QStringLiteral("[{\"a\":[1]}]"), false, std::nullopt, Json::parse(R"([{"a":[1]}])")},
        {"failure with an answer",
         "Request <= [GET " + a + "] ERROR 404 headers[{X-Test: 1}] [GET " + a +
             "] code[404] data[{detail: gone}]",
         "<= GET " + a, QStringLiteral("404"), QStringLiteral("{X-Test: 1}"),
         QStringLiteral("{detail: gone}"), true, Json{{"X-Test", "1"}}, Json{{"detail", "gone"}}},
        {"server error", "Request <= [GET " + a + "] code[503] headers[] data[busy]", "<= GET " + a,
         QStringLiteral("503"), QString(), QStringLiteral("busy"), true, std::nullopt, std::nullopt},
        // The file's length limit cut the line: the body keeps what is there.
        {"cut line", "Request <= [GET " + a + "] code[200] headers[] data[{\"items\": [1, 2", "<= GET " + a,
         QStringLiteral("200"), QString(), QStringLiteral("{\"items\": [1, 2"), false, std::nullopt,
         std::nullopt},
        {"failure without an answer mentioning data",
         "Request <= [GET " + a + "] headers[{}] Exception [HttpException] [no data]", "<= GET " + a,
         std::nullopt, QStringLiteral("{}"), QString(), false, Json::object(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stamp and label are added here, so the display text of each item must equal the
        // case's text exactly.
        const ItemPtr item = parsed("2024-05-01 10:15:30.123456 [I] " + c.display);
        const ItemRequest* request = asRequest(item);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->displayText, c.display);
        EXPECT_EQ(request->url, c.url);
        EXPECT_EQ(request->code, c.code);
        EXPECT_EQ(request->headers, c.headers);
        EXPECT_EQ(request->data, c.data);
        EXPECT_EQ(request->hasError(), c.hasError);
        EXPECT_EQ(request->headersJson, c.headersJson);
        EXPECT_EQ(request->dataJson, c.dataJson);
    }
}

TEST(ScreenLogsItemsTest, OnlyRequestLinesWithDataAreRequests) {
    // The message has to begin with Request, so a tag in front of it rules the line out, although
    // a missing stamp does not. It also has to mention data: the line ending in [x] is plain text,
    // while the similar one ending in [no data] in the test above is a request.
    const struct {
        const char* line;
        bool isRequest;
    } cases[] = {
        {"2024-05-01 10:15:30.123456 [I] Request => [GET http://h/x] headers[{}] data[null]", true},
        {"2024-05-01 10:15:30.123456 [E] Request <= [GET http://h/x] headers[{}] Exception [HttpException] "
         "[x]",
         false},
        {"2024-05-01 10:15:30.123456 [I] [ServiceTerminals.connect] Request => [GET http://h/x] data[1]",
         false},
        {"Request <= [GET http://h/x] code[200] headers[] data[1]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The item is a temporary that lives to the end of this statement, so the borrowed pointer
        // may be compared here but not kept.
        EXPECT_EQ(asRequest(parsed(QString::fromUtf8(c.line))) != nullptr, c.isRequest);
    }
}

TEST(ScreenLogsItemsTest, TryParseJsonReadsJsonAndPlainMaps) {
    // Text that is not valid JSON gets a second reading as a plain map, where names and values
    // have no quotes: "{a: b, c: d}" becomes an object with two string values. A bare number is
    // valid JSON as it stands. Empty text, loose words and an unclosed brace give no value.
    const struct {
        const char* text;
        std::optional<Json> json;
    } cases[] = {
        {"", std::nullopt},
        {R"({"a": [1, 2]})", Json::parse(R"({"a": [1, 2]})")},
        {"{Content-Type: application/json}", Json{{"Content-Type", "application/json"}}},
        {"{a: b, c: d}", Json{{"a", "b"}, {"c", "d"}}},
        {"42", Json(42)},
        {"plain words", std::nullopt},
        {"{broken", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ItemRequest::tryParseJson(QString::fromUtf8(c.text)), c.json);
    }
}

TEST(ScreenLogsItemsTest, InfoAndRecognizedStringOfAFailureLine) {
    // The headers stand before the address here, which tells the two results apart: one follows
    // the order in the text, the other a fixed order.
    const QString text = QStringLiteral("headers[{X: 1}] [GET http://h/x] code[404] data[gone] tail");
    const auto info = ItemRequest::getInfo(text);
    // Values keep their brackets. The address has no name in front of it in the line and is listed
    // as url, and the trailing word is dropped.
    const std::vector<std::pair<QString, QString>> expected = {
        {"headers", "[{X: 1}]"}, {"url", "[GET http://h/x]"}, {"code", "[404]"}, {"data", "[gone]"}};
    EXPECT_EQ(info, expected);
    // Always address, code, headers, data, joined without spaces, whatever order the text has them
    // in.
    EXPECT_EQ(ItemRequest::recognizeString(text), "[GET http://h/x]code[404]headers[{X: 1}]data[gone]");
    // Absent parts are left out.
    EXPECT_EQ(ItemRequest::recognizeString("code[500]"), "code[500]");
    EXPECT_EQ(ItemRequest::recognizeString("nothing bracketed"), "");
}

TEST(ScreenLogsFiltersTest, ChipsCycleByTapsAndLongTaps) {
    struct Step {
        enum { tap, longTap } gesture;
        const char* name;
        QStringList included;
        QStringList excluded;
    };
    // The steps share one object, so each starts from the state the last one left. A tap includes
    // a free name and frees an included or excluded one. A long tap excludes a free name and
    // likewise frees one that is already set, so going from included to excluded takes two
    // gestures. Names are kept in lower case.
    const std::vector<Step> steps = {
        {Step::tap, "Request", {"request"}, {}},
        {Step::tap, "Request", {}, {}},
        {Step::longTap, "ToolsStorage", {}, {"toolsstorage"}},
        {Step::tap, "ToolsStorage", {}, {}},
        {Step::longTap, "Request", {}, {"request"}},
        {Step::longTap, "Request", {}, {}},
        {Step::tap, "", {""}, {}},
        {Step::longTap, "", {}, {}},
        // A name the screen does not offer includes its first filter instead.
        {Step::tap, "Unknown", {"request"}, {}},
        {Step::longTap, "Request", {}, {}},
    };
    // The order matters: Request comes first, so it is the one included when an unknown name is
    // tapped.
    ScreenLogsFilters filters({"Request", "ToolsStorage", ""});
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.gesture == Step::tap ? "tap " : "long tap ") + step.name);
        if (step.gesture == Step::tap)
            filters.onFilterTap(step.name);
        else
            filters.onFilterLongTap(step.name);
        EXPECT_EQ(filters.includeFilters(), step.included);
        EXPECT_EQ(filters.excludeFilters(), step.excluded);
    }
    filters.onFilterLongTap("ToolsStorage");
    filters.addCurrentFilter("TOOLSSTORAGE"); // an excluded name is not included
    EXPECT_TRUE(filters.includeFilters().isEmpty());
    // Disabled means neither included nor excluded, so an excluded name is not disabled. The
    // lookup ignores case.
    EXPECT_FALSE(filters.filterIsDisabled("toolsStorage"));
    EXPECT_TRUE(filters.filterIsDisabled("Request"));
}

TEST(ScreenLogsFiltersTest, IncludeExcludeAndSearchCombine) {
    const auto items = mapLogs(
        {
            "2024-05-01 10:15:30.123456 [I] Request => [GET http://h/a] headers[{}] data[null]",
            "2024-05-01 10:15:30.123456 [I] ToolsStorage getString[Request.key]",
            "2024-05-01 10:15:30.123456 [I] ToolsStorage putBool[x][true]",
            "2024-05-01 10:15:30.123456 [W] [ServiceRabbit.onMessage] Skip message",
        },
        false);
    // Twelve characters are enough to tell the kinds of line apart: "Request => [" and
    // "ToolsStorage" are both exactly that long.
    const auto shown = [&](const ScreenLogsFilters& filters) {
        QStringList texts;
        for (const ItemPtr& item : filters.apply(items))
            texts << item->displayText.left(12);
        return texts;
    };
    ScreenLogsFilters filters({"Request", "ToolsStorage", ""});
    EXPECT_EQ(shown(filters).size(), 4);
    // The word is looked for anywhere in the line, so the storage line with Request.key in it
    // passes as well, while the putBool line does not.
    filters.addCurrentFilter("Request");
    EXPECT_EQ(shown(filters), QStringList({"Request => [", "ToolsStorage"}));
    // A line holding both words goes once the second is excluded.
    filters.onFilterLongTap("ToolsStorage");
    EXPECT_EQ(shown(filters), QStringList({"Request => ["}));
    // This only lifts the exclusion; it does not include the name.
    filters.onFilterTap("ToolsStorage");
    // From here on the line from ServiceRabbit can pass, although it does not hold the word
    // request. The search then narrows what the filters let through, again ignoring case.
    filters.onFilterTap("");
    filters.setSearchText("SKIP");
    EXPECT_EQ(filters.searchText(), "skip");
    EXPECT_EQ(shown(filters), QStringList({"[ServiceRabb"}));
}
