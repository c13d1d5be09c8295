/*
 * Pins down how a context is decoded from JSON, queried and encoded again. Text goes through
 * JsonExact, which keeps numbers as written, then into AppContext::fromJson, which fills in
 * defaults or throws a DecodeError naming the place. The derived values, such as totals, the paid
 * state and the payment screen, are checked on the decoded objects. The last tests send contexts
 * back through toJsonString and expect an equal object, first for a scrambled document and then
 * for the example files in the assets folder.
 */
#include "app/models/app_context.h"
#include "support/tools/json_exact.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Parses with JsonExact rather than the plain JSON parser, so long decimals are not rounded to a
// double before they reach the model. A DecodeError passes through to the caller.
AppContext decode(const std::string& text) {
    return AppContext::fromJson(JsonExact::parse(text));
}

// The parse result is dereferenced unchecked, so pass only valid decimal text.
Decimal d(const char* text) {
    return *Decimal::parse(text);
}

// ordered_json keeps insertion order, so the result is the order in which the encoder wrote the
// keys, not an alphabetical one.
std::vector<std::string> keysOf(const ordered_json& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    return keys;
}

QString contextsDir() {
    return QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts");
}

// EXPECT is used because a gtest ASSERT cannot appear in a function that returns a value.
AppContext loadExample(const QString& name) {
    QFile file(contextsDir() + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return decode(file.readAll().toStdString());
}

} // namespace

TEST(AppContextTest, MissingAndNullFieldsTakeTheirDefaults) {
    const AppContext empty = decode("{}");
    EXPECT_FALSE(empty.order);
    EXPECT_FALSE(empty.terminalId);
    EXPECT_FALSE(empty.orderOpened);
    // The default is to round down, not to leave amounts unrounded.
    EXPECT_EQ(empty.roundingRule, RoundingRule::down);
    EXPECT_TRUE(empty.greetingPromoImages.isEmpty());
    EXPECT_FALSE(empty.isPaymentScreen());

    // An empty order and one full of nulls must decode alike: null means "not given" and is no
    // type error.
    for (const char* text : {R"({"order": {}})",
                             R"({"order": {"orderItems": null, "id": null, "number": null, "loyalty": null,
                                           "client": null, "discountAmount": null, "status": null}})"}) {
        const AppContext context = decode(text);
        // An order that is present but empty is still an order, unlike the missing one above.
        // ASSERT guards the dereference that follows.
        ASSERT_TRUE(context.order) << text;
        const Order& order = *context.order;
        EXPECT_TRUE(order.orderItems.isEmpty());
        // QString compares null and empty as equal, so a missing id simply reads as empty text.
        // The number and the client are optionals and do show their absence.
        EXPECT_EQ(order.id, QString());
        EXPECT_FALSE(order.number);
        EXPECT_EQ(order.status, QString());
        EXPECT_TRUE(order.discountAmount.isZero());
        EXPECT_FALSE(order.client);
        EXPECT_EQ(order.loyalty, Loyalty());
        EXPECT_FALSE(order.isPayed());
        EXPECT_TRUE(order.getTotalPrice().isZero());
    }

    // The item is copied because the decoded context is a temporary that dies with this statement.
    // An empty list entry still yields an item, with a default primary and no secondary.
    const OrderItem item = decode(R"({"order": {"orderItems": [{}]}})").order->orderItems.at(0);
    EXPECT_EQ(item.itemType, 0);
    EXPECT_EQ(item.primary, ProductItem());
    EXPECT_FALSE(item.secondary);
    EXPECT_TRUE(item.modifiers.isEmpty());
}

