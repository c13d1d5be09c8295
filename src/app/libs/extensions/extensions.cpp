/*
 * Gives views short helpers for scaled sizes, default capitals and redraws. Sizes go through the
 * display scale service on each call, which must be registered by then.
 */
#include "app/libs/extensions/extensions.h"

#include "app/services/service_display_scale.h"
#include "support/app/service_registry.h"

#include <QWidget>

namespace ext {
namespace {
// A function-local static exists from its first use, so the provider can be installed or read
// during start-up in either order.
std::function<bool()>& upperCaseProvider() {
    static std::function<bool()> provider;
    return provider;
}
} // namespace

double w(double value) {
    return di<ServiceDisplayScale>()->scaleW(value);
}
double h(double value) {
    return di<ServiceDisplayScale>()->scaleH(value);
}
double f(double value) {
    return di<ServiceDisplayScale>()->scaleF(value);
}

QMarginsF allDynamic(double value) {
    return QMarginsF(w(value), h(value), w(value), h(value));
}

QString toUpperCaseIfDefault(const QString& text) {
    const auto& provider = upperCaseProvider();
    return (!provider || provider()) ? text.toUpper() : text;
}

void setDefaultUpperCaseProvider(std::function<bool()> provider) {
    upperCaseProvider() = std::move(provider);
}

void redrawIfMounted(QWidget* view, const std::function<void()>& change) {
    // For a hidden view the change is skipped too, not postponed.
    if (!view || !view->isVisible())
        return;
    if (change)
        change();
    view->update();
}
} // namespace ext
