#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One block of the debug screen: its title, a thin line, the content on a faint panel, and a
// closing line.
class DebugSection : public QWidget {
public:
    DebugSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // Where the section's rows go, top to bottom.
    QVBoxLayout* content() const { return content_; }

private:
    QLabel* title_;
    QVBoxLayout* content_;
};
