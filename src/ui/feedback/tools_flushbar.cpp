/*
 * Builds a label for each notification, places it at the top centre of the root widget and deletes
 * it on a tap or when its timer fires. Before a new label is made, the timer and the label of the
 * one before are dropped, so one toast stands at a time. Without a root nothing is shown, so
 * setRoot has to come first.
 */
#include "ui/feedback/tools_flushbar.h"

#include "app/libs/extensions/extensions.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "ui/designed/clamped_label.h"

#include <QMouseEvent>
#include <QPalette>

namespace {
// White centred text on the toast's colour, square corners; closes itself on a tap.
class Toast : public ClampedLabel {
public:
    Toast(const QString& text, const QColor& color, QWidget* parent)
        : ClampedLabel(text, parent) {
        setObjectName(QStringLiteral("ToolsFlushbar"));
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(static_cast<int>(ext::f(ToolsFlushbar::fontSize)));
        setFont(font);
        setLineHeight(ToolsFlushbar::lineHeight);
        setTextColor(Qt::white);
        setAlignment(Qt::AlignCenter);
        const int horizontal = static_cast<int>(ext::w(ToolsFlushbar::padding));
        const int vertical = static_cast<int>(ext::h(ToolsFlushbar::padding));
        setContentsMargins(horizontal, vertical, horizontal, vertical);
        QPalette ground = palette();
        ground.setColor(QPalette::Window, color);
        setPalette(ground);
        // A label does not paint its Window colour by itself; with auto fill Qt lays it down
        // before the text.
        setAutoFillBackground(true);
    }

protected:
    // Deferred, since the object must outlive its own event handler.
    void mouseReleaseEvent(QMouseEvent*) override { deleteLater(); }
};
} // namespace

void ToolsFlushbar::show(const QString& text, const QColor& color) {
    if (!root_)
        return;
    // A new toast replaces the one shown.
    if (timer_)
        timer_->cancel();
    delete current_.data();

    auto* toast = new Toast(text, color, root_);
    // In a root 400 wide, a hint of 300 gives x = 50; a hint of 600 is cut to 400 at x = 0, and
    // the text's height follows from that width.
    const int width = std::min(toast->sizeHint().width(), root_->width());
    toast->setGeometry((root_->width() - width) / 2, 0, width, toast->heightForWidth(width));
    toast->show();
    toast->raise();
    current_ = toast;
    timer_ = di<ToolsClock>()->singleShot(duration, toast, [toast] { toast->deleteLater(); });
}

void ToolsFlushbar::showError(const QString& text) {
    show(text, AppSupport::color_flushbar_error);
}

void ToolsFlushbar::showMessage(const QString& text) {
    show(text, AppSupport::color_flushbar_message);
}
