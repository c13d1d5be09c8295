#pragma once

#include "support/tools/tools_clock.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

class QLabel;

// A toast's text and background colour.
struct BuildText {
    QString text;
    QColor color;
};

// Short notifications at the top centre of the window; each stays `duration` or until tapped.
// Messages and errors take the support library's banner colours, which the start-up may set.
class ToolsFlushbar {
public:
    static constexpr std::chrono::seconds duration{7};
    // Around the text, in units of the reference screen.
    static constexpr double padding = 16;
    static constexpr double fontSize = 16;
    // The line box as a multiple of the font size.
    static constexpr double lineHeight = 1.5;

    void setRoot(QWidget* root) { root_ = root; }

    void show(const QString& text, const QColor& color);
    void showError(const QString& text);
    void showMessage(const QString& text);

    // The toast currently shown, if any.
    QLabel* current() const { return current_; }

private:
    QPointer<QWidget> root_;
    QPointer<QLabel> current_;
    std::shared_ptr<ToolsClock::Timer> timer_;
};
