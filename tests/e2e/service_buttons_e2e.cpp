#include "e2e/e2e_fixture.h"

#include <functional>

using namespace e2e;

// Staff double-tap the order panel: the service buttons appear in its title bar; the settings
// button asks for the settings PIN, a wrong PIN is refused, the right one opens the status dialog
// of the pairing.
TEST_F(GuestScreenE2E, DoubleTapRevealsTheServiceButtonsAndThePinOpensTheStatus) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QImage home = settledScreenshot("home");

    click({1450, 600}, 2);
    const QImage buttons = screenshotWhen("service-buttons", [&](const QImage& image) {
        return screen::changedShare(home, image, serviceButtons()) > 0.03;
    });
    ASSERT_GT(screen::changedShare(home, buttons, serviceButtons()), 0.03) << "no service buttons appeared";

    click(settingsButton());
    const QImage pin = screenshotWhen("pin-dialog", [&](const QImage& image) {
        return screen::brightness(image, corner()) < 0.8 * screen::brightness(home, corner());
    });
    ASSERT_LT(screen::brightness(pin, corner()), 0.8 * screen::brightness(home, corner()))
        << "no dialog over the screen";

    // A wrong PIN: the dialog says so and stays.
    type(QStringLiteral("1111"));
    const QImage wrong = screenshotWhen("pin-wrong-typed", [&](const QImage& image) {
        return screen::changedShare(pin, image, pinEntry()) > 0.01;
    });
    const auto accept = screen::saturatedBand(wrong, 960, {0, 300, 1920, 700});
    ASSERT_TRUE(accept.has_value()) << "no main button in the dialog";
    click(*accept);
    const QImage refused = screenshotWhen("pin-refused", [&](const QImage& image) {
        return screen::changedShare(wrong, image, pinErrorLine()) > 0.02;
    });
    ASSERT_GT(screen::changedShare(wrong, refused, pinErrorLine()), 0.02) << "no error shown";
    EXPECT_EQ(logCount("WidgetAlert: Создано окно ошибки"), 0);

    // The staff tap the digit cells (just above the button), erase and type the right PIN; the
    // error goes with the first edit.
    click(*accept - QPoint(0, 120));
    key("BackSpace BackSpace BackSpace BackSpace");
    type(QString::fromLatin1(settingsPin));
    const QImage right = screenshotWhen("pin-right-typed", [&](const QImage& image) {
        return screen::changedShare(refused, image, pinErrorLine()) > 0.02;
    });
    click(*accept);
    ASSERT_TRUE(waitForLog("WidgetAlert: Создано окно ошибки. title[")) << "no status dialog";
    const QString log = logText();
    EXPECT_TRUE(log.contains("Вы подключены", Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_TRUE(log.contains("T-17") && log.contains("Тёплый очаг")) << log.toStdString();
    const QImage status = settledScreenshot("status");
    EXPECT_GT(screen::changedShare(right, status, {623, 337, 674, 405}), 0.05)
        << "the PIN dialog is still shown";

    // The buttons go by themselves after a while (5 s), dialog or not.
    const auto iconShown = [](const QImage& image) {
        return screen::colourShare(image, settingsIcon(), Qt::black) > 0.05;
    };
    EXPECT_FALSE(iconShown(screenshotWhen("service-buttons-gone", std::not_fn(iconShown))));
}
