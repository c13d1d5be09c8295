#include "e2e/e2e_fixture.h"

#include <QDir>
#include <QFile>
#include <vector>

using namespace e2e;

namespace {
const QPoint debugBack{595, 40};
// The preset choices, below "Current preset".
const QRect presetRow{575, 250, 760, 41};

bool isLight(QRgb pixel) {
    return qRed(pixel) > 170 && qGreen(pixel) > 170 && qBlue(pixel) > 170;
}

// Horizontal runs of matching pixels within the band, merged where they are less than `gap` apart:
// the words of a row of buttons, each as its bounding box.
std::vector<QRect> clusters(const QImage& image, const QRect& band, bool (*match)(QRgb), int gap) {
    std::vector<QRect> found;
    for (int x = band.left(); x <= band.right(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (match(image.pixel(x, y))) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0)
            continue;
        if (!found.empty() && x - found.back().right() <= gap)
            found.back() = found.back().united(QRect(x, top, 1, bottom - top + 1));
        else
            found.emplace_back(x, top, 1, bottom - top + 1);
    }
    return found;
}
} // namespace

class DebugScreenE2E : public GuestScreenE2E {
protected:
    // Staff double-tap the order panel and press the debug button that appears: the debug screen
    // slides in over the home screen.
    QImage openDebugScreen() {
        const QImage home = settledScreenshot("home");
        click({1450, 600}, 2);
        screenshotWhen("service-buttons", [&](const QImage& image) {
            return screen::changedShare(home, image, serviceButtons()) > 0.03;
        });
        click(debugButton());
        EXPECT_TRUE(waitForLog("открыт экран отладки")) << "the debug screen did not open";
        return screenshotWhen("debug-screen", screen::isDebugScreen);
    }

    // Scrolls the page to its end (the "Разное" section) and finds its red "Сбросить" button and
    // the file switch's row above it.
    QImage scrollToTheEnd() {
        scroll({300, 540}, 40);
        QImage previous;
        return screenshotWhen("debug-screen-end", [&](const QImage& image) {
            const bool still =
                !previous.isNull() && screen::changedShare(previous, image, screen::debugColumn) == 0;
            previous = image;
            return still;
        });
    }
    static std::optional<QRect> resetButtonText(const QImage& end) {
        const auto words = clusters(end, {screen::debugColumn.left(), 700, 300, 380}, screen::isReddish, 12);
        if (words.empty())
            return std::nullopt;
        return words.back();
    }
};

// Staff open the debug screen from the order panel: a double tap shows the service buttons, the
// debug button slides the screen in with its dark ground and red "Логи" button.
TEST_F(DebugScreenE2E, DoubleTapAndTheDebugButtonOpenTheDebugScreen) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QImage debug = openDebugScreen();
    ASSERT_TRUE(screen::isDebugScreen(debug)) << "no debug screen on the display";
    // The big red "Логи" button spans the column below the back button.
    EXPECT_GT(screen::colourShare(debug, {595, 85, 720, 20}, QColor(0xF4, 0x43, 0x36)), 0.5);
    EXPECT_EQ(logCount("Dialog [debugScreen] is not available"), 0);

    // The back button closes it again.
    click(debugBack);
    const QImage home =
        screenshotWhen("home-again", [](const QImage& image) { return !screen::isDebugScreen(image); });
    EXPECT_FALSE(screen::isDebugScreen(home));
}

