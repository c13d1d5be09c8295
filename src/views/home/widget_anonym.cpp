#include "views/home/widget_anonym.h"

#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

void WidgetAnonym::paintEvent(QPaintEvent*) {
    const AppContext* context = di<ServiceAppContext>()->context();
    const Loyalty loyalty = context && context->order ? context->order->loyalty : Loyalty{};
    paintCard(loyalty.anonymousGreetingText.isEmpty() ? QStringLiteral("Добро пожаловать!")
                                                      : loyalty.anonymousGreetingText,
              loyalty.anonymousLoyaltyText);
}
