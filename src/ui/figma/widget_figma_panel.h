#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QVariantAnimation;
class WidgetFigmaButton;

// The red panel under the design overlay: a spinner while the frame downloads, the failure when
// there is no picture, and, once a picture is there, the controls of its offset and opacity and
// the button that hides the panel. It only shows and reports; the overlay keeps the values.
class WidgetFigmaPanel : public QWidget {
public:
    static inline const QColor background{0xF4, 0x43, 0x36};
    // The offset slider works in tenths, the opacity slider in hundredths.
    static constexpr int offsetSteps = 10;
    static constexpr int alphaSteps = 100;

    explicit WidgetFigmaPanel(QWidget* parent = nullptr);

    void showState(bool isLoading, const QString& error, bool hasPicture);
    void showTopOffset(double topOffset);
    void showAlpha(double alpha);

    bool isSpinnerShown() const;
    QLabel* errorLabel() const { return error_; }
    QWidget* controls() const { return controls_; }
    WidgetFigmaButton* hideButton() const { return hide_; }
    WidgetFigmaButton* stepDownButton() const { return stepDown_; }
    WidgetFigmaButton* stepUpButton() const { return stepUp_; }
    QSlider* offsetSlider() const { return offset_; }
    QSlider* alphaSlider() const { return alpha_; }
    QLabel* alphaValue() const { return alphaValue_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* spinner_;
    QVariantAnimation* spin_;
    QLabel* error_;
    QWidget* controls_;
    WidgetFigmaButton* hide_;
    WidgetFigmaButton* stepDown_;
    WidgetFigmaButton* stepUp_;
    QSlider* offset_;
    QLabel* offsetValue_;
    QSlider* alpha_;
    QLabel* alphaValue_;
};
