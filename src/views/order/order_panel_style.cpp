#include "views/order/order_panel_style.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

OrderPanelStyle OrderPanelStyle::current() {
    OrderPanelStyle style;
    // The modern panel is dark in both themes, as the modern payment card is.
    style.groundColor = configSwitch(
        [](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
        [](const DesignConfigClassic& c) { return c.colorBasic080808; },
        [](const DesignConfigModern& c) { return isLight() ? c.colorBasic202020 : c.colorBasicF0F0F0; });
    return style;
}
