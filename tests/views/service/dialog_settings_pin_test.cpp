/*
 * Opens the PIN entry dialog over a test window, feeds it keys, clicks and application-state
 * signals, and checks what it draws, when it holds the focus and how it answers. Each test sets
 * the PINs with setPins() before it opens the dialog through openPlain() or openFromHome(); both
 * end in track(), which starts the waiting coroutine and finds the dialog on top of the navigator.
 * The answer arrives in the shared `pending` holder once the dialog closes. Tests that loop over
 * cases end one dialog and let deferred work settle before they open the next.
 */
#include "views/service/dialog_settings_pin.h"

#include "app/app_translates.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/connect.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_terminals.h"
#include "common/await_task.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/tools/asset_bundle.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "ui/feedback/feedback_fixture.h"
#include "views/dialogs/home_dialogs.h"
#include "views/dialogs/install_home_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Holds the answer of a dialog. It is empty while the dialog is open, which is how closed() tells
// an open dialog from an answered one.
template <typename T> struct Pending { std::optional<T> result; };
// Waits for the task and stores its value. Both parameters are taken by value, so they live in the
// coroutine frame: the holder stays alive until the write, even if the fixture has moved on to a
// newer one.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Pending<T>> into) {
    into->result = co_await std::move(task);
}

const QString kDot = QStringLiteral("\u2022");

