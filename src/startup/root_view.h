#pragma once

#include <QWidget>

class ScreenHome;

// The application shell: holds the home screen and recomputes the display scale whenever the
// window changes size, before the screen lays itself out again.
class RootView : public QWidget {
public:
    explicit RootView(QWidget* parent = nullptr);

    ScreenHome* screenHome() const { return screenHome_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenHome* screenHome_;
};
