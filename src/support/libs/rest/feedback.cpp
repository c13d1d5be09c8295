/*
 * Writes progress and alert calls to the log instead of drawing anything.
 */
#include "support/libs/rest/feedback.h"

#include "support/libs/logger/log.h"

// Raising the counter first gives each call its own key; the cancel callback is ignored.
QString ProgressOverlayLogging::show(bool isCancelable, std::function<void()>) {
    const QString key = QStringLiteral("progress-%1").arg(++next_);
    logD("key[" + key + "] isCancelable[" + (isCancelable ? "true" : "false") + "]");
    return key;
}

// Finishes without waiting and does not check that show issued the key.
QCoro::Task<> ProgressOverlayLogging::hide(QString key) {
    logD("key[" + key + "]");
    co_return;
}

void AlertPresenterLogging::showErrorToast(const QString& text) {
    logW("text[" + text + "]");
}

void AlertPresenterLogging::showErrorAlert(const QString& message, const QString& debugMessage) {
    logW("message[" + message + "] debugMessage[" + debugMessage + "]");
}
