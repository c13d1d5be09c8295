// The display at a POS PC with two monitors: the cashier's (primary) and the guest's. A nested X
// server (Xephyr) on the fixture's Xvfb gives Qt two screens: the primary "default" 1280x1024 at
// the origin and "GUEST" 1920x1080 beside it, a monitor that can be taken away and brought back.
#include "e2e/e2e_fixture.h"

#include <QHash>
#include <QRegularExpression>

namespace two_screens_e2e {

using e2e::hasProgram;
using e2e::runTool;
using e2e::waitFor;
using namespace std::chrono_literals;

const QRect kCashier(0, 0, 1280, 1024);
const QRect kGuest(1280, 0, 1920, 1080);

class TwoScreensE2E : public GuestScreenE2E {
protected:
    void SetUp() override {
        for (const char* program : {"Xephyr", "xrandr", "xwininfo"})
            if (!hasProgram(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
        GuestScreenE2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QStringLiteral(":%1").arg(xDisplay()));
        // Without -noreset the server resets, and forgets the monitor, when its last client leaves.
        ASSERT_TRUE(xephyr_.start(QStringLiteral("Xephyr"),
                                  {"-displayfd", "1", "-noreset", "+xinerama", "-screen", "1280x1024",
                                   "-screen", "1920x1080", "-nolisten", "tcp"},
                                  environment));
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        int nested = -1;
        waitFor([&] {
            for (const QString& line : xephyr_.lines())
                if (number.match(line.trimmed()).hasMatch())
                    nested = line.trimmed().toInt();
            return nested >= 0 || !xephyr_.running();
        });
        ASSERT_GE(nested, 0) << "Xephyr did not start: " << xephyr_.lines().join('\n').toStdString();
        useXDisplay(nested);
        plugGuestMonitor();
        ASSERT_TRUE(xrandr({"--output", "default", "--primary"}));
    }

    void TearDown() override {
        GuestScreenE2E::TearDown();
        xephyr_.stop();
    }

    bool xrandr(const QStringList& arguments) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QStringLiteral(":%1").arg(xDisplay()));
        return runTool(QStringLiteral("xrandr"), arguments, environment).ok;
    }
    void plugGuestMonitor() {
        ASSERT_TRUE(xrandr({"--setmonitor", "GUEST", "1920/510x1080/290+1280+0", "none"}));
    }
    void unplugGuestMonitor() { ASSERT_TRUE(xrandr({"--delmonitor", "GUEST"})); }

    // The settings file's "screen", written before the display starts.
    void setScreenSetting(const Json& value) {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Json settings = Json::parse(file.readAll().toStdString());
        file.close();
        settings["screen"] = value;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(settings.dump(2)));
    }

    // Where the display's window stands on the X server, as the server says: the largest top-level
    // window of the program's class.
    QRect windowGeometry() {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QStringLiteral(":%1").arg(xDisplay()));
        const auto run = runTool(QStringLiteral("xwininfo"), {"-root", "-children"}, environment);
        static const QRegularExpression window(
            QStringLiteral("\\(\"guest-screen\" \"guest-screen\"\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
        QRect largest;
        for (const auto& match : window.globalMatch(run.out)) {
            const QRect rect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                             match.captured(2).toInt());
            if (rect.width() * rect.height() > largest.width() * largest.height())
                largest = rect;
        }
        return largest;
    }
    bool waitForWindowAt(const QRect& where) {
        return waitFor([&] { return windowGeometry() == where; }, 20s);
    }

    static QString placedOn(const QString& name, const QRect& rect) {
        return QStringLiteral("Экран гостя: name[%1] geometry[%2x%3+%4+%5]")
            .arg(name)
            .arg(rect.width())
            .arg(rect.height())
            .arg(rect.x())
            .arg(rect.y());
    }

private:
    e2e::Child xephyr_;
};

// With no setting the window takes the guest's monitor, not the primary; it moves to the remaining
// screen when that monitor is unplugged and returns when it is plugged in again, saying so each time.
TEST_F(TwoScreensE2E, OpensOnTheScreenBesideThePrimaryAndFollowsItWhenUnpluggedAndBack) {
    startDisplay();
    ASSERT_TRUE(waitForLog(placedOn("GUEST", kGuest)));
    EXPECT_TRUE(logLine(placedOn("GUEST", kGuest)).contains("по умолчанию")) << logText().toStdString();
    EXPECT_TRUE(waitForWindowAt(kGuest));
    screenshot(QStringLiteral("on-guest"));

    unplugGuestMonitor();
    ASSERT_TRUE(waitForLog(placedOn("default", kCashier)));
    EXPECT_TRUE(waitForWindowAt(kCashier));

    plugGuestMonitor();
    ASSERT_TRUE(waitForLog(placedOn("GUEST", kGuest), 2));
    EXPECT_TRUE(waitForWindowAt(kGuest));
    screenshot(QStringLiteral("back-on-guest"));
}

// The settings file chooses the screen by its name or its number; a screen that is not there
// leaves the default, and the log says why.
TEST_F(TwoScreensE2E, SettingChoosesByNameOrNumber) {
    struct Case {
        const char* name;
        Json setting;
        const char* screen;
        QRect where;
        const char* reason;
    };
    const Case cases[] = {
        {"by name", "default", "default", kCashier, "screen[default]"},
        {"by number", 1, "default", kCashier, "номер 1 из 2"},
        {"by number as text", "2", "GUEST", kGuest, "номер 2 из 2"},
        {"a screen not plugged in", "HDMI-9", "GUEST", kGuest, "screen[HDMI-9] нет"},
    };
    // Each case starts the display anew on the same log: lines of earlier starts are counted.
    QHash<QString, int> placements;
    bool started = false;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (started)
            stopDisplay();
        setScreenSetting(test.setting);
        startDisplay();
        started = true;
        const QString placed = placedOn(test.screen, test.where);
        ASSERT_TRUE(waitForLog(placed, ++placements[placed])) << logText().toStdString();
        EXPECT_TRUE(logLinesWith(placed).last().contains(QString::fromUtf8(test.reason)))
            << logLinesWith(placed).last().toStdString();
        EXPECT_TRUE(waitForWindowAt(test.where));
    }
}

} // namespace two_screens_e2e
