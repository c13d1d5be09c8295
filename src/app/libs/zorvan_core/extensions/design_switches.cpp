#include "app/libs/zorvan_core/extensions/design_switches.h"

#include "app/libs/extensions/extensions.h"

TextStyle scaledTextStyle(const TextStyle& style) {
    return style.withSize(ext::f(style.size.value_or(14)));
}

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
