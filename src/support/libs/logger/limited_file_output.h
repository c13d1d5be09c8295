#pragma once

#include "support/libs/logger/file_source.h"
#include "support/libs/logger/log_output.h"

#include <functional>
#include <memory>

// Appends every record to "app_logs.txt" in the user's documents directory, bounded in line length
// and line count. The file is prepared on the first record; a failed preparation is reported once
// and the output then writes nothing for the rest of its life.
class LimitedFileOutput : public LogOutput {
public:
    static constexpr int kMaxRows = 500;
    static constexpr int kMaxLineLength = 5000;
    static constexpr double kTrimFraction = 0.2;
    static inline const QString kFileName = QStringLiteral("app_logs.txt");

    // Returns the documents directory; an empty text (or a throw) means it cannot be obtained.
    using DocumentsDirProvider = std::function<QString()>;

    LimitedFileOutput(int maxRows = kMaxRows, int maxLineLength = kMaxLineLength,
                      double trimFraction = kTrimFraction)
        : maxRows_(maxRows)
        , maxLineLength_(maxLineLength)
        , trimFraction_(trimFraction) {}

    void output(const OutputEvent& event) override;

    // Prepares the file once; later calls return at once, whether it succeeded or not.
    void waitForFileIfNeed();

    int maxRows() const { return maxRows_; }
    int maxLineLength() const { return maxLineLength_; }
    double trimFraction() const { return trimFraction_; }
    const std::shared_ptr<FileSource>& fileSource() const { return fileSource_; }

    // Where the file lives; tests point it at a temporary folder. An empty provider restores the
    // platform's documents directory. Returns the previous provider.
    static DocumentsDirProvider setDocumentsDirProvider(DocumentsDirProvider provider);

private:
    void trimIfNeed();

    int maxRows_;
    int maxLineLength_;
    double trimFraction_;
    std::shared_ptr<FileSource> fileSource_;
    bool fileReady_ = false; // preparation has run (successfully or not)
};
