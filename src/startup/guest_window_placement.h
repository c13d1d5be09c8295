#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScreen;

// Keeps the guest's window full screen on the screen chosen for it: at start, and again whenever a
// screen is plugged in or out, the primary screen changes or a screen changes its geometry. The
// choice and its reason are logged at start and at every change.
class GuestWindowPlacement : public QObject {
public:
    // `setting` is the settings file's "screen": a screen's name, its number, or empty.
    GuestWindowPlacement(QWidget* window, QString setting);

    // Places the window on the chosen screen and shows it full screen.
    void place();
    // The screen the window was last placed on (none before the first placement or without screens).
    QScreen* screen() const { return placed_; }

private:
    // Several screen events arrive together for one plug: they are taken as one change.
    void schedule();
    void watch(QScreen* screen);

    QPointer<QWidget> window_;
    QString setting_;
    QPointer<QScreen> placed_;
    QString placedName_;
    QRect placedGeometry_;
    bool scheduled_ = false;
};
