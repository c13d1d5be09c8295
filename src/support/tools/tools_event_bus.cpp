#include "support/tools/tools_event_bus.h"

#include <algorithm>

void EventBusSubscriberBase::unsubscribe() { bus_->unsubscribe(this); }

void ToolsEventBus::unsubscribe(const std::shared_ptr<EventBusSubscriberBase>& subscriber) {
    unsubscribe(subscriber.get());
}

void ToolsEventBus::unsubscribe(const EventBusSubscriberBase* subscriber) {
    std::erase_if(subscribers_, [subscriber](const auto& item) { return item.get() == subscriber; });
}

void ToolsEventBus::deliver(std::type_index type, const void* event) {
    // A copy: subscribers added during delivery wait for the next event, removed ones may still
    // receive this one.
    const auto snapshot = subscribers_;
    for (const auto& subscriber : snapshot) {
        if (subscriber->eventType() == type)
            subscriber->deliver(event);
    }
}
