#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

// A number that counts from its previous value to a new one, but only from a value the guest has
// seen: the first value, and any value given before the counter was painted since it last appeared
// (after the idle view, say), is shown at once. Giving the same value again keeps a running count
// going instead of restarting it.
class WidgetAnimatedCounter : public QWidget {
public:
    using Formatter = std::function<QString(double)>;

    explicit WidgetAnimatedCounter(Formatter formatter, int durationMs = 2000, QWidget* parent = nullptr);

    // prefix + the number with `precision` decimals and grouped thousands + suffix.
    static Formatter numberFormatter(QString prefix, int precision, QString thousandsSeparator,
                                     QString suffix);
    // The separator appended to every run of one to three digits followed by whole groups of three.
    static QString groupThousands(const QString& number, const QString& separator);

    void setValue(double value);
    void setFormatter(Formatter formatter);
    void setTextStyle(const TextStyle& style);
    void setAlignment(Qt::Alignment alignment);

    std::optional<double> value() const { return value_; }
    double startValue() const { return start_; }
    // The number of the frame in force and its text.
    double shownValue() const { return shown_; }
    QString text() const;
    // The counting animation; tests set its current time to see a given frame.
    QVariantAnimation& animation() { return animation_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Formatter formatter_;
    TextStyle style_;
    Qt::Alignment alignment_ = Qt::AlignRight | Qt::AlignVCenter;
    std::optional<double> value_;
    // Whether the value in force has been painted since the counter last appeared.
    bool seen_ = false;
    double start_ = 0;
    double shown_ = 0;
    QVariantAnimation animation_;
};
