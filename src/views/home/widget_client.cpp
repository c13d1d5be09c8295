#include "views/home/widget_client.h"

#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

void WidgetClient::paintEvent(QPaintEvent*) {
    const AppContext* context = di<ServiceAppContext>()->context();
    if (!context || !context->order || !context->order->client)
        return;
    const Order& order = *context->order;
    paintCard(QStringLiteral("Здравствуйте, %1!").arg(order.client->name),
              QStringLiteral("Баллов на счёте: %1").arg(order.loyalty.clientPointsAvailable));
}
