#include "views/widgets/page_style.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

PageStyle PageStyle::current() {
    PageStyle style;
    style.groundColor = configSwitch(
        [](const DesignConfigBasic& c) { return c.colorBasicF8F8F8; },
        [](const DesignConfigClassic& c) { return c.colorPlain000000; },
        // The dark palette's plain colour is white: modern grounds take the first
        // basic colour there, as its slide indicator does.
        [](const DesignConfigModern& c) { return isLight() ? c.colorPlain000000 : c.colorBasicF0F0F0; });
    return style;
}
