/*
 * A labelled text field with one of two editors, a single line or a box that grows with its text,
 * picked by maxLines at construction. The accessors look at line_ to tell which one exists. Edits
 * from either editor pass through edited, which reports them unless setText is at work. The
 * growing box is refitted by fitLines after each text change and each resize of its viewport.
 */
#include "views/debug/debug_text_input.h"

#include "views/debug/debug_screen_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr int kInputTextSize = 24;

// The number of lines the text takes when wrapped as the input wraps it.
int wrappedLines(const QString& text, const QFont& font, qreal width) {
    // Lays the text out apart from the editor, so the count depends only on the text, font and
    // width passed in.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, and so where the next createLine begins.
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    // An empty paragraph still takes up one line.
    return std::max(count, 1);
}

QString editorStyle(const char* type) {
    const QColor accent = DebugScreenStyle::accent;
    // Each arg call fills the lowest-numbered marker left, wherever it occurs: first both uses of
    // the type, then red, green and blue. The order of the calls must therefore follow the
    // numbers.
    return QStringLiteral("%1 { color: white; background: transparent; border: none;"
                          " border-bottom: 1px solid white; padding: 4px 0px;"
                          " selection-background-color: rgba(%2, %3, %4, 120); }"
                          " %1:focus { border-bottom: 2px solid rgb(%2, %3, %4); }")
        .arg(QLatin1String(type))
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}
} // namespace

DebugTextInput::DebugTextInput(const QString& label, Options options, QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , label_(new QLabel(label, this)) {
    label_->setFont(DebugScreenStyle::font(14));
    label_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    layout->addWidget(label_);

    const QFont font = DebugScreenStyle::font(kInputTextSize, QFont::Medium);
    if (options_.maxLines > 1) {
        lines_ = new QPlainTextEdit(this);
        lines_->setFont(font);
        lines_->setStyleSheet(editorStyle("QPlainTextEdit"));
        lines_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The input grows with the text instead; a scroll bar would only take width from it.
        lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next field instead of inserting a tab character.
        lines_->setTabChangesFocus(true);
        lines_->setInputMethodHints(options_.hints);
        // The document's own margin would narrow the text and add height that fitLines does not
        // count.
        lines_->document()->setDocumentMargin(0);
        // An address has no line breaks: Enter does not add one.
        lines_->installEventFilter(this);
        // The text wraps anew after every edit and every change of width.
        lines_->viewport()->installEventFilter(this);
        connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
            // Fits first, so the height is already right when the callback runs.
            fitLines();
            edited();
        });
        layout->addWidget(lines_);
        fitLines();
    } else {
        line_ = new QLineEdit(this);
        line_->setFont(font);
        line_->setStyleSheet(editorStyle("QLineEdit"));
        line_->setInputMethodHints(options_.hints);
        if (options_.isMasked)
            line_->setEchoMode(QLineEdit::Password);
        connect(line_, &QLineEdit::textChanged, this, [this] { edited(); });
        layout->addWidget(line_);
    }
}

QString DebugTextInput::label() const {
    return label_->text();
}

QString DebugTextInput::text() const {
    return line_ ? line_->text() : lines_->toPlainText();
}

void DebugTextInput::setText(const QString& text) {
    // The editors emit textChanged inside the call below, so the flag is up just long enough to
    // silence onChanged_. The box is still refitted, since fitLines does not look at the flag.
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        lines_->setPlainText(text);
    settingText_ = false;
}

QWidget* DebugTextInput::editor() const {
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(lines_);
}

bool DebugTextInput::isMasked() const {
    // Masking exists only for the single-line editor, so the growing box always answers false.
    return line_ && line_->echoMode() == QLineEdit::Password;
}

void DebugTextInput::edited() {
    if (settingText_ || !onChanged_)
        return;
    onChanged_(text());
}

void DebugTextInput::fitLines() {
    // As many lines as the wrapped text takes, between one and maxLines; beyond that the cursor
    // scrolls it.
    const qreal width = std::max(1, lines_->viewport()->width() - 2); // less the cursor
    int wrapped = 0;
    // Text that is pasted or set may hold line breaks even though Enter adds none. Each paragraph
    // is wrapped on its own and the counts are added up; an empty text splits into one empty
    // paragraph.
    for (const QString& paragraph : lines_->toPlainText().split(QLatin1Char('\n')))
        wrapped += wrappedLines(paragraph, lines_->font(), width);
    // With maxLines 4 and a line height of 28, paragraphs of 2 and 1 lines give 3 * 28 + 10 = 94,
    // while 6 lines are held to 4, giving 122.
    const int shown = std::clamp(wrapped, 1, options_.maxLines);
    const int lineHeight = QFontMetrics(lines_->font()).lineSpacing();
    // 4 + 4 of padding and up to 2 of underline.
    const int height = shown * lineHeight + 10;
    // A new height resizes the viewport, which calls this method again through eventFilter.
    // Leaving an equal height alone lets that round come to rest.
    if (lines_->minimumHeight() != height || lines_->maximumHeight() != height)
        lines_->setFixedHeight(height);
}

bool DebugTextInput::eventFilter(QObject* watched, QEvent* event) {
    // A new width changes where the text wraps, so the height is worked out again. The event
    // itself still goes on to the viewport.
    if (lines_ && watched == lines_->viewport() && event->type() == QEvent::Resize)
        fitLines();
    if (watched == lines_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
