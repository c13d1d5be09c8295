/*
 * Checks how registerLogger() puts the logger and its outputs together and how updateLogger()
 * turns the log file on and off while the program runs. The fixture starts from an empty registry,
 * so a test registers first, waits for the returned task and only then logs. What happened is read
 * from the cache, the log file, the captured console and the extra outputs a test passes in.
 */
#include "support/libs/logger/register_logger.h"

#include "logger_test_support.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/qt_message_handler.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <stdexcept>

namespace {
// Notes its name in a shared journal, to see the order in which outputs are served.
class JournalOutput : public LogOutput {
public:
    // The journal is held by reference and belongs to the test, while the registry may keep this
    // output until TearDown(). Nothing may be logged between the end of the test body and that
    // reset.
    JournalOutput(QString name, QStringList& journal)
        : name_(std::move(name))
        , journal_(journal) {}
    void output(const OutputEvent&) override { journal_.append(name_); }

private:
    QString name_;
    QStringList& journal_;
};

// Plays a broken output; the text of its exception is looked for on the console later.
class ThrowingOutput : public LogOutput {
public:
    void output(const OutputEvent&) override { throw std::runtime_error("output broke"); }
};

using RegisterLoggerTest = LoggerFixture;

TEST_F(RegisterLoggerTest, RegistersConsoleCacheThenExtraOutputsInOrder) {
    QStringList journal;
    auto first = std::make_shared<JournalOutput>("first", journal);
    auto second = std::make_shared<JournalOutput>("second", journal);
    QCoro::waitFor(registerLogger(false, {}, {}, {}, {first, second}));

    auto& registry = ServiceRegistry::instance();
    EXPECT_TRUE(registry.isRegistered<Logger>());
    EXPECT_TRUE(registry.isRegistered<LimitedConsoleOutput>());
    EXPECT_FALSE(registry.isRegistered<LimitedFileOutput>());

    logI(QStringLiteral("one"));
    // The journal shows one call per output, in the order in which they were passed. The extra
    // parentheses keep the commas in the braces from splitting the macro arguments.
    EXPECT_EQ(journal, (QStringList{"first", "second"}));
    EXPECT_EQ(cachedLines().size(), 1);
    EXPECT_FALSE(QFile::exists(logFilePath()));
}

TEST_F(RegisterLoggerTest, ThrowingOutputIsReportedAndLaterOutputsMissTheRecord) {
    auto before = std::make_shared<RecordingOutput>();
    auto after = std::make_shared<RecordingOutput>();
    // The throwing output stands between the two recorders, so their contents show how far the
    // record got.
    QCoro::waitFor(registerLogger(false, {}, {}, {}, {before, std::make_shared<ThrowingOutput>(), after}));

    // The exception must not reach the code that logs. It becomes a single console line, and the
    // cache still receives the record.
    EXPECT_NO_THROW(logE(QStringLiteral("boom")));
    EXPECT_EQ(before->events.size(), 1u);
    EXPECT_TRUE(after->events.empty());
    EXPECT_EQ(cachedLines().size(), 1);
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].contains("output broke"));
}

