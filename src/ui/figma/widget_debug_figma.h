#pragma once

#include <QWidget>

class QLineEdit;
class WidgetFigmaSwitch;

// The design overlay's settings on the debug screen: the link to a Figma frame, whose every change
// starts its download, and the switch that lays the frame over the application.
class WidgetDebugFigma : public QWidget {
public:
    static inline const QString linkLabel = QStringLiteral("Ссылка на макет Figma (весь экран с рамкой)");
    static inline const QString enabledLabel = QStringLiteral("Накладывать макет");

    explicit WidgetDebugFigma(QWidget* parent = nullptr);

    QLineEdit* linkField() const { return link_; }
    WidgetFigmaSwitch* enabledSwitch() const { return enabled_; }

private:
    void onLinkEdited(const QString& link);
    void onEnabledChanged(bool enabled);

    QLineEdit* link_;
    WidgetFigmaSwitch* enabled_;
};
