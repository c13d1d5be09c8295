#include "ui/feedback/tools_flushbar.h"

#include "app/libs/extensions/extensions.h"
#include "support/app/service_registry.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
// Closes itself on a tap.
class Toast : public QLabel {
public:
    using QLabel::QLabel;

protected:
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

    auto* toast = new Toast(text, root_);
    toast->setObjectName(QStringLiteral("ToolsFlushbar"));
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(static_cast<int>(ext::f(16)));
    toast->setFont(font);
    toast->setAlignment(Qt::AlignCenter);
    toast->setWordWrap(true);
    const int pad = static_cast<int>(ext::w(16));
    toast->setStyleSheet(QStringLiteral("color: white; background: %1; padding: %2px; line-height: 150%;")
                             .arg(color.name(QColor::HexRgb))
                             .arg(pad));
    toast->setMaximumWidth(root_->width());
    toast->adjustSize();
    toast->move((root_->width() - toast->width()) / 2, 0);
    toast->show();
    toast->raise();
    current_ = toast;
    timer_ = di<ToolsClock>()->singleShot(duration, toast, [toast] { toast->deleteLater(); });
}

void ToolsFlushbar::showError(const QString& text) {
    show(text, errorColor);
}

void ToolsFlushbar::showMessage(const QString& text) {
    show(text, messageColor);
}