class DialogSettingsPinTest : public FeedbackFixture {
protected:
    void SetUp() override {
        FeedbackFixture::SetUp();
        // The installation's settings, with the fallback PIN.
        ServiceRegistry::instance().registerSingleton<Config>(std::make_shared<Config>());
        // Focus only lands in the active window.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // A dialog that a test left open is closed while the task waiting on it still exists. The
    // opener installed by openFromHome() is removed as well, so it does not reach the next test.
    void TearDown() override {
        if (auto* route = di<ToolsNavigator>()->top())
            route->close();
        task.reset();
        HomeDialogs::reset();
        FeedbackFixture::TearDown();
    }

    // The terminal's own PIN (none when its settings carry none, or it is not paired at all) and
    // the installation's fallback.
    static void setPins(std::optional<QString> remote, const QString& fallback, bool paired = true) {
        di<Config>()->setValue(QStringLiteral("settings_pin"), fallback);
        if (!paired) {
            di<ServiceTerminals>()->setData(std::nullopt);
            return;
        }
        // With `remote` empty the terminal still counts as paired but carries no PIN, which is a
        // different case from the null data above.
        TerminalConfigData data;
        data.settingsPin = remote;
        ConnectResponse answer;
        answer.config.data = data;
        di<ServiceTerminals>()->setData(answer);
    }

    // Opens the dialog the way the order panel does, through the installed opener.
    DialogSettingsPin* openFromHome() {
        installHomeDialogs();
        return track(HomeDialogs::open(HomeDialogs::Kind::settingsPin, window.get()));
    }
    DialogSettingsPin* openPlain() { return track(DialogSettingsPin::show(window.get())); }

    // Starts the waiting coroutine and returns the PIN view, or null when no general dialog is on
    // top. The task runs at once up to its first suspension, so the dialog is expected on the
    // navigator by the time top() is read. A new holder is made for each opening, so closed()
    // speaks only of the latest dialog and an older answer cannot be mistaken for it.
    DialogSettingsPin* track(QCoro::Task<DialogResult> opening) {
        pending = std::make_shared<Pending<DialogResult>>();
        task.emplace(keep(std::move(opening), pending));
        dialog = dynamic_cast<WidgetGeneralDialog*>(di<ToolsNavigator>()->top());
        if (!dialog)
            return nullptr;
        dialog->panel()->setGraphicsEffect(nullptr); // skip the fade-in
        QCoreApplication::processEvents();           // the field takes the focus
        return dialog->findChild<DialogSettingsPin*>();
    }

    // Sends the keys straight to the field, whether or not it has the focus. The wrong-code test
    // depends on this, as it goes on typing after the button took the focus.
    static void type(DialogSettingsPin* pin, const QString& keys) {
        QTest::keyClicks(pin->codeInput(), keys);
    }
    static void backspace(DialogSettingsPin* pin) { QTest::keyClick(pin->codeInput(), Qt::Key_Backspace); }
    // Waits for the whole press to finish, so the error or the answer can be checked right after.
    static void accept(DialogSettingsPin* pin) { test::await(pin->button()->press()); }
    static int dots(DialogSettingsPin* pin) {
        int count = 0;
        for (int i = 0; i < DialogSettingsPin::codeLength; ++i)
            count += pin->cellText(i) == kDot ? 1 : 0;
        return count;
    }
    // True after a dismissal as well as after a right PIN, so tests compare the stored result too
    // when the kind of answer matters.
    bool closed() const { return pending && pending->result.has_value(); }

    std::shared_ptr<Pending<DialogResult>> pending;
    std::optional<QCoro::Task<>> task;
    QPointer<WidgetGeneralDialog> dialog;
};

TEST_F(DialogSettingsPinTest, OpensAsDismissibleSettingsPinDialog) {
    setPins(QStringLiteral("4821"), QString());
    DialogSettingsPin* pin = openFromHome();
    ASSERT_TRUE(pin);
    EXPECT_EQ(dialog->name(), "settings_pin");
    EXPECT_TRUE(dialog->isCancelable());
    EXPECT_EQ(pin->titleText(), toUpperCaseIfDefault(AppTranslates::settingsPinTitle));
    EXPECT_EQ(pin->button()->text(), toUpperCaseIfDefault(AppTranslates::settingsPinAction));
    EXPECT_TRUE(pin->button()->isButtonEnabled());
    EXPECT_EQ(pin->codeInput()->objectName(), "code_input");
    EXPECT_TRUE(pin->codeInput()->hasFocus()) << "focus is requested on open";
    EXPECT_EQ(pin->errorLabelText(), QString());
    EXPECT_EQ(dots(pin), 0);
}

// What the hidden field keeps of the keys typed into it, and the cells drawn for it.
TEST_F(DialogSettingsPinTest, FieldKeepsAtMostFourDigits) {
    struct Case {
        const char* name;
        QString keys;
        int backspaces;
        QString kept;
    };
    // Refused keys are dropped one by one and do not block what follows: of the six keys in "1
    // -+#2" the field keeps 1 and 2, so two dots are drawn.
    const Case cases[] = {
        {"two digits", "12", 0, "12"},
        {"four digits", "4821", 0, "4821"},
        {"a fifth digit is refused", "48219", 0, "4821"},
        {"letters are refused", "a1b2", 0, "12"},
        {"only letters", "abc", 0, ""},
        {"signs and spaces are refused", "1 -+#2", 0, "12"},
        {"backspace removes the last digit", "482", 1, "48"},
        {"backspace on empty", "", 2, ""},
    };
    setPins(QStringLiteral("4821"), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSettingsPin* pin = openPlain();
        ASSERT_TRUE(pin);
        type(pin, c.keys);
        for (int i = 0; i < c.backspaces; ++i)
            backspace(pin);
        EXPECT_EQ(pin->codeInput()->text(), c.kept);
        EXPECT_EQ(dots(pin), c.kept.size());
        // The count alone would accept a gap. For "48" cells 0 and 1 must hold a dot and cells 2
        // and 3 must be blank.
        for (int i = 0; i < DialogSettingsPin::codeLength; ++i)
            EXPECT_EQ(pin->cellText(i), i < c.kept.size() ? kDot : QString()) << "cell " << i;
        dialog->close();
        settle();
    }
}

TEST_F(DialogSettingsPinTest, PasteKeepsTheFirstFourDigits) {
    setPins(QStringLiteral("1234"), QString());
    DialogSettingsPin* pin = openPlain();
    ASSERT_TRUE(pin);
    // insert() puts in the whole text at once, as a paste does, instead of key by key. The letter
    // has to be dropped before the text is cut to length: 12a3456 must give 1234, while cutting
    // first would leave only 123.
    pin->codeInput()->insert(QStringLiteral("12a3456"));
    EXPECT_EQ(pin->codeInput()->text(), "1234");
    EXPECT_EQ(pin->codeInput()->cursorPosition(), 4);
    accept(pin);
    ASSERT_TRUE(closed());
    EXPECT_EQ(*pending->result, DialogResult::accepted);
}

TEST_F(DialogSettingsPinTest, UnderlineFollowsTheTypedCount) {
    using S = DialogSettingsPin::Segment;
    struct Case {
        QString keys;
        S segments[4];
    };
    // With n digits typed the first n segments are filled, segment n is current and the rest are
    // empty. After the fourth digit no segment is current.
    const Case cases[] = {
        {"", {S::current, S::empty, S::empty, S::empty}},
        {"1", {S::filled, S::current, S::empty, S::empty}},
        {"12", {S::filled, S::filled, S::current, S::empty}},
        {"123", {S::filled, S::filled, S::filled, S::current}},
        {"1234", {S::filled, S::filled, S::filled, S::filled}},
    };
    setPins(QStringLiteral("4821"), QString());
    for (const char* preset : {"basic", "classic", "modern"}) {
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        // The three states must be told apart in every preset.
        const QColor filled = DialogSettingsPin::segmentColor(S::filled);
        const QColor current = DialogSettingsPin::segmentColor(S::current);
        const QColor empty = DialogSettingsPin::segmentColor(S::empty);
        EXPECT_NE(filled, current) << preset;
        EXPECT_NE(filled, empty) << preset;
        EXPECT_NE(current, empty) << preset;
        EXPECT_NE(empty, WidgetGeneralDialog::panelColor()) << preset;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(preset) + " typed " + c.keys.toStdString());
            DialogSettingsPin* pin = openPlain();
            ASSERT_TRUE(pin);
            type(pin, c.keys);
            for (int i = 0; i < DialogSettingsPin::codeLength; ++i) {
                EXPECT_EQ(pin->segment(i), c.segments[i]) << "segment " << i;
                EXPECT_EQ(pin->segmentColor(i), DialogSettingsPin::segmentColor(c.segments[i]));
            }
            dialog->close();
            settle();
        }
    }
}

