/*
 * Converts the terminal's JSON documents to context records and back, and adds up order totals. A
 * public fromJson passes its read function to decode, which wraps the document in a bounded
 * JsonReader; the read functions then descend through the nested records by handing one another to
 * that reader. Records are built as locals and returned at the end, so an exception on the way
 * down leaves no partial result. In the other direction toJson calls the nested records' toJson
 * and leaves absent optionals out.
 */
#include "app/models/app_context.h"

#include "support/models/decimal_converter.h"
#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

namespace {

// Anyone who can publish to the display's queue writes these documents: lists and texts are
// bounded, and a wrong value is quoted in the error (a context holds no secrets).
JsonReader::Options contextOptions() {
    JsonReader::Options options;
    options.maxListEntries = AppContext::maxListEntries;
    options.maxTextBytes = AppContext::maxTextBytes;
    options.quoteValues = true;
    return options;
}

// Going through the reader's decode, rather than calling the converter directly, ties the
// conversion to its key, which the error path needs.
Decimal decimal(const JsonReader& in, const char* key) {
    return in.decode(key, DecimalConverter::fromJson);
}

// Starts from an explicit array because a default-constructed ordered_json is null; an empty list
// is thus written as []. toStdString yields the UTF-8 that the JSON library expects.
ordered_json textsToJson(const QStringList& texts) {
    ordered_json result = ordered_json::array();
    for (const QString& text : texts)
        result.push_back(text.toStdString());
    return result;
}

// Works for any record type with a toJson, and like textsToJson writes an empty list as [].
template <class Record> ordered_json recordsToJson(const QList<Record>& records) {
    ordered_json result = ordered_json::array();
    for (const Record& record : records)
        result.push_back(record.toJson());
    return result;
}

ordered_json decimalToJson(const Decimal& value) {
    return DecimalConverter::toJson(value);
}

// The read functions share one signature, a reader in and a record out, so each can be passed to
// decode or to the reader's record methods. They stand in bottom-up order because a nested one
// must be declared before its user.
ModifierItem readModifierItem(const JsonReader& in) {
    ModifierItem item;
    item.name = in.textOr("name");
    item.quantity = decimal(in, "quantity");
    item.price = decimal(in, "price");
    item.cost = decimal(in, "cost");
    return item;
}

ProductItem readProductItem(const JsonReader& in) {
    ProductItem item;
    item.name = in.textOr("name");
    item.quantity = decimal(in, "quantity");
    item.price = decimal(in, "price");
    item.cost = decimal(in, "cost");
    // These modifiers belong to this product alone; those of the whole position are read in
    // readOrderItem, and the totals add both.
    item.modifiers = in.recordListOr("modifiers", readModifierItem);
    return item;
}

OrderItem readOrderItem(const JsonReader& in) {
    OrderItem item;
    item.itemType = in.integerOr("itemType");
    item.primary = in.recordOr("primary", readProductItem);
    // A placeholder product is kept as sent; hasSecondary is what later treats it as absent.
    item.secondary = in.optionalRecord("secondary", readProductItem);
    item.modifiers = in.recordListOr("modifiers", readModifierItem);
    return item;
}

Client readClient(const JsonReader& in) {
    Client client;
    client.name = in.textOr("name");
    client.surname = in.textOr("surname");
    client.phoneNumber = in.textOr("phoneNumber");
    client.cardNumber = in.textOr("cardNumber");
    client.imageUrl = in.textOr("imageUrl");
    return client;
}

Promotion readPromotion(const JsonReader& in) {
    Promotion promotion;
    promotion.name = in.textOr("name");
    promotion.tags = in.textListOr("tags");
    promotion.imageUrl = in.textOr("imageUrl");
    return promotion;
}

Recommendation readRecommendation(const JsonReader& in) {
    Recommendation recommendation;
    recommendation.name = in.textOr("name");
    recommendation.tags = in.textListOr("tags");
    recommendation.imageUrl = in.textOr("imageUrl");
    recommendation.price = decimal(in, "price");
    recommendation.weight = decimal(in, "weight");
    recommendation.weightType = in.textOr("weightType");
    return recommendation;
}

Loyalty readLoyalty(const JsonReader& in) {
    Loyalty loyalty;
    loyalty.recommendations = in.recordListOr("recommendations", readRecommendation);
    loyalty.promotions = in.recordListOr("promotions", readPromotion);
    loyalty.anonymousGreetingText = in.textOr("anonymousGreetingText");
    loyalty.anonymousLoyaltyText = in.textOr("anonymousLoyaltyText");
    loyalty.anonymousQrData = in.textOr("anonymousQrData");
    loyalty.clientGreetingMessage = in.textOr("clientGreetingMessage");
    loyalty.clientPointsTotal = in.integerOr("clientPointsTotal");
    loyalty.clientPointsAvailable = in.integerOr("clientPointsAvailable");
    // Read as a general number because the field is a double and may hold a fraction, unlike the
    // integer point counts around it.
    loyalty.orderPointsSpent = in.numberOr("orderPointsSpent");
    loyalty.orderPointsEarned = in.integerOr("orderPointsEarned");
    loyalty.promotionsApplied = in.integerOr("promotionsApplied");
    loyalty.bonusEarnEnabled = in.booleanOr("bonusEarnEnabled");
    loyalty.loyaltyEnabled = in.booleanOr("loyaltyEnabled");
    return loyalty;
}

Order readOrder(const JsonReader& in) {
    Order order;
    order.orderItems = in.recordListOr("orderItems", readOrderItem);
    order.id = in.textOr("id");
    order.number = in.optionalText("number");
    order.loyalty = in.recordOr("loyalty", readLoyalty);
    // Stays unset for an anonymous guest, whereas the loyalty record above always exists, with its
    // defaults if need be.
    order.client = in.optionalRecord("client", readClient);
    order.discountAmount = decimal(in, "discountAmount");
    order.status = in.textOr("status");
    return order;
}

AppContext readAppContext(const JsonReader& in) {
    AppContext context;
    context.terminalId = in.optionalText("terminalId");
    context.greetingText = in.optionalText("greetingText");
    context.greetingLogoImage = in.optionalText("greetingLogoImage");
    // The value is first read as optional text, then converted inside decode, so that the
    // std::invalid_argument from roundingRuleFromJson is raised under the "roundingRule" key. The
    // lambda ignores its JSON argument and uses the text already read; without a text it yields
    // down, the same as the field's default.
    const auto roundingRule = in.optionalText("roundingRule");
    context.roundingRule = in.decode("roundingRule", [&](const ordered_json&) {
        return roundingRule ? roundingRuleFromJson(*roundingRule) : RoundingRule::down;
    });
    context.greetingPromoImages = in.textListOr("greetingPromoImages");
    context.currentIikoScreen = in.optionalText("currentIikoScreen");
    context.orderOpened = in.optionalBoolean("orderOpened");
    context.order = in.optionalRecord("order", readOrder);
    return context;
}

// Single entry for the public fromJson methods, so the list and text bounds hold even when a
// nested record such as Order is decoded on its own. The empty string is the root path: key paths
// start at the record being decoded. Record is deduced from the read function passed in.
template <class Record> Record decode(const ordered_json& json, Record (*read)(const JsonReader&)) {
    return read(JsonReader(json, std::string(), contextOptions()));
}

} // namespace

