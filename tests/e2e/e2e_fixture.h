#pragma once

#include "e2e/e2e_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One guest display as it runs at a restaurant, watched from outside: its own X server (Xvfb),
// the fake backend program on a free port, a fresh queue on the local broker, its own settings
// file and data folder. The display is the built program, started with a pairing payload as its
// arguments; the test reads its log, the requests the fake received and screenshots, and acts
// through the fake, the broker and the X server's pointer and keyboard.
//
// Screenshots and the display's log stay in build/e2e-screenshots/<suite>.<test>/.
class GuestScreenE2E : public ::testing::Test {
protected:
    using Json = e2e::Json;

    void SetUp() override;
    void TearDown() override;

    // The settings PIN of the settings file (the fake's connect answer carries none).
    static constexpr const char* settingsPin = "4821";
    // The colour of every picture the fake serves.
    static inline const QColor pictureColour{200, 40, 150};

    // What the terminal's plug-in passes: its POS terminal, its component and the names.
    Json pairingPayload() const;
    // An example context from assets/contexts addressed to the paired POS terminal, its pictures
    // served by the fake.
    Json exampleContext(const QString& name) const;

    // Starts the display with the payload as its one argument, or with the given arguments.
    void startDisplay();
    void startDisplay(const QStringList& arguments);
    // Waits for the display's connect call (held by the fake), creates its queue on the broker as
    // the terminals service would, then lets the connect answer go.
    void openQueueOnConnect();
    // Start, connect and the subscribe answer's context applied.
    void startPaired();

    // Publishes a context message to the display's queue as the POS plug-in does; `terminalId`
    // names the addressee display (default: this one).
    void publishContext(const Json& context, const QString& terminalId = {});

    // The display's log (standard error and output).
    int logCount(const QString& text) { return guestScreen_.countLinesWith(text); }
    bool waitForLog(const QString& text, int count = 1);
    QString logLine(const QString& text) { return guestScreen_.firstLineWith(text); }
    QStringList logLinesWith(const QString& text) { return guestScreen_.lines().filter(text); }
    QString logText() { return guestScreen_.lines().join(QLatin1Char('\n')); }

    // A screenshot saved as <state>.png.
    QImage screenshot(const QString& state);
    // The first screenshot for which the condition holds (bounded), saved as <state>.png; the
    // last one taken when it never holds.
    QImage screenshotWhen(const QString& state, const std::function<bool(const QImage&)>& condition);
    // A screenshot once two in a row are alike, saved as <state>.png: counters and scrolling
    // have ended (a spinner may still turn).
    QImage settledScreenshot(const QString& state);

    // Pointer and keyboard on the display's X server.
    void click(QPoint at, int times = 1);
    // Mouse wheel notches with the pointer at the point: down when positive, up when negative.
    void scroll(QPoint at, int notches);
    void type(const QString& text);
    // Keys by their X names, separated by blanks ("BackSpace Return").
    void key(const QString& names);

    // Areas of the 1920 x 1080 home screen. The order panel takes the right 484 of 1024 reference
    // units; its title bar is 80 of 768 units high, and the settings button (32 units) ends 20
    // units before the panel's right edge.
    static QRect wholeScreen() { return {0, 0, 1920, 1080}; }
    static QRect orderPanel() { return {1013, 0, 907, 1080}; }
    static QRect orderListTop() { return {1053, 141, 840, 300}; }
    static QRect serviceButtons() { return {1720, 10, 190, 95}; }
    static QPoint settingsButton() { return {1852, 56}; }
    // The debug button: 32 units wide, 16 units left of the settings button.
    static QPoint debugButton() { return {1762, 56}; }
    static QRect settingsIcon() { return {1822, 26, 60, 60}; }
    static QRect corner() { return {0, 0, 12, 12}; }
    // The PIN dialog's digit cells with the error line above them, and that line alone.
    static QRect pinEntry() { return {760, 420, 400, 200}; }
    static QRect pinErrorLine() { return {760, 465, 400, 45}; }
    // Inside any dialog panel centred on the screen, clear of its texts.
    static QRect alertPanel() { return {900, 362, 120, 20}; }

    // The documents folder of the display's user (its home folder is the test's own): where the
    // log file goes.
    QString documentsDir() const { return temp_.filePath(QStringLiteral("home/Documents")); }

    e2e::FakeBackendProcess fake;
    QString posTerminalId;     // the POS terminal the display is paired with
    QString displayTerminalId; // the display's own identifier, learnt from its connect call
    QString queue;

    // For long runs. The display's process id; 0 when it does not run.
    qint64 displayPid() const { return guestScreen_.pid(); }
    // Before the display starts: its whole log goes to guest-screen-full.log among the artifacts as it
    // comes and only its latest lines stay in memory (logCount, logLine, logLinesWith and logText see
    // only those); lines with one of the texts are counted as they come (spooledCount). Web addresses
    // in every line are checked as they come, as they are at the end of any test.
    void spoolLog(const QStringList& counted);
    qint64 spooledCount(const QString& text) const { return spooledCounts_.value(text); }
    // The "created_at" of the last context published.
    QDateTime lastPublishedAt() const { return lastCreatedAt_; }

    // The folders and the settings file the display is started with, and the service-account
    // password the fake accepts (the one in the settings file as written at the start).
    QString settingsFile() const { return temp_.filePath(QStringLiteral("guest_screen_config.json")); }
    QString dataDir() const { return temp_.filePath(QStringLiteral("data")); }
    QString homeDir() const { return temp_.filePath(QStringLiteral("home")); }
    const QString& servicePassword() const { return password_; }
    // Ends the display at once, as a power cut would; startDisplay starts it again on the same
    // folders, and its log goes on in the same lines.
    void stopDisplay();
    // The fake serves every picture in pictureColour (again, after its rules were reset).
    void servePictures();
    // The X display the display runs on and the pointer, keyboard and screenshots act on: the
    // fixture's own Xvfb unless a test puts another server on it (a nested one with two screens).
    int xDisplay() const { return display_; }
    void useXDisplay(int number) { display_ = number; }

private:
    bool startXvfb();
    void writeSettings();

    QTemporaryDir temp_;
    QDir artifacts_;
    e2e::Child xvfb_;
    e2e::Child guestScreen_;
    int display_ = -1;
    bool displayStarted_ = false;
    QString password_;
    QDateTime lastCreatedAt_;
    std::unique_ptr<QFile> spool_;
    QHash<QString, qint64> spooledCounts_;
};
