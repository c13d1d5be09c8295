/*
 * Checks how the display scale turns a window size into width, height and font factors, and when
 * its listeners run. Each init recalculates the factors and then calls the listeners, while a
 * window without area changes nothing.
 */
#include "app/services/service_display_scale.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(ServiceDisplayScaleTest, ChoosesTheReferenceAndFactors) {
    struct Case {
        QSizeF size;
        double ratio;
        bool wide;
        double w, h, f;
    };
    // The expected values fit a 1024 by 768 reference for wide windows and 768 by 768 for square
    // ones, with f the smaller of the two factors. For 1280 by 1024, w is 1280 / 1024 = 1.25 and h
    // is 1024 / 768, about 1.33, so f is 1.25.
    const Case cases[] = {
        {{1920, 1080}, 1, true, 1.875, 1.40625, 1.40625},
        {{1280, 1024}, 1, true, 1.25, 1024.0 / 768, 1.25},
        {{800, 800}, 1, false, 800.0 / 768, 800.0 / 768, 800.0 / 768},
        {{1000, 1000}, 1, false, 1000.0 / 768, 1000.0 / 768, 1000.0 / 768},
        {{1080, 1080}, 1, false, 1.40625, 1.40625, 1.40625},
        // The pixel ratio cancels out: factors are the logical size over the reference size.
        {{960, 540}, 2, true, 0.9375, 0.703125, 0.703125},
    };
    for (const auto& item : cases) {
        ServiceDisplayScale scale;
        scale.init(item.size, item.ratio);
        SCOPED_TRACE(item.size.width());
        EXPECT_EQ(scale.isWideScreen(), item.wide);
        EXPECT_DOUBLE_EQ(scale.scaleW(1), item.w);
        EXPECT_DOUBLE_EQ(scale.scaleH(1), item.h);
        EXPECT_DOUBLE_EQ(scale.scaleF(1), item.f);
        EXPECT_DOUBLE_EQ(scale.scaleW(20), 20 * item.w);
    }
}

TEST(ServiceDisplayScaleTest, ListenersRunInOrderAfterEveryInitAndCanBeRemoved) {
    ServiceDisplayScale scale;
    QStringList calls;
    scale.addListener([&] { calls << "first"; });
    const int second = scale.addListener([&] { calls << "second"; });
    scale.init({1920, 1080}, 1);
    // Removal goes by the id that addListener returned, and the other listener stays registered.
    scale.removeListener(second);
    scale.init({1080, 1080}, 1);
    EXPECT_EQ(calls, QStringList({"first", "second", "first"}));
}

TEST(ServiceDisplayScaleTest, WindowWithoutAreaKeepsThePreviousFactors) {
    ServiceDisplayScale scale;
    scale.init({1920, 1080}, 1);
    scale.init({0, 0}, 1);
    scale.init(nullptr);
    // 1080 / 768 = 1.40625 from the first init is still in force after a zero size and a null
    // argument.
    EXPECT_DOUBLE_EQ(scale.scaleF(1), 1.40625);
}
