#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include "support/libs/mask_text_input_formatter/mask_text_input_formatter.h"
#include "support/tools/tools_clock.h"

#include "views/dialogs/dialog_result.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class WidgetAppButton;

// The PIN dialog's looks for the design in force, resolved when the dialog redraws.
struct PinDialogStyle {
    TextStyle titleStyle;
    TextStyle dotStyle; // the size of the typed digits' mask dot
    TextStyle errorStyle;
    QColor textColor;    // title, typed dots and a filled cell's underline
    QColor currentColor; // the underline of the cell typed next
    QColor emptyColor;   // the underline of a cell still to type
    QColor errorColor;

    static PinDialogStyle current();
};

// Guards the service dialogs against guests: four digits typed into a hidden field, drawn as four
// dot cells over underlines, checked against the terminal's settings PIN. Is accepted only with
// the right PIN. The typed digits are never shown and never logged.
class DialogSettingsPin : public QWidget {
    Q_OBJECT
public:
    enum class Segment { filled, current, empty };
    static constexpr int codeLength = 4;

    explicit DialogSettingsPin(QWidget* parent = nullptr);
    ~DialogSettingsPin() override;

    // Opens the dialog (dismissible, named "settings_pin") and completes with how it ended:
    // accepted after the right PIN, closed on every dismissal.
    static QCoro::Task<DialogResult> show(QWidget* context, bool isCancelable = true);

    void onButtonTap();
    void onCodeFieldTap();
    void onLifecycleChanged(Qt::ApplicationState state);

    QLineEdit* codeInput() const { return codeInput_; }
    WidgetAppButton* button() const { return button_; }
    QWidget* entry() const;
    std::optional<QString> errorText() const { return errorText_; }
    QString errorLabelText() const;
    QString titleText() const;
    // What cell i shows: the mask dot once i+1 digits are typed, else nothing.
    QString cellText(int index) const;
    Segment segment(int index) const;
    // Where underline segment i is drawn, in the entry's coordinates.
    QRect underlineRect(int index) const;
    QColor segmentColor(int index) const;
    // The colours of the design in force, resolved anew on each call.
    static QColor segmentColor(Segment segment);
    static QColor textColor();
    static QColor errorColor();
    const PinDialogStyle& style() const { return style_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Entry;

    void onCodeChanged(const QString& text);
    void refocusAfter(ToolsClock::Duration delay);
    void accept();
    void redraw();

    QLabel* title_ = nullptr;
    Entry* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QLineEdit* codeInput_ = nullptr;
    WidgetAppButton* button_ = nullptr;
    MaskTextInputFormatter maskFormatter_;
    MaskEditValue lastValue_;
    bool formatting_ = false;
    std::optional<QString> errorText_;
    std::optional<Qt::ApplicationState> lastLifecycleState_;
    PinDialogStyle style_ = PinDialogStyle::current();
    std::shared_ptr<ToolsClock::Timer> refocus_;
};
