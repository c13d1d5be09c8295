#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <vector>

namespace simulator {

// Screenshots of the X display the simulator runs on (the one the guest display shows on), one per
// scenario step once the screen has settled, and a contact sheet of them all. Needs a
// QGuiApplication on that display.
class ScreenRecorder {
public:
    explicit ScreenRecorder(QString dir);

    // Waits until the screen stands still for about a second (counters have counted, pictures have
    // loaded; a spinner may still turn), bounded, and saves the screen as "NN-<label>.png".
    QCoro::Task<> capture(int index, QString label);
    // One PNG with every state as a labelled thumbnail, in order; its path, empty when it failed.
    QString writeContactSheet(const QString& title) const;

    int count() const { return static_cast<int>(shots_.size()); }

private:
    struct Shot {
        QString label;
        QImage thumbnail;
    };

    QString dir_;
    std::vector<Shot> shots_;
};

} // namespace simulator
