#pragma once

#include <QWidget>
#include <functional>

class QLabel;

// A labelled on/off switch with the red accent; a tap anywhere on its row flips it and reports the
// new value. Setting the value from outside reports nothing.
class DebugSwitch : public QWidget {
public:
    explicit DebugSwitch(const QString& label, QWidget* parent = nullptr);

    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    void setOnChanged(std::function<void(bool)> onChanged) { onChanged_ = std::move(onChanged); }
    // What a tap does.
    void toggle();

    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF trackRect() const;

    QLabel* label_;
    bool checked_ = false;
    std::function<void(bool)> onChanged_;
};
