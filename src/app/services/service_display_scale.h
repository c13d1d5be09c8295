#pragma once

#include <QSizeF>
#include <functional>
#include <map>

class QWidget;

// Turns the window size into scale factors so that every view is laid out in units of a fixed
// reference screen: 1024 x 768 for landscape windows, 768 x 768 for near-square ones.
class ServiceDisplayScale {
public:
    using Listener = std::function<void()>;

    // Recomputes the factors from the window that holds the given view, then calls every listener.
    void init(const QWidget* context);
    // The same from a window size in logical pixels and its device pixel ratio.
    void init(const QSizeF& logicalSize, double devicePixelRatio);

    double scaleW(double value) const { return value * scaleW_; }
    double scaleH(double value) const { return value * scaleH_; }
    double scaleF(double value) const { return value * scaleF_; }
    bool isWideScreen() const { return defaultSize_.width() != defaultSize_.height(); }
    QSizeF defaultSize() const { return defaultSize_; }

    int addListener(Listener listener);
    void removeListener(int id);

private:
    QSizeF defaultSize_{1024, 768};
    double scaleW_ = 1;
    double scaleH_ = 1;
    double scaleF_ = 1;
    std::map<int, Listener> listeners_; // ids grow, so the map keeps the order they were added in
    int nextListenerId_ = 1;
};
