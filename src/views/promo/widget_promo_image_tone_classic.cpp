/*
 * Tints a promotion picture in steps, each drawn over the one before: an even wash, a gradient
 * rising from the bottom and, when a name veil is set, a band from the top edge. The colours are
 * read from the design once, at construction, so painting works from the stored copy. Setting the
 * veil stores its opacity and reach and asks for a repaint only when one of them changed.
 */
#include "views/promo/widget_promo_image_tone_classic.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

PromoImageToneStyle PromoImageToneStyle::current() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    const bool light = isLight();
    return {light ? classic.colorBasicF8F8F8 : classic.colorPlain000000,
            light ? classic.colorBasicF8F8F8 : classic.colorBasic080808};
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

void WidgetPromoImageToneClassic::paintLayers(QPainter& painter, const QRect& rect,
                                              const PromoImageToneStyle& style) {
    QColor base = style.baseColor;
    base.setAlphaF(0.3f);
    painter.fillRect(rect, base);
    QColor bottom = style.gradientColor;
    bottom.setAlphaF(0.6f);
    QColor top = style.gradientColor;
    top.setAlphaF(0);
    // QRect's bottom() is the last row inside the rectangle, so one is added to start the gradient
    // at the true lower edge.
    QLinearGradient gradient(0, rect.bottom() + 1, 0, rect.top());
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    painter.fillRect(rect, gradient);
}

void WidgetPromoImageToneClassic::setNameVeil(double opacity, double nameBottom) {
    if (opacity == nameVeil_ && nameBottom == nameBottom_)
        return;
    nameVeil_ = opacity;
    nameBottom_ = nameBottom;
    update();
}

void WidgetPromoImageToneClassic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLayers(painter, rect(), style_);
    if (nameVeil_ <= 0 || height() <= 0)
        return;
    // Even down to the name's last line, then fading out over a tenth of the card.
    const double fade = height() * 0.1;
    // On a card 200 high with the name ending at 150, the fade is 20 and the veil ends at 170.
    // With the name ending at 190, it is cut at the card's own 200.
    const double end = std::min(double(height()), nameBottom_ + fade);
    QColor held = style_.baseColor;
    held.setAlphaF(float(nameVeil_));
    QColor gone = held;
    gone.setAlphaF(0);
    QLinearGradient veil(0, 0, 0, end);
    veil.setColorAt(0, held);
    veil.setColorAt(std::clamp(nameBottom_ / std::max(1.0, end), 0.0, 1.0), held);
    veil.setColorAt(1, gone);
    painter.fillRect(QRectF(0, 0, width(), end), veil);
}
