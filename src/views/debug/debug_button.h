#pragma once

#include <QAbstractButton>

// A button of the debug screen: red text on a flat ground, white text on a red ground (the big
// "Логи" button), or one choice of a row, red while selected and clear otherwise.
class DebugButton : public QAbstractButton {
public:
    enum class Kind { flat, filled, choice };

    DebugButton(const QString& text, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QMargins padding() const;

    Kind kind_;
    bool selected_ = false;
    bool hovered_ = false;
};
