/*
 * Turns a payload into a column of labels, with a heading for each named item and a framed
 * sub-column for each open list. A new search text or a tap on a list changes the state and then
 * rebuilds the whole column; nothing is patched in place. What is open survives this in expanded_,
 * which is keyed by the addresses of the payload's lists, so payload_ has to keep them alive as
 * long as the widget.
 */
#include "ui/debug/widget_debug_data.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString rgba(const QColor& color) {
    // Alpha is written on the 0 to 255 scale, so an opacity of 0.8 becomes 204.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

// Takes ready HTML, so callers escape plain text first. An invalid background colour means
// transparent. The label has no parent until the caller adds it to a layout.
QLabel* textLabel(const QString& html, double size, const QColor& color, const QColor& background) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setText(html);
    QFont font = label->font();
    font.setPixelSize(qRound(size));
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; padding: 2px 0; }")
            .arg(rgba(color), background.isValid() ? rgba(background) : QStringLiteral("transparent")));
    return label;
}

// The label of a list: a tap opens or closes it.
class ListLabel : public QLabel {
public:
    explicit ListLabel(std::function<void()> onTap)
        : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the label does nothing, so a press can be taken back by sliding off.
        // The callback rebuilds the tree this label belongs to.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The column of an open list's children, in a thin frame.
class FramedColumn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(255, 255, 255, 61), 1));
        // The half-pixel inset centres the one-pixel pen on the outermost pixels; without it the
        // right and bottom edges would fall outside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};
} // namespace

// A null payload is replaced by an empty one, so payload_ is never null and rebuild() can read it
// unchecked.
WidgetDebugData::WidgetDebugData(std::shared_ptr<const DebugPayload> payload, QString searchText,
                                 double titleSize, double valueSize, QWidget* parent)
    : QWidget(parent)
    , payload_(payload ? std::move(payload) : std::make_shared<DebugPayload>())
    , searchText_(std::move(searchText))
    , titleSize_(titleSize)
    , valueSize_(valueSize)
    , layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void WidgetDebugData::setSearchText(const QString& searchText) {
    if (searchText == searchText_)
        return;
    searchText_ = searchText;
    rebuild();
}

void WidgetDebugData::toggle(const DebugValueList* list) {
    // erase() returns how many entries it removed; zero means the list was closed, so it is opened
    // now.
    if (!expanded_.erase(list))
        expanded_.insert(list);
    rebuild();
}

// Searches the raw text and escapes each piece afterwards, so a search for "amp" does not hit the
// "&amp;" of an escaped ampersand. Matches ignore case but keep the text's own spelling: "ab" in
// "abAB" is found at 0 and 2 and gives two spans, "ab" and "AB".
QString WidgetDebugData::highlighted(const QString& text, const QString& search, const QColor& background) {
    // An empty search would match at every position without moving from forward, and the loop
    // below would not end.
    if (search.isEmpty())
        return text.toHtmlEscaped();
    QString html;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(search, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(search, from, Qt::CaseInsensitive)) {
        html += text.mid(from, at - from).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:%1\">%2</span>")
                    .arg(background.name(QColor::HexRgb), text.mid(at, search.size()).toHtmlEscaped());
        from = at + search.size();
    }
    html += text.mid(from).toHtmlEscaped();
    return html;
}

namespace {
// Keeps the blanks of labels such as "items  [ 2 ]" and the line breaks of values.
QString preformatted(const QString& html) {
    return QStringLiteral("<div style=\"white-space:pre-wrap\">") + html + QStringLiteral("</div>");
}
} // namespace

void WidgetDebugData::rebuild() {
    // The old rows go later: a tap on a list label rebuilds from inside that label's handler.
    if (content_) {
        // The old column lives on until the event loop deletes it, so it is hidden and taken out
        // of the layout now to keep it from showing beside the new one.
        content_->hide();
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    const QString& search = searchText_;
    for (const DebugItem& item : payload_->getItems()) {
        const bool valueMatches =
            !search.isEmpty() &&
            std::ranges::any_of(item.values, [&](const DebugValuePtr& v) { return v->containsText(search); });
        if (!item.name.isEmpty()) {
            QColor color = Qt::white;
            QString html = item.name.toHtmlEscaped();
            // A match in the name is marked letter by letter; otherwise a match among the values
            // tints the whole heading. The pale background depends on the values alone, so both
            // marks can appear together.
            if (!search.isEmpty() && debugContains(item.name, search))
                html = highlighted(item.name, search, red);
            else if (valueMatches)
                color = withOpacity(red, 0.8);
            auto* heading = textLabel(preformatted(html), titleSize_, color,
                                      valueMatches ? withOpacity(red, 0.3) : QColor());
            heading->setObjectName(QStringLiteral("debugHeading"));
            column->addSpacing(6);
            column->addWidget(heading);
        }
        for (const DebugValuePtr& value : item.getFilteredValues(search))
            addValue(column, value);
    }
    column->addStretch(1);
    layout_->addWidget(content_);
    content_->show();
}

void WidgetDebugData::addValue(QVBoxLayout* column, const DebugValuePtr& value) {
    const QString& search = searchText_;
    if (const auto* list = dynamic_cast<const DebugValueList*>(value.get())) {
        const bool labelMatches = !search.isEmpty() && debugContains(list->name(), search);
        // Hints that the match lies inside the list, which may be closed. It is left out when the
        // label itself carries the mark.
        const bool insideMatches = !search.isEmpty() && !labelMatches && list->containsText(search);
        // The raw list pointer stays valid because the label is a descendant of this widget, which
        // holds the payload.
        auto* label = new ListLabel([this, list] { toggle(list); });
        label->setObjectName(QStringLiteral("debugList"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setText(preformatted(labelMatches ? highlighted(list->name(), search, red)
                                                 : list->name().toHtmlEscaped()));
        QFont font = label->font();
        font.setPixelSize(qRound(valueSize_));
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; padding: 2px 0; }")
                                 .arg(rgba(withOpacity(yellow, 0.8)), insideMatches
                                                                          ? rgba(withOpacity(red, 0.3))
                                                                          : QStringLiteral("transparent")));
        column->addWidget(label);
        // Children get widgets only while their list is open. Closing an outer list leaves the
        // inner ones in expanded_, so they are open again when it is reopened.
        if (isExpanded(list)) {
            auto* frame = new FramedColumn;
            frame->setObjectName(QStringLiteral("debugListChildren"));
            auto* children = new QVBoxLayout(frame);
            children->setContentsMargins(12, 6, 6, 6);
            children->setSpacing(4);
            // Children are not filtered by the search, unlike an item's top-level values.
            for (const DebugValuePtr& child : list->children())
                addValue(children, child);
            column->addWidget(frame);
        }
        return;
    }
    // Unchecked cast: whatever is not a list must be a DebugValueSimple. Another kind of value
    // needs its own branch above this line.
    const auto* simple = static_cast<const DebugValueSimple*>(value.get());
    // Joined before marking, so a search can span both parts: "code: 2" is found in "code: 200".
    const QString text = simple->name() + QStringLiteral(": ") + simple->text();
    auto* label =
        textLabel(preformatted(highlighted(text, search, red)), valueSize_, withOpacity(Qt::white, 0.54), {});
    label->setObjectName(QStringLiteral("debugValue"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
}
