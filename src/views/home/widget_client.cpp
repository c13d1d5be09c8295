/*
 * Works out where each part of a guest's card goes, paints the texts and keeps the avatar and the
 * two dividers, which are child widgets, in their places. Nothing from the context is stored:
 * texts, visibility and boxes are read afresh on each call, so painting and placing both go by
 * layout(). Showing and resizing call refresh() directly. A paint that finds the children out of
 * step through isInStep() lets refresh() run after it, and meanwhile draws the texts from the
 * current layout.
 */
#include "views/home/widget_client.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_mapper.h"
#include "ui/designed/widget_app_divider.h"
#include "views/home/widget_anonym.h"
#include "views/home/widget_profile_image.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/text_floor.h"

#include <QPainter>
#include <cmath>

namespace {

// Null without a context or an open order. The pointer leads into the context's own order, so
// callers use it at once and don't keep it.
const Order* currentClientOrder() {
    const AppContext* context = di<ServiceAppContext>()->context();
    return context && context->order ? &*context->order : nullptr;
}

// The larger of the styled line height and the font's own, so that a tight style can't clip the
// glyphs. With size 20 and a height factor of 1.5 the line is 30, or more if the font itself is
// taller. A style without a size counts as 14.
double lineHeight(const TextStyle& style) {
    const double size = style.size.value_or(14);
    return std::max(style.height ? size * *style.height : 0.0, QFontMetricsF(style.toFont()).height());
}

double avatarSide() {
    return ext::f(50);
}

// One line, cut with an ellipsis when it must be.
void paintLine(QPainter& painter, const TextStyle& style, const QColor& color, const QString& text,
               const QRectF& box, Qt::Alignment alignment, const QString& where) {
    const QFont font = style.toFont();
    const QFontMetricsF metrics(font);
    // Checked with the full text, before the ellipsis hides that it was too long.
    TextCutReport::check(where, text, metrics, box.width());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

// The style made smaller, a pixel at a time down to the reading floor, until the text fits the
// width; a text still too wide there is left to the ellipsis.
TextStyle shrunkToFit(const TextStyle& style, const QString& text, double width) {
    const double size = style.size.value_or(14);
    // A style already below the reading floor keeps its size: at size 10 with a floor of 12 the
    // limit becomes 10, the loop starts at 9 and never runs.
    const double floor = std::min(size, TextFloor::pixelSize(style.toFont()));
    auto fits = [&](const TextStyle& candidate) {
        return QFontMetricsF(candidate.toFont()).horizontalAdvance(text) <= width;
    };
    TextStyle fitted = style;
    // The style is tried as it stands before each step down. From 20 with a floor of 12 the sizes
    // are 20, 19, 18 and so on to 12, and 12 is returned even if the text is still too wide.
    for (double next = std::round(size) - 1; next >= floor && !fits(fitted); next -= 1)
        fitted = style.withSize(next);
    return fitted;
}

} // namespace

WidgetClient::WidgetClient(QWidget* parent)
    : QWidget(parent)
    , avatar_(new WidgetProfileImage(QSizeF(avatarSide(), avatarSide()), 0, this))
    , pointsDivider_(
          new WidgetAppDivider(WidgetAppDivider::Options{{}, std::nullopt, std::nullopt, true, false}, this))
    , lowerDivider_(new WidgetAppDivider(WidgetAppDivider::Options{}, this)) {}

bool WidgetClient::hasClient() const {
    const Order* order = currentClientOrder();
    return order && order->client;
}

QString WidgetClient::nameText() const {
    const Order* order = currentClientOrder();
    return order && order->client ? ext::toUpperCaseIfDefault(order->client->name) : QString();
}

TextStyle WidgetClient::nameStyle() const {
    return style_.get().valueStyle;
}

QString WidgetClient::shownName() const {
    const QFontMetricsF metrics(nameStyle().toFont());
    return metrics.elidedText(nameText(), Qt::ElideRight, layout().name.width());
}

// layout() has to measure the balance in the plain value style: were it to use this shrunk one,
// the two would call each other without end.
TextStyle WidgetClient::pointsStyle() const {
    return shrunkToFit(style_.get().valueStyle, pointsText(), layout().points.width());
}

bool WidgetClient::isPointsShown() const {
    return IdentityCard::currentLoyalty().bonusEarnEnabled;
}

QString WidgetClient::pointsText() const {
    return ToolsMapper::roundPrice_optionalDot(
        static_cast<double>(IdentityCard::currentLoyalty().clientPointsTotal));
}

bool WidgetClient::isRecommendationsHeader() const {
    const Loyalty& loyalty = IdentityCard::currentLoyalty();
    return !loyalty.recommendations.isEmpty() && loyalty.promotions.isEmpty();
}

QString WidgetClient::lowerText() const {
    if (isRecommendationsHeader())
        return toUpperCaseIfDefault(AppTranslates::recommendationsTitle);
    return ext::toUpperCaseIfDefault(IdentityCard::currentLoyalty().clientGreetingMessage);
}

// The width plays no part. Without a client the card asks for no height; with a lower text it
// takes the tall form.
int WidgetClient::heightForWidth(int) const {
    if (!hasClient())
        return 0;
    const bool tall = !lowerText().isEmpty() || isRecommendationsHeader();
    return qRound(ext::h(tall ? 208 : 100));
}

// Depends only on the size, the context and the style. Parts that aren't wanted stay as empty
// rectangles, which refresh(), isInStep() and paintEvent() take as "not shown".
WidgetClient::Layout WidgetClient::layout() const {
    Layout result;
    const QRectF inner = QRectF(rect()).marginsRemoved(ext::allDynamic(20));
    const IdentityCardStyle& style = style_.get();
    const TextStyle& label = style.labelStyle;
    const TextStyle& value = style.valueStyle;
    const double labelHeight = lineHeight(label);
    const double valueHeight = lineHeight(value);
    const double columnHeight = ext::h(3) + labelHeight + ext::h(6) + valueHeight;
    const double side = avatarSide();
    const double rowHeight = std::max(side, columnHeight);
    const bool hasLower = !lowerText().isEmpty();
    // Alone in the card the row sits in its middle; above the lower text it starts at the top.
    const double rowTop =
        hasLower ? inner.top() : inner.top() + std::max(0.0, (inner.height() - rowHeight) / 2);

    // From here on `left` is the running edge: first the avatar's, then, past it, that of the
    // greeting and the name.
    double left = inner.left() + ext::w(5);
    result.avatar = QRectF(left, rowTop + (rowHeight - side) / 2, side, side);
    left += side + ext::w(20);
    double textRight = inner.right();

    if (isPointsShown()) {
        const double thickness = style.dividerThickness;
        // At least 100 wide, and wide enough for the balance when the row has room for it.
        const double natural = std::max(
            QFontMetricsF(label.toFont()).horizontalAdvance(toString(AppTranslates::pluralBonusZero)),
            QFontMetricsF(value.toFont()).horizontalAdvance(pointsText()));
        // Half the space beside the avatar, less the gaps and the divider, so that the name keeps
        // the other half. At scale one, with 600 left and a divider of 2, the room is 238: a
        // balance 310 wide gets 238, one of 150 gets 150, one of 40 gets the minimum of 100. The
        // minimum wins even when the room is smaller.
        const double room = std::max(0.0, (inner.right() - left) / 2 - 2 * ext::w(30) - thickness);
        const double width = std::max(ext::w(100), std::min(std::ceil(natural), room));
        const double columnLeft = inner.right() - width;
        result.pointsLabel = QRectF(columnLeft, rowTop + ext::h(3), width, labelHeight);
        result.points = QRectF(columnLeft, result.pointsLabel.bottom() + ext::h(6), width, valueHeight);
        const double dividerLeft = columnLeft - ext::w(30) - thickness;
        result.pointsDivider = QRectF(dividerLeft, rowTop, thickness, rowHeight);
        textRight = dividerLeft - ext::w(30);
    }
    // On a narrow card the points column may take everything; the name's width then stops at zero
    // instead of going negative.
    const double textWidth = std::max(0.0, textRight - left);
    result.greeting = QRectF(left, rowTop + ext::h(3), textWidth, labelHeight);
    result.name = QRectF(left, result.greeting.bottom() + ext::h(6), textWidth, valueHeight);

    if (hasLower) {
        // At scale one, a row 60 high starting at 20 puts the divider at 100; with a thickness of
        // 2 the lower text starts at 122 and takes what is left of the card.
        const double dividerTop = rowTop + rowHeight + ext::h(20);
        const double thickness = style.dividerThickness;
        result.lowerDivider = QRectF(inner.left(), dividerTop, inner.width(), thickness);
        const double lowerTop = result.lowerDivider.bottom() + ext::h(20);
        result.lower =
            QRectF(inner.left(), lowerTop, inner.width(), std::max(0.0, inner.bottom() - lowerTop));
    }
    return result;
}

// Must test just what refresh() sets. A condition that refresh() doesn't fulfil would make each
// paint ask for another refresh.
bool WidgetClient::isInStep() const {
    const bool shown = hasClient();
    const Layout parts = layout();
    auto placed = [](const QWidget* view, const QRectF& box, bool visible) {
        // isHidden() is the view's own flag, so a hidden parent doesn't count as a difference. The
        // place of a hidden view is ignored, as refresh() leaves it alone.
        return view->isHidden() != visible && (!visible || view->geometry() == box.toAlignedRect());
    };
    return placed(avatar_, parts.avatar, shown) &&
           (!shown || (avatar_->boxSize() == parts.avatar.size() && avatar_->isInStep())) &&
           placed(pointsDivider_, parts.pointsDivider, shown && !parts.pointsDivider.isEmpty()) &&
           placed(lowerDivider_, parts.lowerDivider, shown && !parts.lowerDivider.isEmpty());
}

void WidgetClient::refresh() {
    const bool shown = hasClient();
    const Layout parts = layout();
    auto place = [](QWidget* view, const QRectF& box, bool visible) {
        if (visible) {
            // Rounded outwards to whole pixels: a box from 25.4 to 75.4 becomes 25 to 76.
            // isInStep() has to round the same way.
            const QRect aligned = box.toAlignedRect();
            if (view->geometry() != aligned)
                view->setGeometry(aligned);
        }
        view->setVisible(visible);
    };
    avatar_->setBoxSize(parts.avatar.size());
    place(avatar_, parts.avatar, shown);
    if (shown)
        avatar_->refresh();
    place(pointsDivider_, parts.pointsDivider, shown && !parts.pointsDivider.isEmpty());
    place(lowerDivider_, parts.lowerDivider, shown && !parts.lowerDivider.isEmpty());
}

void WidgetClient::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void WidgetClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void WidgetClient::paintEvent(QPaintEvent*) {
    // The context or the design may have changed since the last layout without a change of size;
    // the child views catch up once this paint is done.
    if (!isInStep())
        IdentityCard::refreshAfterPaint(this, [this] { refresh(); });
    // Comes after the check above, so that the child views are also hidden once the client has
    // gone.
    if (!hasClient())
        return;
    const Layout parts = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const IdentityCardStyle& style = style_.get();
    IdentityCard::paintCard(painter, QRectF(rect()), style);

    const QColor& text = style.textColor;
    const QColor& label = style.labelColor;
    paintLine(painter, style.labelStyle, label, toString(AppTranslates::profileGreeting), parts.greeting,
              Qt::AlignLeft, QStringLiteral("WidgetClient greeting"));
    // The name may be long: it gives way with an ellipsis.
    painter.setFont(nameStyle().toFont());
    // Already cut by shownName(), so it is drawn directly and a shortened name isn't handed to
    // TextCutReport as paintLine would do.
    painter.setPen(text);
    painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    if (!parts.points.isEmpty()) {
        paintLine(painter, style.labelStyle, label, toString(AppTranslates::pluralBonusZero),
                  parts.pointsLabel, Qt::AlignHCenter, QStringLiteral("WidgetClient points label"));
        // A balance too long for its column is made smaller, down to the reading floor, before it
        // is cut.
        paintLine(painter, pointsStyle(), text, pointsText(), parts.points, Qt::AlignHCenter,
                  QStringLiteral("WidgetClient points"));
    }
    // Also skipped when the card is too short to leave any height below the divider.
    if (!parts.lower.isEmpty())
        IdentityCard::paintFitted(painter, {{style.valueStyle, {{lowerText(), text}}}}, 0, parts.lower,
                                  QStringLiteral("WidgetClient greeting message"));
}