TEST(AppContextTest, DecimalsAreExactInEveryForm) {
    // Amounts may come as JSON numbers or as text. Trailing zeros are dropped and exponents
    // written out, so "15.50" shows as 15.5 and 1.5e3 as 1500.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"15", "15"},
        {"15.5", "15.5"},
        {R"("15.50")", "15.5"},
        {"0.1", "0.1"},
        {"12345678901234567.891", "12345678901234567.891"}, // 20 significant digits, beyond a double
        {"1.5e3", "1500"},
        {"-0.01", "-0.01"},
        {"null", "0"},
    };
    for (const auto& c : cases) {
        const AppContext context = decode(std::string(R"({"order": {"discountAmount": )") + c.json + "}}");
        EXPECT_EQ(context.order->discountAmount.toString(), c.expected) << c.json;
    }
    // Compared as a fraction, because text could hide a rounding error: the double nearest to 0.1
    // is not exactly 1/10.
    EXPECT_EQ(decode(R"({"order": {"discountAmount": 0.1}})").order->discountAmount.toFraction(),
              mpq_class(1, 10));
    // Ordinary JSON (doubles) is accepted too, through the double's shortest text.
    const ordered_json plain = ordered_json::parse(R"({"order": {"discountAmount": 0.1}})");
    EXPECT_EQ(AppContext::fromJson(plain).order->discountAmount, d("0.1"));
}

