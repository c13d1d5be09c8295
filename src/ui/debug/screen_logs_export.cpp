/*
 * Turns log items into one text and writes it as UTF-8 to a file chosen in a dialog. A caller
 * builds the string with text(); saveAll() suspends until a path comes back, then hands both to
 * writeTo(), which reports the outcome. The two members are read before the wait and writeTo() is
 * static, so finishing needs no live exporter.
 */
#include "ui/debug/screen_logs_export.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_clock.h"
#include "ui/debug/save_file_chooser.h"
#include "ui/feedback/tools_flushbar.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
// Null when no toast service is registered; the file is written all the same.
std::shared_ptr<ToolsFlushbar> registeredToasts() {
    if (!ServiceRegistry::instance().isRegistered<ToolsFlushbar>())
        return nullptr;
    return di<ToolsFlushbar>();
}
} // namespace

ScreenLogsExport::ScreenLogsExport(std::shared_ptr<SaveFileChooser> chooser,
                                   std::shared_ptr<ToolsClock> clock)
    : chooser_(std::move(chooser))
    , clock_(std::move(clock)) {}

QString ScreenLogsExport::proposedName(const QDateTime& moment) {
    return QStringLiteral("logs-%1.txt").arg(moment.toMSecsSinceEpoch());
}

QString ScreenLogsExport::text(const std::vector<ScreenLogsItems::ItemPtr>& items) {
    QString text;
    // A title row has an empty rawText, so it adds a bare line break.
    for (const auto& item : items)
        text += item->rawText + QLatin1Char('\n');
    return text;
}

QCoro::Task<std::optional<QString>> ScreenLogsExport::saveAll(QWidget* parent, QString text) const {
    // Nothing of this export is touched after the wait: the page may close meanwhile.
    const std::shared_ptr<SaveFileChooser> chooser = chooser_;
    const QString proposed = proposedName(clock_->now());
    const std::optional<QString> path = co_await chooser->choose(parent, dialogTitle, proposed);
    if (!path)
        co_return std::nullopt;
    co_return writeTo(*path, text);
}

std::optional<QString> ScreenLogsExport::writeTo(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so a
    // failed open, a short write or a failed commit leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logE(QStringLiteral("Failed export logs path[%1]").arg(path), LogError(file.errorString()));
        if (const auto toasts = registeredToasts())
            toasts->showError(QStringLiteral("Не удалось сохранить ") + QFileInfo(path).fileName());
        return std::nullopt;
    }
    if (const auto toasts = registeredToasts())
        toasts->showMessage(savedText);
    return path;
}
