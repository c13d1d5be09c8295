#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include "support/tools/tools_clock.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClampedLabel;
class EventBusSubscriberBase;
class QLabel;
class QVBoxLayout;
class WidgetAppButton;
class WidgetGeneralDialog;

// How an alert ended: its main button was pressed (by a tap or its own countdown), or it closed
// any other way (the secondary button, a tap beside it, Escape, the link coming back).
enum class AlertResult { pressed, closed };

// The alert's looks for the design in force, resolved at each build.
struct WidgetAlertStyle {
    TextStyle titleStyle;
    TextStyle bodyStyle;
    QColor textColor;
    QColor errorColor;
    // The basic preset puts the error label under the title, aligned left, and draws the
    // secondary button outlined; the others put it above, centred, with two full buttons.
    bool errorLabelUnderTitle = false;
    bool outlinedSecondaryButton = false;

    static WidgetAlertStyle current();
};

struct WidgetAlertOptions {
    std::optional<QString> message;
    QString debugMessage;
    bool isError = false;
    std::optional<QString> buttonText; // the translated "accept" text when absent
    std::function<void()> onButtonTap;
    std::optional<QString> secondaryButtonText;
    // Presses the main button after this time, and closes the alert once the link is operational.
    std::optional<std::chrono::seconds> autoTapButtonAfter;
    // Whether the link the alert waits for is operational; without it the alert only closes when
    // pressed.
    std::function<bool()> isOperational;
};

// The alert dialog's content: error label, title, message, debug detail and one or two buttons,
// optionally pressing its own main button after a countdown.
class WidgetAlert : public QWidget {
public:
    using Options = WidgetAlertOptions;
    // A longer title ends in an ellipsis on its last line.
    static constexpr int titleMaxLines = 8;

    WidgetAlert(QString title, Options options = Options(), QWidget* parent = nullptr);
    ~WidgetAlert() override;

    // The retry alert: unknown-error title, "repeat" button, pressed by itself after 10 s, closed by
    // itself once `isOperational` says the link works.
    static WidgetAlert* errorRetry(const QString& debugMessage, std::function<void()> onButtonTap,
                                   std::function<bool()> isOperational = {});
    // The confirmation alert: the message, the accept button and a "cancel" button under it.
    static WidgetAlert* confirmation(QString title, QString message, QString acceptText);

    // Opens the alert in a dialog named "alert" and completes with how it ended.
    QCoro::Task<AlertResult> show(QWidget* context, bool isCancelable = true);
    // Opens it without awaiting (the dialog owns the alert from then on).
    WidgetGeneralDialog* open(QWidget* host, bool isCancelable = true);

    // The main button's action: stop the countdown, close as pressed, then call onButtonTap.
    void pressMainButton();
    void pressSecondaryButton();

    // Remaining seconds of the countdown (none when no countdown runs) and its badge text.
    std::optional<int> remainingSeconds() const;
    QString badgeText() const;
    WidgetAppButton* mainButton() const { return mainButton_; }
    ClampedLabel* titleLabel() const { return titleLabel_; }

private:
    void build();
    void startCountdown();
    void tick();
    void stopCountdown();
    void closeDialog(QVariant result);
    void onContextChanged();

    QString title_;
    Options options_;
    QVBoxLayout* layout_ = nullptr;
    ClampedLabel* titleLabel_ = nullptr;
    WidgetAppButton* mainButton_ = nullptr;
    QLabel* badge_ = nullptr;
    QPointer<WidgetGeneralDialog> dialog_;
    int remaining_ = 0;
    std::shared_ptr<ToolsClock::Timer> timer_;
    std::shared_ptr<EventBusSubscriberBase> contextSubscription_;
    std::shared_ptr<EventBusSubscriberBase> designSubscription_;
};