TEST(AppContextTest, AnyFailureFailsTheWholeContextNamingWhere) {
    // Locations join field names with dots and give list positions in brackets, counted from zero,
    // so the second item's price is order.orderItems[1].primary.price. A wrong type is refused
    // rather than converted: the text "120" is no number and 1 is no boolean. An error deep inside
    // one modifier still rejects the whole context.
    const struct {
        const char* json;
        const char* where; // expected in the message
    } cases[] = {
        {R"({"order": {"discountAmount": "15,50"}})", "order.discountAmount: not a decimal number: 15,50"},
        {R"({"roundingRule": "down"})",
         R"(roundingRule: invalid value "down" for RoundingRule; accepted values: None, Down, Up)"},
        {R"({"roundingRule": 1})", "roundingRule: expected a text"},
        {R"({"terminalId": 5})", "terminalId: expected a text"},
        {R"({"orderOpened": "true"})", "orderOpened: expected a boolean"},
        {R"({"greetingPromoImages": "https://x/1.png"})", "greetingPromoImages: expected a list"},
        {R"({"greetingPromoImages": ["https://x/1.png", null]})", "greetingPromoImages[1]: expected a text"},
        {R"({"order": []})", "order: expected an object"},
        {R"({"order": {"client": "Анна"}})", "order.client: expected an object"},
        {R"({"order": {"orderItems": [{}, {"primary": {"price": "abc"}}]}})",
         "order.orderItems[1].primary.price"},
        {R"({"order": {"orderItems": [{"secondary": {"modifiers": [{"cost": true}]}}]}})",
         "order.orderItems[0].secondary.modifiers[0].cost"},
        {R"({"order": {"loyalty": {"clientPointsTotal": "120"}}})",
         "order.loyalty.clientPointsTotal: expected a number"},
        {R"({"order": {"loyalty": {"clientPointsTotal": 1e30}}})",
         "order.loyalty.clientPointsTotal: number out of"},
        {R"({"order": {"loyalty": {"bonusEarnEnabled": 1}}})",
         "order.loyalty.bonusEarnEnabled: expected a boolean"},
        {R"({"order": {"loyalty": {"promotions": [{"tags": [7]}]}}})", "order.loyalty.promotions[0].tags[0]"},
        {R"({"order": {"loyalty": {"recommendations": {}}}})",
         "order.loyalty.recommendations: expected a list"},
        {"[]", "<root>: expected an object"},
    };
    for (const auto& c : cases) {
        try {
            decode(c.json);
            // ADD_FAILURE does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "decoded: " << c.json;
        } catch (const DecodeError& error) {
            // Searches for a part of the message, since some rows give only the location or the
            // start of the reason.
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos)
                << c.json << "\n  message: " << error.what();
        }
    }
    // Called directly, the converter knows no field path and throws std::invalid_argument; through
    // a context the same kind of mistake appears as a DecodeError with its location.
    EXPECT_THROW(roundingRuleFromJson(QStringLiteral("up")), std::invalid_argument);
}

TEST(AppContextTest, LoyaltyIntegersTruncateTowardZero) {
    // The fraction is cut off, not floored: -3.5 gives -3 where flooring would give -4, and -0.9
    // gives 0. The range check has to look at the exact value, so the largest 64-bit integer
    // passes even with a fraction behind it.
    const struct {
        const char* json;
        std::int64_t expected;
    } cases[] = {
        {"120.7", 120},
        {"-3.5", -3},
        {"12.9", 12},
        {"42", 42},
        {"-0.9", 0},
        {"1e3", 1000},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775807.999999", INT64_MAX}, // exact: a double would round this up out of range
        {"null", 0},
    };
    for (const auto& c : cases) {
        // The same number text goes into two fields, which shows that both follow the one rule.
        const auto loyalty = decode(std::string(R"({"order": {"loyalty": {"clientPointsTotal": )") + c.json +
                                    R"(, "promotionsApplied": )" + c.json + "}}}")
                                 .order->loyalty;
        EXPECT_EQ(loyalty.clientPointsTotal, c.expected) << c.json;
        EXPECT_EQ(loyalty.promotionsApplied, c.expected) << c.json;
    }
    const Loyalty loyalty =
        Loyalty::fromJson(JsonExact::parse(R"({"orderPointsSpent": 140.5, "orderPointsEarned": 3})"));
    // The spent points are a floating-point field and keep their half; only the integer fields are
    // truncated.
    EXPECT_DOUBLE_EQ(loyalty.orderPointsSpent, 140.5);
    EXPECT_EQ(Loyalty::fromJson(JsonExact::parse(R"({"orderPointsSpent": 7})")).orderPointsSpent, 7.0);
}

TEST(AppContextTest, RoundingRuleAndDerivedFlags) {
    // Rule names are matched with their capital letter. A null or missing rule falls back to Down.
    const struct {
        const char* json;
        RoundingRule expected;
    } rules[] = {{R"({"roundingRule": "None"})", RoundingRule::none},
                 {R"({"roundingRule": "Down"})", RoundingRule::down},
                 {R"({"roundingRule": "Up"})", RoundingRule::up},
                 {R"({"roundingRule": null})", RoundingRule::down},
                 {"{}", RoundingRule::down}};
    for (const auto& c : rules)
        EXPECT_EQ(decode(c.json).roundingRule, c.expected) << c.json;

    // Only the exact status "Closed" means paid; another case or a trailing space does not.
    const struct {
        const char* status;
        bool payed;
    } statuses[] = {
        {"Closed", true}, {"closed", false}, {"CLOSED", false}, {"Closed ", false}, {"New", false}};
    for (const auto& c : statuses) {
        Order order;
        order.status = QString::fromLatin1(c.status);
        EXPECT_EQ(order.isPayed(), c.payed) << c.status;
    }

    // The screen name is compared whole and by case, so a longer name that merely starts the same
    // is not the payment screen.
    const struct {
        const char* json;
        bool payment;
    } screens[] = {{R"({"currentIikoScreen": "OrderPayScreen"})", true},
                   {R"({"currentIikoScreen": "orderpayscreen"})", false},
                   {R"({"currentIikoScreen": "OrderPayScreen2"})", false},
                   {R"({"currentIikoScreen": "OrderEditScreen"})", false},
                   {R"({"currentIikoScreen": null})", false}};
    for (const auto& c : screens)
        EXPECT_EQ(decode(c.json).isPaymentScreen(), c.payment) << c.json;
}

TEST(AppContextTest, EmptySecondaryCountsAsAbsent) {
    // A product counts as empty when it has no name, no modifiers, a price of zero and a quantity
    // of one. Amounts are compared by value, so "1.000" equals 1. The cost plays no part: the
    // third row has 90 and is still empty. One modifier is enough to make a product real, even
    // with no fields set.
    const struct {
        const char* json;
        bool empty;
    } cases[] = {
        {R"({})", true},
        {R"({"name": "", "quantity": 1, "price": 0, "modifiers": []})", true},
        {R"({"quantity": "1.000", "price": "0.00", "cost": 90})", true},
        {R"({"name": "Пепперони"})", false},
        {R"({"quantity": 2})", false},
        {R"({"quantity": 0.5})", false},
        {R"({"price": 0.01})", false},
        {R"({"modifiers": [{}]})", false},
    };
    for (const auto& c : cases) {
        const ProductItem product = ProductItem::fromJson(JsonExact::parse(c.json));
        EXPECT_EQ(product.isEmpty(), c.empty) << c.json;
        OrderItem item;
        // The optional is set in every row, so hasSecondary must look at the content and not just
        // at presence. The check after the loop covers an optional that was never set.
        item.secondary = product;
        EXPECT_EQ(item.hasSecondary(), !c.empty) << c.json;
    }
    EXPECT_FALSE(OrderItem().hasSecondary());
}

TEST(AppContextTest, TotalsAddCostsOnly) {
    // Worked through: the primary gives 300 + 50 + 0 = 350, the secondary 250 + 20 = 270, and the
    // item's own modifier 10, in all 630. Neither the prices nor the quantities 2 and 3 enter the
    // sum, so a cost is taken as it stands and not multiplied.
    const AppContext context = decode(R"({"order": {"orderItems": [{
        "primary": {"quantity": 2, "price": 999, "cost": 300,
                    "modifiers": [{"cost": 50, "price": 70}, {"cost": 0, "price": 15}]},
        "secondary": {"cost": 250, "modifiers": [{"cost": 20}]},
        "modifiers": [{"cost": 10, "quantity": 3}]}]}})");
    EXPECT_EQ(context.order->getTotalPrice(), d("630"));
    EXPECT_EQ(context.order->orderItems[0].primary.getTotalPrice(), d("350"));
    EXPECT_EQ(getTotalPrice(QList<ModifierItem>()), Decimal());

    // Added as doubles, these three would come to 0.6000000000000001. The sum also mixes number
    // and text forms.
    const AppContext cents = decode(R"({"order": {"orderItems": [
        {"primary": {"cost": 0.1}}, {"primary": {"cost": 0.2}}, {"primary": {"cost": "0.30"}}]}})");
    EXPECT_EQ(cents.order->getTotalPrice().toString(), "0.6");
}

