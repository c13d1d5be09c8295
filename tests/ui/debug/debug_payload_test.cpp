/*
 * Checks how JSON, models and plain text become named items holding trees of values, and how a
 * search narrows them. parseValue() builds a tree of simple values and lists, put() stores the
 * result under an item name, getFilteredValues() picks the values of one item that fit a search,
 * and toFilteredText() prints what is left of the whole payload. Helpers reduce values to their
 * names or downcast them, and throw on the wrong kind so that a mismatch fails the test and does
 * not crash it.
 */
#include "ui/debug/debug_payload.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Json = nlohmann::ordered_json;

// A record of two fields, as the JSON models of the display are.
class Dish : public JsonSerializableModel {
public:
    Dish(std::string name, int price)
        : name_(std::move(name))
        , price_(price) {}
    // ordered_json keeps the fields in the order they are inserted, and the tests compare children
    // in that order.
    Json toJson() const override {
        Json json;
        json["name"] = name_;
        json["price"] = price_;
        return json;
    }
    QString className() const override { return QStringLiteral("Dish"); }

private:
    std::string name_;
    int price_;
};

// Converted to std::string so that gtest prints readable lists on a mismatch.
std::vector<std::string> names(const std::vector<DebugValuePtr>& values) {
    std::vector<std::string> result;
    for (const auto& value : values)
        result.push_back(value->name().toStdString());
    return result;
}

// The result refers into the object held by the given pointer, so that pointer has to stay alive
// while the list is used. The pointer form of dynamic_cast gives null on a mismatch, which becomes
// an exception naming the value.
const DebugValueList& asList(const DebugValuePtr& value) {
    const auto* list = dynamic_cast<const DebugValueList*>(value.get());
    if (!list)
        throw std::runtime_error("not a list: " + value->name().toStdString());
    return *list;
}

const DebugValueSimple& asSimple(const DebugValuePtr& value) {
    const auto* simple = dynamic_cast<const DebugValueSimple*>(value.get());
    if (!simple)
        throw std::runtime_error("not a simple value: " + value->name().toStdString());
    return *simple;
}

// A snapshot as the home screen hands it out.
struct Snapshot {
    QString label;
    Json data;
};

// Holds a text, an object with an array in it, a list nested several levels deep, and a null, so
// one snapshot serves both the conversion and the search tests.
Json homeData() {
    return Json::parse(R"({
        "terminalId": "T-17",
        "config": {"currency": "RUB", "features": ["qr", "promo"]},
        "context": {"order": {"items": [{"name": "Борщ", "price": 350}, {"name": "Чай", "price": 90}]}},
        "startPayloadData": null
    })");
}
} // namespace

TEST(DebugPayloadTest, ListOfModelsBecomesNumberedListsOfTheirFields) {
    DebugPayload payload(QStringLiteral("ScreenHomeState"));
    payload.put(QStringLiteral("items"), std::vector<Dish>{Dish("Борщ", 350), Dish("Чай", 90)});

    ASSERT_EQ(payload.getItems().size(), 1u);
    const DebugItem& item = payload.getItems()[0];
    EXPECT_EQ(item.name, "items");
    // Each model becomes a list named after the item plus its position, counted from one. The
    // label ends with two spaces and the number of children, in braces for an object and in
    // brackets for an array: "items_2  { 2 }" is the second dish with its two fields.
    EXPECT_EQ(names(item.values), (std::vector<std::string>{"items_1  { 2 }", "items_2  { 2 }"}));
    const DebugValueList& second = asList(item.values[1]);
    EXPECT_EQ(names(second.children()), (std::vector<std::string>{"name", "price"}));
    EXPECT_EQ(asSimple(second.children()[0]).text(), "Чай");
    EXPECT_EQ(asSimple(second.children()[1]).text(), "90");
}

