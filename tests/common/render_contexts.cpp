#include "common/render_contexts.h"

#include "support/tools/json_exact.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace test {

QString examplesDir() {
    return QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts");
}

std::vector<std::string> exampleContexts() {
    std::vector<std::string> names;
    for (const QFileInfo& file : QDir(examplesDir()).entryInfoList({"*.json"}, QDir::Files, QDir::Name))
        names.push_back(file.completeBaseName().toStdString());
    return names;
}

nlohmann::ordered_json exampleContext(const std::string& name) {
    QFile file(QDir(examplesDir()).filePath(QString::fromStdString(name) + ".json"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return JsonExact::parse(file.readAll().toStdString());
}

namespace {

QString repeated(const QString& word, int length) {
    QString text;
    while (text.size() < length)
        text += word;
    return text.left(length);
}

// Every name of an order (dishes, modifiers, client, greetings, promotions) set to `%1`; a closed
// order shows the payment card, an open one the panels.
const char* const kNamedOrder = R"({
  "greetingText": "%1",
  "orderOpened": true,
  "currentIikoScreen": "%2",
  "order": {
    "number": "1048",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "%1", "quantity": 1, "price": 100, "cost": 100,
        "modifiers": [{"name": "%1", "quantity": 1, "price": 10, "cost": 10}]},
       "modifiers": [{"name": "%1", "quantity": 1, "price": 0, "cost": 0}]},
      {"itemType": 2, "primary": {"name": "%1", "quantity": 0.5, "price": 200, "cost": 100},
       "secondary": {"name": "%1", "quantity": 0.5, "price": 200, "cost": 100}}
    ],
    "loyalty": {
      "recommendations": [{"name": "%1", "tags": ["%1"], "imageUrl": "https://cdn.test/dish.jpg",
        "price": 320, "weight": 150, "weightType": "г"}],
      "promotions": [{"name": "%1", "tags": ["%1"], "imageUrl": "https://cdn.test/promo.jpg"}],
      "clientGreetingMessage": "%1",
      "anonymousGreetingText": "%1",
      "anonymousLoyaltyText": "%1",
      "anonymousQrData": "https://loyalty.test/join",
      "orderPointsEarned": 10,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "%1", "surname": "%1"},
    "status": "%3"
  }
})";

// The same order for an anonymous guest.
QString anonymous(QString json) {
    return json.remove(QRegularExpression(QStringLiteral(R"("client": \{[^}]*\},)")));
}

QString named(const QString& name, bool paying = false) {
    return QString::fromUtf8(kNamedOrder)
        .arg(name, paying ? QStringLiteral("OrderPayScreen") : QStringLiteral("OrderEditScreen"),
             paying ? QStringLiteral("Closed") : QStringLiteral("New"));
}

QString manyPositions(int count) {
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral(R"({"itemType": 1, "primary": {"name": "Позиция %1", "quantity": %1,
            "price": 100.5, "cost": %2, "modifiers": [{"name": "Соус", "quantity": 1, "price": 10,
            "cost": 10}]}, "modifiers": []})")
                     .arg(i)
                     .arg(i * 100.5, 0, 'f', 1);
    return QStringLiteral(R"({"orderOpened": true, "order": {"number": "9999", "orderItems": [%1],
        "client": {"name": "Анна"}, "loyalty": {"clientPointsTotal": 12450, "loyaltyEnabled": true},
        "discountAmount": 50, "status": "New"}})")
        .arg(items.join(','));
}

const char* const kHugeAmounts = R"({
  "orderOpened": true,
  "currentIikoScreen": "%1",
  "roundingRule": "None",
  "order": {
    "number": "1048",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "Стейк", "quantity": 123456789012, "price": 123456789012.99,
        "cost": 999999999999.99, "modifiers": [{"name": "Соус", "quantity": 123456789012,
        "price": 123456789012.99, "cost": 999999999999.99}]}, "modifiers": []},
      {"itemType": 2, "primary": {"name": "Пицца", "quantity": 0.5, "price": 123456789012.99,
        "cost": 61728394506.49}, "secondary": {"name": "Пицца", "quantity": 0.5,
        "price": 123456789012.99, "cost": 61728394506.5},
       "modifiers": [{"name": "Борт", "quantity": 1, "price": 123456789012.99, "cost": 123456789012.99}]}
    ],
    "loyalty": {
      "recommendations": [{"name": "Медовик", "price": 123456789012.99, "weight": 123456789012,
        "weightType": "г"}],
      "clientGreetingMessage": "Анна, у вас 123456789012 баллов",
      "clientPointsTotal": 123456789012,
      "clientPointsAvailable": 123456789012,
      "orderPointsSpent": 123456789012.99,
      "orderPointsEarned": 123456789012,
      "promotionsApplied": 123456789012,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "Анна"},
    "discountAmount": 123456789012.99,
    "status": "%2"
  }
})";

QString hugeAmounts(bool paying) {
    return QString::fromUtf8(kHugeAmounts)
        .arg(paying ? QStringLiteral("OrderPayScreen") : QStringLiteral("OrderEditScreen"),
             paying ? QStringLiteral("Closed") : QStringLiteral("New"));
}

const char* const kNegativeAmounts = R"({
  "orderOpened": true,
  "order": {
    "number": "-1",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "Возврат", "quantity": -2, "price": -450.5, "cost": -901,
        "modifiers": [{"name": "Соус", "quantity": -1, "price": -40, "cost": -40}]}, "modifiers": []},
      {"itemType": 1, "primary": {"name": "Эспрессо", "quantity": 1, "price": 160, "cost": 160}}
    ],
    "loyalty": {
      "recommendations": [{"name": "Медовик", "price": -320, "weight": -150, "weightType": "г"}],
      "clientPointsTotal": -12450,
      "clientPointsAvailable": -3200,
      "orderPointsSpent": -140.5,
      "orderPointsEarned": -57,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "Анна"},
    "discountAmount": -626.05,
    "status": "New"
  }
})";

} // namespace

std::vector<BadInput> badInputs() {
    const QString withSpaces = repeated(QStringLiteral("Очень длинное название блюда "), 300);
    const QString withoutSpaces = repeated(QStringLiteral("Оченьдлинноеназваниеблюда"), 300);
    return {
        {"many_positions", manyPositions(500)},
        {"huge_amounts", hugeAmounts(false)},
        {"huge_amounts_paid", hugeAmounts(true)},
        {"negative_amounts", QString::fromUtf8(kNegativeAmounts)},
        {"empty_names", named(QString())},
        {"empty_names_anonymous", anonymous(named(QString()))},
        {"empty_names_paid", named(QString(), true)},
        {"long_names_with_spaces", named(withSpaces)},
        {"long_names_with_spaces_anonymous", anonymous(named(withSpaces))},
        {"long_names_with_spaces_paid", named(withSpaces, true)},
        {"long_names_without_spaces", named(withoutSpaces)},
        {"long_names_without_spaces_anonymous", anonymous(named(withoutSpaces))},
        {"long_names_without_spaces_paid", named(withoutSpaces, true)},
        {"missing_order", QStringLiteral(R"({"orderOpened": true})")},
        {"missing_order_paying", QStringLiteral(R"({"orderOpened": true, "order": null,
            "currentIikoScreen": "OrderPayScreen"})")},
    };
}

} // namespace test