TEST(AppContextTest, EncodesKeysInFieldOrderAndDecodesBackEqual) {
    // Keys arrive scrambled; the encoding follows the field order and leaves out absent optionals.
    const AppContext context = decode(R"({
        "order": {"status": "New", "discountAmount": 15.50, "client": {"imageUrl": "", "cardNumber": "77",
                  "phoneNumber": "+7", "surname": "Смирнова", "name": "Анна"},
                  "loyalty": {"loyaltyEnabled": true, "promotions": [{"imageUrl": "u", "tags": ["a"], "name": "p"}],
                              "recommendations": [{"weightType": "г", "weight": 150, "price": "320.00", "imageUrl": "",
                                                   "tags": [], "name": "Медовик"}]},
                  "id": "b1", "orderItems": [{"modifiers": [], "secondary": {"name": "Половина"},
                  "primary": {"modifiers": [{"cost": 40, "price": 40, "quantity": 1, "name": "Сметана"}],
                              "cost": 390, "price": 390, "quantity": 1, "name": "Борщ"}, "itemType": 2}]},
        "orderOpened": true, "roundingRule": "Up", "terminalId": "t-1"})");
    const ordered_json json = context.toJson();
    using Keys = std::vector<std::string>;
    // The image list was not in the input but is written, since an empty list is a value. The
    // screen name is an absent optional and is left out, as is the order's number below.
    EXPECT_EQ(keysOf(json),
              (Keys{"terminalId", "roundingRule", "greetingPromoImages", "orderOpened", "order"}));
    const ordered_json& order = json["order"];
    EXPECT_EQ(keysOf(order), (Keys{"orderItems", "id", "loyalty", "client", "discountAmount", "status"}));
    EXPECT_EQ(keysOf(order["orderItems"][0]), (Keys{"itemType", "primary", "secondary", "modifiers"}));
    EXPECT_EQ(keysOf(order["orderItems"][0]["primary"]),
              (Keys{"name", "quantity", "price", "cost", "modifiers"}));
    EXPECT_EQ(keysOf(order["orderItems"][0]["primary"]["modifiers"][0]),
              (Keys{"name", "quantity", "price", "cost"}));
    EXPECT_EQ(keysOf(order["client"]), (Keys{"name", "surname", "phoneNumber", "cardNumber", "imageUrl"}));
    // The input gave only three of these. Loyalty fields have plain defaults, so they are written
    // even when nobody set them.
    EXPECT_EQ(keysOf(order["loyalty"]),
              (Keys{"recommendations", "promotions", "anonymousGreetingText", "anonymousLoyaltyText",
                    "anonymousQrData", "clientGreetingMessage", "clientPointsTotal", "clientPointsAvailable",
                    "orderPointsSpent", "orderPointsEarned", "promotionsApplied", "bonusEarnEnabled",
                    "loyaltyEnabled"}));
    EXPECT_EQ(keysOf(order["loyalty"]["recommendations"][0]),
              (Keys{"name", "tags", "imageUrl", "price", "weight", "weightType"}));
    EXPECT_EQ(keysOf(order["loyalty"]["promotions"][0]), (Keys{"name", "tags", "imageUrl"}));
    // Decimals are encoded as text without trailing zeros, so 15.50 leaves as "15.5" and "320.00"
    // as "320". Text keeps them exact for readers that parse numbers as doubles.
    EXPECT_EQ(order["discountAmount"], "15.5");
    EXPECT_EQ(order["loyalty"]["recommendations"][0]["price"], "320");
    EXPECT_EQ(json["roundingRule"], "Up");

    // Field order and number spelling may change on the way, so the round trip is judged on the
    // decoded objects, not on the JSON text.
    const AppContext again = AppContext::fromJson(JsonExact::parse(context.toJsonString()));
    EXPECT_EQ(again, context);
    EXPECT_EQ(again.order->discountAmount, d("15.5"));
}

