/*
 * Works out what an order costs and shows it as four lines divided by rules, two of the values
 * counting to their new number. Control runs through setOrder: OrderSummaryLines::of turns the
 * order into plain values and flags, these go to the labels and counters, and applyDesign then
 * lays fonts, colours and spaces over them. The colours of discount and points depend on both
 * lines_ and style_, so a new order calls for a restyle too. applyDesign can also run by itself
 * after a design change, as it works from the lines_ kept from the last order.
 */
#include "views/order/widget_order_summary.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/tools/tools_mapper.h"
#include "ui/designed/widget_app_divider.h"
#include "views/order/order_panel_style.h"
#include "views/widgets/widget_animated_counter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The blank is part of the suffix, so the plain order sum and both counters set the sign off
// alike.
const QString kSummaryRouble = QStringLiteral(" ₽");

// The counters take a double; the exact value is narrowed here once sums and rounding are done, so
// no binary error enters the amount due.
double toDouble(const Decimal& value) {
    return value.toFraction().get_d();
}

// A QLabel writes its text in the WindowText role by default. The palette is copied, changed and
// set back, which leaves its other roles as they were.
void styleLabel(QLabel* label, const TextStyle& style, const QColor& color) {
    label->setFont(style.toFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The label takes all the spare width, which pushes the value to the right edge at its own size.
// The column owns the row once it is added.
QLabel* addLine(QVBoxLayout* column, QLabel* label, QWidget* value) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 1);
    row->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(row);
    return label;
}

} // namespace

WidgetOrderSummaryStyle WidgetOrderSummaryStyle::current() {
    WidgetOrderSummaryStyle style;
    style.lineStyle = sharedStyleSmall14();
    style.totalStyle = sharedStyleMedium20();
    // Each colour as designed, mended on the panel only where it cannot be read there.
    const QColor panel = OrderPanelStyle::current().groundColor;
    // Legibility is judged for the small lines, with 14 standing in when the style names no size.
    // The larger total uses the text colour found at this size.
    const double lineSize = style.lineStyle.size.value_or(14);
    // The key splits by preset and theme exactly as the colour above it does, so a change to one
    // choice must be made in the other.
    style.textColor = TextLegibility::on(
        panel,
        configSwitch(
            [](const DesignConfigBasic& c) { return c.color101010; },
            [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
            [](const DesignConfigModern& c) { return isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020; }),
        lineSize,
        configSwitch([](const DesignConfigBasic&) { return "basic_3"; },
                     [](const DesignConfigClassic&) { return "basic_2"; },
                     [](const DesignConfigModern&) { return isLight() ? "basic_1" : "basic_3"; }));
    style.highlightColor =
        TextLegibility::on(panel,
                           configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                        [](const DesignConfigClassic& c) { return c.colorTertiaryF4B500; },
                                        [](const DesignConfigModern& c) { return c.colorTertiaryFFEEB1; }),
                           lineSize, isBasic() ? "general" : "tertiary");
    // The modern panel is dark in both themes: its own dark colour would vanish on it.
    style.mutedColor =
        TextLegibility::on(panel,
                           configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                                        [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                        [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; }),
                           lineSize, isModern() ? "basic_2" : "dark_1");
    return style;
}

// Gathers values without touching a widget. The highlight flags are set here and turned into
// colours only at restyling, so a design change needs no order.
OrderSummaryLines OrderSummaryLines::of(const Order& order, RoundingRule rule) {
    OrderSummaryLines lines;
    lines.orderSum = ToolsMapperDecimal::roundPrice_optionalDot(order.getTotalPrice()) + kSummaryRouble;
    lines.discount = toDouble(order.discountAmount);
    lines.discountPrecision = ToolsMapperDecimal::decimalPlaces(order.discountAmount);
    // Strictly above zero: a discount of nothing gets neither the dash nor the highlight.
    lines.discountHighlighted = order.discountAmount > Decimal();
    lines.discountPrefix = lines.discountHighlighted ? QStringLiteral("—") : QString();
    lines.pointsSpent = ToolsMapper::roundPrice_optionalDot(order.loyalty.orderPointsSpent);
    lines.pointsHighlighted = order.loyalty.orderPointsSpent > 0;
    lines.amountDue = WidgetOrderSummary::amountDue(order, rule);
    // Read from the amount after rounding, so the decimals shown are those the rule leaves.
    lines.amountDuePrecision = ToolsMapperDecimal::decimalPlaces(lines.amountDue);
    return lines;
}

// The points are a double, so they pass through text with two decimals to become an exact Decimal.
// With a total of 1000, a discount of 100 and 50.5 points, "50.50" is parsed and 849.5 goes to the
// rule. Rounding comes once, after both subtractions; rounding the parts could shift the result.
Decimal WidgetOrderSummary::amountDue(const Order& order, RoundingRule rule) {
    // Points pay like money, to the kopeck.
    const QByteArray points = QByteArray::number(order.loyalty.orderPointsSpent, 'f', 2);
    // Text that does not parse counts as no points spent.
    const Decimal spent = Decimal::parse(points.toStdString()).value_or(Decimal());
    return ToolsMapperDecimal::roundByRule(order.getTotalPrice() - order.discountAmount - spent, rule);
}

QString WidgetOrderSummary::amountDueThousandsSeparator(int precision) {
    // "." groups a whole amount's thousands; beside kopecks it would read as a second decimal
    // mark ("1.550.90"), so a blank groups them as on the other lines.
    return precision > 0 ? QStringLiteral(" ") : QStringLiteral(".");
}

