#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A labelled text input of the debug screen: large white text over a white underline that turns
// red while the input has the focus. One line, masked if asked, or a text that wraps over up to
// `maxLines` lines (long addresses). Every edit by the user is reported; setText reports nothing.
class DebugTextInput : public QWidget {
public:
    struct Options {
        int maxLines = 1;
        bool isMasked = false;
        // Hints for an on-screen keyboard; a hardware keyboard may type anything.
        Qt::InputMethodHints hints = Qt::ImhNone;
    };

    DebugTextInput(const QString& label, Options options, QWidget* parent = nullptr);

    QString label() const;
    QString text() const;
    void setText(const QString& text);
    void setOnChanged(std::function<void(const QString&)> onChanged) { onChanged_ = std::move(onChanged); }

    // The editing view (a QLineEdit, or a QPlainTextEdit for several lines).
    QWidget* editor() const;
    bool isMasked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void fitLines();

    Options options_;
    QLabel* label_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    bool settingText_ = false;
    std::function<void(const QString&)> onChanged_;
};