TEST_F(RegisterLoggerTest, EchoToStandardErrorOnlyWhenAskedFor) {
    // A null value means the variable is not set at all, unlike "0", which sets it and asks for no
    // echo.
    const struct {
        const char* value;
        bool echoed;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    // The environment belongs to the whole process, so the value found here is put back at the
    // end.
    const QByteArray saved = qgetenv("GUEST_SCREEN_LOG_STDERR");
    for (const auto& c : cases) {
        console.clear();
        if (c.value)
            qputenv("GUEST_SCREEN_LOG_STDERR", c.value);
        else
            qunsetenv("GUEST_SCREEN_LOG_STDERR");
        // Registered after the variable has its value for this round, so the test does not depend
        // on when that value is read.
        QCoro::waitFor(registerLogger(false));
        logI(QStringLiteral("visible?"));
        EXPECT_EQ(console.size(), c.echoed ? 1 : 0) << (c.value ? c.value : "unset");
        if (c.echoed && !console.isEmpty()) {
            // last() picks this round's record even if the cache still holds records of earlier
            // rounds.
            EXPECT_EQ(console[0], cachedLines().last());
        }
    }
    if (saved.isNull())
        qunsetenv("GUEST_SCREEN_LOG_STDERR");
    else
        qputenv("GUEST_SCREEN_LOG_STDERR", saved);
}

// Starts with the file off and one extra output, so a test can follow what a switch does to both.
class UpdateLoggerTest : public LoggerFixture {
protected:
    void SetUp() override {
        LoggerFixture::SetUp();
        extra = std::make_shared<RecordingOutput>();
        QCoro::waitFor(registerLogger(false, {}, {}, {}, {extra}));
    }

    QStringList fileLines() const { return FileSource(logFilePath()).readLines(); }

    std::shared_ptr<RecordingOutput> extra;
};

TEST_F(UpdateLoggerTest, UnchangedFlagChangesNothing) {
    logI(QStringLiteral("before"));
    // The pointer is kept for comparison: the same address afterwards means that the logger was
    // not built again.
    const auto logger = di<Logger>();
    QCoro::waitFor(updateLogger(false));
    EXPECT_EQ(di<Logger>(), logger);
    EXPECT_EQ(cachedLines().size(), 1);

    QCoro::waitFor(updateLogger(true));
    const auto fileLogger = di<Logger>();
    const auto fileOutput = di<LimitedFileOutput>();
    // Turning on a file that is already on must not replay the cache a second time, which would
    // add lines here.
    const int linesAfterSwitch = static_cast<int>(fileLines().size());
    QCoro::waitFor(updateLogger(true));
    EXPECT_EQ(di<Logger>(), fileLogger);
    EXPECT_EQ(di<LimitedFileOutput>(), fileOutput);
    EXPECT_EQ(fileLines().size(), linesAfterSwitch);
}

TEST_F(UpdateLoggerTest, TurningTheFileOnReplaysTheCacheAndKeepsTheExtraOutputs) {
    logI(QStringLiteral("first"));
    logW(QStringLiteral("second"));
    // Taken before the switch, because afterwards the cache holds the replayed lines in place of
    // these.
    const QStringList old = cachedLines();
    // Emptied so that only replayed and later records are counted below.
    extra->events.clear();

    QCoro::waitFor(updateLogger(true));
    ASSERT_TRUE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    const QStringList file = fileLines();
    ASSERT_EQ(file.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // A replayed line is logged as a new info record whose message is the entire old line. The
        // warning therefore reads "[I]", then its old time stamp, then "[W]" and the text.
        EXPECT_EQ(withoutTimeStamp(file[i]), "[I] " + old[i]);
        EXPECT_EQ(cachedLines()[i], file[i]);
    }
    EXPECT_EQ(extra->lines(), file);

    // New records reach the file and the same extra output; turning the file off keeps it on disk.
    logI(QStringLiteral("third"));
    // Two replayed lines and the new one.
    EXPECT_EQ(fileLines().size(), 3);
    EXPECT_EQ(extra->events.size(), 3u);
    QCoro::waitFor(updateLogger(false));
    EXPECT_FALSE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    logI(QStringLiteral("fourth"));
    EXPECT_EQ(fileLines().size(), 3);
    EXPECT_TRUE(extra->lines().last().endsWith("fourth"));
}

TEST_F(UpdateLoggerTest, ReplayStopsWhenTheFileIsTurnedOffAgain) {
    for (const char* text : {"a", "b", "c"})
        logI(QString::fromLatin1(text));
    auto turnOn = updateLogger(true); // replays "a" at once, then waits between lines
    // Called before turnOn is awaited, so the switch-off arrives while the replay is paused
    // between lines. Waiting for turnOn first would let it replay all three.
    auto turnOff = updateLogger(false);
    QCoro::waitFor(std::move(turnOn));
    QCoro::waitFor(std::move(turnOff));
    // Only the line replayed before the switch-off reached the file.
    const QStringList file = fileLines();
    ASSERT_EQ(file.size(), 1);
    EXPECT_TRUE(file[0].endsWith("] a"));
}

TEST_F(RegisterLoggerTest, QtMessagesEnterThePipeline) {
    QCoro::waitFor(registerLogger(false));
    const QtMessageHandler previous = installQtMessageHandler();
    // A named category is printed before the text, while the messages sent by qWarning() and
    // qCritical() above the category one show no name.
    const QLoggingCategory category("gs.logger.test");
    qWarning("qt warns");
    qCritical("qt fails");
    qCWarning(category) << "from a category";
    // The handler is process-wide, so the earlier one is put back before the checks and before the
    // registry is reset.
    qInstallMessageHandler(previous);

    QStringList lines;
    for (const QString& line : cachedLines())
        lines << withoutTimeStamp(line);
    EXPECT_EQ(lines,
              (QStringList{"[W] Qt qt warns", "[E] Qt qt fails", "[W] Qt gs.logger.test: from a category"}));
}
} // namespace