TEST_F(DialogSettingsPinTest, WrongCodeShowsErrorUntilTheCodeIsEdited) {
    const QString errorText = toString(AppTranslates::settingsPinErrorCode);
    setPins(QStringLiteral("4821"), QStringLiteral("0000"));
    DialogSettingsPin* pin = openFromHome();
    ASSERT_TRUE(pin);

    // Walks one dialog through 482, 4821, 4822 and back to 4821, so the checks also cover that
    // earlier failures leave a later right code acceptable.
    type(pin, QStringLiteral("482"));
    accept(pin);
    EXPECT_FALSE(closed()) << "three digits never pass";
    EXPECT_EQ(pin->errorText(), errorText);
    EXPECT_EQ(pin->errorLabelText(), errorText);
    EXPECT_FALSE(pin->codeInput()->hasFocus()) << "the button takes the focus away";
    EXPECT_EQ(dots(pin), 3) << "the typed dots stay after a wrong code";

    type(pin, QStringLiteral("1"));
    EXPECT_EQ(pin->errorText(), std::nullopt) << "a fourth digit clears the error";
    EXPECT_EQ(pin->errorLabelText(), QString());

    backspace(pin);
    type(pin, QStringLiteral("2"));
    accept(pin);
    EXPECT_FALSE(closed());
    EXPECT_EQ(pin->errorText(), errorText);
    // The x is no digit and the 7 would be a fifth one, so the text stays 4822 and the error has
    // to stay with it.
    type(pin, QStringLiteral("x7"));
    EXPECT_EQ(pin->errorText(), errorText) << "refused keys are no edit";
    EXPECT_EQ(pin->codeInput()->text(), "4822");

    backspace(pin);
    EXPECT_EQ(pin->errorText(), std::nullopt);
    type(pin, QStringLiteral("1"));
    accept(pin);
    ASSERT_TRUE(closed());
    EXPECT_EQ(*pending->result, DialogResult::accepted);

    // The PIN and the typed digits are secrets: no log line carries them.
    const QStringList lines = logLines();
    EXPECT_FALSE(lines.isEmpty()) << "the terminal data with the PIN was logged, redacted";
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("4821"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("4822"))) << line.toStdString();
    }
}

