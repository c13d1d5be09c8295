#pragma once

#include <QStringList>

// One UTF-8 text file of lines, each ended by "\n", with the number of lines it is known to hold.
class FileSource {
public:
    explicit FileSource(QString file, int rowsCount = 0)
        : file_(std::move(file))
        , rowsCount_(rowsCount) {}

    const QString& file() const { return file_; }
    int rowsCount() const { return rowsCount_; }

    bool isExist() const;

    // Lines split at "\n", "\r\n" or "\r"; empty when the file is missing or cannot be read (the
    // failure is printed on the process console). `ok` tells a failed read from an empty file.
    QStringList readLines(bool* ok = nullptr) const;

    void addLine(const QString& line);
    void setLines(const QStringList& lines);
    void updateRowsCount();

private:
    QString file_;
    int rowsCount_;
};
