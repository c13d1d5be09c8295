#pragma once

#include <QCoroTask>
#include <QVariant>
#include <functional>

class QWidget;
class WidgetAlert;

// Tells the staff that the display is paired and with which terminal and restaurant, and offers
// to unpair it.
class DialogStatus {
public:
    // Opens the dialog (route "status", dismissible) and completes when it closes.
    static QCoro::Task<QVariant> open(QWidget* context, bool isCancelable = true);

    // The alert the dialog shows; its button runs onTap.
    static WidgetAlert* buildContent(std::function<void()> onTap);
    // The pairing message: terminal id and restaurant name of the held payload ("" when none).
    static QString message();

    // After a confirmation: forgets the pairing, the registration and the context, and opens the
    // connect dialog, not dismissible.
    static QCoro::Task<> onButtonTap();
};
