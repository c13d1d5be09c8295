/*
 * Gathers log rows in allItems_ and shows the part that filters_ lets through. The constructor
 * adds the cached console records, and finishStart adds the file's lines and a closing title once
 * the event loop runs. Chip taps, long taps and search edits change filters_ and then call
 * updateDisplayLogs, which rebuilds displayItems_ and hands it to the list. Saving takes
 * allItems_, while copying and sharing take the raw text of one row. Sizes and fonts come from
 * style_, which is resolved again as the page's size or font changes.
 */
#include "ui/debug/screen_logs.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_clock.h"
#include "ui/debug/debug_tool_button.h"
#include "ui/debug/screen_logs_chips.h"
#include "ui/debug/screen_logs_list.h"
#include "ui/dialogs/navigator_route.h"
#include "ui/feedback/tools_flushbar.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using ScreenLogsItems::ItemTitle;

namespace {
// Takes the new rows by value and moves the shared pointers out of them, which spares a reference
// count change per row.
void append(std::vector<ScreenLogs::ItemPtr>& items, std::vector<ScreenLogs::ItemPtr> more) {
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Works on its own copy of the list: a, b, c comes back as c, b, a and the caller's lines keep
// their order.
QStringList newestFirst(QStringList lines) {
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// Does nothing when no ToolsFlushbar is registered, so the page also works without one.
void toastMessage(const QString& text) {
    if (ServiceRegistry::instance().isRegistered<ToolsFlushbar>())
        di<ToolsFlushbar>()->showMessage(text);
}

void toastError(const QString& text) {
    if (ServiceRegistry::instance().isRegistered<ToolsFlushbar>())
        di<ToolsFlushbar>()->showError(text);
}

// Writes the text to the path whole or not at all; the reason when it could not.
std::optional<QString> writeText(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // write() counts bytes, hence the comparison with the UTF-8 form and not with the text's
    // length. Returning before a successful commit() drops the temporary data and leaves an
    // earlier file at the path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}
} // namespace

ScreenLogs::ScreenLogs(QStringList filters, std::shared_ptr<SaveFileChooser> fileChooser, QWidget* parent)
    : QWidget(parent)
    , filters_(std::move(filters))
    , export_(std::move(fileChooser), di<ToolsClock>())
    , share_(&ScreenLogs::openAsTextFile) {
    // Qt skips clearing the background, so paintEvent must cover the whole page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);

    toolRow_ = new QHBoxLayout;
    back_ = new DebugToolButton(DebugToolButton::Glyph::back, this);
    back_->setObjectName(QStringLiteral("logsBack"));
    connect(back_, &QAbstractButton::clicked, this, [this] { closeScreen(); });
    upload_ = new DebugToolButton(DebugToolButton::Glyph::upload, this);
    upload_->setObjectName(QStringLiteral("logsSaveAll"));
    connect(upload_, &QAbstractButton::clicked, this, [this] { onShareTap(); });
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("logsSearch"));
    search_->setPlaceholderText(QStringLiteral("Поиск"));
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 97));
    search_->setPalette(searchPalette);
    connect(search_, &QLineEdit::textChanged, this, &ScreenLogs::onSearchTextChanged);
    toolRow_->addWidget(back_);
    toolRow_->addWidget(upload_);
    toolRow_->addWidget(search_, 1);
    layout->addLayout(toolRow_);

    chips_ = new ScreenLogsChips(filters_, this);
    chips_->setObjectName(QStringLiteral("logsFilters"));
    chips_->setOnTap([this](const QString& name) { onFilterTap(name); });
    chips_->setOnLongTap([this](const QString& name) { onFilterLongTap(name); });
    layout->addWidget(chips_);

    list_ = new ScreenLogsList(this);
    list_->setObjectName(QStringLiteral("logsList"));
    list_->setOnCopy([this](const ItemPtr& item) { onItemCopyTap(item); });
    list_->setOnShare([this](const ItemPtr& item) { onShareItemTap(item); });
    layout->addWidget(list_, 1);
    // Has to follow the creation of the buttons, search field, chips and list, since applyStyle
    // uses them all unchecked.
    applyStyle();

    auto& registry = ServiceRegistry::instance();
    // Without a registered cache the page simply starts with no recent records.
    if (registry.isRegistered<LimitedConsoleOutput>()) {
        QStringList lines;
        // The lines of one event are joined without a separator, so an event of three lines still
        // makes one entry and the reversal below cannot tear it apart.
        for (const OutputEvent& event : registry.get<LimitedConsoleOutput>()->getCash())
            lines << event.lines.join(QString());
        append(allItems_, ScreenLogsItems::mapLogs(newestFirst(lines), false));
    }
    // The file is read after the first frame, so the page opens at once.
    QTimer::singleShot(0, this, &ScreenLogs::finishStart);
}

ScreenLogs::~ScreenLogs() = default;

// The order matters: the file's rows go in before the closing title so that its count covers them,
// and the default filter is set before the rows are first shown.
void ScreenLogs::finishStart() {
    loadFileLogs();
    auto& registry = ServiceRegistry::instance();
    const int maxItems = registry.isRegistered<LimitedConsoleOutput>()
                             ? registry.get<LimitedConsoleOutput>()->maxItems()
                             : LimitedConsoleOutput::kMaxItems;
    // The count is taken before this title is added, but it includes the title of the old session:
    // 3 cached rows, that title and 5 file rows give 9.
    allItems_.push_back(std::make_shared<ItemTitle>(
        QStringLiteral("Logs End\nLines count[%1]\nMax Cash Size[%2]").arg(allItems_.size()).arg(maxItems)));
    startupSetupDefaultFilters();
    updateDisplayLogs();
    // Set last, so isStarted() turns true only when the filtered rows have reached the list.
    started_ = true;
}