// Support switches the log file on: the file "app_logs.txt" appears in the user's documents folder
// with the log so far, and what is logged afterwards follows.
TEST_F(DebugScreenE2E, LogFileSwitchWritesTheLogIntoTheDocumentsFolder) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QString path = QDir(documentsDir()).filePath("app_logs.txt");
    ASSERT_TRUE(screen::isDebugScreen(openDebugScreen()));
    EXPECT_FALSE(QFile::exists(path));

    const QImage end = scrollToTheEnd();
    const auto reset = resetButtonText(end);
    ASSERT_TRUE(reset) << "no red button at the end of the page";
    // The switch's row (48 high) ends 4 pixels above the button, whose text is padded by 8.
    click({screen::debugColumn.left() + 300, reset->top() - 8 - 4 - 24});
    ASSERT_TRUE(waitForLog("putBool[ServiceDebug.keyCachedLogsInFile][true]"));
    screenshotWhen("log-file-on", [&](const QImage& image) {
        return screen::changedShare(end, image,
                                    {screen::debugColumn.right() - 80, reset->top() - 60, 80, 50}) > 0.05;
    });

    QString text;
    ASSERT_TRUE(waitFor([&] {
        QFile file(path);
        text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return text.contains("tryParsePayloadData in args") && text.contains("открыт экран отладки");
    })) << "the log so far did not reach "
        << path.toStdString() << ":\n"
        << text.toStdString();

    // A context published now is logged into the file as it arrives.
    publishContext(exampleContext("payment"));
    ASSERT_TRUE(waitForLog("currentIikoScreen[OrderPayScreen]"));
    EXPECT_TRUE(waitFor([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) &&
               QString::fromUtf8(file.readAll()).contains("currentIikoScreen[OrderPayScreen]");
    })) << "new records do not reach the file";
}

// Forcing the classic preset on the debug screen: back on the home screen, the order is drawn in the
// classic look on its black ground.
TEST_F(DebugScreenE2E, ForcedPresetChangesTheLookOfTheHomeScreen) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const QImage before = settledScreenshot("home-basic");
    const QImage debug = openDebugScreen();
    ASSERT_TRUE(screen::isDebugScreen(debug));

    // The preset row: "Default" (red, selected), "basic", "classic", "modern" as white words.
    const auto words = clusters(debug, presetRow, isLight, 14);
    ASSERT_GE(words.size(), 4u) << "the preset row was not found";
    click(words[2].center());
    ASSERT_TRUE(waitForLog("\"preset\":\"classic\""));
    screenshotWhen("classic-chosen",
                   [&](const QImage& image) { return screen::changedShare(debug, image, presetRow) > 0.02; });

    click(debugBack);
    const QImage after = screenshotWhen("home-classic", [&](const QImage& image) {
        return !screen::isDebugScreen(image) && screen::changedShare(before, image, wholeScreen()) > 0.3;
    });
    EXPECT_GT(screen::changedShare(before, after, wholeScreen()), 0.3) << "the home screen looks the same";
    EXPECT_LT(screen::brightness(after, corner()), 0.5 * screen::brightness(before, corner()))
        << "the classic ground is dark";
}

// "Сбросить" forgets the token and the pairing; the debug screen closes and the connect dialog asks
// for a new pairing code over the home screen.
TEST_F(DebugScreenE2E, ResetForgetsThePairingAndOpensTheConnectDialog) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(screen::isDebugScreen(openDebugScreen()));
    const QImage end = scrollToTheEnd();
    const auto reset = resetButtonText(end);
    ASSERT_TRUE(reset) << "no red button at the end of the page";
    click(reset->center());

    ASSERT_TRUE(waitForLog("Сбросить: токен и данные подключения удалены"));
    EXPECT_TRUE(waitForLog("ToolsStorage remove[ServicePayloads.keyPayload]"));
    EXPECT_TRUE(waitForLog("ToolsStorage remove[ServiceAuth.keyStorageAuthData]"));
    const QImage dialog = screenshotWhen("connect-dialog", [](const QImage& image) {
        return !screen::isDebugScreen(image) &&
               screen::brightness(image, alertPanel()) > screen::brightness(image, corner()) + 30;
    });
    EXPECT_FALSE(screen::isDebugScreen(dialog));
    // The barrier darkens the home screen; the dialog's light panel is in the middle.
    EXPECT_LT(screen::brightness(dialog, corner()), 200);
    EXPECT_GT(screen::brightness(dialog, alertPanel()), screen::brightness(dialog, corner()) + 30);
}
