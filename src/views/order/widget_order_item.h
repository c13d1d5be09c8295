#pragma once

#include "app/models/app_context.h"
#include "views/order/text_metrics_cache.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// Makes every amount cell of the order list as wide as the widest one, so the amounts stand in
// one column. Cells report their drawn width; once as many reports as expected have come in, the
// widest becomes every cell's minimum width.
class WidgetOrderItemPriceWidthController {
public:
    // Called once per pass, when it completes.
    void setOnComplete(std::function<void()> onComplete) { onComplete_ = std::move(onComplete); }

    void setExpectedCount(int count) { expectedCount_ = count; }
    void checkWidth(double width);
    void reset();

    double maxWidth() const { return maxWidth_; }
    int expectedCount() const { return expectedCount_; }
    int measuredCount() const { return measuredCount_; }
    bool isComplete() const { return complete_; }
    // The minimum width of an amount cell now: the widest measured one once the pass is complete
    // (and not 0), 70 reference units before.
    double minCellWidth() const;

private:
    double maxWidth_ = 0;
    int expectedCount_ = 0;
    int measuredCount_ = 0;
    bool complete_ = false;
    std::function<void()> onComplete_;
};

// Fonts, colours and sizes of the order list under the design in force; taken once per rebuild so
// that laying out and painting positions does no design lookups.
struct OrderItemStyle {
    QFont productFont;
    QFont modifierFont;
    QFont headerFont;
    QColor textColor;
    QColor modifierColor;
    QColor headerColor;
    QColor amountPositiveColor; // a modifier that costs extra
    QColor amountZeroColor;     // a free modifier
    QColor dividerColor;
    double dividerThickness = 1;
    // Shared by every position of the list and kept across rebuilds.
    std::shared_ptr<TextMetricsCache> texts = std::make_shared<TextMetricsCache>();

    static OrderItemStyle current();
};

// One position of the order: a simple product or a compound of two, each with its modifiers.
// Positions are laid out for a width and painted by the list, which paints only those in view.
class WidgetOrderItem {
public:
    struct Element {
        enum class Kind { name, quantity, amount, header, divider };
        Kind kind;
        QRectF rect;
        QString text;
        QColor color;
        QFont font;
        std::shared_ptr<QTextLayout> lines; // wrapped names
    };

    WidgetOrderItem(OrderItem item, bool isFirst, bool isLast);

    // Room between a quantity and its amount, in reference units: wide enough that "3" beside
    // "567 000 ₽" cannot read as "3 567 000 ₽" (the thousands are grouped by a blank too).
    static constexpr double kQuantityGap = 20;

    // Removes every bracketed part with the blanks around it, trims, and upper-cases when the
    // design asks: "Pizza [kitchen 2] Margherita" becomes "PizzaMargherita".
    static QString cleanName(const QString& name);
    // Nothing for exactly 1, otherwise the quantity as a price ("2", "0.35").
    static QString productQuantityText(const Decimal& quantity);
    // The cost as a price with the rouble sign; "+ " in front for a modifier that costs extra.
    static QString productAmountText(const Decimal& cost);
    static QString modifierAmountText(const Decimal& cost);

    const OrderItem& item() const { return item_; }
    // A secondary product that is not empty makes the position compound.
    bool isCompound() const { return item_.hasSecondary(); }
    // What is listed under the first line: the position's own modifiers, and for a simple
    // position the product's modifiers after them.
    QList<ModifierItem> modifierList() const;

    struct AmountCell {
        QString text;
        QFont font;
    };
    // Every amount cell in layout order: a simple position's product, then the modifiers that
    // have a quantity; a compound position's two products with theirs.
    std::vector<AmountCell> amountCells(const OrderItemStyle& style) const;
    // Reports every cell's width to the controller, in the order they are laid out.
    static void measure(const std::vector<AmountCell>& cells, WidgetOrderItemPriceWidthController& controller,
                        const OrderItemStyle& style);
    // Lays the position out for the width with amount cells at least cellMinWidth wide; answers
    // its height.
    double layout(double width, const OrderItemStyle& style, double cellMinWidth);
    double height() const { return height_; }
    const std::vector<Element>& elements() const { return elements_; }

    void paint(QPainter& painter, const QPointF& topLeft) const;

private:
    double addName(const QString& name, double x, double y, double width, const QFont& font,
                   const QColor& color);
    double addProductLine(const ProductItem& product, double x, double y, double width,
                          const OrderItemStyle& style, double cellMinWidth);
    double addModifierBlock(const QList<ModifierItem>& modifiers, double x, double y, double width,
                            const OrderItemStyle& style, double cellMinWidth);
    double addDivider(double x, double y, double width, const OrderItemStyle& style);
    // A row of name, quantity and amount; answers its bottom.
    double addLine(const QString& name, const QString& quantity, const QString& amount,
                   const QColor& amountColor, double x, double y, double width, const QFont& font,
                   const QColor& color, double cellMinWidth);
    double numbersWidth(const QString& quantity, const QString& amount, const QFont& font,
                        double cellMinWidth) const;
    // Places quantity and amount at the right end of a row; answers where the name must end.
    double addQuantityAndAmount(const QString& quantity, const QString& amount, const QColor& amountColor,
                                double x, double y, double width, const QFont& font, const QColor& color,
                                double cellMinWidth);

    OrderItem item_;
    bool isFirst_;
    bool isLast_;
    double height_ = 0;
    std::vector<Element> elements_;
    TextMetricsCache* texts_ = nullptr; // of the style being laid out
};
