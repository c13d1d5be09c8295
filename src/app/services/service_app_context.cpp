/*
 * Stores the order context and filters its image lists on each read against the URLs that failed,
 * so a newly recorded failure takes effect on the next call without touching the context.
 */
#include "app/services/service_app_context.h"

#include "app/models/events.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_event_bus.h"

void ServiceAppContext::setContext(AppContext context) {
    context_ = std::move(context);
    ++revision_;
    // Posted last, so a listener that reads the context or the revision finds the new ones.
    di<ToolsEventBus>()->post(EventAppContextChanged{});
}

QList<Promotion> ServiceAppContext::getPromotions() const {
    QList<Promotion> result;
    if (!context_ || !context_->order)
        return result;
    for (const Promotion& promotion : context_->order->loyalty.promotions) {
        if (!failedImageUrls_.contains(promotion.imageUrl))
            result.append(promotion);
    }
    return result;
}

QStringList ServiceAppContext::getGreetingPromoImages() const {
    QStringList result;
    if (!context_)
        return result;
    for (const QString& url : context_->greetingPromoImages) {
        if (!failedImageUrls_.contains(url))
            result.append(url);
    }
    return result;
}

void ServiceAppContext::addFailedImageUrl(const QString& url) {
    if (!failedImageUrls_.contains(url))
        failedImageUrls_.append(url);
}
