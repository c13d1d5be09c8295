#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "ui/designed/designed_style.h"

#include <QColor>
#include <QMargins>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class WidgetAppDivider;

struct WidgetAppFieldOptions {
    QString hintText;
    QString message;
    bool showMessage = false;
    bool isError = false;
    TextStyle inputStyle;
    TextStyle hintStyle;
    QColor underlineColor;
    std::function<void(const QString&)> onChanged;
    QMargins underlineMargin;
};

// The field's message and underline looks under the design in force.
struct WidgetAppFieldStyle {
    TextStyle messageStyle; // before scaling to the display
    QColor messageColor;
    QColor errorColor; // the message and the underline of a field in error
    QColor focusUnderlineColor;

    static WidgetAppFieldStyle current();
};

// The designed text field: a message row that fades in and out, a borderless centred input, and an
// underline coloured by error, focus or the given colour.
class WidgetAppField : public QWidget {
public:
    using Options = WidgetAppFieldOptions;

    explicit WidgetAppField(Options options, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    void setMessage(const QString& message, bool show);
    void setError(bool isError);

    // What the field shows under the current design and state.
    bool isMessageVisible() const;
    QColor messageColor() const;
    QColor underlineColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    Options options_;
    QWidget* spacer_;
    QLabel* message_;
    QGraphicsOpacityEffect* messageOpacity_;
    QPropertyAnimation* messageFade_;
    QLineEdit* input_;
    WidgetAppDivider* underline_;
    DesignedStyle<WidgetAppFieldStyle> style_;
};
