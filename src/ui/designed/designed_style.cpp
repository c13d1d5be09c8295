#include "ui/designed/designed_style.h"

#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/services/service_display_scale.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_event_bus.h"

#include <memory>

namespace {
// One listener for every view: a listener per view would come and go with each of them.
struct Watch {
    std::weak_ptr<ToolsEventBus> bus;
    std::shared_ptr<EventBusSubscriber<EventDesignUpdate>> subscription;
    std::weak_ptr<ServiceDisplayScale> scale;
    int revision = 0;
};

Watch& watch() {
    static Watch instance;
    return instance;
}
} // namespace

int DesignRevision::current() {
    Watch& state = watch();
    const auto bus = di<ToolsEventBus>();
    if (state.bus.lock() != bus) {
        // A bus not listened to yet (the first control, or a new registry): what was resolved
        // before belongs to another design.
        state.bus = bus;
        state.subscription =
            bus->subscribe<EventDesignUpdate>([](const EventDesignUpdate&) { ++watch().revision; });
        ++state.revision;
    }
    // Sizes in the records are scaled to the display: a new scale is a new look too.
    const auto scale = di<ServiceDisplayScale>();
    if (state.scale.lock() != scale) {
        state.scale = scale;
        scale->addListener([] { ++watch().revision; });
        ++state.revision;
    }
    return state.revision;
}