TEST(AppContextTest, ExampleContextsDecodeAndRoundTrip) {
    const QStringList files = QDir(contextsDir()).entryList({QStringLiteral("*.json")}, QDir::Files);
    // A lower bound lets more examples be added, and keeps the loop from passing on an empty or
    // misplaced folder.
    EXPECT_GE(files.size(), 6);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const AppContext context = loadExample(name);
        // The files may omit fields or write numbers differently from the encoder, so decoded
        // contexts are compared and not the file's text.
        EXPECT_EQ(AppContext::fromJson(JsonExact::parse(context.toJsonString())), context);
    }

    // These checks tie the examples to the state their names promise; editing an example file
    // means updating the numbers here.
    EXPECT_FALSE(loadExample(QStringLiteral("no_order.json")).order);
    EXPECT_EQ(loadExample(QStringLiteral("idle.json")).greetingPromoImages.size(), 2);

    const AppContext open = loadExample(QStringLiteral("open_order.json"));
    ASSERT_TRUE(open.order);
    EXPECT_EQ(open.order->orderItems.size(), 8);
    // The total is computed from the items, while the discount is read from the file as given;
    // here it is a tenth of the total.
    EXPECT_EQ(open.order->getTotalPrice(), d("6260.5"));
    EXPECT_EQ(open.order->discountAmount, d("626.05"));
    EXPECT_TRUE(open.order->client);
    EXPECT_EQ(open.order->loyalty.promotions.size(), 2);
    EXPECT_EQ(open.order->loyalty.recommendations.size(), 3);

    const AppContext payment = loadExample(QStringLiteral("payment.json"));
    EXPECT_TRUE(payment.isPaymentScreen());
    // This example shows a guest who is not identified: no client, but QR data to display.
    EXPECT_FALSE(payment.order->client);
    EXPECT_FALSE(payment.order->loyalty.anonymousQrData.isEmpty());

    EXPECT_TRUE(loadExample(QStringLiteral("closed_order.json")).order->isPayed());
    EXPECT_EQ(loadExample(QStringLiteral("large_order.json")).order->orderItems.size(), 40);
}
