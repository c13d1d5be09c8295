/*
 * Reads, appends to and rewrites one text file, opening it anew for each operation so that no
 * handle stays open between calls. addLine and setLines adjust the row count without rereading the
 * file, while updateRowsCount derives it from the content already there. Failures go to
 * ProcessConsole because a logged error would come back into the pipeline that uses this code.
 */
#include "support/libs/logger/file_source.h"

#include "support/libs/logger/process_console.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool FileSource::isExist() const {
    return QFileInfo::exists(file_);
}

QStringList FileSource::readLines(bool* ok) const {
    if (ok)
        *ok = true;
    // A missing file is a successful empty read, so `ok` stays true.
    if (!isExist())
        return {};
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) {
        ProcessConsole::print(QStringLiteral("Error while reading file: ") + file.errorString());
        if (ok)
            *ok = false;
        return {};
    }
    // fromUtf8 replaces malformed sequences instead of rejecting the file.
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return {};
    // "\r\n" comes first so that a Windows break counts once: "a\r\nb\n" splits into "a", "b" and
    // an empty tail, which is dropped below.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast(); // a final terminator ends the last line rather than starting a new one
    return lines;
}

void FileSource::addLine(const QString& line) {
    ++rowsCount_;
    QFile file(file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ProcessConsole::print(QStringLiteral("Error while writing file: ") + file.errorString());
        return;
    }
    file.write(line.toUtf8() + '\n');
    file.flush();
}

void FileSource::setLines(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    rowsCount_ = static_cast<int>(lines.size());
    QFile file(file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ProcessConsole::print(QStringLiteral("Error while writing file: ") + file.errorString());
        return;
    }
    file.write(text);
    file.flush();
}

void FileSource::updateRowsCount() {
    if (isExist())
        rowsCount_ = static_cast<int>(readLines().size());
}
