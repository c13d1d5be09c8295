#include "views/order/widget_order_loyalty.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/widget_animated_counter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct TileColors {
    QColor background;
    QColor text;
};

TileColors activeColors() {
    const auto secondaryText = di<ServiceZorvanDesign>()->designConfig().buttonSecondaryTextColor;
    TileColors colors = configSwitch(
        [](const DesignConfigBasic& c) {
            return TileColors{c.colorSecondaryFEC001, c.color101010};
        },
        [](const DesignConfigClassic& c) {
            return TileColors{c.colorHintFFF1DC, c.colorDark808080};
        },
        [](const DesignConfigModern& c) {
            return TileColors{c.colorDark583030, c.colorSecondaryFFDC60};
        });
    if (secondaryText)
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
        [](const DesignConfigModern& c) {
            return TileColors{c.colorPlain000000, c.colorBasicD0D0D0};
        });
}

TextStyle labelStyle() {
    return textSwitch([](const DesignConfigBasic& c) { return c.styleSmall14; },
                      [](const DesignConfigClassic& c) { return c.styleSmall14; },
                      [](const DesignConfigModern& c) { return c.styleSmall14; });
}

// The tile's number: the medium style, half as large again.
TextStyle numberStyle() {
    return textSwitch([](const DesignConfigBasic& c) { return c.styleMedium20.withSize(30); },
                      [](const DesignConfigClassic& c) { return c.styleMedium20.withSize(30); },
                      [](const DesignConfigModern& c) { return c.styleMedium20.withSize(30); });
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

    const QString prefix = loyalty.orderPointsEarned >= 1 ? QStringLiteral("+ ") : QString();
    bonusCounter_->setFormatter(WidgetAnimatedCounter::numberFormatter(prefix, 0, QStringLiteral(" "), {}));
    bonusCounter_->setTextStyle(numberStyle().withColor(bonusTextColor()));
    bonusCounter_->setValue(static_cast<double>(loyalty.orderPointsEarned));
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

QColor WidgetOrderLoyalty::bonusTextColor() const {
    return bonusActive_ ? activeColors().text : inactiveColors().text;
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
    const int height = bonusCounter_->sizeHint().height();
    bonusCounter_->setGeometry(
        QRectF(content.left(), content.bottom() - height, content.width(), height).toAlignedRect());
}

void WidgetOrderLoyalty::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont label = labelStyle().toFont();
    const QFont number = numberStyle().toFont();

    auto drawTile = [&](const QRectF& tile, bool active, const QString& text) {
        const TileColors colors = active ? activeColors() : inactiveColors();
        QPainterPath shape;
        shape.addRoundedRect(tile, 10, 10);
        painter.fillPath(shape, colors.background);
        const QRectF content = tileContent(tile);
        const QString upper = ext::toUpperCaseIfDefault(text);
        painter.setPen(colors.text);
        painter.setFont(label);
        // Labels may take two lines; a longer brand text is cut with an ellipsis.
        painter.drawText(content, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, upper);
        return colors;
    };

    const QRectF promotions = promotionsTileRect();
    const TileColors colors = drawTile(promotions, promotionsActive_, promotionsLabel_);
    painter.setFont(number);
    const QRectF content = tileContent(promotions);
    TextCutReport::check(QStringLiteral("WidgetOrderLoyalty promotions"), promotionsText(),
                         QFontMetricsF(number), content.width());
    painter.setPen(colors.text);
    painter.drawText(content, Qt::AlignRight | Qt::AlignBottom, promotionsText());
    if (bonusShown_)
        drawTile(bonusTileRect(), bonusActive_, bonusLabel_);
}