// Returns quietly when there is no file output, no source or no line. Rows are appended without a
// check for earlier ones, so a second call would add the title and the lines again.
void ScreenLogs::loadFileLogs() {
    try {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<LimitedFileOutput>())
            return;
        const auto output = registry.get<LimitedFileOutput>();
        output->waitForFileIfNeed();
        const auto source = output->fileSource();
        if (!source)
            return;
        bool ok = true;
        const QStringList lines = source->readLines(&ok);
        // Turned into an exception so that a failed read ends in the same handler as other errors:
        // it is logged, and the page keeps the rows it already has.
        if (!ok)
            throw std::runtime_error("the log file cannot be read");
        if (lines.isEmpty())
            return;
        // Added only after the check for an empty file, so the title never stands without lines to
        // announce.
        allItems_.push_back(
            std::make_shared<ItemTitle>(QStringLiteral("Old session logs\nLines count[%1]\nMax Cash Size[%2]")
                                            .arg(lines.size())
                                            .arg(output->maxRows())));
        append(allItems_, ScreenLogsItems::mapLogs(newestFirst(lines), true));
    } catch (const std::exception& error) {
        logE(QStringLiteral("ScreenLogs"), error);
    }
}

// Has to run after a change to allItems_ or filters_, as displayItems_ does not follow by itself.
// It starts from the full allItems_ each time, so loosening a filter brings hidden rows back.
void ScreenLogs::updateDisplayLogs() {
    displayItems_ = filters_.apply(allItems_);
    list_->setSearchText(filters_.searchText());
    list_->setItems(displayItems_);
    chips_->update();
}

void ScreenLogs::startupSetupDefaultFilters() {
    addCurrentFilter(QStringLiteral("Request"));
}

// Changes the filter state without refreshing the rows; the caller does that, as finishStart does
// with updateDisplayLogs.
void ScreenLogs::addCurrentFilter(const QString& name) {
    filters_.addCurrentFilter(name);
}

void ScreenLogs::onFilterTap(const QString& name) {
    filters_.onFilterTap(name);
    updateDisplayLogs();
}

void ScreenLogs::onFilterLongTap(const QString& name) {
    filters_.onFilterLongTap(name);
    updateDisplayLogs();
}

void ScreenLogs::onSearchTextChanged(const QString& text) {
    filters_.setSearchText(text);
    updateDisplayLogs();
}

void ScreenLogs::onShareTap() {
    // The task is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
    // while this temporary lambda, and whatever it captured, is gone once the statement ends.
    fireAndForget([](QCoro::Task<std::optional<QString>> saving) -> QCoro::Task<> {
        co_await std::move(saving);
    }(saveAll()));
}

QCoro::Task<std::optional<QString>> ScreenLogs::saveAll() {
    // The text is built at the moment of the call, so rows added while the operator picks a file
    // are not in it.
    return export_.saveAll(this, ScreenLogsExport::text(allItems_));
}

void ScreenLogs::onItemCopyTap(const ItemPtr& item) {
    QGuiApplication::clipboard()->setText(item->rawText);
    toastMessage(copiedText);
}

// Setting an empty share function turns sharing off.
void ScreenLogs::onShareItemTap(const ItemPtr& item) {
    if (share_)
        share_(item->rawText);
}

// Each call replaces the same file, so shared lines do not pile up in the temporary folder.
void ScreenLogs::openAsTextFile(const QString& text) {
    // A fixed name in the temporary folder, handed to the system's viewer for text files.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("log_line.txt"));
    if (const auto failure = writeText(path, text)) {
        logE(QStringLiteral("Failed share log line path[%1]").arg(path), LogError(*failure));
        toastError(QStringLiteral("Не удалось отправить строку лога"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ScreenLogs::applyStyle() {
    style_ = ScreenLogsStyle::resolve(size(), font());
    layout()->setContentsMargins(style_.margin, style_.margin, style_.margin, 0);
    layout()->setSpacing(style_.rowSpacing);
    toolRow_->setSpacing(style_.rowSpacing);
    back_->setSide(style_.toolButton);
    upload_->setSide(style_.toolButton);
    search_->setFont(style_.search);
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background: transparent; border: none;"
                       " border-bottom: 1px solid rgba(255,255,255,138); padding: %1px 2px; }"
                       " QLineEdit:focus { border-bottom: 1px solid white; }")
            .arg(style_.px(6)));
    chips_->applyStyle(style_);
    list_->applyStyle(style_);
}

void ScreenLogs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a changed unit restyles the page, which spares rebuilding fonts and style sheets on
    // resizes that leave the scale alone.
    const ScreenLogsStyle next = ScreenLogsStyle::resolve(size(), font());
    if (!qFuzzyCompare(next.unit, style_.unit))
        applyStyle();
}

// A font change can arrive while the constructor is still building the page. The list is the last
// widget created, so a non-null list_ means that everything applyStyle touches exists.
void ScreenLogs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The page takes the window's font once it is laid over the window.
    if (event->type() == QEvent::FontChange && list_)
        applyStyle();
}

void ScreenLogs::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), style_.background);
}

void ScreenLogs::closeScreen() {
    // Off the page stack it is a window of its own.
    closeRouteOf(this);
}
