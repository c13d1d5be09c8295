#include "views/order/widget_order_loyalty.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/widget_animated_counter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

struct TileColors {
    QColor background;
    QColor text;
};

// The brand's "button_secondary_text_color" colours the bonus tile only.
TileColors activeColors(bool bonusTile) {
    const auto secondaryText = di<ServiceZorvanDesign>()->designConfig().buttonSecondaryTextColor;
    TileColors colors = configSwitch(
        [](const DesignConfigBasic& c) {
            return TileColors{c.colorSecondaryFEC001, c.color101010};
        },
        [](const DesignConfigClassic& c) {
            return TileColors{c.colorHintFFF1DC, c.colorDark808080};
        },
        // The dark palette turns the maroon ground orange like its text: the tile goes light there.
        [](const DesignConfigModern& c) {
            return TileColors{isLight() ? c.colorDark583030 : c.colorBasic202020, c.colorSecondaryFFDC60};
        });
    if (bonusTile && secondaryText)
        colors.text = *secondaryText;
    return colors;
}

TileColors inactiveColors() {
    return configSwitch(
        [](const DesignConfigBasic& c) {
            return TileColors{c.colorBasicF8F8F8, c.colorDark606060};
        },
        [](const DesignConfigClassic& c) {
            return TileColors{c.colorSuperDark303030, c.colorDark808080};
        },
        // The panel stays dark in both themes; the dark palette's plain colour is white.
        [](const DesignConfigModern& c) {
            return TileColors{isLight() ? c.colorPlain000000 : c.colorBasicF0F0F0.lighter(160),
                              c.colorBasicD0D0D0};
        });
}

TextStyle labelStyle() {
    return sharedStyleSmall14();
}

// The tile's number: the medium style, half as large again.
TextStyle numberStyle() {
    return sharedStyleMedium20().withSize(ext::f(30));
}

// The style made smaller, when needed, so that the whole number fits the tile: a count is never
// cut.
TextStyle fitted(const TextStyle& style, const QString& text, double width) {
    const double size = style.size.value_or(ext::f(30));
    const double needed = QFontMetricsF(style.toFont()).horizontalAdvance(text);
    if (needed <= width || needed <= 0)
        return style;
    return style.withSize(qMax(6.0, std::floor(size * width / needed)));
}

// Padded 15 units, 10 on top and none below.
QRectF tileContent(const QRectF& tile) {
    return tile.adjusted(ext::w(15), ext::h(10), -ext::w(15), 0);
}

} // namespace

WidgetOrderLoyalty::WidgetOrderLoyalty(QWidget* parent)
    : QWidget(parent)
    , bonusCounter_(new WidgetAnimatedCounter(
          WidgetAnimatedCounter::numberFormatter({}, 0, QStringLiteral(" "), {}), 2000, this)) {
    bonusCounter_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    bonusCounter_->hide();
}

void WidgetOrderLoyalty::setOrder(const Order& order) {
    const Loyalty& loyalty = order.loyalty;
    promotionsApplied_ = loyalty.promotionsApplied;
    promotionsActive_ = loyalty.promotionsApplied > 0;
    bonusShown_ = loyalty.bonusEarnEnabled;
    bonusActive_ = loyalty.orderPointsEarned > 0;
    promotionsLabel_ = toString(AppTranslates::orderPromotions);
    bonusLabel_ = order.client ? toString(AppTranslates::orderFutureBonuses)
                               : toString(AppTranslates::orderFutureBonusesAnonym);

    pointsEarned_ = loyalty.orderPointsEarned;
    const QString prefix = pointsEarned_ >= 1 ? QStringLiteral("+ ") : QString();
    bonusCounter_->setFormatter(WidgetAnimatedCounter::numberFormatter(prefix, 0, QStringLiteral(" "), {}));
    bonusCounter_->setValue(static_cast<double>(pointsEarned_));
    bonusCounter_->setVisible(bonusShown_);
    placeCounter();
    update();
}

QString WidgetOrderLoyalty::promotionsText() const {
    return QString::number(promotionsApplied_);
}

QString WidgetOrderLoyalty::bonusText() const {
    return bonusCounter_->text();
}

QColor WidgetOrderLoyalty::promotionsTextColor() const {
    return promotionsActive_ ? activeColors(false).text : inactiveColors().text;
}

QColor WidgetOrderLoyalty::bonusTextColor() const {
    return bonusActive_ ? activeColors(true).text : inactiveColors().text;
}

int WidgetOrderLoyalty::tileHeight() const {
    return qRound(ext::h(90));
}

QSize WidgetOrderLoyalty::sizeHint() const {
    return {width(), tileHeight()};
}

QRectF WidgetOrderLoyalty::promotionsTileRect() const {
    const double gap = ext::w(10);
    const double tileWidth = bonusShown_ ? (width() - gap) / 2 : width();
    return {0, 0, tileWidth, double(tileHeight())};
}

QRectF WidgetOrderLoyalty::bonusTileRect() const {
    if (!bonusShown_)
        return {};
    const QRectF first = promotionsTileRect();
    return {first.right() + ext::w(10), 0, first.width(), first.height()};
}

void WidgetOrderLoyalty::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCounter();
}

void WidgetOrderLoyalty::placeCounter() {
    if (!bonusShown_)
        return;
    const QRectF content = tileContent(bonusTileRect());
    // Sized for the number it counts to, so the count never outgrows the tile.
    const QString prefix = pointsEarned_ >= 1 ? QStringLiteral("+ ") : QString();
    const QString finalText = WidgetAnimatedCounter::numberFormatter(prefix, 0, QStringLiteral(" "),
                                                                     {})(static_cast<double>(pointsEarned_));
    const TextStyle style = fitted(numberStyle(), finalText, content.width());
    if (width() > 0)
        TextCutReport::check(QStringLiteral("WidgetOrderLoyalty bonus"), finalText,
                             QFontMetricsF(style.toFont()), content.width());
    bonusCounter_->setTextStyle(style.withColor(bonusTextColor()));
    const int height = bonusCounter_->sizeHint().height();
    bonusCounter_->setGeometry(
        QRectF(content.left(), content.bottom() - height, content.width(), height).toAlignedRect());
}

void WidgetOrderLoyalty::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont label = labelStyle().toFont();

    auto drawTile = [&](const QRectF& tile, bool active, bool bonusTile, const QString& text) {
        const TileColors colors = active ? activeColors(bonusTile) : inactiveColors();
        QPainterPath shape;
        shape.addRoundedRect(tile, 10, 10);
        painter.fillPath(shape, colors.background);
        const QRectF content = tileContent(tile);
        const QString upper = ext::toUpperCaseIfDefault(text);
        painter.setPen(colors.text);
        painter.setFont(label);
        // A label wraps; a brand text too long for the tile is clipped by it.
        painter.drawText(content, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, upper);
        return colors;
    };

    const QRectF promotions = promotionsTileRect();
    drawTile(promotions, promotionsActive_, false, promotionsLabel_);
    const QRectF content = tileContent(promotions);
    const QFont number = fitted(numberStyle(), promotionsText(), content.width()).toFont();
    painter.setFont(number);
    TextCutReport::check(QStringLiteral("WidgetOrderLoyalty promotions"), promotionsText(),
                         QFontMetricsF(number), content.width());
    painter.setPen(promotionsTextColor());
    painter.drawText(content, Qt::AlignRight | Qt::AlignBottom, promotionsText());
    if (bonusShown_)
        drawTile(bonusTileRect(), bonusActive_, true, bonusLabel_);
}
