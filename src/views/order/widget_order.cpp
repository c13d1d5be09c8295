#include "views/order/widget_order.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_app_context.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/app/service_registry.h"
#include "views/order/order_view_state.h"
#include "views/order/widget_order_summary.h"

#include <QLayout>
#include <QPainter>

namespace {

QColor panelColor() {
    return configSwitch(
        [](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
        [](const DesignConfigClassic& c) { return c.colorBasic080808; },
        [](const DesignConfigModern& c) { return isLight() ? c.colorBasic202020 : c.colorBasicF0F0F0; });
}

QColor panelTextColor() {
    return configSwitch(
        [](const DesignConfigBasic& c) { return c.color101010; },
        [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
        [](const DesignConfigModern& c) { return isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020; });
}

} // namespace

WidgetOrder::WidgetOrder(QWidget* parent)
    : QWidget(parent)
    , summary_(new WidgetOrderSummary(this)) {
    refresh();
}

void WidgetOrder::setShowServiceButtons(bool show) {
    showServiceButtons_ = show;
    update();
}

void WidgetOrder::refresh() {
    shownState_ = orderViewStateKey();
    const AppContext* context = di<ServiceAppContext>()->context();
    summary_->setOrder(context && context->order ? *context->order : Order{},
                       context ? context->roundingRule : RoundingRule::down);
    const QRectF inner = innerRect();
    const int height = summary_->sizeHint().height();
    summary_->setGeometry(QRectF(inner.left(), inner.bottom() - height, inner.width(), height).toRect());
    summary_->layout()->activate();
    update();
}

void WidgetOrder::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void WidgetOrder::resizeEvent(QResizeEvent* event) {
    refresh();
    QWidget::resizeEvent(event);
}

QRectF WidgetOrder::innerRect() const {
    return QRectF(rect()).marginsRemoved(ext::allDynamic(24));
}

void WidgetOrder::paintEvent(QPaintEvent*) {
    if (orderViewStateKey() != shownState_)
        refresh();
    const AppContext* context = di<ServiceAppContext>()->context();
    const Order order = context && context->order ? *context->order : Order{};

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), panelColor());
    const QRectF inner = innerRect();

    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(ext::f(30))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(panelTextColor());
    QFontMetricsF metrics(font);
    const QString title = ext::toUpperCaseIfDefault(
        order.number ? QStringLiteral("Заказ № %1").arg(*order.number) : QStringLiteral("Заказ"));
    painter.drawText(QPointF(inner.left(), inner.top() + metrics.ascent()), title);
    if (showServiceButtons_)
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), metrics.height()), Qt::AlignRight,
                         QStringLiteral("⚙"));
    double y = inner.top() + metrics.height() * 1.6;

    // The positions stand in for the list view; they stop above the summary.
    font.setPixelSize(qMax(1, qRound(ext::f(20))));
    font.setBold(false);
    painter.setFont(font);
    metrics = QFontMetricsF(font);
    const double listBottom = summary_->geometry().top() - ext::h(16);
    for (const OrderItem& item : order.orderItems) {
        if (y + metrics.height() > listBottom)
            break;
        Decimal amount = item.primary.getTotalPrice() + getTotalPrice(item.modifiers);
        QString name = item.primary.name;
        if (item.hasSecondary()) {
            amount = amount + item.secondary->getTotalPrice();
            name += " / " + item.secondary->name;
        }
        const QString price = ToolsMapperDecimal::roundPrice_optionalDot(amount) + QStringLiteral(" ₽");
        const double priceWidth = metrics.horizontalAdvance(price);
        painter.drawText(QPointF(inner.left(), y + metrics.ascent()),
                         metrics.elidedText(name, Qt::ElideRight, inner.width() - priceWidth - ext::w(16)));
        painter.drawText(QPointF(inner.right() - priceWidth, y + metrics.ascent()), price);
        y += metrics.height() * 1.4;
    }
}
