/*
 * Answers design questions for the views: divider width, colour theme and shared text styles.
 * Values that differ by preset go through configSwitch, or through textSwitch for styles, which
 * also scales the size to the display. Nothing is stored here, so each call asks the design
 * service again.
 */
#include "app/libs/zorvan_core/extensions/design_switches.h"

#include "app/libs/extensions/extensions.h"

TextStyle scaledTextStyle(const TextStyle& style) {
    return style.withSize(ext::f(style.size.value_or(14)));
}

// These widths are returned as they are, without display scaling.
double dividerSize() {
    return configSwitch([](const DesignConfigBasic&) { return 1.0; },
                        [](const DesignConfigClassic&) { return 1.5; },
                        [](const DesignConfigModern&) { return 2.0; });
}

bool isBasic() {
    return di<ServiceZorvanDesign>()->designConfig().isBasic();
}

bool isModern() {
    return di<ServiceZorvanDesign>()->designConfig().isModern();
}

ColorTheme getColorTheme() {
    // A theme set in the design wins over the preset's own; isDark and isLight both go through
    // here and so respect it.
    if (const auto theme = di<ServiceZorvanDesign>()->designConfig().colorTheme)
        return *theme;
    return configSwitch([](const DesignConfigBasic&) { return ColorTheme::light; },
                        [](const DesignConfigClassic&) { return ColorTheme::dark; },
                        [](const DesignConfigModern&) { return ColorTheme::light; });
}

bool isDark() {
    return getColorTheme() == ColorTheme::dark;
}

bool isLight() {
    return getColorTheme() == ColorTheme::light;
}

// The size returned by the shared styles is already scaled, so passing one through scaledTextStyle
// again would scale it twice.
TextStyle sharedStyleSmall12() {
    return textSwitch([](const DesignConfigBasic& c) { return c.styleSmall12; },
                      [](const DesignConfigClassic& c) { return c.styleSmall12; },
                      [](const DesignConfigModern& c) { return c.styleSmall12; });
}

TextStyle sharedStyleSmall14() {
    return textSwitch([](const DesignConfigBasic& c) { return c.styleSmall14; },
                      [](const DesignConfigClassic& c) { return c.styleSmall14; },
                      [](const DesignConfigModern& c) { return c.styleSmall14; });
}

TextStyle sharedStyleMedium20() {
    return textSwitch([](const DesignConfigBasic& c) { return c.styleMedium20; },
                      [](const DesignConfigClassic& c) { return c.styleMedium20; },
                      [](const DesignConfigModern& c) { return c.styleMedium20; });
}
