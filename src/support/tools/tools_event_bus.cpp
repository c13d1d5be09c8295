/*
 * Keeps subscribers in one list and hands each posted event to those whose type matches. A
 * subscriber can also remove itself, through a weak pointer if the bus is shared and a raw one
 * otherwise.
 */
#include "support/tools/tools_event_bus.h"

#include <algorithm>

EventBusSubscriberBase::EventBusSubscriberBase(ToolsEventBus* bus)
    : owner_(bus->weak_from_this())
    , bus_(bus)
    , shared_(!owner_.expired()) {}

void EventBusSubscriberBase::unsubscribe() {
    if (!shared_) {
        bus_->unsubscribe(this);
        return;
    }
    if (auto bus = owner_.lock())
        bus->unsubscribe(this);
}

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
