#include "views/promo/widget_promo_bar.h"

#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

#include <QPainter>

void WidgetPromoBar::paintEvent(QPaintEvent*) {
    auto contexts = di<ServiceAppContext>();
    const AppContext* context = contexts->context();
    QStringList names;
    for (const Promotion& promotion : contexts->getPromotions())
        names << promotion.name;
    if (context && context->order)
        for (const Recommendation& recommendation : context->order->loyalty.recommendations)
            names << recommendation.name;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(ext::w(20), 0, ext::w(20), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, ext::w(16), ext::w(16));

    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(ext::f(20))));
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    const QFontMetricsF metrics(font);
    const QRectF inner = card.marginsRemoved(ext::allDynamic(20));
    double y = inner.top();
    for (const QString& name : names) {
        if (y + metrics.height() > inner.bottom())
            break;
        painter.drawText(QPointF(inner.left(), y + metrics.ascent()),
                         metrics.elidedText(name, Qt::ElideRight, inner.width()));
        y += metrics.height() * 1.4;
    }
}
