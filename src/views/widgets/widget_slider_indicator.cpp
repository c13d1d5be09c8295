/*
 * Shows the position in a slide show: a row of dots for two to five slides, a "current / count"
 * pill for more, nothing for one or none. setState() clamps and stores the count and index, and
 * the count decides the form that both sizeHint() and paintEvent() follow.
 * SliderIndicatorStyle::current() gathers colours, dot sizes and the pill's font from the design
 * in force, and sizing and painting read them through style_.
 */
#include "views/widgets/widget_slider_indicator.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "views/widgets/text_cut_report.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// Up to this many slides get a dot each; more get the counter.
constexpr int kMostDots = 5;
// Dots are circles: their radius is larger than half of any dot.
constexpr double kDotRadius = 20;
constexpr double kContainerRadius = 12;
constexpr double kPillRadius = 12;

double padX() {
    return ext::w(5);
}
double padY() {
    return ext::h(5);
}
double dotGap() {
    return ext::w(5);
}

// The radius is held to half the shorter side, so a radius of 12 on a box 20 high becomes 10 and
// gives fully round ends.
void paintRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill) {
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (r <= 0)
        painter.drawRect(rect);
    else
        painter.drawRoundedRect(rect, r, r);
}

// Fill and border are drawn separately, each skipped when fully transparent, so a dot with a
// transparent fill becomes a ring.
void paintDot(QPainter& painter, const QRectF& box, const SliderIndicatorStyle::Dot& dot) {
    const double r = std::min({kDotRadius, box.width() / 2, box.height() / 2});
    if (dot.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot.fill);
        painter.drawRoundedRect(box, r, r);
    }
    if (dot.borderWidth > 0 && dot.border.alpha() > 0) {
        // The border lies inside the dot's box.
        const double half = dot.borderWidth / 2;
        // A stroke is centred on its path, so the path moves in by half the pen. A dot of 10 with
        // a border of 1.5 strokes an 8.5 box at radius 4.25, and the outer edge lands back on 10
        // and 5.
        const QRectF inner = box.adjusted(half, half, -half, -half);
        painter.setPen(QPen(dot.border, dot.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, std::max(0.0, r - half), std::max(0.0, r - half));
    }
}
} // namespace

SliderIndicatorStyle SliderIndicatorStyle::current() {
    using Dot = SliderIndicatorStyle::Dot;
    struct DotsLook {
        Dot current;
        Dot other;
        QColor background;
        double radius = 0;
    };
    const DotsLook dots = configSwitch(
        [](const DesignConfigBasic& c) {
            return DotsLook{
                {10, c.colorSecondaryFEC001},
                {10, Qt::transparent, isDark() ? c.colorLight202020 : c.colorSecondaryFEC001, 1.5},
                isDark() ? c.colorBasicF8F8F8 : c.color101010,
                kContainerRadius};
        },
        [](const DesignConfigClassic& c) {
            QColor other = c.colorBasicD8D8D8;
            // 102 of 255 is 40% opacity, so the dots' background shows through the other dots.
            other.setAlpha(102);
            return DotsLook{{10, c.colorGeneralD1B155}, {10, other}, c.colorBasic080808, 0};
        },
        [](const DesignConfigModern& c) {
            return DotsLook{{10, c.colorSecondaryFFDC60},
                            {6, Qt::transparent, isDark() ? c.colorBasic202020 : c.colorBasicD0D0D0, 2},
                            isDark() ? c.colorBasicF0F0F0 : c.colorPlain000000,
                            0};
        });
    SliderIndicatorStyle style;
    style.currentDot = dots.current;
    style.otherDot = dots.other;
    style.dotsBackground = dots.background;
    style.dotsRadius = dots.radius;
    style.pillColor = configSwitch(
        [](const DesignConfigBasic& c) { return isDark() ? c.colorBasicF8F8F8 : c.color101010; },
        [](const DesignConfigClassic& c) { return c.colorBasic080808; },
        [](const DesignConfigModern& c) { return isDark() ? c.colorBasicF0F0F0 : c.colorPlain000000; });
    const TextStyle pillText =
        textSwitch([](const DesignConfigBasic& c) { return isDark() ? c.styleSmall14 : c.styleSmall12; },
                   [](const DesignConfigClassic& c) { return c.styleSmall12; },
                   [](const DesignConfigModern& c) {
                       // Changed on a copy, since the design's own style is const here and may
                       // serve other texts.
                       TextStyle bold = c.styleSmall14;
                       bold.wght = 700;
                       bold.height = 1;
                       return bold;
                   })
            .withColor(configSwitch(
                [](const DesignConfigBasic& c) { return isDark() ? c.colorLight202020 : c.colorPlainFFFFFF; },
                [](const DesignConfigClassic& c) { return c.colorBasicF8F8F8; },
                [](const DesignConfigModern& c) {
                    return isDark() ? c.colorBasic202020 : c.colorBasicF0F0F0;
                }));
    style.pillFont = pillText.toFont();
    style.pillTextColor = pillText.color.value_or(Qt::white);
    return style;
}

