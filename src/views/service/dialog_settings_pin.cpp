/*
 * Asks for a PIN and tells the caller of show() whether it was right. Typed characters land in an
 * invisible line edit; onCodeChanged() passes them through the mask formatter, keeps the result in
 * lastValue_ and calls redraw(), and Entry then paints its cells from the dialog's cellText() and
 * segmentColor(). The button compares the text with the PIN from ServiceTerminals and either
 * closes the enclosing route with DialogResult::accepted or shows an error that lasts until the
 * next real edit. Since taps never reach the hidden field, the dialog gives it focus itself when
 * shown, tapped or returned to.
 */
#include "views/service/dialog_settings_pin.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "ui/designed/widget_app_button.h"
#include "ui/dialogs/navigator_route.h"
#include "ui/dialogs/widget_general_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace std::chrono_literals;

namespace {
// Also a marker: cellText() returns it for a typed cell and paintEvent() compares with it to
// decide on a dot, so both must use this constant.
const QString kMaskDot = QStringLiteral("\u2022");

// Rounds to the nearest pixel where a plain cast would cut: 44.8 gives 45, not 44.
int px(double value) {
    return static_cast<int>(std::lround(value));
}

QColor colorOf(DialogSettingsPin::Segment segment, const PinDialogStyle& style) {
    switch (segment) {
    case DialogSettingsPin::Segment::filled:
        return style.textColor;
    case DialogSettingsPin::Segment::current:
        return style.currentColor;
    // Leaves the switch for the return at the end, which also covers a value outside the three
    // cases.
    case DialogSettingsPin::Segment::empty:
        break;
    }
    return style.emptyColor;
}

} // namespace

// The four dot cells with their underlines under the error label; the hidden field lies beneath
// and every tap on the entry goes to the dialog instead of the field.
class DialogSettingsPin::Entry : public QWidget {
public:
    explicit Entry(DialogSettingsPin* owner)
        : QWidget(owner)
        , owner_(owner) {}

    static double cellWidth() { return ext::w(56); }
    static double cellGap() { return ext::w(16); }
    static double cellHeight() { return ext::h(48); }
    // About the size of the mask dot glyph in the preset's large style.
    double dotSize() const {
        // The lower bound keeps the dot visible in a small font: an x-height of 6 would give 3.3
        // and is raised to 4, while 20 gives 11.
        return std::max(4.0, QFontMetricsF(owner_->style().dotStyle.toFont()).xHeight() * 0.55);
    }
    static double underlineGap() { return ext::h(4); }
    static double underlineThickness() { return ext::h(3); }

    // Gaps lie only between cells, one fewer than there are cells. For four cells, where ext::w()
    // returns its argument unchanged, this is 4 * 56 + 3 * 16 = 272.
    static int cellsWidth() { return px(codeLength * cellWidth() + (codeLength - 1) * cellGap()); }
    int errorHeight() const { return QFontMetrics(owner_->style().errorStyle.toFont()).height(); }
    QSize sizeHint() const override {
        // The error's strip is counted even while no error is shown, so the cells do not move when
        // one appears.
        return QSize(cellsWidth(), errorHeight() + px(cellHeight() + underlineGap() + underlineThickness()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRectF cellRect(int index) const {
        // Each cell starts one width and one gap after the last: unscaled, cell 2 begins at 2 *
        // (56 + 16) = 144. The top lies below the error's strip.
        return QRectF(index * (cellWidth() + cellGap()), errorHeight(), cellWidth(), cellHeight());
    }

    QRectF underlineRect(int index) const {
        const QRectF cell = cellRect(index);
        return QRectF(cell.left(), cell.bottom() + underlineGap(), cell.width(), underlineThickness());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < codeLength; ++i) {
            const QRectF cell = cellRect(i);
            // The dot is drawn round: the brand fonts' narrow widths squeeze the glyph into an oval.
            if (owner_->cellText(i) == kMaskDot) {
                const double size = dotSize();
                painter.setPen(Qt::NoPen);
                painter.setBrush(owner_->style().textColor);
                painter.drawEllipse(
                    QRectF(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size));
            }
            // The same rectangle as underlineRect(), which the dialog gives out to callers; change
            // the two together.
            const QRectF line(cell.left(), cell.bottom() + underlineGap(), cell.width(),
                              underlineThickness());
            painter.fillRect(line, owner_->segmentColor(i));
        }
    }
    // Accepting the press makes this widget receive the release too, and that is where a tap is
    // decided.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // A finger that slides off the entry before lifting does not count as a tap.
        if (rect().contains(event->position().toPoint()))
            owner_->onCodeFieldTap();
    }
    void resizeEvent(QResizeEvent*) override {
        // The input is in no layout, so it is stretched over the entry here. It is found by the
        // object name set in the dialog's constructor; renaming it there alone would leave it
        // unsized.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->objectName() == QLatin1String("code_input"))
                child->setGeometry(rect());
        }
    }

private:
    DialogSettingsPin* owner_;
};