// The children have this widget as parent, which deletes them. The counters' first formatters only
// hold until setOrder gives them the order's own prefix and decimals.
WidgetOrderSummary::WidgetOrderSummary(QWidget* parent)
    : QWidget(parent)
    , nameLabel_(new QLabel(this))
    , discountLabel_(new QLabel(this))
    , pointsLabel_(new QLabel(this))
    , totalLabel_(new QLabel(this))
    , orderSum_(new QLabel(this))
    , discount_(new WidgetAnimatedCounter(
          WidgetAnimatedCounter::numberFormatter({}, 0, QStringLiteral(" "), kSummaryRouble), 2000, this))
    , points_(new QLabel(this))
    , amountDue_(new WidgetAnimatedCounter(
          WidgetAnimatedCounter::numberFormatter({}, 0, QStringLiteral("."), kSummaryRouble), 2000, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The spaces around the dividers, in reference units; sized in pixels by applyDesign.
    auto addSpace = [&](double units) {
        // The layout owns the spacer; spaces_ keeps a plain pointer to resize it later, so a
        // spacer must not leave the column while it is listed there.
        auto* space = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->addSpacerItem(space);
        spaces_.push_back({space, units});
    };
    addLine(column, nameLabel_, orderSum_);
    addSpace(9);
    column->addWidget(new WidgetAppDivider({}, this));
    addSpace(9);
    addLine(column, discountLabel_, discount_);
    addSpace(10);
    column->addWidget(new WidgetAppDivider({}, this));
    addSpace(10);
    addLine(column, pointsLabel_, points_);
    addSpace(9);
    column->addWidget(new WidgetAppDivider({}, this));
    addSpace(9);
    addLine(column, totalLabel_, amountDue_);
    // Comes last because it walks spaces_ and styles the finished lines. lines_ still holds its
    // defaults, so discount and points start in the muted colour.
    applyDesign();
}

void WidgetOrderSummary::setOrder(const Order& order, RoundingRule rule) {
    lines_ = OrderSummaryLines::of(order, rule);
    orderSum_->setText(lines_.orderSum);
    // The formatter goes in ahead of the value, so the count to the new number already runs with
    // its prefix and decimals.
    discount_->setFormatter(WidgetAnimatedCounter::numberFormatter(
        lines_.discountPrefix, lines_.discountPrecision, QStringLiteral(" "), kSummaryRouble));
    discount_->setValue(lines_.discount);
    points_->setText(lines_.pointsSpent);
    amountDue_->setFormatter(WidgetAnimatedCounter::numberFormatter(
        {}, lines_.amountDuePrecision, amountDueThousandsSeparator(lines_.amountDuePrecision),
        kSummaryRouble));
    amountDue_->setValue(toDouble(lines_.amountDue));
    // The new order may have switched a highlight on or off, and the colours are picked only here.
    applyDesign();
}

void WidgetOrderSummary::applyDesign() {
    // Must be read first: discountColor() and pointsColor() below take their colours from style_.
    style_ = WidgetOrderSummaryStyle::current();
    const TextStyle& line = style_.lineStyle;
    const QColor& text = style_.textColor;
    // The names are set anew on each restyle because their capitals follow the design.
    nameLabel_->setText(toUpperCaseIfDefault(AppTranslates::orderSummaryName));
    discountLabel_->setText(toUpperCaseIfDefault(AppTranslates::orderSummaryDiscount));
    pointsLabel_->setText(toUpperCaseIfDefault(AppTranslates::orderSummaryPoints));
    totalLabel_->setText(toUpperCaseIfDefault(AppTranslates::orderSummaryTotal));
    for (QLabel* label : {nameLabel_, discountLabel_, pointsLabel_, orderSum_})
        styleLabel(label, line, text);
    // The points value is left out of the loop above, as its colour depends on the order.
    styleLabel(points_, line, pointsColor());
    discount_->setTextStyle(line.withColor(discountColor()));
    styleLabel(totalLabel_, style_.totalStyle, text);
    amountDue_->setTextStyle(style_.totalStyle.withColor(text));
    // The panel may be built before the display's size is known: the spaces follow the scale in
    // force, or the summary would stand taller or shorter depending on when it was built.
    for (const Space& space : spaces_)
        space.item->changeSize(0, qRound(ext::h(space.units)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    for (QLabel* label : {nameLabel_, discountLabel_, pointsLabel_})
        label->setMinimumHeight(qRound(ext::h(20)));
    // Changing a spacer's size does not tell its layout; without this the old heights would stay
    // in its cache.
    layout()->invalidate();
}

QString WidgetOrderSummary::orderSumText() const {
    return orderSum_->text();
}

QString WidgetOrderSummary::discountText() const {
    return discount_->text();
}

QString WidgetOrderSummary::pointsText() const {
    return points_->text();
}

QString WidgetOrderSummary::amountDueText() const {
    return amountDue_->text();
}

// Joins the order's flag with the design's colour, so the answer is current only after both have
// been refreshed.
QColor WidgetOrderSummary::discountColor() const {
    return lines_.discountHighlighted ? style_.highlightColor : style_.mutedColor;
}

QColor WidgetOrderSummary::pointsColor() const {
    return lines_.pointsHighlighted ? style_.highlightColor : style_.mutedColor;
}
