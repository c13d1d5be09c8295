/*
 * Turns a release inside the widget into a shrink of the child followed by the tap action. tap()
 * runs the animation forward, its finished handler reverses it and calls the action, and each new
 * value lays the child out again through placeChild().
 */
#include "ui/designed/haptic_widget.h"

#include <QMouseEvent>

HapticWidget::HapticWidget(QWidget* child, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , child_(child)
    , onTap_(std::move(onTap)) {
    child_->setParent(this);
    // Lets mouse events fall through the child to this widget, which handles them.
    child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_.setStartValue(0.0);
    animation_.setEndValue(shrink);
    animation_.setDuration(100);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { placeChild(); });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        // The way back ends with this signal too; without the check the action would run again and
        // the animation would never rest.
        if (animation_.direction() != QAbstractAnimation::Forward)
            return;
        // Fully pressed: spring back without waiting, and act.
        animation_.setDirection(QAbstractAnimation::Backward);
        animation_.start();
        if (onTap_)
            onTap_();
    });
}

void HapticWidget::tap() {
    // A second tap during the shrink restarts it, so the two act once.
    animation_.stop();
    animation_.setDirection(QAbstractAnimation::Forward);
    animation_.start();
}

double HapticWidget::scale() const {
    return 1.0 - animation_.currentValue().toDouble();
}

QSize HapticWidget::sizeHint() const {
    return child_->sizeHint();
}

void HapticWidget::mousePressEvent(QMouseEvent* event) {
    if (onPressStart_)
        onPressStart_();
    event->accept();
}

void HapticWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (onPressEnd_)
        onPressEnd_();
    if (rect().contains(event->position().toPoint()))
        tap();
    event->accept();
}

void HapticWidget::resizeEvent(QResizeEvent*) {
    placeChild();
}

void HapticWidget::placeChild() {
    // At 0.95 a 200x40 widget gives its child 190x38 at (5, 1).
    const double s = scale();
    const QSizeF size(width() * s, height() * s);
    const QPointF topLeft((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
    child_->setGeometry(QRectF(topLeft, size).toRect());
}