DialogSettingsPin::DialogSettingsPin(QWidget* parent)
    : QWidget(parent)
    , maskFormatter_(QStringLiteral("####"),
                     {{QLatin1Char('#'), QRegularExpression(QStringLiteral("\\d"))}}) {
    auto* layout = new QVBoxLayout(this);
    const int pad = px(ext::w(30));
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);

    // The larger of the nominal column and the row of cells, so that the entry never sticks out:
    // unscaled, max(300, 272) = 300.
    const int column = std::max(px(ext::w(300)), Entry::cellsWidth());

    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setFixedWidth(column);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addSpacing(px(ext::h(30)));

    entry_ = new Entry(this);
    entry_->setObjectName(QStringLiteral("DialogSettingsPin_entry"));
    entry_->setCursor(Qt::PointingHandCursor);
    // The real input: invisible, under the cells, never the target of a tap.
    codeInput_ = new QLineEdit(entry_);
    codeInput_->setObjectName(QStringLiteral("code_input"));
    codeInput_->setFrame(false);
    codeInput_->setContextMenuPolicy(Qt::NoContextMenu);
    codeInput_->setDragEnabled(false);
    codeInput_->setAttribute(Qt::WA_TransparentForMouseEvents);
    codeInput_->setAttribute(Qt::WA_InputMethodEnabled);
    codeInput_->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText |
                                    Qt::ImhSensitiveData);
    // Zero opacity instead of hide(), because a hidden widget cannot hold the keyboard focus.
    auto* invisible = new QGraphicsOpacityEffect(codeInput_);
    invisible->setOpacity(0);
    codeInput_->setGraphicsEffect(invisible);
    codeInput_->lower();
    connect(codeInput_, &QLineEdit::textChanged, this, &DialogSettingsPin::onCodeChanged);
    // Keeps the cursor in lastValue_ right when it moves without an edit. If the texts differ, an
    // edit is still to be handled, and onCodeChanged() needs the value from before it.
    connect(codeInput_, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        if (!formatting_ && codeInput_->text() == lastValue_.text)
            lastValue_ = MaskEditValue::collapsed(lastValue_.text, position);
    });
    // No selecting: the field only ever takes digits at its cursor.
    connect(codeInput_, &QLineEdit::selectionChanged, this, [this] {
        // Setting the cursor position drops the selection. If this raises the signal again,
        // nothing is selected any more and the handler ends.
        if (codeInput_->hasSelectedText())
            codeInput_->setCursorPosition(codeInput_->cursorPosition());
    });

    error_ = new QLabel(entry_);
    error_->setObjectName(QStringLiteral("DialogSettingsPin_error"));
    error_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    error_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(entry_, 0, Qt::AlignHCenter);
    layout->addSpacing(px(ext::h(30)));

    // Enabled from the start: an incomplete code is answered with the error text by onButtonTap(),
    // not by an inactive button.
    button_ = new WidgetAppButton(
        toUpperCaseIfDefault(AppTranslates::settingsPinAction),
        [this]() -> QCoro::Task<> {
            onButtonTap();
            co_return;
        },
        ext::h(50), true, this);
    button_->setFixedWidth(column);
    layout->addWidget(button_, 0, Qt::AlignHCenter);

    if (auto* app = qGuiApp)
        connect(app, &QGuiApplication::applicationStateChanged, this, &DialogSettingsPin::onLifecycleChanged);
    // Comes last because it writes to the title, the entry and the error label created above.
    redraw();
}

