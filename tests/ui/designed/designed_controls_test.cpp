/*
 * Tests the designed controls by driving them directly: presses a button, steps an animation,
 * reads back colours and renders into images. Button actions sleep on the fixture's manual clock,
 * so a test decides when an action ends, and the haptic animation has its time set by hand.
 * Colours depend on the shared ServiceZorvanDesign, so the preset and theme are switched there
 * before a control is built, and the results are compared with tables of expected values. The last
 * test also sets the display scale and draws a whole list of controls for two screen shapes and
 * three presets.
 */
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_display_scale.h"
#include "common/await_task.h"
#include "support/app/service_registry.h"
#include "support/tools/asset_bundle.h"
#include "ui/designed/haptic_widget.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_button_secondary.h"
#include "ui/designed/widget_app_divider.h"
#include "ui/designed/widget_app_field.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/designed/widget_app_progress_indicator.h"
#include "ui/designed/widget_app_scaffold.h"
#include "ui/designed/widget_dish_placeholder.h"
#include "ui/designed/widget_promo_stub.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "ui/feedback/feedback_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <stdexcept>

using namespace std::chrono_literals;

// Adds nothing to the fixture; the separate name gives these tests a suite of their own, still
// with a manual clock and a 1024 x 768 window.
class DesignedControlsTest : public FeedbackFixture {};

TEST_F(DesignedControlsTest, BusyButtonRunsOneActionAtATime) {
    int runs = 0;
    WidgetAppButton button(
        QStringLiteral("OK"),
        [&]() -> QCoro::Task<> {
            // Counted before the first suspension, so runs tells how many actions started, not how
            // many finished.
            ++runs;
            co_await di<ToolsClock>()->sleep(1s);
        },
        50);
    // The task is kept, not awaited: press() runs on until the action sleeps, and the clock moves
    // only when the test advances it, so waiting here would not end.
    auto first = button.press();
    EXPECT_TRUE(button.isBusy());
    auto second = button.press(); // ignored while the first runs
    EXPECT_EQ(runs, 1);
    // Reaches the deadline of the sleep exactly; the action resumes within advance(), so the busy
    // state can be read on the next line.
    clock->advance(1s);
    EXPECT_FALSE(button.isBusy());
    auto third = button.press();
    EXPECT_EQ(runs, 2);
    // Lets the third press finish. A button still busy would ignore the press below as well, and
    // the check on a disabled button would pass for the wrong reason.
    clock->advance(1s);

    button.setButtonEnabled(false);
    auto disabled = button.press();
    EXPECT_EQ(runs, 2) << "a disabled button does not act";
}

TEST_F(DesignedControlsTest, FailingActionReachesTheAwaiterAndClearsBusy) {
    WidgetAppButtonSecondary button(QStringLiteral("X"), Qt::black, Qt::black, 50, []() -> QCoro::Task<> {
        throw std::runtime_error("no");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being kept in the returned task.
        co_return;
    });
    EXPECT_THROW(test::await(button.press()), std::runtime_error);
    // The busy state has to end on the throwing path too, or a single failure would leave the
    // button busy for good.
    EXPECT_FALSE(button.isBusy());
}

