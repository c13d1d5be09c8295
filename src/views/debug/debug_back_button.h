#pragma once

#include <QAbstractButton>

// The round button with a white arrow that closes the debug screen.
class DebugBackButton : public QAbstractButton {
public:
    static constexpr int side = 40;

    explicit DebugBackButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
