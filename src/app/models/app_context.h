#pragma once

#include "support/models/json_serializable_model.h"
#include "support/tools/decimal.h"
#include "support/tools/decode_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The live context the terminal side sends: what the guest display shows at this moment. Decoded
// whole or not at all, never edited after decoding; a new message replaces it.

// How the amount due is rounded to whole units for display.
enum class RoundingRule { none, down, up };

// "None", "Down", "Up".
QString roundingRuleToJson(RoundingRule rule);
// Exactly "None", "Down" or "Up"; anything else throws std::invalid_argument naming the value and the
// accepted values.
RoundingRule roundingRuleFromJson(const QString& text);

struct ModifierItem : JsonSerializableModel {
    QString name;
    Decimal quantity;
    Decimal price;
    Decimal cost;

    static ModifierItem fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ModifierItem"); }
};

// The exact sum of the modifiers' costs.
Decimal getTotalPrice(const QList<ModifierItem>& modifiers);

struct ProductItem : JsonSerializableModel {
    QString name;
    Decimal quantity;
    Decimal price; // per unit
    Decimal cost;  // line amount as the terminal computed it
    QList<ModifierItem> modifiers;

    // No name, no modifiers, quantity 0 or 1 and price 0: a placeholder the terminal sends for the
    // missing half of a position.
    bool isEmpty() const;
    // Own cost plus the costs of own modifiers.
    Decimal getTotalPrice() const;

    static ProductItem fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ProductItem"); }
};

// One position: a single product, or a compound of two products (such as two halves of one dish).
struct OrderItem : JsonSerializableModel {
    std::int64_t itemType = 0; // carried through unchanged
    ProductItem primary;
    std::optional<ProductItem> secondary;
    QList<ModifierItem> modifiers; // of the position as a whole

    // A secondary product that is empty counts as absent.
    bool hasSecondary() const { return secondary && !secondary->isEmpty(); }

    static OrderItem fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("OrderItem"); }
};

struct Client : JsonSerializableModel {
    QString name;
    QString surname;
    QString phoneNumber;
    QString cardNumber;
    QString imageUrl;

    static Client fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Client"); }
};

struct Promotion : JsonSerializableModel {
    QString name; // may carry rich-text markup
    QStringList tags;
    QString imageUrl;

    static Promotion fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Promotion"); }
};

struct Recommendation : JsonSerializableModel {
    QString name;
    QStringList tags;
    QString imageUrl;
    Decimal price;
    Decimal weight;
    QString weightType; // unit shown after the weight

    static Recommendation fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Recommendation"); }
};

struct Loyalty : JsonSerializableModel {
    QList<Recommendation> recommendations;
    QList<Promotion> promotions;
    QString anonymousGreetingText;
    QString anonymousLoyaltyText;
    QString anonymousQrData; // content of the QR code offered to an anonymous guest
    QString clientGreetingMessage;
    std::int64_t clientPointsTotal = 0;
    std::int64_t clientPointsAvailable = 0;
    double orderPointsSpent = 0;
    std::int64_t orderPointsEarned = 0;
    std::int64_t promotionsApplied = 0;
    bool bonusEarnEnabled = false;
    bool loyaltyEnabled = false;

    static Loyalty fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Loyalty"); }
};

struct Order : JsonSerializableModel {
    QList<OrderItem> orderItems;
    QString id;
    std::optional<QString> number;
    Loyalty loyalty;
    std::optional<Client> client; // absent for an anonymous guest
    Decimal discountAmount;
    QString status;

    bool isPayed() const { return status == QStringLiteral("Closed"); }
    // Sum over all positions of primary, secondary and position modifier totals; costs only.
    Decimal getTotalPrice() const;

    static Order fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Order"); }
};

struct AppContext : JsonSerializableModel {
    std::optional<QString> terminalId;
    std::optional<QString> greetingText;
    std::optional<QString> greetingLogoImage;
    RoundingRule roundingRule = RoundingRule::down;
    QStringList greetingPromoImages;
    std::optional<QString> currentIikoScreen;
    std::optional<bool> orderOpened;
    std::optional<Order> order;

    bool isPaymentScreen() const { return currentIikoScreen == QStringLiteral("OrderPayScreen"); }

    // Bounds of one context, far above any real order, so that a hostile message cannot make the
    // display build a million rows or shape a novel: a longer list or text is a decode error.
    static constexpr std::size_t maxListEntries = 1000;
    static constexpr std::size_t maxTextBytes = 16 * 1024;

    // Throws DecodeError naming the key path ("order.orderItems[2].primary.price"); there is no
    // partial result.
    static AppContext fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("AppContext"); }
};
