/*
 * Decides at start-up between pairing and connecting, and turns a failed connection into an alert
 * whose repeat runs the same check again.
 */
#include "views/home/home_bootstrap.h"

#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/libs/rest/feedback.h"
#include "support/tools/tools_async.h"
#include "views/dialogs/home_dialogs.h"

HomeBootstrap::HomeBootstrap(std::function<bool()> isMounted)
    : isMounted_(std::move(isMounted)) {}

HomeBootstrap::~HomeBootstrap() = default;

QCoro::Task<> HomeBootstrap::checkConfig() {
    // Paired means that the payload service holds data; because this is asked on each run, a
    // repeat also notices a pairing lost in the meantime.
    if (!di<ServicePayloads>()->data()) {
        // Unpaired: the staff pair the display in the connect dialog, which cannot be dismissed.
        co_await HomeDialogs::open(HomeDialogs::Kind::connect, nullptr, false);
        co_return;
    }
    const auto terminals = di<ServiceTerminals>();
    const std::optional<QString> failure = co_await terminals->connectAtStart(isMounted_);
    // No value means there is nothing to retry, so the check ends quietly.
    if (failure)
        showRetryAlert(*failure);
}

// The connection attempt may finish after the screen has gone, so this is asked again before
// anything is shown. Without a registered presenter the failure raises no alert.
void HomeBootstrap::showRetryAlert(const QString& errorText) {
    if (!isMounted_())
        return;
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AlertPresenter>())
        return;
    // Its repeat button (pressed by itself after 10 s) runs the whole check again.
    registry.get<AlertPresenter>()->showRetryAlert(errorText,
                                                   [this, alive = std::weak_ptr<bool>(alive_)] {
                                                       // The alert may outlive this object; the weak
                                                       // pointer then no longer locks, and a late press
                                                       // does nothing instead of using a dangling this.
                                                       if (alive.lock())
                                                           fireAndForget(checkConfig());
                                                   },
                                                   {});
}
