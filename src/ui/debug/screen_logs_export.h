#pragma once

#include "ui/debug/screen_logs_items.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class SaveFileChooser;
class ToolsClock;

// "Save all" of the log viewer: the raw line of every item, each followed by a line break, into a
// file the operator names in a save dialog. The name proposed carries the moment in milliseconds,
// so one export does not take the place of another unasked.
class ScreenLogsExport {
public:
    static inline const QString dialogTitle = QStringLiteral("Please select an output file:");
    static inline const QString savedText = QStringLiteral("Saved");

    ScreenLogsExport(std::shared_ptr<SaveFileChooser> chooser, std::shared_ptr<ToolsClock> clock);

    // "logs-" + milliseconds since 1970 + ".txt".
    static QString proposedName(const QDateTime& moment);
    static QString text(const std::vector<ScreenLogsItems::ItemPtr>& items);

    // Asks for the file and writes the text to it; the path written, or none when the operator
    // cancelled or the file could not be written (reported by a toast and a log line).
    QCoro::Task<std::optional<QString>> saveAll(QWidget* parent, QString text) const;
    // Writes the text to the path whole or not at all, with the toast that says how it went.
    static std::optional<QString> writeTo(const QString& path, const QString& text);

private:
    std::shared_ptr<SaveFileChooser> chooser_;
    std::shared_ptr<ToolsClock> clock_;
};
