/*
 * Stacks a title, a line, a tinted panel and a second line with no gap but the one under the
 * title. The rows belong to the panel's own layout, which content() hands out, so the panel grows
 * with them while the lines stay outside.
 */
#include "views/debug/debug_section.h"

#include "views/debug/debug_screen_style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Fixes only its height, so the layout stretches it over the section's full width.
class Line : public QWidget {
public:
    explicit Line(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DebugScreenStyle::line); }
};

// Paints its tint itself, beneath the child widgets that hold the rows.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DebugScreenStyle::panel); }
};
} // namespace

DebugSection::DebugSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(title, this)) {
    title_->setFont(DebugScreenStyle::font(18, QFont::Medium));
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto* panel = new Panel(this);
    content_ = new QVBoxLayout(panel);
    // Insets the rows but not the panel, whose tint still reaches both edges.
    content_->setContentsMargins(16, 8, 16, 8);
    content_->setSpacing(4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addSpacing(8);
    layout->addWidget(new Line(this));
    layout->addWidget(panel);
    layout->addWidget(new Line(this));
}

QString DebugSection::title() const {
    return title_->text();
}
