/*
 * Paints log rows directly on the viewport of a scroll area and places a child widget for the
 * parsed parts of each open request. A change of items, style, search, size or open state leads to
 * relayout(), which rebuilds rows_ from items_, sets the scroll range and positions the child
 * widgets. Painting, hit tests and the rectangle queries read rows_, whose geometry is in content
 * coordinates, and account for the scroll offset. Pointers into rows_ last only until the next
 * relayout(), while the items are shared and keep their open state across it.
 */
#include "ui/debug/screen_logs_list.h"

#include "ui/debug/debug_payload.h"
#include "ui/debug/widget_debug_data.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

using ScreenLogsItems::Item;
using ScreenLogsItems::ItemRequest;

// The computed geometry of one item. An empty rectangle means that the part is absent: no buttons
// on a closed row, no details frame unless the row is an open request. The text layout is kept so
// that painting need not break lines again; shownLines may be lower than its line count.
struct ScreenLogsList::Row {
    ItemPtr item;
    int top = 0; // content coordinates from here on
    int bottom = 0;
    QRect copy;
    QRect share;
    QRect date;
    QRect body;
    QRect detailsFrame;
    std::shared_ptr<QTextLayout> text;
    int shownLines = 0;
};

namespace {
QList<QTextLayout::FormatRange> searchFormats(const QString& text, const QString& search, const QFont& font) {
    QList<QTextLayout::FormatRange> formats;
    // Without this return an empty search would match at the same position forever, since the loop
    // advances by its length.
    if (search.isEmpty())
        return formats;
    QTextCharFormat marked;
    QFont bold = font;
    bold.setBold(true);
    marked.setFont(bold);
    marked.setBackground(ScreenLogsItems::red);
    for (qsizetype at = text.indexOf(search, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(search, at + search.size(), Qt::CaseInsensitive))
        formats.append({int(at), int(search.size()), marked});
    return formats;
}

// Lays the text out in lines of the width; returns the number of lines.
int layOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

bool isOpenRequest(const Item& item) {
    return item.isSelected && dynamic_cast<const ItemRequest*>(&item);
}

// Parsed JSON goes in when there is some, otherwise the raw text. Code and headers are left out
// when the line has none, but Body is put even when it is empty.
std::shared_ptr<const DebugPayload> detailsPayload(const ItemRequest& item) {
    auto payload = std::make_shared<DebugPayload>();
    if (item.code)
        payload->put(QStringLiteral("Code"), *item.code);
    if (item.headersJson)
        payload->put(QStringLiteral("Headers"), *item.headersJson);
    else if (item.headers)
        payload->put(QStringLiteral("Headers"), *item.headers);
    if (item.dataJson)
        payload->put(QStringLiteral("Body"), *item.dataJson);
    else
        payload->put(QStringLiteral("Body"), item.data);
    return payload;
}
} // namespace

ScreenLogsList::ScreenLogsList(QWidget* parent)
    : QAbstractScrollArea(parent)
    , press_(this) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    applyStyle(style_);
}

// Defined here because destroying rows_ needs the complete Row.
ScreenLogsList::~ScreenLogsList() = default;

void ScreenLogsList::applyStyle(const ScreenLogsStyle& style) {
    style_ = style;
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                       " QScrollBar::handle:vertical { background: rgba(255,255,255,90); min-height: %2px;"
                       " border-radius: %3px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(style_.scrollBarWidth)
            .arg(style_.scrollBarWidth * 4)
            .arg(style_.scrollBarWidth / 2));
    // The trees got their font sizes when they were built, so they are dropped and relayout()
    // builds new ones for the open requests.
    for (WidgetDebugData* tree : std::as_const(details_))
        tree->deleteLater();
    details_.clear();
    relayout();
}

void ScreenLogsList::setItems(std::vector<ItemPtr> items) {
    items_ = std::move(items);
    // This can call scrollContentsBy() while rows_ still describes the former items; the rows
    // share ownership of them, so they are still valid there.
    verticalScrollBar()->setValue(0);
    relayout();
}

