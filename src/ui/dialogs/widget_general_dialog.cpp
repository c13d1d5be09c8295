/*
 * Draws a modal frame as a navigator route: a dimmed barrier painted by the dialog itself, and
 * over it a centred panel whose scroll area holds the content made by the caller's builder.
 * create() constructs the frame, then the content, then places the panel; later resizes place it
 * again. show() does the same and pushes the route, completing with the value given to close().
 * The free functions give dialog contents a common padding, text look and way of being rebuilt.
 */
#include "ui/dialogs/widget_general_dialog.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "support/app/service_registry.h"
#include "ui/debug/debug_overlay_host.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/dialogs/tools_navigator.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {
// The rounded panel behind the content.
class DialogPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The corner radius is a plain 20 pixels, not scaled like the other sizes. The colour is
        // read at paint time.
        shape.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(shape, style_->panelColor);
    }
    // Taps on the panel are not taps on the barrier.
    void mouseReleaseEvent(QMouseEvent*) override {}
    // An empty handler leaves the event accepted, so Qt does not pass it on to the parents, where
    // it would count as a barrier tap.
    void mousePressEvent(QMouseEvent*) override {}

private:
    DesignedStyle<GeneralDialogStyle> style_;
};
} // namespace

QCoro::Task<QVariant> WidgetGeneralDialog::show(QWidget* context, Builder builder, QString name,
                                                bool isCancelable) {
    const auto navigator = di<ToolsNavigator>();
    QWidget* host = navigator->hostFor(context);
    // Without a host the builder is never called, and the caller gets an empty value, as after
    // Escape.
    if (!host)
        co_return QVariant();
    co_return co_await navigator->pushRoute(create(host, builder, std::move(name), isCancelable));
}

WidgetGeneralDialog* WidgetGeneralDialog::create(QWidget* host, const Builder& builder, QString name,
                                                 bool isCancelable) {
    auto* dialog = new WidgetGeneralDialog(host, std::move(name), isCancelable);
    // The scroll area exists from the constructor on and serves as the content's parent; setWidget
    // then takes ownership. layoutPanel() does nothing while content_ is null, so it has to be
    // called once more after this.
    dialog->content_ = builder(dialog->scroll_);
    dialog->scroll_->setWidget(dialog->content_);
    dialog->content_->setAutoFillBackground(false); // setWidget turns it on; the panel paints
    dialog->layoutPanel();
    return dialog;
}