// Which PIN opens the service dialogs: the terminal's own, else the installation's fallback.
TEST_F(DialogSettingsPinTest, AnswersTrueOnlyForTheConfiguredPin) {
    struct Case {
        const char* name;
        bool paired;
        std::optional<QString> remote;
        QString fallback;
        QString typed;
        bool passes;
    };
    // The last three rows show PINs that no entry can match. Typing 48213 leaves 4821, typing 48a1
    // leaves 481, and 482 equals the configured PIN but has only three digits.
    const Case cases[] = {
        {"terminal PIN", true, "4821", "0000", "4821", true},
        {"fallback while the terminal has one", true, "4821", "0000", "0000", false},
        {"fallback when the terminal has none", true, std::nullopt, "0000", "0000", true},
        {"fallback when not paired", false, std::nullopt, "7315", "7315", true},
        {"wrong code", false, std::nullopt, "0000", "0001", false},
        {"five-digit PIN cannot be typed", true, "48213", "0000", "48213", false},
        {"three-digit PIN cannot pass", true, "482", "0000", "482", false},
        {"non-digit PIN cannot be typed", true, "48a1", "0000", "48a1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPins(c.remote, c.fallback, c.paired);
        DialogSettingsPin* pin = openFromHome();
        ASSERT_TRUE(pin);
        type(pin, c.typed);
        accept(pin);
        EXPECT_EQ(closed(), c.passes);
        if (c.passes) {
            EXPECT_EQ(*pending->result, DialogResult::accepted);
        } else {
            EXPECT_EQ(pin->errorText(), toString(AppTranslates::settingsPinErrorCode));
            // The dialog still waits after a wrong code. Closing it by hand has to answer
            // `closed`, never `accepted`.
            dialog->close();
            settle();
            ASSERT_TRUE(closed());
            EXPECT_EQ(*pending->result, DialogResult::closed);
        }
        settle();
    }
}

// Every way of dismissing, on the dialog itself and through the home screen's opener: the frame's
// own true (a tap beside the panel, the close icon) never reads as an accepted PIN.
TEST_F(DialogSettingsPinTest, DismissalNeverAnswersTrue) {
    enum class Way { barrier, closeIcon, escape };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"tap beside the panel", Way::barrier},
        {"close icon", Way::closeIcon},
        {"escape", Way::escape},
    };
    setPins(QStringLiteral("4821"), QString());
    for (const bool fromHome : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromHome ? " via home" : " plain"));
            DialogSettingsPin* pin = fromHome ? openFromHome() : openPlain();
            ASSERT_TRUE(pin);
            type(pin, QStringLiteral("4821")); // right, but never confirmed
            switch (c.way) {
            case Way::barrier:
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
                break;
            case Way::closeIcon:
                ASSERT_TRUE(dialog->closeIcon());
                QTest::mouseClick(dialog->closeIcon(), Qt::LeftButton);
                break;
            case Way::escape: {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &press);
                break;
            }
            }
            settle();
            ASSERT_TRUE(closed());
            EXPECT_EQ(*pending->result, DialogResult::closed);
        }
    }
}

TEST_F(DialogSettingsPinTest, TapOnTheEntryRefocusesTheField) {
    setPins(QStringLiteral("4821"), QString());
    DialogSettingsPin* pin = openPlain();
    ASSERT_TRUE(pin);
    ASSERT_TRUE(pin->codeInput()->hasFocus());
    QTest::mouseClick(pin->entry(), Qt::LeftButton, {}, pin->entry()->rect().center());
    EXPECT_FALSE(pin->codeInput()->hasFocus()) << "the focus drops first, so the keyboard reopens";
    // The focus comes back only when the fixture's clock moves, so advancing it by one millisecond
    // is enough and no real waiting is needed.
    clock->advance(1ms);
    EXPECT_TRUE(pin->codeInput()->hasFocus());
    type(pin, QStringLiteral("7"));
    EXPECT_EQ(pin->codeInput()->text(), "7");
}

