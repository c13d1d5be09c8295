#pragma once

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

// One process-wide registry keyed by type. Singletons (eager or lazy) are owned here for the whole
// run; factories build a new instance on every lookup, optionally from two call parameters.
class ServiceRegistry {
public:
    class NotRegistered : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    static ServiceRegistry& instance();

    template <typename T> void registerSingleton(std::shared_ptr<T> value) {
        Entry entry;
        entry.instance = std::move(value);
        put<T>(std::move(entry));
    }

    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> factory) {
        Entry entry;
        entry.lazy = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
        put<T>(std::move(entry));
    }

    template <typename T> void registerFactory(std::function<std::shared_ptr<T>()> factory) {
        Entry entry;
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
        put<T>(std::move(entry));
    }

    template <typename T, typename P1, typename P2>
    void registerFactoryParam(std::function<std::shared_ptr<T>(P1, P2)> factory) {
        Entry entry;
        entry.factoryParam = std::function<std::shared_ptr<T>(P1, P2)>(std::move(factory));
        put<T>(std::move(entry));
    }

    // Returns the singleton (creating a lazy one on first use) or a new instance from a factory.
    template <typename T> std::shared_ptr<T> get() {
        Entry& entry = find<T>();
        if (entry.instance)
            return std::static_pointer_cast<T>(entry.instance);
        if (entry.lazy) {
            // The factory may look up other services; keep the entry's creator alive while it runs.
            auto create = entry.lazy;
            auto created = create();
            Entry& again = find<T>();
            if (!again.instance)
                again.instance = created;
            return std::static_pointer_cast<T>(again.instance);
        }
        if (entry.factory)
            return std::static_pointer_cast<T>(entry.factory());
        throw NotRegistered(std::string("No parameterless registration for ") + typeid(T).name());
    }

    template <typename T, typename P1, typename P2> std::shared_ptr<T> get(P1 p1, P2 p2) {
        Entry& entry = find<T>();
        auto* factory = std::any_cast<std::function<std::shared_ptr<T>(P1, P2)>>(&entry.factoryParam);
        if (!factory)
            throw NotRegistered(std::string("No two-parameter factory for ") + typeid(T).name());
        return (*factory)(std::move(p1), std::move(p2));
    }

    template <typename T> bool isRegistered() const { return entries_.count(std::type_index(typeid(T))) > 0; }

    template <typename T> void unregister() { entries_.erase(std::type_index(typeid(T))); }

    // Tests start from an empty registry.
    void reset() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> lazy;
        std::function<std::shared_ptr<void>()> factory;
        std::any factoryParam;
    };

    template <typename T> void put(Entry entry) { entries_[std::type_index(typeid(T))] = std::move(entry); }

    template <typename T> Entry& find() {
        auto it = entries_.find(std::type_index(typeid(T)));
        if (it == entries_.end())
            throw NotRegistered(std::string("Not registered: ") + typeid(T).name());
        return it->second;
    }

    std::unordered_map<std::type_index, Entry> entries_;
};

// Short form used across the code base: di<ServiceAuth>()->...
template <typename T> std::shared_ptr<T> di() { return ServiceRegistry::instance().get<T>(); }
