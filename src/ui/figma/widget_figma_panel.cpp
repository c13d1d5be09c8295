/*
 * Stacks a spinner, an error label and a block of controls, and showState decides which of them
 * are visible. showTopOffset and showAlpha turn the caller's values into slider steps and text.
 * The panel connects none of its buttons or sliders: its user reaches them through the accessors
 * and has to call the show methods for the numbers beside the sliders to change, since moving a
 * slider alone does not alter them.
 */
#include "ui/figma/widget_figma_panel.h"

#include "ui/figma/widget_figma_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int bottomSpace = 30;

// A white arc turning while the frame downloads.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(36, 36);
    }
    void setAngle(int angle) {
        angle_ = angle;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        // The inset of 4 keeps the 3.5 wide pen inside the widget. The angle is negated to turn
        // clockwise and given in sixteenths of a degree, so 10 becomes -160.
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -angle_ * 16, 270 * 16);
    }

private:
    int angle_ = 0;
};

QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QSlider* slider(int minimum, int maximum, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    // The handle's margin of -7 lets it stand out 7 pixels above and below the 4 pixel groove: 18
    // high, as wide as it is, and a circle with radius 9.
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,90); border-radius: 2px; }"
        " QSlider::sub-page:horizontal { background: white; border-radius: 2px; }"
        " QSlider::handle:horizontal { background: white; width: 18px; margin: -7px 0; border-radius: 9px; "
        "}"));
    return slider;
}
} // namespace

WidgetFigmaPanel::WidgetFigmaPanel(QWidget* parent)
    : QWidget(parent) {
    // Tells Qt not to clear the area before painting, so paintEvent must go on filling the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, bottomSpace);
    layout->setSpacing(4);

    auto* spinner = new Spinner(this);
    spinner_ = spinner;
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0);
    spin_->setEndValue(360);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    // The typed pointer is captured because spinner_ is a plain QWidget without setAngle.
    connect(spin_, &QVariantAnimation::valueChanged, spinner,
            [spinner](const QVariant& value) { spinner->setAngle(value.toInt()); });
    layout->addWidget(spinner_, 0, Qt::AlignHCenter);

    error_ = whiteLabel(QString(), this);
    error_->setObjectName(QStringLiteral("figmaError"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(error_);

    controls_ = new QWidget(this);
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // As a child of controls_ this button comes and goes with the sliders, so there is none while
    // only a failure is shown.
    hide_ = new WidgetFigmaButton(WidgetFigmaButton::Glyph::arrowDown, controls_);
    hide_->setObjectName(QStringLiteral("figmaHidePanel"));
    column->addWidget(hide_, 0, Qt::AlignRight);

    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(whiteLabel(QStringLiteral("top offset"), controls_));
    stepDown_ = new WidgetFigmaButton(WidgetFigmaButton::Glyph::minus, controls_);
    stepDown_->setObjectName(QStringLiteral("figmaStepDown"));
    offsetRow->addWidget(stepDown_);
    // Offsets from -2000.0 to 4000.0 in tenths, which makes -20000 to 40000 slider steps.
    offset_ = slider(-2000 * offsetSteps, 4000 * offsetSteps, controls_);
    offset_->setObjectName(QStringLiteral("figmaOffset"));
    offsetRow->addWidget(offset_, 1);
    stepUp_ = new WidgetFigmaButton(WidgetFigmaButton::Glyph::plus, controls_);
    stepUp_->setObjectName(QStringLiteral("figmaStepUp"));
    offsetRow->addWidget(stepUp_);
    offsetValue_ = whiteLabel(QString(), controls_);
    // Room for the longest text in the slider's range, so that the slider does not change its
    // length as the digits change.
    offsetValue_->setMinimumWidth(
        QFontMetrics(offsetValue_->font()).horizontalAdvance(QStringLiteral("-2000.0")));
    offsetValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    offsetRow->addWidget(offsetValue_);
    column->addLayout(offsetRow);

    auto* alphaRow = new QHBoxLayout;
    alphaRow->addWidget(whiteLabel(QStringLiteral("alpha"), controls_));
    alpha_ = slider(0, alphaSteps, controls_);
    alpha_->setObjectName(QStringLiteral("figmaAlpha"));
    alphaRow->addWidget(alpha_, 1);
    alphaValue_ = whiteLabel(QString(), controls_);
    alphaValue_->setMinimumWidth(offsetValue_->minimumWidth());
    alphaValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    alphaRow->addWidget(alphaValue_);
    column->addLayout(alphaRow);
    layout->addWidget(controls_);

    // Hides all three parts until a first state is reported.
    showState(false, QString(), false);
}

bool WidgetFigmaPanel::isSpinnerShown() const {
    // Asks for the spinner's own flag; isVisible would also be false while the panel itself is not
    // on screen.
    return !spinner_->isHidden();
}

// The controls depend on the picture alone, so loading with a picture shows spinner and controls
// together. The error needs all of these: no loading, no picture and a text that is not empty.
// Repeated calls while loading do not restart the turn, as start does nothing on a running
// animation.
void WidgetFigmaPanel::showState(bool isLoading, const QString& error, bool hasPicture) {
    spinner_->setVisible(isLoading);
    if (isLoading)
        spin_->start();
    else
        spin_->stop();
    error_->setText(error);
    error_->setVisible(!isLoading && !hasPicture && !error.isEmpty());
    controls_->setVisible(hasPicture);
}

void WidgetFigmaPanel::showTopOffset(double topOffset) {
    // Without the blocker setValue would emit valueChanged and send the rounded step back as if
    // the user had moved the slider. An offset of 12.34 gives step 123 and the text 12.3. A value
    // beyond the range is clamped by the slider only; the text shows it as given.
    const QSignalBlocker quiet(offset_);
    offset_->setValue(qRound(topOffset * offsetSteps));
    offsetValue_->setText(QString::number(topOffset, 'f', 1));
}

void WidgetFigmaPanel::showAlpha(double alpha) {
    const QSignalBlocker quiet(alpha_);
    // An opacity of 0.333 becomes step 33 and the text 0.33.
    alpha_->setValue(qRound(alpha * alphaSteps));
    alphaValue_->setText(QString::number(alpha, 'f', 2));
}

void WidgetFigmaPanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), background);
}
