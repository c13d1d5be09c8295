#pragma once

#include "ui/debug/screen_logs_export.h"
#include "ui/debug/screen_logs_filters.h"
#include "ui/debug/screen_logs_items.h"
#include "ui/debug/screen_logs_style.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class ScreenLogsChips;
class ScreenLogsList;
class DebugToolButton;
class SaveFileChooser;

// The system's own log on the device: the recent records of the log cache, newest first, then the
// lines of the log file of earlier sessions when saving to the file is on. Rows are filtered by
// chips and a search, open on a tap to show more (requests as a tree of code, headers and body),
// and can be copied, shared, or all saved to a file. Opened through the navigator with the filter
// names to offer; the items are read once, when the screen opens.
class ScreenLogs : public QWidget {
    Q_OBJECT
public:
    using ItemPtr = ScreenLogsItems::ItemPtr;
    using Share = std::function<void(const QString& text)>;

    static inline const QString copiedText = QStringLiteral("Скопировано");

    // "Save all" asks the file chooser where to write.
    ScreenLogs(QStringList filters, std::shared_ptr<SaveFileChooser> fileChooser, QWidget* parent = nullptr);
    ~ScreenLogs() override;

    const QStringList& filters() const { return filters_.filters(); }
    const ScreenLogsFilters& filterState() const { return filters_; }
    const std::vector<ItemPtr>& allItems() const { return allItems_; }
    const std::vector<ItemPtr>& displayItems() const { return displayItems_; }
    // The file lines, the closing title and the default filter are in (just after the first frame).
    bool isStarted() const { return started_; }

    // Appends the lines of the log file, newest first, under their title.
    void loadFileLogs();
    // Filters allItems into displayItems and redraws.
    void updateDisplayLogs();
    void startupSetupDefaultFilters();
    void addCurrentFilter(const QString& name);
    bool filterIsDisabled(const QString& name) const { return filters_.filterIsDisabled(name); }
    void onFilterTap(const QString& name);
    void onFilterLongTap(const QString& name);
    void onSearchTextChanged(const QString& text);
    // Asks for a file and saves every item, shown or not, to it.
    void onShareTap();
    void onItemCopyTap(const ItemPtr& item);
    void onShareItemTap(const ItemPtr& item);

    // The save all of onShareTap, awaitable: the path written, none when cancelled or failed.
    QCoro::Task<std::optional<QString>> saveAll();
    // By default sharing a row opens it as a text file.
    void setShare(Share share) { share_ = std::move(share); }

    QLineEdit* searchField() const { return search_; }
    ScreenLogsList* list() const { return list_; }
    ScreenLogsChips* chips() const { return chips_; }
    const ScreenLogsStyle& style() const { return style_; }
    // Closes the page it is shown on.
    void closeScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void finishStart();
    void applyStyle();
    static void openAsTextFile(const QString& text);

    ScreenLogsFilters filters_;
    std::vector<ItemPtr> allItems_;
    std::vector<ItemPtr> displayItems_;
    bool started_ = false;
    ScreenLogsStyle style_;
    ScreenLogsExport export_;
    Share share_;
    QHBoxLayout* toolRow_ = nullptr;
    DebugToolButton* back_ = nullptr;
    DebugToolButton* upload_ = nullptr;
    QLineEdit* search_ = nullptr;
    ScreenLogsChips* chips_ = nullptr;
    ScreenLogsList* list_ = nullptr;
};
