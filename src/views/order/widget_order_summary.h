#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "app/models/app_context.h"

#include <QWidget>
#include <vector>

class QLabel;
class QSpacerItem;
class WidgetAnimatedCounter;

// What the summary shows for one order, before any look is applied.
struct OrderSummaryLines {
    QString orderSum; // "1 000 ₽"
    double discount = 0;
    int discountPrecision = 0;
    QString discountPrefix; // an em dash when there is a discount
    bool discountHighlighted = false;
    QString pointsSpent; // "50.5"
    bool pointsHighlighted = false;
    Decimal amountDue;
    int amountDuePrecision = 0;

    static OrderSummaryLines of(const Order& order, RoundingRule rule);
};

// Text styles and colours of the summary under the design in force; taken on every restyle.
struct WidgetOrderSummaryStyle {
    TextStyle lineStyle;  // the labels and values of the upper lines
    TextStyle totalStyle; // the amount due and its label
    QColor textColor;
    QColor highlightColor; // a discount or points that apply
    QColor mutedColor;     // none

    static WidgetOrderSummaryStyle current();
};

// The bottom of the order panel: order sum, discount, points spent and the amount due, which
// counts to its new value whenever the order changes.
class WidgetOrderSummary : public QWidget {
public:
    explicit WidgetOrderSummary(QWidget* parent = nullptr);

    // Sum less discount less points spent (as kopecks), rounded by the rule.
    static Decimal amountDue(const Order& order, RoundingRule rule);

    void setOrder(const Order& order, RoundingRule rule);
    // Restyles every line under the design in force.
    void applyDesign();

    QString orderSumText() const;
    QString discountText() const;
    QString pointsText() const;
    QString amountDueText() const;
    // Thousands separator of the amount due shown with that many decimals.
    static QString amountDueThousandsSeparator(int precision);
    QColor discountColor() const;
    QColor pointsColor() const;
    WidgetAnimatedCounter* amountDueCounter() const { return amountDue_; }
    WidgetAnimatedCounter* discountCounter() const { return discount_; }

private:
    QLabel* nameLabel_;
    QLabel* discountLabel_;
    QLabel* pointsLabel_;
    QLabel* totalLabel_;
    QLabel* orderSum_;
    WidgetAnimatedCounter* discount_;
    QLabel* points_;
    WidgetAnimatedCounter* amountDue_;
    // A space of the column and its height in reference units.
    struct Space {
        QSpacerItem* item;
        double units;
    };
    std::vector<Space> spaces_;
    OrderSummaryLines lines_;
    WidgetOrderSummaryStyle style_;
};