TEST_F(DesignedControlsTest, HapticTapShrinksToNinetyFivePercentAndBack) {
    int taps = 0;
    HapticWidget haptic(new QWidget, [&] { ++taps; });
    haptic.resize(200, 100);
    haptic.tap();
    ASSERT_EQ(haptic.animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(taps, 0) << "the action waits for the shrink";
    // No event loop runs here, so the time is set by hand. At 100 ms the shrink is complete: the
    // action fires and the animation turns round.
    haptic.animation().setCurrentTime(100);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(haptic.animation().direction(), QAbstractAnimation::Backward) << "springs back after the tap";
    EXPECT_NEAR(haptic.scale(), 0.95, 1e-9);
    // 200 wide x 0.95 = 190; the child itself is made smaller, not just painted smaller.
    EXPECT_EQ(haptic.child()->width(), 190);
    // Running backward, the animation ends at 0 and stops there. The tap count below shows that
    // this second end does not fire the action again.
    haptic.animation().setCurrentTime(0);
    EXPECT_EQ(haptic.animation().state(), QAbstractAnimation::Stopped);
    EXPECT_NEAR(haptic.scale(), 1.0, 1e-9);
    EXPECT_EQ(taps, 1);
}

// Expected colours of one preset, written as 0xAARRGGBB. The comparisons include alpha, so the
// leading FF is needed.
struct PresetColors {
    const char* preset;
    QRgb enabled;
    QRgb disabled;
    bool veil;
    QRgb divider;
    QRgb underlineError;
};

TEST_F(DesignedControlsTest, PresetColours) {
    const PresetColors table[] = {
        {"basic", 0xFFFF1E1E, 0xFFF8F8F8, false, 0xFFD8D8D8, 0xFFFF1E1E},
        {"classic", 0xFFD1B155, 0xFF625225, false, 0xFF625225, 0xFFD15555},
        {"modern", 0xFFFFDC60, 0xFF583030, true, 0xFFD0D0D0, 0xFF7F0000},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.preset);
        // Switched before the controls are built, so the row does not rest on how an existing
        // control follows a change of preset.
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(row.preset));
        WidgetAppButton button(QStringLiteral("OK"), {}, 50);
        EXPECT_EQ(button.backgroundColor().rgba(), row.enabled);
        button.setButtonEnabled(false);
        EXPECT_EQ(button.backgroundColor().rgba(), row.disabled);
        EXPECT_EQ(button.hasDisabledVeil(), row.veil);
        EXPECT_EQ(WidgetAppDivider().effectiveColor().rgba(), row.divider);

        // Message and underline are judged apart: without text no message shows, yet the underline
        // still takes the error colour, 0xFFD15555 in classic for example.
        WidgetAppField field({.message = QString(), .showMessage = true, .isError = true});
        EXPECT_FALSE(field.isMessageVisible()) << "an empty message shows nothing";
        EXPECT_EQ(field.underlineColor().rgba(), row.underlineError);
    }
}

// The modern veil is the preset's plain colour at 10 %: black over a light theme's button, white
// over a dark theme's, so a disabled button looks lighter, not muddier, on a dark screen.
TEST_F(DesignedControlsTest, DisabledModernButtonIsVeiledInTheThemesPlainColour) {
    di<ServiceZorvanDesign>()->setDesignConfigType(QStringLiteral("modern"));
    const struct {
        const char* theme;
        // Alpha 26 is 10 % of 255, 25.5 rounded up.
        QRgb veil;
    } cases[] = {{"light", qRgba(0, 0, 0, 26)}, {"dark", qRgba(255, 255, 255, 26)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(c.theme));
        // No text, so that no glyph lies under the sampled pixel. The button is on the stack with
        // the window as its parent and so must go first; the end of the loop body destroys it and
        // takes it out of the window's children.
        WidgetAppButton button(QString(), {}, 50, false, window.get());
        button.setGeometry(0, 0, 120, 50);
        button.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(button.disabledVeil().has_value());
        EXPECT_EQ(button.disabledVeil()->rgba(), c.veil);

        // Drawn over the disabled colour, away from the edges.
        const QColor ground = button.backgroundColor();
        const QColor veil = QColor::fromRgba(c.veil);
        const double a = veil.alphaF();
        const QColor shown = button.grab().toImage().pixelColor(60, 25);
        // Ordinary blending per channel. With a = 26/255, about 0.102, a ground of 88 becomes
        // about 79 under black and 105 under white; 1.5 leaves room for rounding.
        EXPECT_NEAR(shown.red(), ground.red() * (1 - a) + veil.red() * a, 1.5);
        EXPECT_NEAR(shown.green(), ground.green() * (1 - a) + veil.green() * a, 1.5);
        EXPECT_NEAR(shown.blue(), ground.blue() * (1 - a) + veil.blue() * a, 1.5);
    }
}

