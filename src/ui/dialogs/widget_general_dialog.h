#pragma once

#include "ui/designed/designed_style.h"
#include "ui/dialogs/navigator_route.h"

#include <QColor>
#include <Qt>

#include <QCoroTask>
#include <functional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class TextStyle;
class WidgetAppIcon;

// The dialog frame's colours for the design in force.
struct GeneralDialogStyle {
    QColor barrierColor; // the dimmed window behind the panel
    QColor panelColor;
    QColor textColor; // the dialogs' texts on the panel

    static GeneralDialogStyle current();
};

// The style sheet of a dialog's text: its colour on a see-through ground.
QString dialogLabelCss(const QColor& color);
// Empties a dialog content's layout for a rebuild and gives it the dialogs' padding, no spacing.
void resetDialogLayout(QBoxLayout* layout);
// A word-wrapped dialog text in the style and colour.
QLabel* dialogLabel(const QString& text, const TextStyle& style, const QColor& color, Qt::Alignment alignment,
                    QWidget* parent);

// The modal dialog frame: content in a rounded panel centred over a dimmed full-window barrier.
// A cancelable dialog closes with true on a barrier or close-icon tap, and with no result on
// Escape; a non-cancelable one ignores all three and shows no close icon.
class WidgetGeneralDialog : public NavigatorRoute {
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    static constexpr double topReserve = 84;
    static constexpr int fadeInMs = 200;

    // Opens the dialog over the context's window on the application navigator and completes with
    // the value it closes with.
    static QCoro::Task<QVariant> show(QWidget* context, Builder builder, QString name,
                                      bool isCancelable = true);
    // Builds the dialog without opening it.
    static WidgetGeneralDialog* create(QWidget* host, const Builder& builder, QString name,
                                       bool isCancelable);

    bool isCancelable() const { return isCancelable_; }
    QWidget* content() const { return content_; }
    QWidget* panel() const { return panel_; }
    // What fills the dialog: the debug overlay around the panel's frame, or that frame alone.
    QWidget* cover() const { return cover_; }
    WidgetAppIcon* closeIcon() const { return closeIcon_; }

    // The colours of the design in force.
    static QColor barrierColor() { return GeneralDialogStyle::current().barrierColor; }
    static QColor panelColor() { return GeneralDialogStyle::current().panelColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WidgetGeneralDialog(QWidget* host, QString name, bool isCancelable);
    void layoutPanel();
    void fadeIn();

    bool isCancelable_;
    QWidget* cover_ = nullptr;
    QWidget* panel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    WidgetAppIcon* closeIcon_ = nullptr;
    // How far the barrier has faded in: 0 when opened, 1 after fadeInMs.
    double barrierOpacity_ = 0;
    DesignedStyle<GeneralDialogStyle> style_;
};