TEST(DebugPayloadTest, ParsesEveryKindOfValue) {
    struct Case {
        const char* json;
        std::string name;                // the parsed value's name (a list's label)
        std::optional<std::string> text; // a simple value's text
        std::vector<std::string> children;
    };
    // Array children are named by position and object children by key: [1, [2, 3], {"a": 4}] gives
    // v_1, v_2 with two children and v_3 with one. Object keys keep the order of the text, so b
    // stays ahead of a.
    const Case cases[] = {
        {R"("plain text")", "v", "plain text", {}},
        {"12", "v", "12", {}},
        {"-1.5", "v", "-1.5", {}},
        {"true", "v", "true", {}},
        {"null", "v", "null", {}},
        {"[]", "v  [ 0 ]", std::nullopt, {}},
        {"{}", "v  { 0 }", std::nullopt, {}},
        {R"([1, [2, 3], {"a": 4}])", "v  [ 3 ]", std::nullopt, {"v_1", "v_2  [ 2 ]", "v_3  { 1 }"}},
        {R"({"b": 1, "a": {"z": null, "y": "x"}})", "v  { 2 }", std::nullopt, {"b", "a  { 2 }"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const DebugValuePtr value = DebugPayload::parseValue(QStringLiteral("v"), Json::parse(c.json));
        EXPECT_EQ(value->name().toStdString(), c.name);
        // A row without text expects a list. Both branches downcast, so a value of the wrong kind
        // throws even when its name is right.
        if (c.text) {
            EXPECT_EQ(asSimple(value).text().toStdString(), *c.text);
        } else {
            EXPECT_EQ(names(asList(value).children()), c.children);
        }
    }
}

TEST(DebugPayloadTest, NestedListChildrenCarryTheirPositionChain) {
    // Each array level adds its position to the name: the first row is rows_1 and its second
    // element rows_1_2. The count in a label is not carried into the names of the children.
    const DebugValuePtr value = DebugPayload::parseValue(QStringLiteral("rows"), Json::parse("[[1, 2]]"));
    const DebugValueList& inner = asList(asList(value).children()[0]);
    EXPECT_EQ(inner.name(), "rows_1  [ 2 ]");
    EXPECT_EQ(names(inner.children()), (std::vector<std::string>{"rows_1_1", "rows_1_2"}));
}

TEST(DebugPayloadTest, PutStoresScalarsAsOneValueAndReplacesItemsInPlace) {
    DebugPayload payload(QStringLiteral("T"));
    payload.put(QStringLiteral("a"), Json(1));
    // A scalar becomes a single value that bears the item's own name, whereas put() unwraps the
    // outer level of an object or array, so item "c" holds x directly.
    payload.put(QStringLiteral("b"), QStringLiteral("two"));
    payload.put(QStringLiteral("c"), Json::parse(R"({"x": 3})"));
    // The second put() under "a" swaps the value 1 for two elements, yet "a" stays first and the
    // number of items stays three.
    payload.put(QStringLiteral("a"), Json::parse("[5, 6]"));

    ASSERT_EQ(payload.getItems().size(), 3u);
    EXPECT_EQ(payload.getItems()[0].name, "a");
    EXPECT_EQ(names(payload.getItems()[0].values), (std::vector<std::string>{"a_1", "a_2"}));
    EXPECT_EQ(names(payload.getItems()[1].values), (std::vector<std::string>{"b"}));
    EXPECT_EQ(asSimple(payload.getItems()[1].values[0]).text(), "two");
    EXPECT_EQ(names(payload.getItems()[2].values), (std::vector<std::string>{"x"}));
}

TEST(DebugPayloadTest, ScreenSnapshotBecomesItemsInItsKeyOrder) {
    // Written as copy-initialisation on purpose of the check: it compiles only while the
    // conversion from a snapshot is implicit.
    const DebugPayload payload = Snapshot{QStringLiteral("ScreenHomeState"), homeData()};
    EXPECT_EQ(payload.title(), "ScreenHomeState");
    std::vector<std::string> items;
    for (const DebugItem& item : payload.getItems())
        items.push_back(item.name.toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"terminalId", "config", "context", "startPayloadData"}));
    // A null under a key is kept as a value with the text "null".
    EXPECT_EQ(asSimple(payload.getItems()[3].values[0]).text(), "null");

    // An empty object and a null at the top level both give a payload without items, unlike the
    // null under a key above.
    EXPECT_TRUE(DebugPayload(QStringLiteral("Empty"), Json::object()).isEmpty());
    EXPECT_TRUE(DebugPayload(QStringLiteral("Empty"), Json()).isEmpty());
}

