#include "views/order/widget_order_loyalty.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/widget_animated_counter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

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

WidgetOrderLoyaltyStyle WidgetOrderLoyaltyStyle::current() {
    using Tile = WidgetOrderLoyaltyStyle::Tile;
    WidgetOrderLoyaltyStyle style;
    // The tiles' texts keep the preset's colours (the bonus tile's active text is the designed
    // one); each ground is a palette colour those texts read on in the theme in force.
    style.active = configSwitch(
        // The dark palette's yellow is too light for its light text: the tile takes the second
        // brand colour there.
        [](const DesignConfigBasic& c) {
            return Tile{isDark() ? c.colorGeneral008D42 : c.colorSecondaryFEC001, c.color101010};
        },
        [](const DesignConfigClassic& c) {
            return Tile{c.colorHintFFF1DC, c.colorDark808080};
        },
        // The dark palette turns the maroon orange like the text: the tile takes its general
        // maroon there.
        [](const DesignConfigModern& c) {
            return Tile{isDark() ? c.colorGeneralFF6060 : c.colorDark583030, c.colorSecondaryFFDC60};
        });
    style.bonusActive = style.active;
    const char* activeKey = configSwitch([](const DesignConfigBasic&) { return "basic_3"; },
                                         [](const DesignConfigClassic&) { return "dark_1"; },
                                         [](const DesignConfigModern&) { return "secondary"; });
    const char* bonusKey = activeKey;
    if (const auto secondaryText = di<ServiceZorvanDesign>()->designConfig().buttonSecondaryTextColor) {
        style.bonusActive.text = *secondaryText;
        bonusKey = "button_secondary_text_color";
    }
    style.inactive = configSwitch(
        // The muted grey needs a light ground: the dark palette's light grey.
        [](const DesignConfigBasic& c) {
            return Tile{isDark() ? c.colorLight202020 : c.colorBasicF8F8F8, c.colorDark606060};
        },
        // The grey needs a dark ground: the light palette's dark grey.
        [](const DesignConfigClassic& c) {
            return Tile{isLight() ? c.colorBasicD8D8D8 : c.colorSuperDark303030, c.colorDark808080};
        },
        // The panel stays dark in both themes, and so does the tile.
        [](const DesignConfigModern& c) {
            return Tile{isLight() ? c.colorPlain000000 : c.colorBasicF0F0F0, c.colorBasicD0D0D0};
        });
    style.labelFont = sharedStyleSmall14().toFont();
    // A text that still cannot be read on its tile (a brand's colours) is mended there.
    const auto legible = [&](Tile& tile, const char* key) {
        tile.text = TextLegibility::on(tile.background, tile.text, style.labelFont.pixelSize(), key);
    };
    legible(style.active, activeKey);
    legible(style.bonusActive, bonusKey);
    legible(style.inactive, isModern() ? "basic_2" : "dark_1");
    // The medium style, half as large again.
    style.numberStyle = sharedStyleMedium20().withSize(ext::f(30));
    return style;
}

WidgetOrderLoyalty::WidgetOrderLoyalty(QWidget* parent)
    : QWidget(parent)
    , bonusCounter_(new WidgetAnimatedCounter(
          WidgetAnimatedCounter::numberFormatter({}, 0, QStringLiteral(" "), {}), 2000, this)) {
    bonusCounter_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    bonusCounter_->hide();
    style_ = WidgetOrderLoyaltyStyle::current();
}

const WidgetOrderLoyaltyStyle::Tile& WidgetOrderLoyalty::tile(bool active, bool bonusTile) const {
    if (!active)
        return style_.inactive;
    return bonusTile ? style_.bonusActive : style_.active;
}

void WidgetOrderLoyalty::setOrder(const Order& order) {
    style_ = WidgetOrderLoyaltyStyle::current();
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
    return tile(promotionsActive_, false).text;
}

QColor WidgetOrderLoyalty::bonusTextColor() const {
    return tile(bonusActive_, true).text;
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
    const TextStyle style = fitted(style_.numberStyle, finalText, content.width());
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
    const QFont& label = style_.labelFont;

    auto drawTile = [&](const QRectF& box, bool active, bool bonusTile, const QString& text) {
        const WidgetOrderLoyaltyStyle::Tile& colors = tile(active, bonusTile);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        painter.fillPath(shape, colors.background);
        const QRectF content = tileContent(box);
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
    const QFont number = fitted(style_.numberStyle, promotionsText(), content.width()).toFont();
    painter.setFont(number);
    TextCutReport::check(QStringLiteral("WidgetOrderLoyalty promotions"), promotionsText(),
                         QFontMetricsF(number), content.width());
    painter.setPen(promotionsTextColor());
    painter.drawText(content, Qt::AlignRight | Qt::AlignBottom, promotionsText());
    if (bonusShown_)
        drawTile(bonusTileRect(), bonusActive_, true, bonusLabel_);
}
