/*
 * Wraps the application view and arranges a picture, a control panel and a button that brings the
 * panel back around it. Update events lead to refresh, which copies the tool's state into the
 * widgets and ends in relayout, the one place that decides geometry, visibility and stacking.
 * Sliders and step buttons lead to setTopOffset and setAlpha, which clamp the value before handing
 * it to both picture and panel. Holding a step button runs on two timers that stopStepping clears
 * together with the press state.
 */
#include "ui/figma/widget_tools_figma.h"

#include "support/app/service_registry.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_figma_button.h"
#include "ui/figma/widget_figma_panel.h"
#include "ui/figma/widget_figma_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <algorithm>

WidgetToolsFigma::WidgetToolsFigma(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , child_(child ? child : new QWidget)
    , picture_(new WidgetFigmaPicture(this))
    , panel_(new WidgetFigmaPanel(this))
    , showPanel_(new WidgetFigmaButton(WidgetFigmaButton::Glyph::arrowUp, this)) {
    child_->setParent(this);
    // setParent hides the widget it moves, so the child has to be shown again.
    child_->show();
    // As the window around the application it carries the application's font and title, which
    // the pages and dialogs laid over the window inherit.
    setFont(child_->font());
    setWindowTitle(child_->windowTitle());
    showPanel_->setObjectName(QStringLiteral("figmaShowPanel"));
    // Picture and panel start from this widget's own values, so the three agree before the first
    // slider move.
    picture_->setAlpha(alpha_);
    panel_->showAlpha(alpha_);
    panel_->showTopOffset(topOffset_);

    connect(panel_->hideButton(), &QAbstractButton::clicked, this, [this] { setPanelShown(false); });
    connect(showPanel_, &QAbstractButton::clicked, this, [this] { setPanelShown(true); });
    connect(panel_->offsetSlider(), &QSlider::valueChanged, this,
            [this](int value) { setTopOffset(double(value) / WidgetFigmaPanel::offsetSteps); });
    connect(panel_->alphaSlider(), &QSlider::valueChanged, this,
            [this](int value) { setAlpha(double(value) / WidgetFigmaPanel::alphaSteps); });
    // The step buttons are watched press by press: a release outside a button cancels the press.
    panel_->stepUpButton()->installEventFilter(this);
    panel_->stepDownButton()->installEventFilter(this);

    // The handler captures this, so the destructor has to unsubscribe it.
    subscriber_ =
        di<ToolsEventBus>()->subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate&) { refresh(); });
    // Picks up the state that already holds, without waiting for the first event.
    refresh();
}

WidgetToolsFigma::~WidgetToolsFigma() {
    stopStepping();
    if (subscriber_)
        subscriber_->unsubscribe();
}

void WidgetToolsFigma::refresh() {
    const auto tools = di<ToolsFigma>();
    isOn_ = tools->isFigmaEnabled();
    // The image goes in first: both the panel's state and relayout ask the picture whether it has
    // one.
    picture_->setImage(tools->image());
    panel_->showState(tools->isLoading(), tools->error().value_or(QString()), picture_->hasImage());
    relayout();
}

void WidgetToolsFigma::setTopOffset(double topOffset) {
    // A step or slider value past the range stops at its end: 5000 becomes 4000.
    topOffset_ = std::clamp(topOffset, minTopOffset, maxTopOffset);
    picture_->setTopOffset(topOffset_);
    panel_->showTopOffset(topOffset_);
}

void WidgetToolsFigma::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    picture_->setAlpha(alpha_);
    panel_->showAlpha(alpha_);
}

void WidgetToolsFigma::setPanelShown(bool shown) {
    isPanelShown_ = shown;
    relayout();
}

void WidgetToolsFigma::pressStep(int direction) {
    // Drops the timers of an earlier press, so two repeats can't run side by side.
    stopStepping();
    direction_ = direction;
    pressTimer_ = di<ToolsClock>()->singleShot(holdDelay, this, [this] {
        // From here on the press counts as a hold, and releaseStep adds no tap step to it. Let go
        // after 800 ms, it has repeated for about 300 ms, which is some 20 steps of 0.2, or 4
        // pixels.
        repeating_ = true;
        repeatTimer_ = di<ToolsClock>()->periodic(
            repeatInterval, this, [this] { setTopOffset(topOffset_ + direction_ * repeatStep); });
    });
}

void WidgetToolsFigma::releaseStep(bool inside) {
    // Read before stopStepping, which clears both fields. Zero stands for a hold or for no press
    // at all, and then nothing more moves.
    const int tapDirection = repeating_ ? 0 : direction_;
    stopStepping();
    if (inside && tapDirection)
        setTopOffset(topOffset_ + tapDirection * tapStep);
}

// Turns left-button presses and releases on the two step buttons into pressStep and releaseStep.
// The events are not consumed, so the buttons still show themselves pressed. Qt sends the release
// to the button that took the press even when the pointer has left it, hence the test of the
// position.
bool WidgetToolsFigma::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const bool isStep = button && (button == panel_->stepUpButton() || button == panel_->stepDownButton());
    if (isStep &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress)
                pressStep(button == panel_->stepUpButton() ? 1 : -1);
            else
                releaseStep(button->rect().contains(mouse->position().toPoint()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetToolsFigma::stopStepping() {
    if (pressTimer_)
        pressTimer_->cancel();
    if (repeatTimer_)
        repeatTimer_->cancel();
    pressTimer_.reset();
    repeatTimer_.reset();
    repeating_ = false;
    direction_ = 0;
}

void WidgetToolsFigma::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void WidgetToolsFigma::relayout() {
    // While off, the controls are hidden and the child gets the whole area; panelHeight_ keeps its
    // last value.
    if (!isOn_) {
        picture_->hide();
        panel_->hide();
        showPanel_->hide();
        child_->setGeometry(rect());
        return;
    }
    int panelHeight = 0;
    if (isPanelShown_) {
        // -1 stands for no height that depends on the width, and the size hint is used instead.
        panelHeight = panel_->hasHeightForWidth() ? panel_->heightForWidth(width()) : -1;
        if (panelHeight < 0)
            panelHeight = panel_->sizeHint().height();
        panelHeight_ = panelHeight;
    }
    // With 1000 by 800 and a panel 120 high, the area is 1000 by 680 and the child's column starts
    // at x = 305.
    const QRect area(0, 0, width(), std::max(0, height() - panelHeight));
    const int column = std::min(columnWidth, width());
    child_->setGeometry((width() - column) / 2, 0, column, area.height());

    picture_->setGeometry(area);
    // Keeps the picture's cut at the same height when the panel goes. In 800 with a panel of 120
    // it lies at 680 - 100 = 580 while shown, and at 800 - 220 = 580 while hidden.
    picture_->setBottomMargin(pictureMargin + (isPanelShown_ ? 0 : panelHeight_));
    picture_->setVisible(picture_->hasImage());
    picture_->raise();

    // QRect::bottom() is the last row inside the area, so the panel begins one below it.
    panel_->setGeometry(0, area.bottom() + 1, width(), panelHeight);
    panel_->setVisible(isPanelShown_);
    panel_->raise();

    const int gap = 8;
    showPanel_->move(gap, area.bottom() - gap - showPanel_->height());
    showPanel_->setVisible(!isPanelShown_);
    // The order of the raise calls sets the stacking: child, picture, panel, then this button.
    showPanel_->raise();
}

void WidgetToolsFigma::paintEvent(QPaintEvent*) {
    // Beside the narrowed column.
    if (isOn_)
        QPainter(this).fillRect(rect(), Qt::black);
}
