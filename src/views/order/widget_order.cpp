#include "views/order/widget_order.h"

#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/app/service_registry.h"

#include <QPainter>

void WidgetOrder::setShowServiceButtons(bool show) {
    showServiceButtons_ = show;
    update();
}

void WidgetOrder::paintEvent(QPaintEvent*) {
    const AppContext* context = di<ServiceAppContext>()->context();
    const Order order = context && context->order ? *context->order : Order{};
    const auto mapper = di<ToolsMapperDecimal>();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QRectF inner = QRectF(rect()).marginsRemoved(ext::allDynamic(24));

    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(ext::f(30))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    QFontMetricsF metrics(font);
    const QString title = ext::toUpperCaseIfDefault(
        order.number ? QStringLiteral("Заказ № %1").arg(*order.number) : QStringLiteral("Заказ"));
    painter.drawText(QPointF(inner.left(), inner.top() + metrics.ascent()), title);
    if (showServiceButtons_)
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), metrics.height()), Qt::AlignRight,
                         QStringLiteral("⚙"));
    double y = inner.top() + metrics.height() * 1.6;

    font.setPixelSize(qMax(1, qRound(ext::f(20))));
    font.setBold(false);
    painter.setFont(font);
    metrics = QFontMetricsF(font);
    const double summaryTop = inner.bottom() - metrics.height() * 1.6;
    for (const OrderItem& item : order.orderItems) {
        if (y + metrics.height() > summaryTop)
            break;
        Decimal amount = item.primary.getTotalPrice() + getTotalPrice(item.modifiers);
        QString name = item.primary.name;
        if (item.hasSecondary()) {
            amount = amount + item.secondary->getTotalPrice();
            name += " / " + item.secondary->name;
        }
        const QString price = mapper->roundPrice_optionalDot(amount) + QStringLiteral(" ₽");
        const double priceWidth = metrics.horizontalAdvance(price);
        painter.drawText(QPointF(inner.left(), y + metrics.ascent()),
                         metrics.elidedText(name, Qt::ElideRight, inner.width() - priceWidth - ext::w(16)));
        painter.drawText(QPointF(inner.right() - priceWidth, y + metrics.ascent()), price);
        y += metrics.height() * 1.4;
    }

    font.setBold(true);
    font.setPixelSize(qMax(1, qRound(ext::f(26))));
    painter.setFont(font);
    metrics = QFontMetricsF(font);
    const Decimal due = mapper->roundByRule(order.getTotalPrice() - order.discountAmount,
                                            context ? context->roundingRule : RoundingRule::down);
    const QString total = mapper->roundPrice_optionalDot(due) + QStringLiteral(" ₽");
    painter.drawText(QPointF(inner.left(), inner.bottom() - metrics.descent()),
                     ext::toUpperCaseIfDefault("Итого"));
    painter.drawText(
        QPointF(inner.right() - metrics.horizontalAdvance(total), inner.bottom() - metrics.descent()), total);
}
