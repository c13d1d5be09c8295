/*
 * Checks how the holder of the current application context replaces and clears it, and how it
 * derives the promotion and greeting-image lists. The fixture resets the shared registry,
 * registers its own event bus and counts the context-changed events seen there, so a test reads
 * the counter to learn how often a set was announced. Contexts are built from JSON text. Image
 * URLs reported as failed are left out of both derived lists, and that list of failures outlives
 * the context itself.
 */
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_event_bus.h"

#include <gtest/gtest.h>

namespace {

class ServiceAppContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceRegistry::instance().reset();
        // The fixture's members, the service included, are already constructed when this runs, so
        // the service exists before its bus is registered.
        ServiceRegistry::instance().registerSingleton<ToolsEventBus>(bus);
        subscriber =
            bus->subscribe<EventAppContextChanged>([this](const EventAppContextChanged&) { ++events; });
    }
    void TearDown() override { ServiceRegistry::instance().reset(); }

    static AppContext context(const char* json) { return AppContext::fromJson(JsonExact::parse(json)); }

    std::shared_ptr<ToolsEventBus> bus = std::make_shared<ToolsEventBus>();
    std::shared_ptr<EventBusSubscriber<EventAppContextChanged>> subscriber;
    int events = 0;
    ServiceAppContext service;
};

// b.jpg is both a greeting image and the picture of promotion "1", so one failed URL must shorten
// both lists, while p.jpg and q.jpg belong to promotions alone.
constexpr const char* kWithImages = R"({
    "greetingPromoImages": ["https://cdn/a.jpg", "https://cdn/b.jpg", "https://cdn/c.jpg"],
    "order": {"loyalty": {"promotions": [{"name": "1", "imageUrl": "https://cdn/b.jpg"},
                                         {"name": "2", "imageUrl": "https://cdn/p.jpg"},
                                         {"name": "3", "imageUrl": "https://cdn/q.jpg"}]}}})";

QStringList promotionNames(const QList<Promotion>& promotions) {
    QStringList names;
    for (const Promotion& promotion : promotions)
        names.append(promotion.name);
    return names;
}

} // namespace

TEST_F(ServiceAppContextTest, EverySetPostsOneEventAndClearPostsNone) {
    EXPECT_EQ(service.context(), nullptr);
    service.setContext(context(R"({"terminalId": "t"})"));
    // Identical content still posts an event: the service does not compare the new context with
    // the held one.
    service.setContext(context(R"({"terminalId": "t"})"));
    EXPECT_EQ(events, 2);
    ASSERT_NE(service.context(), nullptr);
    EXPECT_EQ(service.context()->terminalId, QStringLiteral("t"));

    // Replaced whole, never merged.
    service.setContext(context(R"({"greetingText": "Привет"})"));
    EXPECT_FALSE(service.context()->terminalId);
    EXPECT_EQ(events, 3);

    service.clear();
    EXPECT_EQ(service.context(), nullptr);
    EXPECT_EQ(events, 3);
    // Without a context both getters give empty lists, so callers need no null check of their own.
    EXPECT_TRUE(service.getPromotions().isEmpty());
    EXPECT_TRUE(service.getGreetingPromoImages().isEmpty());
}

TEST_F(ServiceAppContextTest, FailedImagesStayFilteredForTheRestOfTheProcess) {
    service.setContext(context(R"({"greetingPromoImages": ["https://cdn/a.jpg"]})"));
    EXPECT_TRUE(service.getPromotions().isEmpty()); // no order

    service.setContext(context(kWithImages));
    EXPECT_EQ(promotionNames(service.getPromotions()), (QStringList{"1", "2", "3"}));

    service.addFailedImageUrl(QStringLiteral("https://cdn/b.jpg"));
    service.addFailedImageUrl(QStringLiteral("https://cdn/q.jpg"));
    // A repeated report adds nothing: the list keeps b.jpg once, at the place of its first report.
    service.addFailedImageUrl(QStringLiteral("https://cdn/b.jpg"));
    EXPECT_EQ(service.failedImageUrls(), (QStringList{"https://cdn/b.jpg", "https://cdn/q.jpg"}));
    // b.jpg takes out promotion "1" and q.jpg takes out "3", which leaves "2"; the greeting list
    // loses only b.jpg because q.jpg was never in it.
    EXPECT_EQ(promotionNames(service.getPromotions()), (QStringList{"2"}));
    EXPECT_EQ(service.getGreetingPromoImages(), (QStringList{"https://cdn/a.jpg", "https://cdn/c.jpg"}));

    // A later context sending the same URLs again still does not show them; clear keeps the list.
    service.clear();
    service.setContext(context(kWithImages));
    EXPECT_EQ(promotionNames(service.getPromotions()), (QStringList{"2"}));
    EXPECT_EQ(service.getGreetingPromoImages(), (QStringList{"https://cdn/a.jpg", "https://cdn/c.jpg"}));
}
