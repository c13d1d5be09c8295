#include "views/promo/widget_promo_image_tone_classic.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QLinearGradient>
#include <QPainter>

WidgetPromoImageToneClassic::WidgetPromoImageToneClassic(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor WidgetPromoImageToneClassic::baseColor() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    return isLight() ? classic.colorBasicF8F8F8 : classic.colorPlain000000;
}

QColor WidgetPromoImageToneClassic::gradientColor() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    return isLight() ? classic.colorBasicF8F8F8 : classic.colorBasic080808;
}

void WidgetPromoImageToneClassic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor base = baseColor();
    base.setAlphaF(0.3f);
    painter.fillRect(rect(), base);
    QColor bottom = gradientColor();
    bottom.setAlphaF(0.6f);
    QColor top = gradientColor();
    top.setAlphaF(0);
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    painter.fillRect(rect(), gradient);
}
