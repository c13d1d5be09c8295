/*
 * Writes each record as one appended row and cuts the oldest rows once the file grows past its
 * limit. The first record triggers the preparation, which resolves the directory and counts
 * existing rows; without a file source, records are dropped. Trimming relies on the row count kept
 * by FileSource, so the file is reread only when that count exceeds the limit.
 */
#include "support/libs/logger/limited_file_output.h"

#include "support/libs/logger/limited_console_output.h"
#include "support/libs/logger/process_console.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace {
LimitedFileOutput::DocumentsDirProvider& documentsDirProvider() {
    static LimitedFileOutput::DocumentsDirProvider provider;
    return provider;
}

QString documentsDir() {
    const auto& provider = documentsDirProvider();
    const QString dir =
        provider ? provider() : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        throw std::runtime_error("the documents directory is not available");
    // The platform may report a documents folder that was never created (fresh Linux accounts).
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the documents directory " + dir.toStdString());
    return dir;
}
} // namespace

LimitedFileOutput::DocumentsDirProvider
LimitedFileOutput::setDocumentsDirProvider(DocumentsDirProvider provider) {
    DocumentsDirProvider previous = std::move(documentsDirProvider());
    documentsDirProvider() = std::move(provider);
    return previous;
}

void LimitedFileOutput::waitForFileIfNeed() {
    if (fileSource_ || fileReady_)
        return;
    // Set before the attempt, so a directory that cannot be obtained is not tried again for every
    // record.
    fileReady_ = true;
    try {
        fileSource_ = std::make_shared<FileSource>(documentsDir() + '/' + kFileName);
        // Lines already in the file count towards the limit.
        fileSource_->updateRowsCount();
    } catch (const std::exception& e) {
        ProcessConsole::print(QStringLiteral("Error while wait for file ") + QString::fromUtf8(e.what()));
    } catch (...) {
        ProcessConsole::print(QStringLiteral("Error while wait for file unknown error"));
    }
}

void LimitedFileOutput::output(const OutputEvent& event) {
    waitForFileIfNeed();
    // The printed lines are joined without a separator, and the length limit applies to the whole
    // record, not to each line.
    QString text = event.lines.join(QString());
    if (text.size() > maxLineLength_)
        text.truncate(qMax(0, maxLineLength_));
    if (!fileSource_)
        return;
    fileSource_->addLine(text);
    trimIfNeed();
}

void LimitedFileOutput::trimIfNeed() {
    if (!fileSource_ || fileSource_->rowsCount() <= maxRows_)
        return;
    bool readOk = false;
    QStringList lines = fileSource_->readLines(&readOk);
    // Rewriting after a failed read would wipe the file.
    if (!readOk)
        return;
    // With 500 rows and a fraction of 0.2, 400 stay: the 501st row triggers a cut of the 101
    // oldest, and the next rewrite is about a hundred records away.
    const int kept = keptAfterTrim(maxRows_, trimFraction_);
    if (lines.size() > kept)
        lines.remove(0, lines.size() - kept);
    fileSource_->setLines(lines);
}
