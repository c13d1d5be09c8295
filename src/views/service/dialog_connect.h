#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include "app/models/payload.h"
#include "ui/dialogs/navigator_route.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

class EventBusSubscriberBase;
class QLabel;
class QVBoxLayout;
class ServiceDisplayScale;
class WidgetAppButton;
class WidgetAppField;

struct DialogConnectState {
    QString code;               // the code field's text, kept across rebuilds
    bool isInvalidCode = false; // the last code was answered with 404
    // No camera is ever found here, so the code is only typed.
    bool isCameraAvailable = false;
};

// The connect dialog's looks for the design in force, resolved at each build.
struct ConnectDialogStyle {
    TextStyle titleStyle;
    TextStyle messageStyle;
    TextStyle inputStyle;
    TextStyle hintStyle;
    QColor textColor;
    QColor hintColor; // the field's hint and underline

    static ConnectDialogStyle current();
};

// Pairs an unpaired display with its POS terminal: the staff type the code shown by the POS
// plugin, confirm the restaurant it names, and the display registers and subscribes.
class DialogConnect : public QWidget {
    static inline int liveCount_ = 0;

public:
    // Opens the dialog (route "connect") and completes when it closes.
    static QCoro::Task<QVariant> open(QWidget* context, bool isCancelable);

    explicit DialogConnect(QWidget* parent = nullptr);
    ~DialogConnect() override;

    // Whether a connect dialog exists anywhere: flows that reach unpaired ground open one only
    // when none is there.
    static bool isAnyOpen() { return liveCount_ > 0; }

    // The route this content is shown in; the dialog counts as shown while it is open.
    void attach(NavigatorRoute* route) { route_ = route; }
    bool isShownDialog() const;

    // The button's action: nothing for an empty field, else the code step with the text as typed.
    QCoro::Task<> onButtonTap();
    QCoro::Task<> handleCode(QString code);
    // Confirms the restaurant, then stores the payload, registers and subscribes.
    QCoro::Task<> onResponsePayload(RootPayload payload);

    const DialogConnectState& state() const { return state_; }
    WidgetAppField* field() const { return field_; }
    WidgetAppButton* button() const { return button_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }

private:
    void build();
    void onCodeChanged(const QString& text);
    void setInvalidCode(bool isInvalid);
    void refreshField();

    DialogConnectState state_;
    QPointer<NavigatorRoute> route_;
    QVBoxLayout* layout_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    WidgetAppField* field_ = nullptr;
    WidgetAppButton* button_ = nullptr;
    bool rebuilding_ = false;
    std::weak_ptr<ServiceDisplayScale> scale_;
    int scaleListenerId_ = 0;
    std::shared_ptr<EventBusSubscriberBase> designSubscription_;
};
