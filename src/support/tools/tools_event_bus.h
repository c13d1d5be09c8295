#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class ToolsEventBus;

class EventBusSubscriberBase : public std::enable_shared_from_this<EventBusSubscriberBase> {
public:
    virtual ~EventBusSubscriberBase() = default;
    virtual std::type_index eventType() const = 0;
    virtual void deliver(const void* event) = 0;
    // Does nothing once the bus is gone.
    void unsubscribe();

protected:
    explicit EventBusSubscriberBase(ToolsEventBus* bus);

private:
    // The registry owns the bus through a shared pointer; a bus on the stack (tests) has none.
    std::weak_ptr<ToolsEventBus> owner_;
    ToolsEventBus* bus_;
    bool shared_;
};

// Handle returned by subscribe; its owner keeps it and unsubscribes when it ends.
template <typename T> class EventBusSubscriber : public EventBusSubscriberBase {
public:
    EventBusSubscriber(ToolsEventBus* bus, std::function<void(const T&)> callback)
        : EventBusSubscriberBase(bus)
        , callback_(std::move(callback)) {}
    std::type_index eventType() const override { return std::type_index(typeid(T)); }
    void deliver(const void* event) override { callback_(*static_cast<const T*>(event)); }

private:
    std::function<void(const T&)> callback_;
};

// In-process publish/subscribe keyed by the exact type of the event: a subscriber of a base type
// does not receive events of derived types. Delivery is synchronous, in subscription order.
class ToolsEventBus : public std::enable_shared_from_this<ToolsEventBus> {
public:
    template <typename T>
    std::shared_ptr<EventBusSubscriber<T>> subscribe(std::function<void(const T&)> callback) {
        auto subscriber = std::make_shared<EventBusSubscriber<T>>(this, std::move(callback));
        subscribers_.push_back(subscriber);
        return subscriber;
    }

    template <typename T> void post(const T& event) { deliver(std::type_index(typeid(event)), &event); }

    void unsubscribe(const std::shared_ptr<EventBusSubscriberBase>& subscriber);
    void unsubscribe(const EventBusSubscriberBase* subscriber);
    size_t subscriberCount() const { return subscribers_.size(); }

private:
    void deliver(std::type_index type, const void* event);

    std::vector<std::shared_ptr<EventBusSubscriberBase>> subscribers_;
};
