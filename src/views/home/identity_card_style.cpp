/*
 * Works out the identity card's colours, text styles and divider from the active design, choosing
 * one value per preset and then adjusting those that depend on others.
 */
#include "views/home/identity_card_style.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"

#include <algorithm>

// The order matters: the label colour derives from the text colour, and the highlight correction
// needs the card colour and the loyalty text size to be set already.
IdentityCardStyle IdentityCardStyle::current() {
    IdentityCardStyle style;
    style.cardColor = configSwitch([](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
                                   [](const DesignConfigClassic& c) { return c.colorBasicF8F8F8; },
                                   [](const DesignConfigModern& c) { return c.colorBasicF0F0F0; });
    style.textColor = configSwitch([](const DesignConfigBasic& c) { return c.colorPlain000000; },
                                   [](const DesignConfigClassic& c) { return c.colorPlain000000; },
                                   [](const DesignConfigModern& c) { return c.colorPlain000000; });
    style.labelColor = style.textColor;
    // Scales the existing alpha instead of replacing it, so a translucent text colour stays in
    // proportion: 1.0 becomes 0.6 and 0.5 becomes 0.3.
    style.labelColor.setAlphaF(0.6f * style.labelColor.alphaF());
    style.highlightColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                        [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                        [](const DesignConfigModern& c) { return c.colorGeneralFF6060; });
    style.labelStyle = sharedStyleSmall14();
    style.valueStyle = sharedStyleMedium20();
    // Its size also goes into the legibility correction below, with 14 standing in when the style
    // names none.
    style.loyaltyStyle = textSwitch([](const DesignConfigBasic& c) { return c.styleName40; },
                                    [](const DesignConfigClassic& c) { return c.styleName50; },
                                    [](const DesignConfigModern& c) { return c.styleName42; });
    // The palette's accent is one colour for light and dark cards alike: where it cannot be read
    // on the card, its lightness moves just far enough.
    style.highlightColor = TextLegibility::on(style.cardColor, style.highlightColor,
                                              style.loyaltyStyle.size.value_or(14), "general");
    // Never thinner than 1: a divider size of 0.5 becomes 1, while 2 stays 2.
    style.dividerThickness = std::max(1.0, dividerSize());
    return style;
}
