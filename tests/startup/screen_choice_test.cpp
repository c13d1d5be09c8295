/*
 * Checks the rule that picks the display's screen from the list of screens and the setting,
 * without real monitors. One table pairs each screen list and setting with the expected index and
 * a fragment of the reason. A name match comes first, then a number counted from 1, and otherwise
 * a screen that is not primary.
 */
#include "startup/screen_choice.h"

#include <gtest/gtest.h>
#include <string>

namespace screen_choice_test {

using ScreenChoice::Screen;

// The cashier's screen is the primary one; the guest's monitor lies beside it.
const Screen kCashier{"default", QRect(0, 0, 1280, 1024), true};
// Starts at x 1280, where the cashier's screen ends, and the third at 3200, which is 1280 + 1920,
// so the areas do not overlap.
const Screen kGuest{"GUEST", QRect(1280, 0, 1920, 1080), false};
const Screen kThird{"HDMI-2", QRect(3200, 0, 1080, 1080), false};

TEST(ScreenChoiceTest, ChoosesByTheSettingAndOtherwiseAScreenOtherThanThePrimary) {
    struct Case {
        const char* name;
        QList<Screen> screens;
        const char* setting;
        // Index into the list as given, or -1 when it is empty; the setting "3" with three screens
        // therefore means index 2.
        int expected;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"two screens, no setting: the one that is not primary", {kCashier, kGuest}, "", 1, "по умолчанию"},
        {"primary listed second", {kGuest, kCashier}, "", 0, "по умолчанию"},
        {"three screens: the first that is not primary", {kCashier, kThird, kGuest}, "", 1, "по умолчанию"},
        {"one screen: the primary", {kCashier}, "", 0, "экран один"},
        {"a blank setting is none", {kCashier, kGuest}, "  ", 1, "по умолчанию"},
        {"by name", {kCashier, kGuest, kThird}, "HDMI-2", 2, "screen[HDMI-2]"},
        {"by name, the primary itself", {kCashier, kGuest}, "default", 0, "screen[default]"},
        {"by number from 1", {kCashier, kGuest, kThird}, "1", 0, "номер 1 из 3"},
        {"by number, blanks around it", {kCashier, kGuest, kThird}, " 3 ", 2, "номер 3 из 3"},
        {"a name that looks like a number wins",
         {kCashier, {"2", QRect(0, 0, 800, 600), false}, kGuest},
         "2",
         1,
         "screen[2]"},
        {"a named screen unplugged: the default", {kCashier, kGuest}, "HDMI-2", 1, "screen[HDMI-2] нет"},
        {"a named screen unplugged, the primary alone", {kCashier}, "GUEST", 0, "screen[GUEST] нет"},
        {"a number beyond the screens", {kCashier, kGuest}, "3", 1, "screen[3] нет"},
        {"number zero", {kCashier, kGuest}, "0", 1, "screen[0] нет"},
        {"names are matched exactly", {kCashier, kGuest}, "guest", 1, "screen[guest] нет"},
        {"no screen is primary: the second", {kGuest, kThird}, "", 1, "по умолчанию"},
        {"no screens at all", {}, "GUEST", -1, "экранов нет"},
    };
    for (const Case& test : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(test.name);
        const auto choice = ScreenChoice::choose(test.screens, QString::fromUtf8(test.setting));
        EXPECT_EQ(choice.index, test.expected);
        // Only a fragment is compared, so the reason may say more without breaking the test.
        EXPECT_TRUE(choice.reason.contains(QString::fromUtf8(test.reasonHas))) << choice.reason.toStdString();
    }
}

} // namespace screen_choice_test
