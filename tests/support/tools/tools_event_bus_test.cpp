/*
 * Checks an event bus that routes each posted event by its run-time type to the callbacks
 * subscribed for exactly that type. The fixture gives every test a fresh bus and a list of
 * strings; callbacks append a tag to the list, so comparing the whole list shows both who was
 * called and in what order. Clearing the list between steps limits an expectation to the posts
 * made since then.
 */
#include "support/tools/tools_event_bus.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
struct EventBase {
    // The virtual destructor makes the type polymorphic, so a base reference can reveal the
    // derived type at run time; without it the post through asBase could not be told from a plain
    // EventBase.
    virtual ~EventBase() = default;
};
struct EventDerived : EventBase {};
struct EventOther {
    int value = 0;
};

class ToolsEventBusTest : public ::testing::Test {
protected:
    ToolsEventBus bus;
    std::vector<std::string> calls;
};
} // namespace

TEST_F(ToolsEventBusTest, DeliversOnlyToTheExactTypeInSubscriptionOrder) {
    auto base = bus.subscribe<EventBase>([&](const EventBase&) { calls.push_back("base"); });
    auto derived = bus.subscribe<EventDerived>([&](const EventDerived&) { calls.push_back("derived"); });
    auto other1 = bus.subscribe<EventOther>(
        [&](const EventOther& e) { calls.push_back("o1:" + std::to_string(e.value)); });
    auto other2 = bus.subscribe<EventOther>(
        [&](const EventOther& e) { calls.push_back("o2:" + std::to_string(e.value)); });

    bus.post(EventDerived{});
    EXPECT_EQ(calls, (std::vector<std::string>{"derived"}));

    // Posted through a base reference, the run-time type still decides.
    calls.clear();
    // Binding the temporary to a const reference extends its life to the end of the test, so a
    // whole EventDerived is still there when it is posted.
    const EventBase& asBase = EventDerived{};
    bus.post(asBase);
    EXPECT_EQ(calls, (std::vector<std::string>{"derived"}));

    calls.clear();
    bus.post(EventBase{});
    bus.post(EventOther{7});
    EXPECT_EQ(calls, (std::vector<std::string>{"base", "o1:7", "o2:7"}));

    calls.clear();
    other1->unsubscribe();
    bus.unsubscribe(other1); // a second removal does nothing
    bus.post(EventOther{8});
    EXPECT_EQ(calls, (std::vector<std::string>{"o2:8"}));
}

TEST_F(ToolsEventBusTest, ChangesDuringDeliveryApplyFromTheNextEvent) {
    std::shared_ptr<EventBusSubscriber<EventOther>> self;
    std::shared_ptr<EventBusSubscriber<EventOther>> added;
    // self is captured by reference because it is assigned only after subscribe() returns; by the
    // time a post runs the callback it is set.
    self = bus.subscribe<EventOther>([&](const EventOther&) {
        calls.push_back("self");
        self->unsubscribe();
        added = bus.subscribe<EventOther>([&](const EventOther&) { calls.push_back("added"); });
    });
    auto later = bus.subscribe<EventOther>([&](const EventOther&) { calls.push_back("later"); });

    bus.post(EventOther{});
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "later"}));

    calls.clear();
    bus.post(EventOther{});
    EXPECT_EQ(calls, (std::vector<std::string>{"later", "added"}));
}

TEST_F(ToolsEventBusTest, ThrowingCallbackStopsOnlyThatDelivery) {
    bool fail = true;
    auto first = bus.subscribe<EventOther>([&](const EventOther&) {
        calls.push_back("first");
        if (fail)
            throw std::runtime_error("callback failed");
    });
    auto second = bus.subscribe<EventOther>([&](const EventOther&) { calls.push_back("second"); });

    EXPECT_THROW(bus.post(EventOther{}), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    calls.clear();
    fail = false;
    bus.post(EventOther{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bus.subscriberCount(), 2u);
}