WidgetSliderIndicator::WidgetSliderIndicator(QWidget* parent)
    : QWidget(parent) {
    // It only shows; swipes belong to the show beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

WidgetSliderIndicator::Form WidgetSliderIndicator::formFor(int count) {
    if (count <= 1)
        return Form::none;
    return count <= kMostDots ? Form::dots : Form::counter;
}

void WidgetSliderIndicator::setState(int count, int currentIndex) {
    count = std::max(0, count);
    // An index past the end lands on the last slide: 7 of 3 slides becomes 2. Zero slides are
    // handled apart because std::clamp needs a lower bound no greater than the upper, and count -
    // 1 would be -1.
    currentIndex = count > 0 ? std::clamp(currentIndex, 0, count - 1) : 0;
    if (count == count_ && currentIndex == currentIndex_)
        return;
    // Worked out before count_ is overwritten, as it compares the old form with the new. Going
    // from 3 to 4 dots widens the row and needs a new layout; going from 7 to 8 slides keeps the
    // counter's fixed size and only repaints.
    const bool resized = formFor(count) != formFor(count_) || (form() == Form::dots && count != count_);
    count_ = count;
    currentIndex_ = currentIndex;
    if (resized)
        updateGeometry();
    update();
}

QString WidgetSliderIndicator::counterText() const {
    if (form() != Form::counter)
        return {};
    // The index counts from zero, the guest from one: index 0 of 8 reads "1 / 8".
    return QStringLiteral("%1 / %2").arg(currentIndex_ + 1).arg(count_);
}

QSize WidgetSliderIndicator::sizeHint() const {
    switch (form()) {
    case Form::none:
        return {0, 0};
    case Form::counter:
        return {qRound(ext::w(50)), qRound(ext::h(20))};
    case Form::dots:
        break;
    }
    const SliderIndicatorStyle& look = style_.get();
    // One current dot, count - 1 others and the gaps between them: four slides with dots of 10 and
    // 6 take 28 plus three gaps. The sum doesn't depend on which slide is current, so a change of
    // index alone needs no new layout.
    const double row = look.currentDot.size + (count_ - 1) * look.otherDot.size + (count_ - 1) * dotGap();
    const double height = std::max(look.currentDot.size, look.otherDot.size);
    return {static_cast<int>(std::ceil(row + 2 * padX())), static_cast<int>(std::ceil(height + 2 * padY()))};
}

void WidgetSliderIndicator::paintEvent(QPaintEvent*) {
    if (form() == Form::none)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (form() == Form::dots)
        paintDots(painter);
    else
        paintCounter(painter);
}

void WidgetSliderIndicator::paintDots(QPainter& painter) {
    const SliderIndicatorStyle& look = style_.get();
    paintRounded(painter, rect(), look.dotsRadius, look.dotsBackground);
    const double middle = height() / 2.0;
    // The walk uses the same padding, dot sizes and gaps as sizeHint(), so both must change
    // together or the row will no longer fit its background.
    double x = padX();
    for (int i = 0; i < count_; ++i) {
        const SliderIndicatorStyle::Dot& dot = i == currentIndex_ ? look.currentDot : look.otherDot;
        // Each dot is centred on the middle line, so dots of different sizes stay aligned.
        paintDot(painter, QRectF(x, middle - dot.size / 2, dot.size, dot.size), dot);
        x += dot.size + dotGap();
    }
}

void WidgetSliderIndicator::paintCounter(QPainter& painter) {
    const SliderIndicatorStyle& look = style_.get();
    paintRounded(painter, rect(), kPillRadius, look.pillColor);
    const QString text = counterText();
    // The check only reports: a text wider than the pill is still drawn below. It measures against
    // the full width, without side padding.
    TextCutReport::check(QStringLiteral("WidgetSliderIndicator"), text, QFontMetricsF(look.pillFont),
                         width());
    painter.setFont(look.pillFont);
    painter.setPen(look.pillTextColor);
    painter.drawText(rect(), Qt::AlignCenter, text);
}
