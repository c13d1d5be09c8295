/*
 * Combines a child label with a track and thumb that the widget paints itself. Mouse and keyboard
 * both end in toggle, which flips the state and reports it, whereas setChecked changes the state
 * silently. The layout's right margin, the size hint and trackRect rest on the same constants,
 * which keeps the label clear of the thumb.
 */
#include "views/debug/debug_switch.h"

#include "views/debug/debug_screen_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int rowHeight = 48;
constexpr double trackWidth = 36;
constexpr double trackHeight = 14;
constexpr double thumbRadius = 10;
} // namespace

DebugSwitch::DebugSwitch(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(label, this)) {
    label_->setFont(DebugScreenStyle::font(14));
    label_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label_->setWordWrap(true);
    // Taps on the label flip the switch too.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    // Room on the right for the switch itself.
    layout->setContentsMargins(0, 0, static_cast<int>(trackWidth + 2 * thumbRadius + 8), 0);
    layout->addWidget(label_);
    setMinimumHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QString DebugSwitch::label() const {
    return label_->text();
}

QSize DebugSwitch::sizeHint() const {
    // The added room is 36 + 20 + 8 = 64, the same as the layout's right margin.
    return {label_->sizeHint().width() + static_cast<int>(trackWidth + 2 * thumbRadius + 8), rowHeight};
}

void DebugSwitch::setChecked(bool checked) {
    if (checked_ == checked)
        return;
    checked_ = checked;
    update();
}

// The new state is stored before the callback runs, so a callback that asks isChecked() gets the
// value it was passed. A callback may also call setChecked to put the old value back without being
// called again.
void DebugSwitch::toggle() {
    checked_ = !checked_;
    update();
    if (onChanged_)
        onChanged_(checked_);
}

QRectF DebugSwitch::trackRect() const {
    // In a row 300 wide and 48 high the track spans 254 to 290 and starts at y = 17.
    return {width() - thumbRadius - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight};
}

void DebugSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = DebugScreenStyle::accent;
    const QRectF track = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(checked_ ? QColor(accent.red(), accent.green(), accent.blue(), 128)
                        : QColor(255, 255, 255, 77));
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    const QPointF centre(checked_ ? track.right() : track.left(), track.center().y());
    // The focus halo is drawn before the thumb and so lies under it. It is 40 across, which fits
    // the minimum row height of 48.
    if (hasFocus()) {
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawEllipse(centre, thumbRadius * 2, thumbRadius * 2);
    }
    p.setBrush(checked_ ? accent : QColor(0xBD, 0xBD, 0xBD));
    p.drawEllipse(centre, thumbRadius, thumbRadius);
}

void DebugSwitch::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press by default, which would pass it on to the parent; accepting it keeps
    // it here.
    event->accept();
}

void DebugSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // The flip waits for the release, so sliding off the row before letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
    event->accept();
}

void DebugSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent to handle.
    QWidget::keyPressEvent(event);
}
