#include "app/models/app_context.h"

#include "support/models/decimal_converter.h"
#include "support/tools/json_exact.h"

using nlohmann::ordered_json;

namespace {

// Reads the fields of one JSON object, naming the key path in every failure.
class FieldReader {
public:
    FieldReader(const ordered_json& json, std::string path)
        : json_(json)
        , path_(std::move(path)) {
        if (!json_.is_object())
            fail(path_.empty() ? std::string("<root>") : path_, "expected an object, got " + describe(json_));
    }

    std::optional<QString> optionalText(const char* key) const {
        const ordered_json& value = at(key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_string())
            fail(pathOf(key), "expected a text, got " + describe(value));
        return boundedText(value, pathOf(key));
    }

    QString text(const char* key) const { return optionalText(key).value_or(QString()); }

    QStringList textList(const char* key) const {
        QStringList result;
        const ordered_json& value = list(key);
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                fail(pathOf(key, i), "expected a text, got " + describe(value[i]));
            result.append(boundedText(value[i], pathOf(key, i)));
        }
        return result;
    }

    template <class Record>
    QList<Record> recordList(const char* key, Record (*read)(const FieldReader&)) const {
        QList<Record> result;
        const ordered_json& value = list(key);
        for (size_t i = 0; i < value.size(); ++i)
            result.append(read(FieldReader(value[i], pathOf(key, i))));
        return result;
    }

    template <class Record>
    std::optional<Record> optionalRecord(const char* key, Record (*read)(const FieldReader&)) const {
        const ordered_json& value = at(key);
        if (value.is_null())
            return std::nullopt;
        return read(FieldReader(value, pathOf(key)));
    }

    template <class Record> Record record(const char* key, Record (*read)(const FieldReader&)) const {
        return optionalRecord(key, read).value_or(Record());
    }

    Decimal decimal(const char* key) const {
        try {
            return DecimalConverter::fromJson(at(key));
        } catch (const std::exception& error) {
            fail(pathOf(key), error.what());
        }
    }

    // Any JSON number, truncated toward zero (exactly, also for numbers beyond a double's precision).
    std::int64_t integer(const char* key) const {
        const ordered_json& value = at(key);
        if (value.is_null())
            return 0;
        if (value.is_number_integer() &&
            (!value.is_number_unsigned() ||
             value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)))
            return value.get<std::int64_t>();
        if (!JsonExact::isNumber(value))
            fail(pathOf(key), "expected a number, got " + describe(value));
        const auto parsed = Decimal::parse(JsonExact::numberText(value));
        const auto whole = parsed ? parsed->toInt64Truncated() : std::nullopt;
        if (!whole)
            fail(pathOf(key), "number out of the 64-bit integer range: " + JsonExact::numberText(value));
        return *whole;
    }

    double floating(const char* key) const {
        const ordered_json& value = at(key);
        if (value.is_null())
            return 0;
        if (!JsonExact::isNumber(value))
            fail(pathOf(key), "expected a number, got " + describe(value));
        return JsonExact::toDouble(value);
    }

    std::optional<bool> optionalBoolean(const char* key) const {
        const ordered_json& value = at(key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_boolean())
            fail(pathOf(key), "expected a boolean, got " + describe(value));
        return value.get<bool>();
    }

    bool boolean(const char* key) const { return optionalBoolean(key).value_or(false); }

    RoundingRule roundingRule(const char* key) const {
        const auto value = optionalText(key);
        if (!value)
            return RoundingRule::down;
        try {
            return roundingRuleFromJson(*value);
        } catch (const std::exception& error) {
            fail(pathOf(key), error.what());
        }
    }

private:
    const ordered_json& at(const char* key) const {
        static const ordered_json null;
        const auto it = json_.find(key);
        return it == json_.end() ? null : *it;
    }

    const ordered_json& list(const char* key) const {
        static const ordered_json empty = ordered_json::array();
        const ordered_json& value = at(key);
        if (value.is_null())
            return empty;
        if (!value.is_array())
            fail(pathOf(key), "expected a list, got " + describe(value));
        if (value.size() > AppContext::maxListEntries)
            fail(pathOf(key), "a list of " + std::to_string(value.size()) +
                                  " entries, more than the limit of " +
                                  std::to_string(AppContext::maxListEntries));
        return value;
    }

    static QString boundedText(const ordered_json& value, const std::string& path) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > AppContext::maxTextBytes)
            fail(path, "a text of " + std::to_string(text.size()) + " bytes, more than the limit of " +
                           std::to_string(AppContext::maxTextBytes));
        return QString::fromStdString(text);
    }

    std::string pathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    std::string pathOf(const char* key, size_t index) const {
        return pathOf(key) + "[" + std::to_string(index) + "]";
    }

    static std::string describe(const ordered_json& value) {
        if (JsonExact::isRawNumber(value))
            return "number";
        return std::string(value.type_name()) + " " + JsonExact::dump(value).substr(0, 80);
    }

    [[noreturn]] static void fail(const std::string& path, const std::string& problem) {
        throw AppContextDecodeError(path + ": " + problem);
    }

    const ordered_json& json_;
    std::string path_;
};

ordered_json textsToJson(const QStringList& texts) {
    ordered_json result = ordered_json::array();
    for (const QString& text : texts)
        result.push_back(text.toStdString());
    return result;
}

template <class Record> ordered_json recordsToJson(const QList<Record>& records) {
    ordered_json result = ordered_json::array();
    for (const Record& record : records)
        result.push_back(record.toJson());
    return result;
}