// The switch has no default, which lets compilers warn when a new enumerator is not handled. The
// return after it covers a value outside the enumerators.
QString roundingRuleToJson(RoundingRule rule) {
    switch (rule) {
    case RoundingRule::none:
        return QStringLiteral("None");
    case RoundingRule::down:
        return QStringLiteral("Down");
    case RoundingRule::up:
        return QStringLiteral("Up");
    }
    return QStringLiteral("Down");
}

// Compares against roundingRuleToJson, so both directions share one spelling. The match is
// case-sensitive: "Down" is accepted, "down" throws. A new rule must be added to this list and to
// the message below, or its own output could not be read back.
RoundingRule roundingRuleFromJson(const QString& text) {
    for (const RoundingRule rule : {RoundingRule::none, RoundingRule::down, RoundingRule::up}) {
        if (text == roundingRuleToJson(rule))
            return rule;
    }
    throw std::invalid_argument("invalid value \"" + text.toStdString() +
                                "\" for RoundingRule; accepted values: None, Down, Up");
}

// Adds the cost amounts as sent and never multiplies price by quantity: price 50, quantity 2 and
// cost 90 contribute 90.
Decimal getTotalPrice(const QList<ModifierItem>& modifiers) {
    Decimal total;
    for (const ModifierItem& modifier : modifiers)
        total += modifier.cost;
    return total;
}

ModifierItem ModifierItem::fromJson(const ordered_json& json) {
    return decode(json, readModifierItem);
}

ordered_json ModifierItem::toJson() const {
    // Since each inner list is a pair starting with a string, the JSON library builds an object
    // rather than an array, and ordered_json keeps the keys in the order written here.
    return {{"name", name.toStdString()},
            {"quantity", decimalToJson(quantity)},
            {"price", decimalToJson(price)},
            {"cost", decimalToJson(cost)}};
}

// Quantity 1 is accepted beside 0, so a nameless free line of one piece is still a placeholder.
// The cost is not looked at.
bool ProductItem::isEmpty() const {
    return name.isEmpty() && modifiers.isEmpty() && (quantity.isZero() || quantity == Decimal::fromInt(1)) &&
           price.isZero();
}

Decimal ProductItem::getTotalPrice() const {
    // The leading :: is required, as the member of the same name hides the free function. A cost
    // of 300 with modifiers costing 40 and 10 gives 350.
    return cost + ::getTotalPrice(modifiers);
}

ProductItem ProductItem::fromJson(const ordered_json& json) {
    return decode(json, readProductItem);
}

ordered_json ProductItem::toJson() const {
    return {{"name", name.toStdString()},
            {"quantity", decimalToJson(quantity)},
            {"price", decimalToJson(price)},
            {"cost", decimalToJson(cost)},
            {"modifiers", recordsToJson(modifiers)}};
}

