#pragma once

#include "support/tools/tools_clock.h"
#include "ui/debug/debug_payload.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class WidgetAppIcon;

// A screen with a small debugging icon over its bottom right corner. A tap on the icon asks the
// screen for a snapshot of its data and opens it in ScreenDebugData; a long press runs onLongTap;
// dragging the icon away hides it until the overlay is built again.
class DebugOverlay : public QWidget {
    Q_OBJECT
public:
    using PayloadProvider = std::function<std::optional<DebugPayload>()>;

    static constexpr int iconSize = 32;
    static constexpr double opacity = 0.6;
    static constexpr int iconPadding = 4;
    static constexpr int edgeGap = 4;
    static inline const QString iconAsset = QStringLiteral("assets/icons/debug_report.32.svg");

    DebugOverlay(QWidget* child, bool isEnabled, QColor iconBackground, QColor iconColor,
                 PayloadProvider onTap, std::function<void()> onLongTap = {}, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    bool isEnabled() const { return isEnabled_; }
    bool isHidden() const { return isHidden_; }
    // The icon, while it is shown.
    QWidget* icon() const;

    // What a tap on the icon does: the payload, when the screen gives one, opens on a new page.
    void tap();

    // A new build of the screen it covers: the icon comes or goes with isEnabled and takes the
    // colours; an icon dragged away stays away.
    void setAppearance(bool isEnabled, QColor iconBackground, QColor iconColor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildIcon(const QColor& iconBackground, const QColor& iconColor);
    void placeIcon();
    void hideIcon();
    void dropIcon();

    QPointer<QWidget> child_;
    bool isEnabled_;
    bool isHidden_ = false;
    PayloadProvider onTap_;
    std::function<void()> onLongTap_;
    QWidget* icon_ = nullptr;
    WidgetAppIcon* symbol_ = nullptr;

    // The gesture on the icon in progress.
    std::optional<QPoint> pressAt_;
    bool longPressed_ = false;
    std::shared_ptr<ToolsClock::Timer> longPressTimer_;
};