ordered_json decimalToJson(const Decimal& value) {
    return DecimalConverter::toJson(value);
}

ModifierItem readModifierItem(const FieldReader& in) {
    ModifierItem item;
    item.name = in.text("name");
    item.quantity = in.decimal("quantity");
    item.price = in.decimal("price");
    item.cost = in.decimal("cost");
    return item;
}

ProductItem readProductItem(const FieldReader& in) {
    ProductItem item;
    item.name = in.text("name");
    item.quantity = in.decimal("quantity");
    item.price = in.decimal("price");
    item.cost = in.decimal("cost");
    item.modifiers = in.recordList("modifiers", readModifierItem);
    return item;
}

OrderItem readOrderItem(const FieldReader& in) {
    OrderItem item;
    item.itemType = in.integer("itemType");
    item.primary = in.record("primary", readProductItem);
    item.secondary = in.optionalRecord("secondary", readProductItem);
    item.modifiers = in.recordList("modifiers", readModifierItem);
    return item;
}

Client readClient(const FieldReader& in) {
    Client client;
    client.name = in.text("name");
    client.surname = in.text("surname");
    client.phoneNumber = in.text("phoneNumber");
    client.cardNumber = in.text("cardNumber");
    client.imageUrl = in.text("imageUrl");
    return client;
}

Promotion readPromotion(const FieldReader& in) {
    Promotion promotion;
    promotion.name = in.text("name");
    promotion.tags = in.textList("tags");
    promotion.imageUrl = in.text("imageUrl");
    return promotion;
}

Recommendation readRecommendation(const FieldReader& in) {
    Recommendation recommendation;
    recommendation.name = in.text("name");
    recommendation.tags = in.textList("tags");
    recommendation.imageUrl = in.text("imageUrl");
    recommendation.price = in.decimal("price");
    recommendation.weight = in.decimal("weight");
    recommendation.weightType = in.text("weightType");
    return recommendation;
}

Loyalty readLoyalty(const FieldReader& in) {
    Loyalty loyalty;
    loyalty.recommendations = in.recordList("recommendations", readRecommendation);
    loyalty.promotions = in.recordList("promotions", readPromotion);
    loyalty.anonymousGreetingText = in.text("anonymousGreetingText");
    loyalty.anonymousLoyaltyText = in.text("anonymousLoyaltyText");
    loyalty.anonymousQrData = in.text("anonymousQrData");
    loyalty.clientGreetingMessage = in.text("clientGreetingMessage");
    loyalty.clientPointsTotal = in.integer("clientPointsTotal");
    loyalty.clientPointsAvailable = in.integer("clientPointsAvailable");
    loyalty.orderPointsSpent = in.floating("orderPointsSpent");
    loyalty.orderPointsEarned = in.integer("orderPointsEarned");
    loyalty.promotionsApplied = in.integer("promotionsApplied");
    loyalty.bonusEarnEnabled = in.boolean("bonusEarnEnabled");
    loyalty.loyaltyEnabled = in.boolean("loyaltyEnabled");
    return loyalty;
}

Order readOrder(const FieldReader& in) {
    Order order;
    order.orderItems = in.recordList("orderItems", readOrderItem);
    order.id = in.text("id");
    order.number = in.optionalText("number");
    order.loyalty = in.record("loyalty", readLoyalty);
    order.client = in.optionalRecord("client", readClient);
    order.discountAmount = in.decimal("discountAmount");
    order.status = in.text("status");
    return order;
}

AppContext readAppContext(const FieldReader& in) {
    AppContext context;
    context.terminalId = in.optionalText("terminalId");
    context.greetingText = in.optionalText("greetingText");
    context.greetingLogoImage = in.optionalText("greetingLogoImage");
    context.roundingRule = in.roundingRule("roundingRule");
    context.greetingPromoImages = in.textList("greetingPromoImages");
    context.currentIikoScreen = in.optionalText("currentIikoScreen");
    context.orderOpened = in.optionalBoolean("orderOpened");
    context.order = in.optionalRecord("order", readOrder);
    return context;
}

template <class Record> Record decode(const ordered_json& json, Record (*read)(const FieldReader&)) {
    return read(FieldReader(json, std::string()));
}

} // namespace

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

RoundingRule roundingRuleFromJson(const QString& text) {
    for (const RoundingRule rule : {RoundingRule::none, RoundingRule::down, RoundingRule::up}) {
        if (text == roundingRuleToJson(rule))
            return rule;
    }
    throw std::invalid_argument("invalid value \"" + text.toStdString() +
                                "\" for RoundingRule; accepted values: None, Down, Up");
}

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
    return {{"name", name.toStdString()},
            {"quantity", decimalToJson(quantity)},
            {"price", decimalToJson(price)},
            {"cost", decimalToJson(cost)}};
}

bool ProductItem::isEmpty() const {
    return name.isEmpty() && modifiers.isEmpty() && (quantity.isZero() || quantity == Decimal::fromInt(1)) &&
           price.isZero();
}

Decimal ProductItem::getTotalPrice() const {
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

Decimal Order::getTotalPrice() const {
    Decimal total;
    for (const OrderItem& item : orderItems) {
        total += item.primary.getTotalPrice();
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
    json["roundingRule"] = roundingRuleToJson(roundingRule).toStdString();
    json["greetingPromoImages"] = textsToJson(greetingPromoImages);
    if (currentIikoScreen)
        json["currentIikoScreen"] = currentIikoScreen->toStdString();
    if (orderOpened)
        json["orderOpened"] = *orderOpened;
    if (order)
        json["order"] = order->toJson();
    return json;
}
