#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "support/app/service_registry.h"

#include <type_traits>
#include <utility>

// The design switches: how every view picks a value per preset and asks about the design. They
// read the design in force each time they are called; the presets are resolved already.

template <class Basic, class Classic, class Modern>
auto configSwitch(Basic&& basic, Classic&& classic, Modern&& modern)
    -> std::common_type_t<std::invoke_result_t<Basic, const DesignConfigBasic&>,
                          std::invoke_result_t<Classic, const DesignConfigClassic&>,
                          std::invoke_result_t<Modern, const DesignConfigModern&>> {
    const auto design = di<ServiceZorvanDesign>();
    switch (design->activePreset()) {
    case DesignPreset::classic:
        return std::forward<Classic>(classic)(design->classic());
    case DesignPreset::modern:
        return std::forward<Modern>(modern)(design->modern());
    case DesignPreset::basic:
        break;
    }
    return std::forward<Basic>(basic)(design->basic());
}

// The chosen style with its size scaled to the display (14 when it has none).
TextStyle scaledTextStyle(const TextStyle& style);

template <class Basic, class Classic, class Modern>
TextStyle textSwitch(Basic&& basic, Classic&& classic, Modern&& modern) {
    return scaledTextStyle(configSwitch([&](const DesignConfigBasic& c) -> TextStyle { return basic(c); },
                                        [&](const DesignConfigClassic& c) -> TextStyle { return classic(c); },
                                        [&](const DesignConfigModern& c) -> TextStyle { return modern(c); }));
}

// The styles all three presets have, for the preset in force, scaled to the display.
TextStyle sharedStyleSmall12();
TextStyle sharedStyleSmall14();
TextStyle sharedStyleMedium20();

// For basic only; an empty value (no view) for the other presets.
template <class Basic>
auto onlyBasic(Basic&& basic) -> std::invoke_result_t<Basic, const DesignConfigBasic&> {
    const auto design = di<ServiceZorvanDesign>();
    if (design->activePreset() == DesignPreset::basic)
        return std::forward<Basic>(basic)(design->basic());
    return {};
}

// For modern only; an empty value (no view) for the other presets.
template <class Modern>
auto onlyModern(Modern&& modern) -> std::invoke_result_t<Modern, const DesignConfigModern&> {
    const auto design = di<ServiceZorvanDesign>();
    if (design->activePreset() == DesignPreset::modern)
        return std::forward<Modern>(modern)(design->modern());
    return {};
}

// 1.0 for basic, 1.5 for classic, 2.0 for modern.
double dividerSize();
bool isBasic();
bool isModern();
// The design's "color_theme"; otherwise light for basic and modern, dark for classic.
ColorTheme getColorTheme();
bool isDark();
bool isLight();