OrderItem OrderItem::fromJson(const ordered_json& json) {
    return decode(json, readOrderItem);
}

ordered_json OrderItem::toJson() const {
    // Built key by key, unlike the records with a fixed set of keys, because the secondary product
    // is left out when absent rather than written as null.
    ordered_json json = ordered_json::object();
    json["itemType"] = itemType;
    json["primary"] = primary.toJson();
    if (secondary)
        json["secondary"] = secondary->toJson();
    json["modifiers"] = recordsToJson(modifiers);
    return json;
}

Client Client::fromJson(const ordered_json& json) {
    return decode(json, readClient);
}

ordered_json Client::toJson() const {
    return {{"name", name.toStdString()},
            {"surname", surname.toStdString()},
            {"phoneNumber", phoneNumber.toStdString()},
            {"cardNumber", cardNumber.toStdString()},
            {"imageUrl", imageUrl.toStdString()}};
}

Promotion Promotion::fromJson(const ordered_json& json) {
    return decode(json, readPromotion);
}

ordered_json Promotion::toJson() const {
    return {{"name", name.toStdString()}, {"tags", textsToJson(tags)}, {"imageUrl", imageUrl.toStdString()}};
}

Recommendation Recommendation::fromJson(const ordered_json& json) {
    return decode(json, readRecommendation);
}

ordered_json Recommendation::toJson() const {
    return {{"name", name.toStdString()},         {"tags", textsToJson(tags)},
            {"imageUrl", imageUrl.toStdString()}, {"price", decimalToJson(price)},
            {"weight", decimalToJson(weight)},    {"weightType", weightType.toStdString()}};
}

Loyalty Loyalty::fromJson(const ordered_json& json) {
    return decode(json, readLoyalty);
}

ordered_json Loyalty::toJson() const {
    // Point counts and flags are written as plain JSON numbers and booleans; only Decimal values
    // go through the converter, and this record has none of its own.
    return {{"recommendations", recordsToJson(recommendations)},
            {"promotions", recordsToJson(promotions)},
            {"anonymousGreetingText", anonymousGreetingText.toStdString()},
            {"anonymousLoyaltyText", anonymousLoyaltyText.toStdString()},
            {"anonymousQrData", anonymousQrData.toStdString()},
            {"clientGreetingMessage", clientGreetingMessage.toStdString()},
            {"clientPointsTotal", clientPointsTotal},
            {"clientPointsAvailable", clientPointsAvailable},
            {"orderPointsSpent", orderPointsSpent},
            {"orderPointsEarned", orderPointsEarned},
            {"promotionsApplied", promotionsApplied},
            {"bonusEarnEnabled", bonusEarnEnabled},
            {"loyaltyEnabled", loyaltyEnabled}};
}

// For a primary of 500 with a modifier of 30, a secondary of 200 and a position modifier of 20 the
// result is 750. discountAmount is not subtracted, so a caller that wants the discounted sum has
// to do that itself.
Decimal Order::getTotalPrice() const {
    Decimal total;
    for (const OrderItem& item : orderItems) {
        total += item.primary.getTotalPrice();
        // Tests presence, not hasSecondary, so the cost of a placeholder product is counted too.
        if (item.secondary)
            total += item.secondary->getTotalPrice();
        total += ::getTotalPrice(item.modifiers);
    }
    return total;
}

Order Order::fromJson(const ordered_json& json) {
    return decode(json, readOrder);
}

ordered_json Order::toJson() const {
    ordered_json json = ordered_json::object();
    json["orderItems"] = recordsToJson(orderItems);
    json["id"] = id.toStdString();
    // number and client are the optional keys of an order; the others are written even when they
    // hold defaults.
    if (number)
        json["number"] = number->toStdString();
    json["loyalty"] = loyalty.toJson();
    if (client)
        json["client"] = client->toJson();
    json["discountAmount"] = decimalToJson(discountAmount);
    json["status"] = status.toStdString();
    return json;
}

AppContext AppContext::fromJson(const ordered_json& json) {
    return decode(json, readAppContext);
}

ordered_json AppContext::toJson() const {
    ordered_json json = ordered_json::object();
    if (terminalId)
        json["terminalId"] = terminalId->toStdString();
    if (greetingText)
        json["greetingText"] = greetingText->toStdString();
    if (greetingLogoImage)
        json["greetingLogoImage"] = greetingLogoImage->toStdString();
    // Written unconditionally: a context that arrived without a rule goes out with "Down", which
    // reads back as the same value.
    json["roundingRule"] = roundingRuleToJson(roundingRule).toStdString();
    json["greetingPromoImages"] = textsToJson(greetingPromoImages);
    if (currentIikoScreen)
        json["currentIikoScreen"] = currentIikoScreen->toStdString();
    // Tests whether the flag was sent, not its value, so an explicit false is still written.
    if (orderOpened)
        json["orderOpened"] = *orderOpened;
    if (order)
        json["order"] = order->toJson();
    return json;
}