// The application coming back re-requests the focus (and so the keyboard), except when it comes
// back from "inactive".
TEST_F(DialogSettingsPinTest, ReturningApplicationRefocusesTheField) {
    struct Case {
        const char* name;
        std::vector<Qt::ApplicationState> before;
        bool refocuses;
    };
    // The rows follow one rule: the latest state other than active decides, and only inactive
    // prevents the refocus. In "inactive, active, active" the active state in between does not
    // wipe out the inactive one. The last row expects a refocus right after a row without one, so
    // the memory must not outlive a dialog.
    const Case cases[] = {
        {"first change is active", {}, true},
        {"back from inactive", {Qt::ApplicationInactive}, false},
        {"back from suspended", {Qt::ApplicationSuspended}, true},
        {"back from hidden", {Qt::ApplicationHidden}, true},
        {"hidden then inactive", {Qt::ApplicationHidden, Qt::ApplicationInactive}, false},
        {"inactive, active, active", {Qt::ApplicationInactive, Qt::ApplicationActive}, false},
        {"active twice", {Qt::ApplicationActive}, true},
    };
    setPins(QStringLiteral("4821"), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSettingsPin* pin = openPlain();
        ASSERT_TRUE(pin);
        for (const Qt::ApplicationState state : c.before) {
            // Emitting the signal by hand reaches its listeners without changing the real
            // application state.
            emit qGuiApp->applicationStateChanged(state);
            clock->advance(10ms);
        }
        // The field starts with the focus, so losing it can only come from the next signal.
        pin->codeInput()->setFocus();
        ASSERT_TRUE(pin->codeInput()->hasFocus());
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // A refocus shows as a brief loss: the focus drops at once and returns when the clock
        // moves. Without a refocus it is never lost.
        EXPECT_EQ(pin->codeInput()->hasFocus(), !c.refocuses);
        clock->advance(10ms);
        EXPECT_TRUE(pin->codeInput()->hasFocus());
        dialog->close();
        settle();
    }
}

// The dialog over the wide and the square screen in every preset, after a wrong code: panel within
// the screen, texts whole, underline colours as drawn. Kept in GUEST_SCREEN_RENDER_DIR when set.
TEST_F(DialogSettingsPinTest, DrawsInEveryPresetAndScreen) {
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    const QString renderDir = qEnvironmentVariable("GUEST_SCREEN_RENDER_DIR");
    if (!renderDir.isEmpty())
        QDir().mkpath(renderDir);
    setPins(QStringLiteral("4821"), QString());
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        di<ServiceDisplayScale>()->init(QSizeF(size), 1.0);
        window->resize(size);
        for (const char* preset : {"basic", "classic", "modern"}) {
            SCOPED_TRACE(std::string(preset) + " " + std::to_string(size.width()));
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
            DialogSettingsPin* pin = openPlain();
            ASSERT_TRUE(pin);
            dialog->resize(size);
            // Two digits bring all states into one picture: two filled segments, one current and
            // one empty. They are also too few to pass, so the error text is drawn as well.
            type(pin, QStringLiteral("48"));
            accept(pin);
            ASSERT_FALSE(closed());
            const QImage image = window->grab().toImage();
            if (!renderDir.isEmpty())
                image.save(QStringLiteral("%1/settings_pin_%2_%3x%4.png")
                               .arg(renderDir, QString::fromLatin1(preset))
                               .arg(size.width())
                               .arg(size.height()));

            const QRect panel = dialog->panel()->geometry();
            EXPECT_TRUE(QRect(QPoint(), size).contains(panel));
            // The tolerance absorbs rounding: a QRect covering 1920 pixels from 0 has its centre
            // at 959, while half the width is 960.
            EXPECT_NEAR(panel.center().x(), size.width() / 2, 2);
            EXPECT_NEAR(panel.center().y(), size.height() / 2, 2);
            for (const QLabel* label : pin->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                // A wrapping label is cut when its text needs more height than it has at its
                // width, a single-line label when it needs more width.
                const int needed =
                    label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().width();
                const int available = label->wordWrap() ? label->height() : label->width();
                EXPECT_LE(needed, available) << label->text().toStdString() << " is cut";
            }
            // Each underline segment shows the colour of its state.
            for (int i = 0; i < DialogSettingsPin::codeLength; ++i) {
                // Window coordinates are used directly as pixel positions, which holds at a device
                // pixel ratio of 1. The middle of the line is sampled, away from its edges.
                const QPoint at = pin->entry()->mapTo(window.get(), pin->underlineRect(i).center());
                const QColor drawn = image.pixelColor(at);
                const QColor wanted = pin->segmentColor(i);
                EXPECT_NEAR(drawn.red(), wanted.red(), 3) << "segment " << i;
                EXPECT_NEAR(drawn.green(), wanted.green(), 3) << "segment " << i;
                EXPECT_NEAR(drawn.blue(), wanted.blue(), 3) << "segment " << i;
            }
            dialog->close();
            settle();
        }
    }
    // The root directory is static and would outlast this test, so it is put back to empty.
    AssetBundle::setRootDir({});
}

} // namespace