// Renders every control in every preset at both reference shapes, checks each picture has content,
// and keeps the pictures in CONTROLS_GALLERY_DIR when that is set (for a person to look at).
TEST_F(DesignedControlsTest, EveryControlDrawsInEveryPreset) {
    const QString galleryDir = qEnvironmentVariable("CONTROLS_GALLERY_DIR");
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR)); // the packaged icons and stubs
    struct Control {
        const char* name;
        // A factory rather than a widget, because the control is built anew for each screen and
        // preset, after both are set.
        std::function<QWidget*()> make;
        // Given for a window 768 high and scaled to the screen before drawing.
        QSize size;
    };
    const std::vector<Control> controls = {
        {"button", [] { return new WidgetAppButton(QStringLiteral("Повторить"), {}, 50); }, {240, 50}},
        {"button_disabled",
         [] { return new WidgetAppButton(QStringLiteral("Повторить"), {}, 50, false); },
         {240, 50}},
        {"button_secondary",
         [] {
             return new WidgetAppButtonSecondary(QStringLiteral("Отмена"), Qt::gray, Qt::darkGray, 50, {});
         },
         {240, 50}},
        {"field",
         [] {
             return new WidgetAppField({.hintText = QStringLiteral("PIN"),
                                        .message = QStringLiteral("Неверный PIN"),
                                        .showMessage = true,
                                        .isError = true,
                                        .underlineColor = Qt::gray});
         },
         {300, 80}},
        {"icon",
         [] { return new WidgetAppIcon(QStringLiteral("assets/icons/settings.32.svg"), 32); },
         {32, 32}},
        {"divider",
         [] { return new WidgetAppDivider(WidgetAppDivider::Options{.thickness = 4.0}); },
         {200, 8}},
        {"progress", [] { return new WidgetAppProgressIndicator; }, {60, 60}},
        {"shimmer", [] { return new WidgetShimmerPlaceholder(40); }, {300, 40}},
        {"scaffold", [] { return new WidgetAppScaffold(new QWidget, QColor(0x20, 0x40, 0x60)); }, {120, 80}},
        {"dish", [] { return new WidgetDishPlaceholder(120); }, {120, 120}},
    };
    const QRgb sentinel = qRgb(0xFF, 0x00, 0xFF);
    // Both are 1080 high, so the pictures have the same size on both; the shapes differ in width
    // alone.
    const QSize screens[] = {{1920, 1080}, {1080, 1080}};
    for (const QSize& screen : screens) {
        di<ServiceDisplayScale>()->init(QSizeF(screen), 1.0);
        // One sheet per screen shape: a row per control, a column per preset.
        QImage sheet(1400, 1600, QImage::Format_ARGB32);
        sheet.fill(Qt::gray);
        int column = 0;
        for (const char* preset : {"basic", "classic", "modern"}) {
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
            int top = 10;
            for (const auto& control : controls) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4")
                                 .arg(control.name, preset)
                                 .arg(screen.width())
                                 .arg(screen.height())
                                 .toStdString());
                std::unique_ptr<QWidget> widget(control.make());
                // 1080 / 768 = 1.40625, so a 240 x 50 button is drawn at 338 x 70.
                widget->resize(control.size * (screen.height() / 768.0));
                // Drawn over a colour no control uses: any other pixel is the control's own.
                QImage image(widget->size(), QImage::Format_ARGB32);
                image.fill(sentinel);
                // DrawChildren without DrawWindowBackground: with the default flags the widget's
                // background would cover the sentinel and a blank control would count as drawn.
                widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                int drawn = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        drawn += image.pixel(x, y) != sentinel;
                // Asks for more than 2 % of the area. The 60 x 60 progress indicator becomes 84 x
                // 84, 7056 pixels, so more than 141 must differ.
                EXPECT_GT(drawn, image.width() * image.height() / 50) << "blank picture";
                // Columns start 460 apart. The widest control, 300 x 1.40625 = 422, ends at 10 +
                // 920 + 422 = 1352 in the third column, within the sheet's 1400; a much wider one
                // would be clipped or overlap its neighbour.
                QPainter(&sheet).drawImage(10 + column * 460, top, image);
                top += image.height() + 10;
            }
            ++column;
        }
        if (!galleryDir.isEmpty())
            sheet.save(QStringLiteral("%1/controls_%2x%3.png")
                           .arg(galleryDir)
                           .arg(screen.width())
                           .arg(screen.height()));
    }
    // The root is set through a static call, not on an object of the fixture, so the test clears
    // it itself.
    AssetBundle::setRootDir({});
}
