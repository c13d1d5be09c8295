#pragma once

#include "views/widgets/page_style.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

class EventBusSubscriberBase;
class ServiceDisplayScale;
class WidgetIdle;
class WidgetClient;
class WidgetAnonym;
class WidgetWelcome;
class WidgetPromoBar;
class WidgetOrder;
class DialogPayment;
class HomeBootstrap;
class WidgetAppScaffold;
class DebugOverlay;

// The application's only screen. On every redraw it picks, from the current context, the idle
// slide show or the main layout (loyalty panel and promotions on the left, the order on the
// right), with the payment card on top while the terminal takes payment or the order is closed.
class ScreenHome : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Idle, Main };

    explicit ScreenHome(QWidget* parent = nullptr);
    ~ScreenHome() override;

    // Re-reads the context and the display scale and shows what they ask for.
    void redraw();

    Mode mode() const { return mode_; }
    bool isPaymentShown() const;
    bool isClientPanelShown() const;
    bool isPromoBarShown() const;
    // The brand's welcome, in a left panel that would otherwise be empty.
    bool isWelcomeShown() const;
    WidgetPromoBar* promoBar() const { return promoBar_; }
    WidgetWelcome* welcome() const { return welcome_; }
    WidgetClient* client() const { return client_; }
    WidgetAnonym* anonym() const { return anonym_; }
    bool showServiceButtons() const { return showServiceButtons_; }
    // Left and right panel widths in pixels, as laid out last.
    QPair<int, int> panelWidths() const;
    WidgetAppScaffold* scaffold() const { return scaffold_; }
    WidgetOrder* order() const { return order_; }
    // Covers the main layout (the idle view carries its own).
    DebugOverlay* debugOverlay() const { return debugOverlay_; }
    QWidget* leftPanel() const { return leftPanel_; }

    // What the debug overlay shows for this screen: the terminal identifier, the terminal
    // configuration without its settings PIN, the context and the start payload.
    struct DebugPayload {
        QString label;
        nlohmann::ordered_json data;
    };
    DebugPayload onDebugTap() const;

    // Double tap: shows the service buttons for 5 seconds, a second one hides them at once.
    void onDoubleTap();

    // How long a double tap shows the service buttons.
    static inline int serviceButtonsMs = 5000;

    // Runs once after the first frame has been painted (the display's bootstrap, benchmarks).
    static void setFirstFrameHook(std::function<void()> hook);
    // The product turns the bootstrap on; previews and tests leave it off.
    static void setBootstrapEnabled(bool enabled);

    // The bootstrap: pairs and connects the display to its terminal, run after the first frame.
    QCoro::Task<> checkConfig();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void mount();
    void unmount();
    void layoutChildren();

    Mode mode_ = Mode::Main;
    bool mounted_ = false;
    bool firstFramePainted_ = false;
    bool showServiceButtons_ = false;
    QTimer hideServiceButtonsTimer_;
    std::weak_ptr<ServiceDisplayScale> scale_;
    int scaleListenerId_ = 0;
    std::shared_ptr<EventBusSubscriberBase> designSubscription_;
    std::shared_ptr<EventBusSubscriberBase> contextSubscription_;
    std::shared_ptr<EventBusSubscriberBase> pairingSubscription_;
    // Taken on every redraw, which follows each design change.
    PageStyle style_;

    WidgetIdle* idle_;
    WidgetAppScaffold* scaffold_;
    QWidget* main_;
    QWidget* leftPanel_;
    WidgetClient* client_;
    WidgetAnonym* anonym_;
    WidgetPromoBar* promoBar_;
    WidgetWelcome* welcome_;
    WidgetOrder* order_;
    DialogPayment* payment_;
    DebugOverlay* debugOverlay_;
    std::unique_ptr<HomeBootstrap> bootstrap_;
};