DialogSettingsPin::~DialogSettingsPin() {
    // The pending callback uses this dialog, so it is called off before the members go.
    if (refocus_)
        refocus_->cancel();
}

QCoro::Task<DialogResult> DialogSettingsPin::show(QWidget* context, bool isCancelable) {
    const QVariant closedWith = co_await WidgetGeneralDialog::show(
        context, [](QWidget* parent) -> QWidget* { return new DialogSettingsPin(parent); },
        QStringLiteral("settings_pin"), isCancelable);
    // The frame closes with values of its own (true on a tap beside the panel): only the value
    // accept() leaves means the right PIN.
    if (closedWith.metaType() == QMetaType::fromType<DialogResult>())
        co_return closedWith.value<DialogResult>();
    // Any other value, an empty one included, counts as closed without the right PIN.
    co_return DialogResult::closed;
}

void DialogSettingsPin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the navigator has focused the new route.
    QMetaObject::invokeMethod(
        this, [this] { codeInput_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void DialogSettingsPin::onCodeChanged(const QString& text) {
    // setText() below emits textChanged again before it returns; without this check the formatter
    // would run on its own output.
    if (formatting_)
        return;
    // The formatter gets both the previous value and the new one, each with its cursor, so
    // lastValue_ must not be updated before this call.
    const MaskEditValue formatted = maskFormatter_.formatEditUpdate(
        lastValue_, MaskEditValue::collapsed(text, codeInput_->cursorPosition()));
    formatting_ = true;
    if (formatted.text != text)
        codeInput_->setText(formatted.text);
    // A negative selectionEnd means no known position, and the cursor goes to the end.
    codeInput_->setCursorPosition(formatted.selectionEnd < 0 ? formatted.text.size()
                                                             : formatted.selectionEnd);
    formatting_ = false;
    // Compared with the previous value, not with the raw text: if "12" is held and "12a" is cut
    // back to "12", nothing changed and a shown error stays.
    const bool changed = formatted.text != lastValue_.text;
    lastValue_ = MaskEditValue::collapsed(formatted.text, codeInput_->cursorPosition());
    if (!changed)
        return; // a refused character is no edit
    errorText_.reset();
    redraw();
}

void DialogSettingsPin::onButtonTap() {
    codeInput_->clearFocus();
    const QString code = codeInput_->text();
    // The length is checked as well, so a stored PIN of another length can never match.
    if (code.size() == codeLength && code == di<ServiceTerminals>()->getSettingsPin()) {
        accept();
        return;
    }
    // The wrong code stays in the field to be corrected, and its error goes with the next edit.
    errorText_ = toString(AppTranslates::settingsPinErrorCode);
    redraw();
}

void DialogSettingsPin::onCodeFieldTap() {
    // Re-focusing is what opens the on-screen keyboard; when it is up already there is no need.
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    // Without an on-screen keyboard the rectangle has no height, so only a finite height above
    // zero counts as shown.
    const bool keyboardShown = std::isfinite(keyboard.height()) && keyboard.height() > 0;
    if (!keyboardShown)
        refocusAfter(1ms);
}

void DialogSettingsPin::onLifecycleChanged(Qt::ApplicationState state) {
    // Coming back from "inactive" keeps the focus the field had.
    if (lastLifecycleState_ == Qt::ApplicationInactive && state == Qt::ApplicationActive)
        return;
    // Reached when the application becomes active from a state other than inactive, such as
    // suspended. A dialog that is not visible must not take the focus.
    if (state == Qt::ApplicationActive && isVisible())
        refocusAfter(10ms); // brings the keyboard back after the application returns
    lastLifecycleState_ = state;
}

void DialogSettingsPin::refocusAfter(ToolsClock::Duration delay) {
    // Focus has to be lost first: setting it on a field that already has it would have no effect.
    codeInput_->clearFocus();
    if (refocus_)
        refocus_->cancel();
    // One refocus at most is pending, as a newer call cancels the older. Visibility is checked
    // again when the timer fires, because the dialog may have been hidden meanwhile.
    refocus_ = di<ToolsClock>()->singleShot(delay, this, [this] {
        if (isVisible())
            codeInput_->setFocus(Qt::OtherFocusReason);
    });
}

void DialogSettingsPin::accept() {
    // Climbs to the nearest enclosing route and closes it. The value must be a DialogResult, the
    // type show() looks for; without a route above, nothing happens.
    for (QObject* node = parent(); node; node = node->parent()) {
        if (auto* route = qobject_cast<NavigatorRoute*>(node)) {
            route->close(QVariant::fromValue(DialogResult::accepted));
            return;
        }
    }
}

QString DialogSettingsPin::titleText() const {
    return title_->text();
}

QString DialogSettingsPin::errorLabelText() const {
    return error_->text();
}

QWidget* DialogSettingsPin::entry() const {
    return entry_;
}

QRect DialogSettingsPin::underlineRect(int index) const {
    // In the entry's coordinates, not the dialog's, and grown outwards to whole pixels.
    return entry_->underlineRect(index).toAlignedRect();
}

QString DialogSettingsPin::cellText(int index) const {
    // Gives the mask and never the digit, so what is typed cannot be read through this method.
    return index < codeInput_->text().size() ? kMaskDot : QString();
}

DialogSettingsPin::Segment DialogSettingsPin::segment(int index) const {
    const int typed = static_cast<int>(codeInput_->text().size());
    if (index < typed)
        return Segment::filled;
    // With two digits typed, cells 0 and 1 are filled, 2 is current and 3 is empty. Once all are
    // typed, no cell is current.
    return index == typed ? Segment::current : Segment::empty;
}

QColor DialogSettingsPin::segmentColor(int index) const {
    // Uses the style stored by the last redraw(), while the overload taking a Segment resolves the
    // design in force at the call.
    return colorOf(segment(index), style_);
}

PinDialogStyle PinDialogStyle::current() {
    PinDialogStyle style;
    style.titleStyle = sharedStyleMedium20();
    style.dotStyle = textSwitch([](const DesignConfigBasic& c) { return c.styleName40; },
                                [](const DesignConfigClassic& c) { return c.styleName50; },
                                [](const DesignConfigModern& c) { return c.styleName42; });
    style.errorStyle = sharedStyleSmall14();
    style.textColor = configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                                   [](const DesignConfigClassic& c) { return c.colorBasicF8F8F8; },
                                   [](const DesignConfigModern& c) { return c.colorBasic202020; });
    style.currentColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                      [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                      [](const DesignConfigModern& c) { return c.colorGeneralFF6060; });
    style.emptyColor = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                                    [](const DesignConfigClassic& c) { return c.colorDark686868; },
                                    [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    style.errorColor = configSwitch([](const DesignConfigBasic& c) { return c.colorErrorFF1E1E; },
                                    [](const DesignConfigClassic& c) { return c.colorErrorD15555; },
                                    [](const DesignConfigModern& c) { return c.colorError7F0000; });
    return style;
}

QColor DialogSettingsPin::segmentColor(Segment segment) {
    return colorOf(segment, PinDialogStyle::current());
}

QColor DialogSettingsPin::textColor() {
    return PinDialogStyle::current().textColor;
}

QColor DialogSettingsPin::errorColor() {
    return PinDialogStyle::current().errorColor;
}

void DialogSettingsPin::redraw() {
    // Resolved again on each redraw, and first, because the fonts and colours below are taken from
    // it.
    style_ = PinDialogStyle::current();
    title_->setFont(style_.titleStyle.toFont());
    title_->setStyleSheet(dialogLabelCss(style_.textColor));
    title_->setText(toUpperCaseIfDefault(AppTranslates::settingsPinTitle));
    // Must follow setFont(), as the limit of eight lines is measured in the title's font.
    title_->setMaximumHeight(QFontMetrics(title_->font()).lineSpacing() * 8);

    error_->setFont(style_.errorStyle.toFont());
    error_->setStyleSheet(dialogLabelCss(style_.errorColor));
    error_->setText(errorText_.value_or(QString()));
    // The label is in no layout, so it is placed by hand over the strip that cellRect() leaves
    // free above the cells.
    error_->setGeometry(0, 0, entry_->sizeHint().width(), entry_->errorHeight());
    // The cells are painted, not child widgets, so a changed code or style shows only after this
    // repaint.
    entry_->update();
}
