#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "app/models/app_context.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class WidgetAnimatedCounter;

// Tile colours and text styles of the loyalty tiles under the design in force; taken with every
// order the tiles are given.
struct WidgetOrderLoyaltyStyle {
    struct Tile {
        QColor background;
        QColor text;
    };
    Tile active;
    // The brand's "button_secondary_text_color" colours the bonus tile only.
    Tile bonusActive;
    Tile inactive;
    QFont labelFont;
    // The tile's number before it is made smaller to fit.
    TextStyle numberStyle;

    static WidgetOrderLoyaltyStyle current();
};

// The loyalty tiles under the order list: promotions applied, and, where the programme gives
// points for this order, the points to be earned. Hidden while loyalty is off for the order.
class WidgetOrderLoyalty : public QWidget {
public:
    explicit WidgetOrderLoyalty(QWidget* parent = nullptr);

    // Takes the order's loyalty state and the design in force.
    void setOrder(const Order& order);
    // Whether the order shows the tiles at all.
    static bool isShown(const Order& order) { return order.loyalty.loyaltyEnabled; }

    bool isBonusTileShown() const { return bonusShown_; }
    QString promotionsLabel() const { return promotionsLabel_; }
    QString promotionsText() const;
    QString bonusLabel() const { return bonusLabel_; }
    QString bonusText() const;
    bool isPromotionsActive() const { return promotionsActive_; }
    bool isBonusActive() const { return bonusActive_; }
    QColor promotionsTextColor() const;
    QColor bonusTextColor() const;
    QRectF promotionsTileRect() const;
    QRectF bonusTileRect() const;
    WidgetAnimatedCounter* bonusCounter() const { return bonusCounter_; }

    // One tile's height: 90 reference units.
    int tileHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCounter();
    const WidgetOrderLoyaltyStyle::Tile& tile(bool active, bool bonusTile) const;

    WidgetAnimatedCounter* bonusCounter_;
    std::int64_t promotionsApplied_ = 0;
    std::int64_t pointsEarned_ = 0;
    bool bonusShown_ = false;
    bool promotionsActive_ = false;
    bool bonusActive_ = false;
    QString promotionsLabel_;
    QString bonusLabel_;
    WidgetOrderLoyaltyStyle style_;
};