void ScreenLogsList::setSearchText(const QString& searchText) {
    if (searchText == searchText_)
        return;
    searchText_ = searchText;
    for (WidgetDebugData* tree : std::as_const(details_))
        tree->setSearchText(searchText_);
    relayout();
}

void ScreenLogsList::toggle(const ItemPtr& item) {
    item->isSelected = !item->isSelected;
    relayout();
}

std::shared_ptr<QTextLayout> ScreenLogsList::textLayout(const Item& item, int width) const {
    const auto* request = dynamic_cast<const ItemRequest*>(&item);
    const int limit = item.isSelected ? kExpandedChars : kCollapsedChars;
    const QString& source = request ? request->url : item.displayText;
    QString text = source.left(limit);
    // A message cut at its length says so.
    if (source.size() > limit)
        text += QChar(0x2026);
    // The layout breaks lines only at line separators.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QString search =
        item.displayText.contains(searchText_, Qt::CaseInsensitive) ? searchText_ : QString();

    auto layout = std::make_shared<QTextLayout>(text, style_.text);
    // Formats come before the line breaking, since bold matches change the width of the text.
    layout->setFormats(searchFormats(text, search, style_.text));
    const int lines = layOut(*layout, width);
    if (item.isSelected || lines <= style_.collapsedLines)
        return layout;

    // Too long while closed: the last shown line ends in an ellipsis.
    const int cut = layout->lineAt(style_.collapsedLines - 1).textStart();
    // The rest is flattened to one line and cut to the width. With two lines allowed and the lines
    // a, b and c, the first stays and the second becomes "b c" with an ellipsis.
    QString tail = text.mid(cut);
    tail.replace(QChar::LineSeparator, QLatin1Char(' '));
    QString elided = QFontMetrics(style_.text).elidedText(tail, Qt::ElideRight, width);
    // A rest that fits on one line comes back without an ellipsis, so one is added to show that
    // lines were folded.
    if (!elided.endsWith(QChar(0x2026)))
        elided = QFontMetrics(style_.text).elidedText(tail + QChar(0x2026), Qt::ElideRight, width);
    const QString shortened = text.left(cut) + elided;
    auto cutLayout = std::make_shared<QTextLayout>(shortened, style_.text);
    cutLayout->setFormats(searchFormats(shortened, search, style_.text));
    layOut(*cutLayout, width);
    return cutLayout;
}

void ScreenLogsList::layoutRow(Row& row, int width) {
    const Item& item = *row.item;
    int y = row.top;
    if (item.isSelected) {
        // Buttons are placed from the right edge. With width 300, a share width of 60, a copy
        // width of 50 and a spacing of 8, share starts at 240 and copy at 182.
        const QFontMetrics metrics(style_.button);
        const int shareWidth = metrics.horizontalAdvance(shareText) + 2 * style_.buttonPadding;
        const int copyWidth = metrics.horizontalAdvance(copyText) + 2 * style_.buttonPadding;
        row.share = QRect(width - shareWidth, y, shareWidth, style_.buttonHeight);
        row.copy = QRect(row.share.left() - style_.rowSpacing - copyWidth, y, copyWidth, style_.buttonHeight);
        y += style_.buttonHeight + style_.rowSpacing;
    } else {
        row.copy = row.share = QRect();
    }
    const int bodyX = style_.dateWidth + style_.dateGap;
    const int bodyWidth = std::max(1, width - bodyX);
    row.text = textLayout(item, bodyWidth);
    // The limit is applied again because bold matches can make the elided line wrap once more.
    row.shownLines =
        item.isSelected ? row.text->lineCount() : std::min(row.text->lineCount(), style_.collapsedLines);
    int textHeight = 0;
    if (row.shownLines > 0) {
        const QTextLine last = row.text->lineAt(row.shownLines - 1);
        textHeight = qCeil(last.y() + last.height());
    }
    row.date = QRect(0, y, style_.dateWidth, QFontMetrics(style_.date).height());
    row.body = QRect(bodyX, y, bodyWidth, textHeight);
    y += std::max(textHeight, row.date.height());

    row.detailsFrame = QRect();
    if (const auto* request = dynamic_cast<const ItemRequest*>(&item); request && item.isSelected) {
        WidgetDebugData* tree = detailsFor(*request);
        const int inner = std::max(1, bodyWidth - 2 * style_.detailsPadding);
        // Style and font have to be applied before the height is measured.
        tree->ensurePolished();
        int treeHeight = tree->hasHeightForWidth() ? tree->heightForWidth(inner) : -1;
        if (treeHeight < 0)
            treeHeight = tree->sizeHint().height();
        y += style_.rowSpacing;
        row.detailsFrame = QRect(bodyX, y, bodyWidth, treeHeight + 2 * style_.detailsPadding);
        y += row.detailsFrame.height();
    }
    row.bottom = y;
}

