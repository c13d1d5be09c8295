/*
 * Checks the log file that keeps itself short: an overlong line is cut, and a file with too many
 * lines is rewritten with the newest ones. Some tests drive LimitedFileOutput directly, others log
 * through the Logger that registerLogger() sets up. The fixture points the documents directory at
 * a temporary folder, so the results are read back from logFilePath(). Most checks read through
 * FileSource, whose line splitting has its own test at the end.
 */
#include "support/libs/logger/limited_file_output.h"

#include "logger_test_support.h"
#include "support/libs/logger/file_source.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/register_logger.h"

#include <QCoroTask>
#include <QFile>

namespace {
// Returns raw bytes, so a comparison covers the line terminators too. A file that cannot be opened
// gives the same empty result as an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, and the calling test runs on. The file is closed,
// and so flushed, on return, before the caller reads it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Both ends are included. The last line is terminated as well, so a record appended afterwards
// starts on a line of its own.
QByteArray numberedLines(int from, int to) {
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    return text;
}

using LimitedFileOutputTest = LoggerFixture;

TEST_F(LimitedFileOutputTest, LongRecordIsCutInTheFileOnly) {
    auto extra = std::make_shared<RecordingOutput>();
    QCoro::waitFor(registerLogger(true, {}, {}, {}, {extra}));
    const QString message = QString(6000, QLatin1Char('x'));
    di<Logger>()->log(LogLevel::info, message);

    const QStringList fileLines = FileSource(logFilePath()).readLines();
    ASSERT_EQ(fileLines.size(), 1);
    ASSERT_EQ(cachedLines().size(), 1);
    EXPECT_TRUE(cachedLines()[0].endsWith(" [I] " + message));
    // The bound of 5000 counts the whole printed line, time stamp and level included, so fewer
    // than 5000 of the 6000 message characters reach the file. The cache and the extra output keep
    // the full line.
    EXPECT_EQ(fileLines[0], cachedLines()[0].left(5000));
    ASSERT_EQ(extra->lines().size(), 1);
    EXPECT_EQ(extra->lines()[0], cachedLines()[0]);
}

TEST_F(LimitedFileOutputTest, FileIsCutToNewestLinesOnceOverTheLimit) {
    // Lines already in the file at preparation count towards the limit.
    const struct {
        int existing;
        // Both cases fill the file to exactly 500 lines (0 + 500 and 450 + 50), so the next record
        // is the first one over the limit.
        int recordsBeforeCut;
    } cases[] = {{0, 500}, {450, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        QFile::remove(logFilePath());
        if (c.existing > 0)
            writeAll(logFilePath(), numberedLines(1, c.existing));
        // Created anew for each case and only after the file is in place, so its row count starts
        // from the lines this case wrote.
        LimitedFileOutput output;
        for (int i = 1; i <= c.recordsBeforeCut; ++i)
            output.output(outputEventWithLine("record " + QString::number(i)));
        EXPECT_EQ(FileSource(logFilePath()).readLines().size(), 500);
        EXPECT_EQ(output.fileSource()->rowsCount(), 500);

        output.output(outputEventWithLine(QStringLiteral("the one too many")));
        QStringList expected;
        for (int i = 1; i <= c.existing; ++i)
            expected << "line " + QString::number(i);
        for (int i = 1; i <= c.recordsBeforeCut; ++i)
            expected << "record " + QString::number(i);
        expected << "the one too many";
        EXPECT_EQ(FileSource(logFilePath()).readLines(), expected.mid(expected.size() - 400));
        EXPECT_EQ(output.fileSource()->rowsCount(), 400);
    }
}

TEST_F(LimitedFileOutputTest, RecordsAfterCutAreAppendedAfterTheKeptLines) {
    LimitedFileOutput output(/*maxRows*/ 10, /*maxLineLength*/ 100, /*trimFraction*/ 0.5);
    for (int i = 1; i <= 13; ++i)
        output.output(outputEventWithLine(QString::number(i)));
    // 11 lines cut to 5 (7..11), then 12 and 13 appended.
    EXPECT_EQ(readAll(logFilePath()), "7\n8\n9\n10\n11\n12\n13\n");
}

TEST_F(LimitedFileOutputTest, UnobtainableDocumentsDirectoryIsReportedOnceAndLoggingGoesOn) {
    // An empty path stands for a directory that cannot be obtained. TearDown() puts the earlier
    // provider back.
    LimitedFileOutput::setDocumentsDirProvider([] { return QString(); });
    auto extra = std::make_shared<RecordingOutput>();
    QCoro::waitFor(registerLogger(true, {}, {}, {}, {extra}));
    for (int i = 0; i < 3; ++i)
        di<Logger>()->log(LogLevel::info, QStringLiteral("still logged"));

    // Three records were logged, yet the failure may appear on the console only once.
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith("Error while wait for file ")) << console[0].toStdString();
    EXPECT_EQ(cachedLines().size(), 3);
    EXPECT_EQ(extra->events.size(), 3u);
    EXPECT_EQ(di<LimitedFileOutput>()->fileSource(), nullptr);
    EXPECT_FALSE(QFile::exists(logFilePath()));
}

TEST_F(LimitedFileOutputTest, ReadLinesSplitsAtEveryTerminatorAndToleratesBadBytes) {
    // A terminator ends a line rather than separating two, so "a\n" is one line and "a\n\n" is
    // two, the second empty. "\r\n" counts as one terminator and a lone "\r" as another kind. A
    // byte that is not valid UTF-8 becomes the replacement character.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"ok \xff end\n", {QString::fromUtf8("ok \xef\xbf\xbd end")}},
    };
    FileSource source(logFilePath());
    // The file does not exist yet; that reads as no lines and, as the last check shows, puts no
    // complaint on the console.
    EXPECT_EQ(source.readLines(), QStringList());
    for (const auto& c : cases) {
        writeAll(logFilePath(), c.bytes);
        EXPECT_EQ(source.readLines(), c.lines) << c.bytes.toStdString();
    }
    EXPECT_TRUE(console.isEmpty());
}
} // namespace
