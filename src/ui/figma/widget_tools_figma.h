#pragma once

#include "support/tools/tools_clock.h"
#include "support/tools/tools_event_bus.h"
#include "ui/figma/event_figma_update.h"

#include <QWidget>
#include <chrono>
#include <memory>

class WidgetFigmaButton;
class WidgetFigmaPanel;
class WidgetFigmaPicture;

// The design overlay around the application view. While the overlay is on, the view is narrowed
// to a phone-sized column and the downloaded design frame lies over it, translucent and movable,
// with a panel of controls below; while off, the view fills the whole area. Follows
// EventFigmaUpdate. Sizes are logical pixels: the column is compared with a phone's design.
class WidgetToolsFigma : public QWidget {
public:
    static constexpr int columnWidth = 390;
    static constexpr int pictureMargin = 100;
    static constexpr double minTopOffset = -2000;
    static constexpr double maxTopOffset = 4000;
    static constexpr double tapStep = 0.1;
    static constexpr double repeatStep = 0.2;
    static constexpr std::chrono::milliseconds holdDelay{500};
    static constexpr std::chrono::milliseconds repeatInterval{15};

    explicit WidgetToolsFigma(QWidget* child, QWidget* parent = nullptr);
    ~WidgetToolsFigma() override;

    QWidget* child() const { return child_; }
    // As of the last EventFigmaUpdate.
    bool isOverlayOn() const { return isOn_; }

    double topOffset() const { return topOffset_; }
    // Kept within minTopOffset and maxTopOffset.
    void setTopOffset(double topOffset);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isPanelShown() const { return isPanelShown_; }
    void setPanelShown(bool shown);
    // The panel's height when last shown.
    int panelHeight() const { return panelHeight_; }

    // A step button held down (+1 up, −1 down) and let go: a quick tap moves the offset by
    // tapStep; held past holdDelay it moves by repeatStep every repeatInterval until let go.
    // Letting go outside the button moves nothing more.
    void pressStep(int direction);
    void releaseStep(bool inside = true);

    WidgetFigmaPicture* picture() const { return picture_; }
    WidgetFigmaPanel* panel() const { return panel_; }
    WidgetFigmaButton* showPanelButton() const { return showPanel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void relayout();
    void stopStepping();

    QWidget* child_;
    WidgetFigmaPicture* picture_;
    WidgetFigmaPanel* panel_;
    WidgetFigmaButton* showPanel_;
    std::shared_ptr<EventBusSubscriber<EventFigmaUpdate>> subscriber_;

    bool isOn_ = false;
    double topOffset_ = 0;
    double alpha_ = 0.7;
    bool isPanelShown_ = true;
    int panelHeight_ = 0;

    std::shared_ptr<ToolsClock::Timer> pressTimer_;
    std::shared_ptr<ToolsClock::Timer> repeatTimer_;
    int direction_ = 0;
    bool repeating_ = false;
};
