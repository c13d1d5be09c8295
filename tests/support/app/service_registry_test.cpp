/*
 * Exercises a registry that hands out shared objects by type, either one kept instance, given up
 * front or built on first lookup, or a new object per lookup. Counter counts its constructions in
 * a static member, which the fixture sets back to zero before a test starts, so a test can tell a
 * kept object from a rebuilt one. The registry is a fixture member, so registrations do not carry
 * over from one test to the next.
 */
#include "support/app/service_registry.h"

#include <gtest/gtest.h>

namespace {
struct Counter {
    static inline int created = 0;
    Counter() { ++created; }
};
struct Pair {
    int a;
    std::string b;
};
struct NeedsCounter {
    std::shared_ptr<Counter> counter;
};

class ServiceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Counter::created = 0; }
    ServiceRegistry registry;
};
} // namespace

TEST_F(ServiceRegistryTest, LazySingletonIsCreatedOnFirstLookupAndKept) {
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_EQ(Counter::created, 0);
    auto first = registry.get<Counter>();
    auto second = registry.get<Counter>();
    EXPECT_EQ(Counter::created, 1);
    EXPECT_EQ(first, second);
}

TEST_F(ServiceRegistryTest, EagerSingletonIsTheGivenInstance) {
    auto counter = std::make_shared<Counter>();
    registry.registerSingleton<Counter>(counter);
    EXPECT_EQ(registry.get<Counter>(), counter);
}

TEST_F(ServiceRegistryTest, FactoriesBuildANewInstanceOnEveryLookup) {
    registry.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
    // Both temporaries live until the comparison is done, so the second object cannot reuse the
    // first one's address.
    EXPECT_NE(registry.get<Counter>(), registry.get<Counter>());
    EXPECT_EQ(Counter::created, 2);

    // The argument types are part of the lookup: registration and get() both spell out Pair, int
    // and std::string.
    registry.registerFactoryParam<Pair, int, std::string>(
        [](int a, std::string b) { return std::make_shared<Pair>(Pair{a, std::move(b)}); });
    auto pair = registry.get<Pair, int, std::string>(7, "x");
    EXPECT_EQ(pair->a, 7);
    EXPECT_EQ(pair->b, "x");
}

TEST_F(ServiceRegistryTest, LazyFactoryMayLookUpOtherServices) {
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    // This factory calls get() while get<NeedsCounter>() is still running, so a lookup has to
    // tolerate another one nested inside it.
    registry.registerLazySingleton<NeedsCounter>(
        [this] { return std::make_shared<NeedsCounter>(NeedsCounter{registry.get<Counter>()}); });
    EXPECT_EQ(registry.get<NeedsCounter>()->counter, registry.get<Counter>());
}

TEST_F(ServiceRegistryTest, MissingOrWrongKindOfRegistrationThrows) {
    EXPECT_THROW(registry.get<Counter>(), ServiceRegistry::NotRegistered);
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    // Counter is registered here, but not as a factory taking two ints, and that counts as not
    // registered. The extra parentheses keep the template commas from splitting the macro
    // arguments.
    EXPECT_THROW((registry.get<Counter, int, int>(1, 2)), ServiceRegistry::NotRegistered);
    EXPECT_TRUE(registry.isRegistered<Counter>());
    registry.unregister<Counter>();
    EXPECT_FALSE(registry.isRegistered<Counter>());
}