// Lays out every item, not just the visible ones, so the cost grows with the list. With a gap of
// 4, rows of height 20 and 30 span 4 to 24 and 28 to 58, and the content height is 62.
void ScreenLogsList::relayout() {
    const int width = std::max(1, viewport()->width());
    rows_.clear();
    rows_.reserve(items_.size());
    int y = 0;
    for (const ItemPtr& item : items_) {
        Row row;
        row.item = item;
        row.top = y + style_.itemGap;
        layoutRow(row, width);
        y = row.bottom;
        rows_.push_back(std::move(row));
    }
    contentHeight_ = y + style_.itemGap;
    dropUnusedDetails();
    QScrollBar* bar = verticalScrollBar();
    // The new range can clamp the scroll position or show the bar, which may narrow the viewport
    // and come back here through resizeEvent(). So rows_ has to be complete before this, and the
    // trees are placed after it, at the resulting offset.
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(QFontMetrics(style_.text).height() * 3);
    placeDetails();
    viewport()->update();
}

// Creates the tree on first use and hands out the same one while its row stays open. The viewport
// is its parent, which clips and owns it; placeDetails() shows it once its position is known.
WidgetDebugData* ScreenLogsList::detailsFor(const ItemRequest& item) {
    if (WidgetDebugData* tree = details_.value(&item))
        return tree;
    auto* tree = new WidgetDebugData(detailsPayload(item), searchText_, style_.detailsTitleSize,
                                     style_.detailsValueSize, viewport());
    tree->setObjectName(QStringLiteral("logsRequestDetails"));
    // Opening a list inside changes the tree's height, and so the rows below it.
    tree->installEventFilter(this);
    details_.insert(&item, tree);
    return tree;
}

// Runs after rows_ is rebuilt. Keys are compared as addresses and never followed, since the item
// behind one may be gone after setItems().
void ScreenLogsList::dropUnusedDetails() {
    for (auto it = details_.begin(); it != details_.end();) {
        const bool listed = std::ranges::any_of(
            rows_, [&](const Row& row) { return row.item.get() == it.key() && isOpenRequest(*row.item); });
        if (listed) {
            ++it;
            continue;
        }
        // deleteLater() waits for the event loop, so hiding keeps the tree off the screen until
        // then.
        it.value()->hide();
        it.value()->deleteLater();
        it = details_.erase(it);
    }
}

// Child widgets do not follow the painter's offset, so they are moved on each scroll as well as
// after each layout.
void ScreenLogsList::placeDetails() {
    for (const Row& row : rows_) {
        WidgetDebugData* tree = row.detailsFrame.isNull() ? nullptr : details_.value(row.item.get());
        if (!tree)
            continue;
        const int pad = style_.detailsPadding;
        tree->setGeometry(toViewport(row.detailsFrame.adjusted(pad, pad, -pad, -pad)));
        tree->show();
    }
}

