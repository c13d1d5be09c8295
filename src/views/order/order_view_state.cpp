/*
 * Joins the context revision, preset, theme, a probe letter in the casing in force and 1000 scaled
 * units into one string, so a single comparison tells whether contents are stale.
 */
#include "views/order/order_view_state.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

QString orderViewStateKey() {
    const auto contexts = di<ServiceAppContext>();
    const auto design = di<ServiceZorvanDesign>();
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(contexts->revision())
        .arg(static_cast<int>(design->activePreset()))
        .arg(static_cast<int>(getColorTheme()))
        .arg(ext::toUpperCaseIfDefault(QStringLiteral("a")))
        .arg(ext::f(1000));
}
