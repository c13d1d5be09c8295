/*
 * Turns one order position into a flat list of placed elements and paints them. The amount cells
 * of the positions are first measured into a shared controller, which finds the widest and calls
 * back when the expected number has reported; layout then takes a minimum cell width, so that
 * amounts line up in one column. Layout walks downwards, each add helper taking a top and most
 * returning the bottom they reached, in coordinates relative to the position's own corner. Paint
 * only shifts and draws what the last layout left, so layout has to run first.
 */
#include "views/order/widget_order_item.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/libs/logger/log.h"
#include "views/order/order_panel_style.h"
#include "views/widgets/text_cut_report.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

namespace {

const QString kRouble = QStringLiteral(" ₽");

// The least share of a row a name wraps in beside the numbers.
constexpr double kMinNameShare = 0.4;

} // namespace

// --- Price width ---------------------------------------------------------------------------------

void WidgetOrderItemPriceWidthController::checkWidth(double width) {
    // A finished pass ignores further widths until reset, so late cells neither change the maximum
    // nor run the callback again.
    if (complete_)
        return;
    ++measuredCount_;
    if (width > maxWidth_)
        maxWidth_ = width;
    // With three cells expected and widths of 70, 92 and 81, the third report ends the pass at 92.
    // The test is for equality, so the expected count must be set before the cells report; a count
    // already passed goes unmatched.
    if (measuredCount_ != expectedCount_)
        return;
    // Set before the callback runs, so that a relayout started from it already gets the measured
    // maximum from minCellWidth.
    complete_ = true;
    logI(QStringLiteral("Orders fullCreated maxWidth[%1]")
             .arg(maxWidth_ == 0 ? QString() : QString::number(maxWidth_)));
    if (onComplete_)
        onComplete_();
}

// The callback is kept, so one registration serves later passes too. The expected count drops to
// zero and has to be set anew before cells are measured.
void WidgetOrderItemPriceWidthController::reset() {
    maxWidth_ = 0;
    expectedCount_ = 0;
    measuredCount_ = 0;
    complete_ = false;
}

double WidgetOrderItemPriceWidthController::minCellWidth() const {
    // Before a pass completes, or when it found no width above zero, cells fall back to 70 scaled
    // units.
    if (complete_ && maxWidth_ != 0)
        return maxWidth_;
    return ext::w(70);
}

// --- Style ---------------------------------------------------------------------------------------

