#pragma once

#include "ui/debug/screen_logs_items.h"
#include "ui/debug/screen_logs_long_press.h"
#include "ui/debug/screen_logs_style.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

class QTextLayout;
class WidgetDebugData;

// The log rows, painted: the time in the level's colour and the message beside it, cut to a few
// lines until the row is opened by a tap. An open row shows its copy and share buttons above it
// and, for a request, its code, headers and body as a tree below. Only rows in view are painted.
class ScreenLogsList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using ItemPtr = ScreenLogsItems::ItemPtr;
    using Handler = std::function<void(const ItemPtr& item)>;

    // Characters of a message shown while a row is closed and while it is open.
    static constexpr int kCollapsedChars = 200;
    static constexpr int kExpandedChars = 2000;
    static inline const QString copyText = QStringLiteral("Копировать");
    static inline const QString shareText = QStringLiteral("Отправить");

    explicit ScreenLogsList(QWidget* parent = nullptr);
    ~ScreenLogsList() override;

    void applyStyle(const ScreenLogsStyle& style);
    // Shows these rows from the top.
    void setItems(std::vector<ItemPtr> items);
    const std::vector<ItemPtr>& items() const { return items_; }
    void setSearchText(const QString& searchText);

    void setOnCopy(Handler handler) { onCopy_ = std::move(handler); }
    void setOnShare(Handler handler) { onShare_ = std::move(handler); }

    // Opens a closed row or closes an open one.
    void toggle(const ItemPtr& item);

    // Where parts of a shown row lie in the viewport; empty when the row is not listed.
    QRect rowRect(const ScreenLogsItems::Item* item) const;
    QRect dateRect(const ScreenLogsItems::Item* item) const;
    QRect bodyRect(const ScreenLogsItems::Item* item) const;
    QRect copyButtonRect(const ScreenLogsItems::Item* item) const;
    QRect shareButtonRect(const ScreenLogsItems::Item* item) const;
    // The tree of an open request row.
    WidgetDebugData* details(const ScreenLogsItems::Item* item) const;
    // The message as the row shows it: cut to its characters and lines, with an ellipsis.
    QString shownText(const ScreenLogsItems::Item* item) const;
    int shownLineCount(const ScreenLogsItems::Item* item) const;
    // Scrolls until the row is in view.
    void ensureVisible(const ScreenLogsItems::Item* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;

    void relayout();
    void layoutRow(Row& row, int width);
    std::shared_ptr<QTextLayout> textLayout(const ScreenLogsItems::Item& item, int width) const;
    WidgetDebugData* detailsFor(const ScreenLogsItems::ItemRequest& item);
    void dropUnusedDetails();
    void placeDetails();
    const Row* rowOf(const ScreenLogsItems::Item* item) const;
    const Row* rowAt(QPoint viewportPos) const;
    QRect toViewport(const QRect& content) const;
    // One part of the item's row in viewport coordinates; empty when the item has no row.
    QRect partRect(const ScreenLogsItems::Item* item, QRect Row::*part) const;

    ScreenLogsStyle style_;
    std::vector<ItemPtr> items_;
    std::vector<Row> rows_;
    QHash<const ScreenLogsItems::Item*, WidgetDebugData*> details_;
    QString searchText_;
    int contentHeight_ = 0;
    bool relayoutPending_ = false;
    Handler onCopy_;
    Handler onShare_;
    ScreenLogsLongPress press_;
    ItemPtr pressedItem_;
};
