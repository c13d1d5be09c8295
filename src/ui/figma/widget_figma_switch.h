#pragma once

#include <QAbstractButton>

// A labelled on/off switch in the debug screen's look: white label, red accent while on. A tap
// anywhere on the row flips it (the button's clicked signal); setChecked reports nothing else.
class WidgetFigmaSwitch : public QAbstractButton {
public:
    explicit WidgetFigmaSwitch(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF trackRect() const;
};