TEST(DebugPayloadTest, SearchFiltersItemValues) {
    const DebugPayload payload = Snapshot{QStringLiteral("ScreenHomeState"), homeData()};
    struct Case {
        const char* search;
        const char* item;
        std::vector<std::string> values;
    };
    // Matching ignores case, for Cyrillic as well: "чай" finds "Чай". The search goes down through
    // nested lists but returns the item's direct values, so that hit deep inside order brings back
    // order itself.
    const Case cases[] = {
        {"", "config", {"currency", "features  [ 2 ]"}},
        // The item's own name keeps every value.
        {"conf", "config", {"currency", "features  [ 2 ]"}},
        {"CONFIG", "config", {"currency", "features  [ 2 ]"}},
        // A value's name, its text, or a nested element.
        {"curr", "config", {"currency"}},
        {"rub", "config", {"currency"}},
        {"promo", "config", {"features  [ 2 ]"}},
        {"features_2", "config", {"features  [ 2 ]"}},
        // A list's label counts, its count included.
        {"[ 2 ]", "config", {"features  [ 2 ]"}},
        {"чай", "context", {"order  { 1 }"}},
        {"чай", "config", {}},
        {"t-17", "terminalId", {"terminalId"}},
        {"absent", "terminalId", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " in " + c.item);
        // Looks the item up by its name; the assertion after it keeps the end iterator from being
        // dereferenced when there is no such item.
        const auto item = std::ranges::find(payload.getItems(), QString::fromUtf8(c.item), &DebugItem::name);
        ASSERT_NE(item, payload.getItems().end());
        EXPECT_EQ(names(item->getFilteredValues(QString::fromUtf8(c.search))), c.values);
    }
}

TEST(DebugPayloadTest, ExportsWhatTheSearchLeaves) {
    DebugPayload payload(QStringLiteral("ScreenHomeState"));
    payload.put(QStringLiteral("terminalId"), QStringLiteral("T-17"));
    payload.put(QStringLiteral("config"), Json::parse(R"({"currency": "RUB", "features": ["qr", "promo"]})"));
    // An item without values, which adds nothing to the export, not even a heading when the search
    // is empty.
    payload.put(QStringLiteral("empty"), Json::parse("[]"));

    struct Case {
        const char* search;
        const char* text;
    };
    // Each printed item opens with a line break and the payload's title, not the item's name.
    // Simple values print as "name: text", and a list prints its label and then its children. For
    // "config" the lines after the title are a blank for currency, the label of features and two
    // blanks for its children, which explains the runs of line breaks.
    const Case cases[] = {
        {"", "\nScreenHomeState:\nterminalId: T-17"
             "\nScreenHomeState:\ncurrency: RUB\nfeatures  [ 2 ]:\nfeatures_1: qr\nfeatures_2: promo"},
        // Only the matching item; its matching list keeps every child, non-matching ones as empty lines.
        {"promo", "\nScreenHomeState:\nfeatures  [ 2 ]:\n\nfeatures_2: promo"},
        {"PROMO", "\nScreenHomeState:\nfeatures  [ 2 ]:\n\nfeatures_2: promo"},
        // The item name matches: all its values, but simple ones that do not match print empty.
        {"config", "\nScreenHomeState:\n\nfeatures  [ 2 ]:\n\n"},
        {"t-17", "\nScreenHomeState:\nterminalId: T-17"},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(payload.toFilteredText(QString::fromUtf8(c.search)).toStdString(), c.text);
    }
    // Without items there is no title either, just an empty text.
    EXPECT_EQ(DebugPayload(QStringLiteral("T")).toFilteredText({}), "");
}