WidgetGeneralDialog::WidgetGeneralDialog(QWidget* host, QString name, bool isCancelable)
    : NavigatorRoute(std::move(name), host)
    , isCancelable_(isCancelable) {
    setObjectName(QStringLiteral("WidgetGeneralDialog_background"));
    // The panel lies in a frame that fills the dialog, so that the debug overlay can cover it all;
    // taps beside the panel pass through the frame to the barrier.
    auto* frame = new QWidget(this);
    panel_ = new DialogPanel(frame);
    scroll_ = new QScrollArea(panel_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport, so it fills the panel that layoutPanel() sizes.
    scroll_->setWidgetResizable(true);
    // The panel paints the background; the scroll area and the content stay unpainted.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // Otherwise closeIcon_ stays null, which layoutPanel() checks for.
    if (isCancelable_) {
        closeIcon_ = new WidgetAppIcon(
            QStringLiteral("assets/icons/close.32.svg"), ext::w(32), std::nullopt, [this] { close(true); },
            panel_);
        closeIcon_->setObjectName(QStringLiteral("WidgetGeneralDialog_Close"));
    }
    fadeIn();
    cover_ = DebugOverlayHost::wrap(frame);
    // wrap() may hand back the frame itself, already a child of the dialog. Another widget has to
    // be adopted, and shown explicitly because setParent() hides it.
    if (cover_ != frame) {
        cover_->setParent(this);
        cover_->show();
    }
}

void WidgetGeneralDialog::fadeIn() {
    // The barrier and the panel come in together: the barrier by its own alpha, the panel through
    // an opacity effect that goes once it is opaque, so that it renders directly again.
    auto* fade = new QGraphicsOpacityEffect(panel_);
    fade->setOpacity(0);
    panel_->setGraphicsEffect(fade);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(fadeInMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect is held through a QPointer because the panel deletes it when the effect is
    // replaced or removed, while the barrier still has to go on fading.
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, fade = QPointer(fade)](const QVariant& value) {
                barrierOpacity_ = value.toDouble();
                if (fade)
                    fade->setOpacity(barrierOpacity_);
                update();
            });
    connect(animation, &QVariantAnimation::finished, this, [this, fade = QPointer(fade)] {
        barrierOpacity_ = 1;
        update();
        // Removes the effect only if it is still the one installed here, leaving any other in
        // place.
        if (fade && panel_->graphicsEffect() == fade)
            panel_->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

GeneralDialogStyle GeneralDialogStyle::current() {
    GeneralDialogStyle style;
    style.textColor = configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                                   [](const DesignConfigClassic& c) { return c.colorBasicF8F8F8; },
                                   [](const DesignConfigModern& c) { return c.colorBasic202020; });
    // The last number is the alpha out of 255: 102 dims the window by 40 percent, 204 by 80
    // percent.
    style.barrierColor =
        configSwitch([](const DesignConfigBasic&) { return QColor(0, 0, 0, 102); },
                     [](const DesignConfigClassic&) { return QColor(0x30, 0x30, 0x30, 204); },
                     [](const DesignConfigModern&) { return QColor(0, 0, 0, 102); });
    style.panelColor = configSwitch([](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
                                    [](const DesignConfigClassic& c) { return c.colorBasic080808; },
                                    [](const DesignConfigModern& c) { return c.colorBasicF0F0F0; });
    return style;
}

QString dialogLabelCss(const QColor& color) {
    // HexArgb keeps the alpha in the style sheet: opaque 101010 becomes "#ff101010".
    return QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
}

// Layout items do not own their widgets, so both are deleted; for a spacing item widget() is null
// and deleting it is harmless. Widgets inside a nested layout would survive, so a row needs a
// container widget of its own, as the alert's button row has. The deletion is immediate, leaving
// old pointers to these widgets invalid.
void resetDialogLayout(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const double pad = ext::w(30);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);
}

QLabel* dialogLabel(const QString& text, const TextStyle& style, const QColor& color, Qt::Alignment alignment,
                    QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.toFont());
    label->setStyleSheet(dialogLabelCss(color));
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

void WidgetGeneralDialog::paintEvent(QPaintEvent*) {
    QColor barrier = style_->barrierColor;
    // Scales the design's own alpha by the progress of the fade: an alpha of 102 is painted as 51
    // halfway through.
    barrier.setAlphaF(static_cast<float>(barrier.alphaF() * barrierOpacity_));
    QPainter(this).fillRect(rect(), barrier);
}

void WidgetGeneralDialog::mouseReleaseEvent(QMouseEvent* event) {
    // The panel's geometry is relative to its frame, so this comparison relies on the frame
    // starting at the dialog's top left corner.
    if (isCancelable_ && !panel_->geometry().contains(event->position().toPoint()))
        close(true);
    // Accepted even when the dialog is not cancelable, so that the tap does not travel on to the
    // parent widget.
    event->accept();
}

void WidgetGeneralDialog::keyPressEvent(QKeyEvent* event) {
    // Both keys are consumed even when the dialog may not be cancelled; other keys go to the base
    // route.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (isCancelable_)
            close();
        return;
    }
    NavigatorRoute::keyPressEvent(event);
}

void WidgetGeneralDialog::resizeEvent(QResizeEvent* event) {
    NavigatorRoute::resizeEvent(event);
    cover_->setGeometry(rect());
    layoutPanel();
}

// Fits the panel to the content's wanted size, limited by the dialog, and centres it. At scale 1 a
// dialog 800 high allows 716: content 300 high gets a panel of 300 at y 250, while content 900
// high gets 716 and scrolls. The lower limit of 1 keeps the sizes positive when the dialog is
// smaller than the reserve.
void WidgetGeneralDialog::layoutPanel() {
    if (!content_)
        return;
    const QSize wanted = content_->sizeHint().expandedTo(content_->minimumSizeHint());
    const int maxHeight = std::max(1, height() - static_cast<int>(ext::h(topReserve)));
    const int maxWidth = std::max(1, width());
    const int panelWidth = std::min(wanted.width(), maxWidth);
    const int panelHeight = std::min(wanted.height(), maxHeight);
    // Leave room for a vertical scroll bar only when the content does not fit.
    const bool scrolls = wanted.height() > maxHeight;
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int scrollBar = scrolls ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    // The scroll bar widens the panel instead of narrowing the content: in a dialog 400 wide,
    // content of 300 with a bar of 10 gives a panel of 310 at x 45.
    panel_->setGeometry((width() - panelWidth - scrollBar) / 2, (height() - panelHeight) / 2,
                        panelWidth + scrollBar, panelHeight);
    scroll_->setGeometry(panel_->rect());
    if (closeIcon_) {
        const QSize icon = closeIcon_->sizeHint();
        closeIcon_->setGeometry(panel_->width() - static_cast<int>(ext::w(20)) - icon.width(),
                                static_cast<int>(ext::h(20)), icon.width(), icon.height());
        // The scroll area fills the whole panel, so the icon has to stay above it to be seen and
        // tapped.
        closeIcon_->raise();
    }
}