bool ScreenLogsList::eventFilter(QObject* watched, QEvent* event) {
    const auto isTree = [&](const WidgetDebugData* tree) { return tree == watched; };
    if (event->type() == QEvent::LayoutRequest && !relayoutPending_ &&
        std::ranges::any_of(details_, isTree)) {
        // The layout is put off to the event loop, outside the tree's own event handling, and the
        // flag merges a burst of requests into one pass. It is cleared first, so a request raised
        // during that pass can queue another.
        relayoutPending_ = true;
        QTimer::singleShot(0, this, [this] {
            relayoutPending_ = false;
            relayout();
        });
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ScreenLogsList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ScreenLogsList::scrollContentsBy(int, int) {
    placeDetails();
    viewport()->update();
}

// An empty rectangle stays empty instead of moving, so callers can still test for it. At scroll
// 100, content y 120 is viewport y 20.
QRect ScreenLogsList::toViewport(const QRect& content) const {
    return content.isNull() ? QRect() : content.translated(0, -verticalScrollBar()->value());
}

const ScreenLogsList::Row* ScreenLogsList::rowOf(const Item* item) const {
    for (const Row& row : rows_)
        if (row.item.get() == item)
            return &row;
    return nullptr;
}

// The gap above a row counts as part of it: with rows at 4 to 24 and 28 to 58 and a gap of 4,
// content y 26 hits the second row. Past the last bottom the result is null.
const ScreenLogsList::Row* ScreenLogsList::rowAt(QPoint viewportPos) const {
    const int y = viewportPos.y() + verticalScrollBar()->value();
    // Rows lie in order: the first whose bottom (with the gap below it) is past the point.
    const auto it = std::ranges::lower_bound(rows_, y, {}, [&](const Row& row) { return row.bottom; });
    if (it == rows_.end() || y < it->top - style_.itemGap)
        return nullptr;
    return &*it;
}

QRect ScreenLogsList::rowRect(const Item* item) const {
    const Row* row = rowOf(item);
    return row ? toViewport(QRect(0, row->top, viewport()->width(), row->bottom - row->top)) : QRect();
}

QRect ScreenLogsList::partRect(const Item* item, QRect Row::*part) const {
    const Row* row = rowOf(item);
    return row ? toViewport(row->*part) : QRect();
}

QRect ScreenLogsList::dateRect(const Item* item) const {
    return partRect(item, &Row::date);
}

QRect ScreenLogsList::bodyRect(const Item* item) const {
    return partRect(item, &Row::body);
}

QRect ScreenLogsList::copyButtonRect(const Item* item) const {
    return partRect(item, &Row::copy);
}

QRect ScreenLogsList::shareButtonRect(const Item* item) const {
    return partRect(item, &Row::share);
}

WidgetDebugData* ScreenLogsList::details(const Item* item) const {
    return details_.value(item);
}

QString ScreenLogsList::shownText(const Item* item) const {
    const Row* row = rowOf(item);
    if (!row)
        return {};
    QString text = row->text->text();
    if (row->shownLines < row->text->lineCount()) {
        const QTextLine last = row->text->lineAt(row->shownLines - 1);
        text = text.left(last.textStart() + last.textLength());
    }
    return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

int ScreenLogsList::shownLineCount(const Item* item) const {
    const Row* row = rowOf(item);
    return row ? row->shownLines : 0;
}

// Scrolls just far enough to show the nearer edge with a gap, and does nothing for an unlisted
// item. With a viewport height of 100 at scroll 0 and a gap of 4, a row from 130 to 150 scrolls to
// 54.
void ScreenLogsList::ensureVisible(const Item* item) {
    if (const Row* row = rowOf(item)) {
        QScrollBar* bar = verticalScrollBar();
        if (row->top < bar->value())
            bar->setValue(row->top - style_.itemGap);
        else if (row->bottom > bar->value() + viewport()->height())
            bar->setValue(row->bottom - viewport()->height() + style_.itemGap);
    }
}

void ScreenLogsList::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), style_.background);
    p.setRenderHint(QPainter::Antialiasing);
    const int offset = verticalScrollBar()->value();
    const int visibleTop = offset + event->rect().top();
    const int visibleBottom = offset + event->rect().bottom();
    p.translate(0, -offset);

    // Rows are sorted by bottom, so the search skips those above the exposed area and the loop
    // stops past its end. The gap is included because the backing of an open row reaches above its
    // top.
    auto first = std::ranges::lower_bound(rows_, visibleTop, {}, [](const Row& row) { return row.bottom; });
    for (auto it = first; it != rows_.end() && it->top - style_.itemGap <= visibleBottom; ++it) {
        const Row& row = *it;
        const Item& item = *row.item;
        if (item.isSelected) {
            const int pad = style_.rowSpacing / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(style_.selectedRow);
            p.drawRoundedRect(
                QRect(0, row.top, viewport()->width(), row.bottom - row.top).adjusted(-pad, -pad, pad, pad),
                pad, pad);
            p.setFont(style_.button);
            for (const auto& [rect, text] :
                 {std::pair{row.copy, copyText}, std::pair{row.share, shareText}}) {
                p.setPen(Qt::NoPen);
                p.setBrush(style_.buttonFill);
                p.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
                p.setPen(style_.textColor);
                p.drawText(rect, Qt::AlignCenter, text);
            }
        }
        if (!item.dateText.isEmpty()) {
            p.setFont(style_.date);
            p.setPen(item.color);
            p.drawText(row.date, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.dateText);
        }

        QColor textColor = item.isOldSession ? style_.oldSessionText : style_.textColor;
        if (const auto* request = dynamic_cast<const ItemRequest*>(&item))
            textColor = request->hasError() ? ScreenLogsItems::red : ScreenLogsItems::blue;
        p.setPen(textColor);
        for (int i = 0; i < row.shownLines; ++i)
            row.text->lineAt(i).draw(&p, row.body.topLeft());

        if (!row.detailsFrame.isNull()) {
            p.setPen(QPen(style_.outline, 1));
            p.setBrush(Qt::NoBrush);
            // The half pixel inset centers the one pixel pen inside the frame, which keeps its
            // antialiased edges sharp.
            p.drawRect(QRectF(row.detailsFrame).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}

void ScreenLogsList::mousePressEvent(QMouseEvent* event) {
    const Row* row = rowAt(event->position().toPoint());
    if (!row)
        return;
    // The callback holds the item itself, as the rows may be rebuilt before the long press fires.
    ItemPtr item = row->item;
    const auto longPress = [this, item] {
        if (onCopy_)
            onCopy_(item);
    };
    if (press_.press(*event, longPress))
        pressedItem_ = item;
}

void ScreenLogsList::mouseMoveEvent(QMouseEvent* event) {
    press_.move(event->globalPosition().toPoint());
}

void ScreenLogsList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const ItemPtr item = std::exchange(pressedItem_, nullptr);
    const bool tap = press_.release();
    const Row* row = rowAt(event->position().toPoint());
    // A tap counts only if the row under the pointer still holds the pressed item; the list may
    // have scrolled or changed in between.
    if (!tap || !item || !row || row->item != item)
        return;
    // Row rectangles are in content coordinates. On a closed row both button rectangles are empty,
    // so the tap falls through to toggle().
    const QPoint at = event->position().toPoint() + QPoint(0, verticalScrollBar()->value());
    if (row->copy.contains(at)) {
        if (onCopy_)
            onCopy_(item);
    } else if (row->share.contains(at)) {
        if (onShare_)
            onShare_(item);
    } else {
        // This rebuilds rows_, so row must not be used after it.
        toggle(item);
    }
}
