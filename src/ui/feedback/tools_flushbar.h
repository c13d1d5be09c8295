#pragma once

#include "support/tools/tools_clock.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

// A toast's text and background colour.
struct BuildText {
    QString text;
    QColor color;
};

// Short notifications at the top centre of the window; each stays `duration` or until tapped.
class ToolsFlushbar {
public:
    static constexpr std::chrono::seconds duration{7};
    static inline const QColor errorColor{0xE7, 0x4C, 0x3C};
    static inline const QColor messageColor{0x3C, 0xB6, 0x70};

    void setRoot(QWidget* root) { root_ = root; }

    void show(const QString& text, const QColor& color);
    void showError(const QString& text);
    void showMessage(const QString& text);

    // The toast currently shown, if any.
    QWidget* current() const { return current_; }

private:
    QPointer<QWidget> root_;
    QPointer<QWidget> current_;
    std::shared_ptr<ToolsClock::Timer> timer_;
};