OrderItemStyle OrderItemStyle::current() {
    OrderItemStyle style;
    style.productFont = sharedStyleMedium20().toFont();
    style.modifierFont = sharedStyleSmall14().toFont();
    style.headerFont = sharedStyleSmall12().toFont();
    // Each colour as designed, mended on the panel only where it cannot be read there.
    const QColor panel = OrderPanelStyle::current().groundColor;
    // The font's pixel size goes into the check along with the colour, so the same colour is
    // judged separately for each size it is used at.
    const auto legible = [&](const QColor& color, const QFont& font, const char* key) {
        return TextLegibility::on(panel, color, font.pixelSize(), key);
    };
    // The modern pair is the reverse of the one OrderPanelStyle picks for the ground, so in either
    // theme the text and the panel take different entries.
    style.textColor =
        legible(configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                             [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
                             [](const DesignConfigModern& c) {
                                 return isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020;
                             }),
                style.productFont,
                configSwitch([](const DesignConfigBasic&) { return "basic_3"; },
                             [](const DesignConfigClassic&) { return "basic_2"; },
                             [](const DesignConfigModern&) { return isLight() ? "basic_1" : "basic_3"; }));
    style.modifierColor = style.textColor;
    // The modern panel is dark in both themes; its own dark colour would vanish on it.
    style.headerColor = legible(configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                                             [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                             [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; }),
                                style.headerFont,
                                configSwitch([](const DesignConfigBasic&) { return "dark_1"; },
                                             [](const DesignConfigClassic&) { return "dark_1"; },
                                             [](const DesignConfigModern&) { return "basic_2"; }));
    style.amountPositiveColor =
        legible(configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                             [](const DesignConfigClassic& c) { return c.colorTertiaryF4B500; },
                             [](const DesignConfigModern& c) { return c.colorTertiaryFFEEB1; }),
                style.modifierFont,
                configSwitch([](const DesignConfigBasic&) { return "dark_1"; },
                             [](const DesignConfigClassic&) { return "tertiary"; },
                             [](const DesignConfigModern&) { return "tertiary"; }));
    style.amountZeroColor =
        legible(configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                             [](const DesignConfigClassic& c) { return c.colorDark808080; },
                             [](const DesignConfigModern& c) { return c.colorDark583030; }),
                style.modifierFont, "dark_1");
    style.dividerColor = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                                      [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
                                      [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    style.dividerThickness = dividerSize();
    return style;
}

// --- One position --------------------------------------------------------------------------------

WidgetOrderItem::WidgetOrderItem(OrderItem item, bool isFirst, bool isLast)
    : item_(std::move(item))
    , isFirst_(isFirst)
    , isLast_(isLast) {}

QString WidgetOrderItem::cleanName(const QString& name) {
    // Takes out each closed bracket pair with the spaces around it: "Latte [XL]" becomes "Latte"
    // before the casing is applied. A bracket that is never closed does not match and stays.
    static const QRegularExpression brackets(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*"));
    QString cleaned = name;
    cleaned.remove(brackets);
    return ext::toUpperCaseIfDefault(cleaned.trimmed());
}

QString WidgetOrderItem::productQuantityText(const Decimal& quantity) {
    // A single piece gives an empty text, which the layout reads as no quantity cell and no gap
    // for one.
    if (quantity == Decimal::fromInt(1))
        return {};
    return ToolsMapperDecimal::roundPrice_optionalDot(quantity);
}

QString WidgetOrderItem::productAmountText(const Decimal& cost) {
    return ToolsMapperDecimal::roundPrice_optionalDot(cost) + ext::toUpperCaseIfDefault(kRouble);
}

QString WidgetOrderItem::modifierAmountText(const Decimal& cost) {
    const QString price = ToolsMapperDecimal::roundPrice_optionalDot(cost);
    // Only a cost above zero gets the plus; a zero or negative one shows the formatted price as it
    // is.
    return (cost > Decimal() ? QStringLiteral("+ ") + price : price) + ext::toUpperCaseIfDefault(kRouble);
}

QList<ModifierItem> WidgetOrderItem::modifierList() const {
    QList<ModifierItem> list = item_.modifiers;
    // A simple position shows its product's modifiers in the same block, after the item's own. A
    // compound one leaves them out here, because each of its products gets a block of its own.
    if (!isCompound())
        list += item_.primary.modifiers;
    return list;
}

std::vector<WidgetOrderItem::AmountCell> WidgetOrderItem::amountCells(const OrderItemStyle& style) const {
    // Must list exactly the amounts that layout draws, as the pass completes by count. A simple
    // product with two modifiers, one of them of quantity zero, gives two cells: the product's
    // cost and the other modifier's.
    std::vector<AmountCell> cells;
    auto addModifiers = [&](const QList<ModifierItem>& modifiers) {
        for (const ModifierItem& modifier : modifiers) {
            if (modifier.quantity > Decimal())
                cells.push_back({modifierAmountText(modifier.cost), style.modifierFont});
        }
    };
    if (!isCompound())
        cells.push_back({productAmountText(item_.primary.cost), style.productFont});
    addModifiers(modifierList());
    if (isCompound()) {
        cells.push_back({productAmountText(item_.primary.cost), style.productFont});
        addModifiers(item_.primary.modifiers);
        // The secondary product is dereferenced unchecked here and in layout, so isCompound may
        // hold only when it is set.
        cells.push_back({productAmountText(item_.secondary->cost), style.productFont});
        addModifiers(item_.secondary->modifiers);
    }
    return cells;
}

void WidgetOrderItem::measure(const std::vector<AmountCell>& cells,
                              WidgetOrderItemPriceWidthController& controller, const OrderItemStyle& style) {
    // While the pass runs, minCellWidth gives the 70 unit default: at scale 1 a text 55 wide is
    // reported as 70, one 92 wide as 92. The style has to carry a text cache, which is used
    // without a null check.
    for (const AmountCell& cell : cells) {
        // A cell is drawn at least as wide as the minimum in force, and measured as drawn.
        const double natural = style.texts->width(cell.font, cell.text);
        controller.checkWidth(qMax(controller.minCellWidth(), natural));
    }
}

double WidgetOrderItem::layout(double width, const OrderItemStyle& style, double cellMinWidth) {
    // Emptied first, so a repeated layout with another width replaces the elements instead of
    // adding to them.
    elements_.clear();
    // Set before any add helper runs, as they measure through it. The pointer does not own the
    // cache.
    texts_ = style.texts.get();
    // The first position has no space above and the last none below. Between two positions the 12
    // units here add to the 12 or 17 under the previous one, making 24 or 29.
    double y = isFirst_ ? 0 : ext::h(12);
    const QList<ModifierItem> modifiers = modifierList();
    // The heading of a compound position carries a name alone; the costs stand on the lines of its
    // two products.
    if (isCompound())
        y = addName(cleanName(item_.primary.name), 0, y, width, style.productFont, style.textColor);
    else
        y = addProductLine(item_.primary, 0, y, width, style, cellMinWidth);
    if (!modifiers.isEmpty())
        y = addModifierBlock(modifiers, 0, y, width, style, cellMinWidth);

    if (isCompound()) {
        const double indent = ext::w(20);
        const double innerWidth = width - indent;
        // Each product is indented by 20 units while the right edge stays put: of a width of 400
        // at scale 1, 380 remain and end at 400 again, so the amounts keep their column. With a
        // divider 1 thick, a product starts 41 below the one before.
        for (const ProductItem* product : {&item_.primary, &*item_.secondary}) {
            y += ext::h(20);
            y = addDivider(indent, y, innerWidth, style);
            y += ext::h(20);
            y = addProductLine(*product, indent, y, innerWidth, style, cellMinWidth);
            if (!product->modifiers.isEmpty())
                y = addModifierBlock(product->modifiers, indent, y, innerWidth, style, cellMinWidth);
        }
    }
    if (!isLast_)
        y += modifiers.isEmpty() ? ext::h(12) : ext::h(17);
    height_ = y;
    return height_;
}

double WidgetOrderItem::addName(const QString& name, double x, double y, double width, const QFont& font,
                                const QColor& color) {
    // The height is at least one line of the font, so an empty name still holds its row open.
    Element element{Element::Kind::name, {}, name, color, font, texts_->wrapped(font, name, width)};
    element.rect =
        QRectF(x, y, width, qMax(texts_->lineHeight(font), element.lines->boundingRect().height()));
    // Read before the element is moved into the list.
    const double bottom = element.rect.bottom();
    elements_.push_back(std::move(element));
    return bottom;
}

double WidgetOrderItem::numbersWidth(const QString& quantity, const QString& amount, const QFont& font,
                                     double cellMinWidth) const {
    // Counts what addQuantityAndAmount will take, including the 10 units kept free beside the
    // name, and has to change together with it. With a minimum of 70 and an amount of 92 at scale
    // 1, a line without quantity needs 102.
    double needed = qMax(cellMinWidth, texts_->width(font, amount)) + ext::w(10);
    if (!quantity.isEmpty())
        needed += texts_->width(font, quantity) + ext::w(kQuantityGap);
    return needed;
}

double WidgetOrderItem::addQuantityAndAmount(const QString& quantity, const QString& amount,
                                             const QColor& amountColor, double x, double y, double width,
                                             const QFont& font, const QColor& color, double cellMinWidth) {
    const double lineHeight = texts_->lineHeight(font);
    const double quantityNatural = quantity.isEmpty() ? 0 : texts_->width(font, quantity);
    const double quantitySpace = quantity.isEmpty() ? 0 : quantityNatural + ext::w(kQuantityGap);
    const double natural = texts_->width(font, amount);
    // The cell is widened to the minimum, then held to what the quantity leaves of the row, and
    // never negative. In a row of 100 with 30 for the quantity and its gap, an amount of 92 gets a
    // cell of 70 and is reported as cut.
    const double cellWidth = qMax(0.0, qMin(qMax(cellMinWidth, natural), width - quantitySpace));
    TextCutReport::check(QStringLiteral("WidgetOrderItem amount"), amount, natural, cellWidth);
    double right = x + width;
    elements_.push_back({Element::Kind::amount, QRectF(right - cellWidth, y, cellWidth, lineHeight), amount,
                         amountColor, font, nullptr});
    right -= cellWidth;
    if (!quantity.isEmpty()) {
        // The amount has already left the quantity its full space, so this shortens it only when
        // the quantity and its gap are wider than the row by themselves.
        const double quantityWidth = qMax(0.0, qMin(quantityNatural, right - ext::w(kQuantityGap) - x));
        TextCutReport::check(QStringLiteral("WidgetOrderItem quantity"), quantity, quantityNatural,
                             quantityWidth);
        right -= ext::w(kQuantityGap) + quantityWidth;
        elements_.push_back({Element::Kind::quantity, QRectF(right, y, quantityWidth, lineHeight), quantity,
                             color, font, nullptr});
    }
    // The right limit for a name in the same row. In a row from 0 to 200 with an amount 92 wide
    // and no quantity, the cell starts at 108 and the name must end at 98.
    return right - ext::w(10);
}

double WidgetOrderItem::addLine(const QString& name, const QString& quantity, const QString& amount,
                                const QColor& amountColor, double x, double y, double width,
                                const QFont& font, const QColor& color, double cellMinWidth) {
    const double lineHeight = texts_->lineHeight(font);
    // The numbers share the row while the name keeps room: its whole width, or a good share of
    // the row to wrap in.
    const double nameRoom = width - numbersWidth(quantity, amount, font, cellMinWidth);
    // In a row of 400 the share is 160. A name 300 wide beside numbers of 102 has room for 298 and
    // wraps there; beside numbers of 260 it has only 140, so the numbers move down. A name 120
    // wide fits those same 140 and stays in the row.
    if (nameRoom > 0 && nameRoom >= qMin(texts_->width(font, name), width * kMinNameShare)) {
        // The numbers go first, because their left edge decides the width the name wraps in.
        const double nameRight =
            addQuantityAndAmount(quantity, amount, amountColor, x, y, width, font, color, cellMinWidth);
        const double bottom = addName(name, x, y, nameRight - x, font, color);
        return qMax(bottom, y + lineHeight);
    }
    // Numbers too long to share a row with the name (a misread scale, a test order) get a row of
    // their own rather than squeezing the name to nothing or being cut.
    const double below = addName(name, x, y, width, font, color);
    // The numbers keep to the right edge as in a shared row. The returned limit is not needed,
    // since the name is already placed above them.
    addQuantityAndAmount(quantity, amount, amountColor, x, below, width, font, color, cellMinWidth);
    return below + lineHeight;
}

double WidgetOrderItem::addProductLine(const ProductItem& product, double x, double y, double width,
                                       const OrderItemStyle& style, double cellMinWidth) {
    return addLine(cleanName(product.name), productQuantityText(product.quantity),
                   productAmountText(product.cost), style.textColor, x, y, width, style.productFont,
                   style.textColor, cellMinWidth);
}

double WidgetOrderItem::addModifierBlock(const QList<ModifierItem>& modifiers, double x, double y,
                                         double width, const OrderItemStyle& style, double cellMinWidth) {
    // Moves the left edge in and shortens the width by the same amount, so modifier amounts end at
    // the same right edge as the product's.
    x += ext::w(20);
    width -= ext::w(20);
    y += ext::h(10);

    const QString header = toUpperCaseIfDefault(AppTranslates::orderModifiersTitle);
    const double headerNatural = texts_->width(style.headerFont, header);
    const double headerWidth = qMin(headerNatural, width);
    TextCutReport::check(QStringLiteral("WidgetOrderItem header"), header, headerNatural, width);
    const double headerHeight = texts_->lineHeight(style.headerFont);
    elements_.push_back({Element::Kind::header, QRectF(x, y, headerWidth, headerHeight), header,
                         style.headerColor, style.headerFont, nullptr});
    // The rule fills the rest of the header's row, centred on its height, and is dropped when the
    // header leaves no room. At scale 1, with a left edge of 20, a width of 380 and a header of
    // 100, it runs from 130 to 400.
    const double lineLeft = x + headerWidth + ext::w(10);
    if (lineLeft < x + width) {
        elements_.push_back({Element::Kind::divider,
                             QRectF(lineLeft, y + (headerHeight - style.dividerThickness) / 2,
                                    x + width - lineLeft, style.dividerThickness),
                             {},
                             style.dividerColor,
                             {},
                             nullptr});
    }
    y += headerHeight + ext::h(15);

    for (qsizetype i = 0; i < modifiers.size(); ++i) {
        const ModifierItem& modifier = modifiers[i];
        // The gap stands only between modifiers; the first already has the 15 units under the
        // header.
        if (i > 0)
            y += ext::h(12);
        const QString name = ext::toUpperCaseIfDefault(modifier.name);
        // The same test as in amountCells, and the two must stay alike, or the number of measured
        // cells no longer matches the amounts drawn. A modifier without a positive quantity shows
        // just its name, over the full width.
        if (modifier.quantity > Decimal()) {
            const QColor amountColor =
                modifier.cost > Decimal() ? style.amountPositiveColor : style.amountZeroColor;
            // Unlike a product line, a modifier shows its quantity even when it is one.
            y = addLine(name, ToolsMapperDecimal::roundPrice_optionalDot(modifier.quantity),
                        modifierAmountText(modifier.cost), amountColor, x, y, width, style.modifierFont,
                        style.modifierColor, cellMinWidth);
        } else {
            const double bottom = addName(name, x, y, width, style.modifierFont, style.modifierColor);
            y = qMax(bottom, y + texts_->lineHeight(style.modifierFont));
        }
    }
    return y;
}

double WidgetOrderItem::addDivider(double x, double y, double width, const OrderItemStyle& style) {
    elements_.push_back({Element::Kind::divider,
                         QRectF(x, y, width, style.dividerThickness),
                         {},
                         style.dividerColor,
                         {},
                         nullptr});
    // Returns the lower edge of the line; the space around it is the caller's.
    return y + style.dividerThickness;
}

void WidgetOrderItem::paint(QPainter& painter, const QPointF& topLeft) const {
    for (const Element& element : elements_) {
        // Elements are stored relative to the position, so it can be painted at another place
        // without a new layout.
        const QRectF rect = element.rect.translated(topLeft);
        switch (element.kind) {
        case Element::Kind::divider:
            painter.fillRect(rect, element.color);
            break;
        case Element::Kind::name:
            painter.setPen(element.color);
            // The text layout was built with its font, so only the pen has to be set before
            // drawing.
            element.lines->draw(&painter, rect.topLeft());
            break;
        case Element::Kind::quantity:
        case Element::Kind::amount:
        case Element::Kind::header: {
            painter.setFont(element.font);
            painter.setPen(element.color);
            // A text wider than its cell (reported when laid out) is clipped to the cell.
            painter.drawText(rect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, element.text);
            break;
        }
        }
    }
}
