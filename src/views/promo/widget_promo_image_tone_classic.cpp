#include "views/promo/widget_promo_image_tone_classic.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QLinearGradient>
#include <QPainter>

PromoImageToneStyle PromoImageToneStyle::current() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    // The name is light in both themes, and in the light theme the card's ground is white: above
    // a wide picture the even veil alone left the name white on grey, hence the deeper veil behind
    // the name.
    const bool light = isLight();
    return {light ? classic.colorBasicF8F8F8 : classic.colorPlain000000,
            light ? classic.colorBasicF8F8F8 : classic.colorBasic080808, 0.6};
}

WidgetPromoImageToneClassic::WidgetPromoImageToneClassic(QWidget* parent)
    : QWidget(parent)
    , style_(PromoImageToneStyle::current()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor WidgetPromoImageToneClassic::baseColor() {
    return PromoImageToneStyle::current().baseColor;
}

QColor WidgetPromoImageToneClassic::gradientColor() {
    return PromoImageToneStyle::current().gradientColor;
}

void WidgetPromoImageToneClassic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor base = style_.baseColor;
    base.setAlphaF(0.3f);
    painter.fillRect(rect(), base);
    QColor bottom = style_.gradientColor;
    bottom.setAlphaF(0.6f);
    QColor top = style_.gradientColor;
    top.setAlphaF(0);
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    painter.fillRect(rect(), gradient);
    // The name stands in the upper half.
    QColor nameTop = style_.baseColor;
    nameTop.setAlphaF(float(style_.nameVeil));
    QColor nameBottom = style_.baseColor;
    nameBottom.setAlphaF(0);
    QLinearGradient veil(0, 0, 0, height() * 0.6);
    veil.setColorAt(0, nameTop);
    veil.setColorAt(0.7, nameTop);
    veil.setColorAt(1, nameBottom);
    painter.fillRect(QRect(0, 0, width(), int(height() * 0.6) + 1), veil);
}
