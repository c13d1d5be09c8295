/*
 * Builds the debug page once, in the constructor, and then keeps it in step with the services. The
 * switch and choice handlers write to a service and call redraw(), which reads the stored state
 * back, so the controls show what the services hold. The text inputs stay out of that cycle: they
 * are filled when the screen opens, and a later redraw leaves half-typed text alone. Loading a
 * configuration and resetting are coroutines that may outlive the screen, so after they suspend
 * they work from locals and guarded pointers.
 */
#include "views/debug/screen_debug.h"

#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_auth.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_async.h"
#include "ui/debug/save_file_chooser.h"
#include "ui/debug/screen_logs.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include "ui/figma/widget_debug_figma.h"
#include "views/debug/debug_back_button.h"
#include "views/debug/debug_button.h"
#include "views/debug/debug_choice_row.h"
#include "views/debug/debug_screen_style.h"
#include "views/debug/debug_section.h"
#include "views/debug/debug_switch.h"
#include "views/debug/debug_text_input.h"
#include "views/dialogs/home_dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The action lives in a function-local static and is handed out by reference, so
// setCloseApplication can replace it for the whole process. Until then it quits the application.
std::function<void()>& closeApplication() {
    static std::function<void()> close = [] { QCoreApplication::quit(); };
    return close;
}

// The text can be selected with the mouse, so that a preset or theme name can be copied from the
// page.
QLabel* infoLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(DebugScreenStyle::font(16));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Turns a row index into a forced value. Index 0 is "Default" and yields nothing, as does an index
// outside the list: with presetChoices, 2 gives "classic", while 0 and 4 give nullopt.
std::optional<QString> choiceAt(const QStringList& choices, int index) {
    if (index <= 0 || index >= choices.size())
        return std::nullopt;
    return choices[index];
}

// The reverse of choiceAt: nothing forced selects entry 0, and "dark" among themeChoices gives 2.
// A forced value that is not in the list gives -1, which matches no entry.
int indexOfForced(const QStringList& choices, const std::optional<QString>& forced) {
    return forced ? static_cast<int>(choices.indexOf(*forced)) : 0;
}

// The guarded pointer is taken by value, so the coroutine frame holds its own copy and does not
// depend on the caller's variable.
QCoro::Task<> pushLogs(QPointer<QWidget> context) {
    co_await di<ToolsNavigator>()->push(context,
                                        new ScreenLogs(ScreenDebug::logFilters, di<SaveFileChooser>()));
}

// The arrow buttons are given no height and the track is transparent, so only the handle is seen.
// Its minimum height keeps it large enough to grab on a long page.
const QString scrollBarStyle = QStringLiteral(
    "QScrollArea { background: transparent; border: none; }"
    " QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
    " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px;"
    " min-height: 40px; }"
    " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
} // namespace

// An empty function is accepted too: onUseBuiltInConfig then leaves the application running.
void ScreenDebug::setCloseApplication(std::function<void()> close) {
    closeApplication() = std::move(close);
}

// The presence of the packaged configuration is asked for once, here; a change to it is noticed
// only when the screen is opened anew.
ScreenDebug::ScreenDebug(QWidget* parent)
    : QWidget(parent)
    , hasBuiltInConfig_(ServiceZorvanDebug::hasBuiltInConfig()) {
    // Promises Qt that paintEvent covers the whole widget, so Qt does not erase the background
    // first. The fill there must therefore stay complete and opaque.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DebugScreenStyle::font(14));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScreenDebug_Scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(scrollBarStyle);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // Created without a parent because the scroll area takes ownership in setWidget below.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(20, 20, 20, 40);
    auto* column = new QWidget(page);
    column->setMaximumWidth(columnWidth);
    // The column's stretch of 1000 against 1 on either side gives it nearly the full width until
    // its maximum is reached; what is left is then shared equally, which centres it. In a viewport
    // 1000 wide the margins leave 960, the column takes 760 and each side gets 100.
    row->addStretch(1);
    row->addWidget(column, 1000);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gaps between blocks are added by hand below, 20 after the back button and 40 before each
    // section.
    layout->setSpacing(0);
    back_ = new DebugBackButton(column);
    back_->setObjectName(QStringLiteral("ScreenDebug_Back"));
    connect(back_, &QAbstractButton::clicked, this, [this] { closeScreen(); });
    layout->addWidget(back_, 0, Qt::AlignLeft);
    layout->addSpacing(20);
    logs_ = new DebugButton(QStringLiteral("Логи"), DebugButton::Kind::filled, column);
    logs_->setObjectName(QStringLiteral("ScreenDebug_Logs"));
    connect(logs_, &QAbstractButton::clicked, this, [this] { openLogs(); });
    layout->addWidget(logs_);
    // A braced list is evaluated from left to right, so the sections are built in the order in
    // which they appear. The builders also set the member pointers that the rest of the
    // constructor and redraw() use.
    for (QWidget* section : {buildConfigSection(column), buildFigmaSection(column),
                             buildSlowRequestsSection(column), buildMiscSection(column)}) {
        layout->addSpacing(40);
        layout->addWidget(section);
    }
    // Takes up the spare height when the window is taller than the content, so the sections stay
    // at the top instead of spreading out.
    layout->addStretch(1);
    scroll_->setWidget(page);
    // The screen paints the ground; setWidget turned the page's own filling on.
    page->setAutoFillBackground(false);

    // Filled here and not in redraw(), so that flipping a switch does not discard an address or
    // key that has been typed but not yet loaded. setText reports nothing, so the slow request
    // values are not written straight back to the service.
    const auto debug = di<ServiceZorvanDebug>();
    url_->setText(debug->getDebugUrl());
    secret_->setText(debug->getDebugSecret());
    slowUrl_->setText(debug->getSlowRequestsUrl());
    slowMs_->setText(debug->getSlowRequestsMs());
    // Must come after the section builders, since it uses the labels, rows and switches they
    // create.
    redraw();
    logI(QStringLiteral("открыт экран отладки"));
}

// The label and row parameters of the helper below are references to the member pointers, so one
// helper creates both the preset and the theme controls and stores them for redraw().
QWidget* ScreenDebug::buildConfigSection(QWidget* parent) {
    auto* section = new DebugSection(QStringLiteral("Конфиг"), parent);
    auto* content = section->content();
    // A forced choice: what is in force over a row of the choices, "Default" choosing none.
    const auto addChoice = [&](QLabel*& label, DebugChoiceRow*& row, const QStringList& choices,
                               void (ScreenDebug::*onChosen)(const std::optional<QString>&)) {
        label = infoLabel(section);
        content->addWidget(label);
        row = new DebugChoiceRow(choices, section);
        // This callback outlives the builder, so it copies the list and the member pointer; the
        // surrounding helper may capture by reference because it runs only within this call.
        row->setOnChosen(
            [this, choices, onChosen](int index) { (this->*onChosen)(choiceAt(choices, index)); });
        content->addWidget(row);
        content->addSpacing(8);
    };
    addChoice(presetLabel_, presetRow_, presetChoices, &ScreenDebug::onPresetChosen);
    addChoice(themeLabel_, themeRow_, themeChoices, &ScreenDebug::onThemeChosen);
    useDefault_ = new DebugSwitch(QStringLiteral("Использовать стандартный конфиг"), section);
    useDefault_->setOnChanged([this](bool value) { onUseDefaultConfigChanged(value); });
    content->addWidget(useDefault_);

    // Only while the standard design is off: the configuration server and its key.
    serverConfig_ = new QWidget(section);
    // Everything that concerns the server sits in one container, so redraw() hides or shows it
    // with a single call.
    auto* server = new QVBoxLayout(serverConfig_);
    server->setContentsMargins(0, 0, 0, 0);
    server->setSpacing(4);
    url_ = new DebugTextInput(QStringLiteral("Url"), {.maxLines = 5}, serverConfig_);
    server->addWidget(url_);
    secret_ = new DebugTextInput(QStringLiteral("Secret"), {.isMasked = true}, serverConfig_);
    server->addWidget(secret_);
    load_ = new DebugButton(QStringLiteral("Загрузить конфиг"), DebugButton::Kind::flat, serverConfig_);
    // A click handler cannot await, so the coroutine is started detached; it reports its own
    // failure to the user.
    connect(load_, &QAbstractButton::clicked, this, [this] { fireAndForget(onLoadConfig()); });
    server->addWidget(load_, 0, Qt::AlignLeft);
    builtIn_ = new DebugButton(QStringLiteral("Использовать встроенный конфиг"), DebugButton::Kind::flat,
                               serverConfig_);
    connect(builtIn_, &QAbstractButton::clicked, this, [this] { onUseBuiltInConfig(); });
    server->addWidget(builtIn_, 0, Qt::AlignLeft);
    content->addWidget(serverConfig_);
    return section;
}

// The overlay tool's widget looks after itself: redraw() does not touch it.
QWidget* ScreenDebug::buildFigmaSection(QWidget* parent) {
    auto* section = new DebugSection(QStringLiteral("Figma"), parent);
    figma_ = new WidgetDebugFigma(section);
    section->content()->addWidget(figma_);
    return section;
}

// The address part and the delay are stored on each edit, with no button to confirm them. The
// delay goes to the service as the typed text; its input hint does not stop a hardware keyboard
// from entering something other than a number.
QWidget* ScreenDebug::buildSlowRequestsSection(QWidget* parent) {
    auto* section = new DebugSection(QStringLiteral("Замедление запросов"), parent);
    auto* content = section->content();
    const auto debug = di<ServiceZorvanDebug>();
    slow_ = new DebugSwitch(QStringLiteral("Замедлять запросы"), section);
    slow_->setOnChanged([this](bool value) { onSlowRequestsChanged(value); });
    content->addWidget(slow_);
    slowUrl_ = new DebugTextInput(QStringLiteral("url или его часть"), {}, section);
    slowUrl_->setOnChanged([](const QString& text) { di<ServiceZorvanDebug>()->setSlowRequestsUrl(text); });
    content->addWidget(slowUrl_);
    slowMs_ = new DebugTextInput(QStringLiteral("Миллисекунды (1сек = 1000мс)"),
                                 {.hints = Qt::ImhFormattedNumbersOnly}, section);
    slowMs_->setOnChanged([](const QString& text) { di<ServiceZorvanDebug>()->setSlowRequestsMs(text); });
    content->addWidget(slowMs_);
    return section;
}

QWidget* ScreenDebug::buildMiscSection(QWidget* parent) {
    auto* section = new DebugSection(QStringLiteral("Разное"), parent);
    auto* content = section->content();
    logFile_ = new DebugSwitch(QStringLiteral("Сохранять логи в файл"), section);
    // The new value is ignored because the service call behind onLogFileChanged takes none and
    // switches its own stored setting.
    logFile_->setOnChanged([this](bool) { onLogFileChanged(); });
    content->addWidget(logFile_);
    reset_ = new DebugButton(QStringLiteral("Сбросить"), DebugButton::Kind::flat, section);
    connect(reset_, &QAbstractButton::clicked, this, [this] { fireAndForget(onReset()); });
    content->addWidget(reset_, 0, Qt::AlignLeft);
    return section;
}

// Fills the whole widget, as WA_OpaquePaintEvent requires; the transparent scroll area and page
// let this colour show through.
void ScreenDebug::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), DebugScreenStyle::background);
}

// The labels show the design in force and the rows show what is forced, and the two may differ.
// With nothing forced and a configuration that brings "modern", the label reads "Current preset:
// modern" while the row stands on "Default".
void ScreenDebug::redraw() {
    const auto design = di<ServiceZorvanDesign>();
    const auto debug = di<ServiceZorvanDebug>();
    const DesignConfig& config = design->designConfig();
    presetLabel_->setText(QStringLiteral("Current preset: ") +
                          config.preset.value_or(QStringLiteral("null")));
    presetRow_->setSelected(indexOfForced(presetChoices, design->preset()));
    themeLabel_->setText(
        QStringLiteral("Current theme: ") +
        (config.colorTheme ? DesignConfig::colorThemeText(*config.colorTheme) : QStringLiteral("null")));
    themeRow_->setSelected(indexOfForced(themeChoices, design->colorTheme()));
    const bool useDefault = debug->isUseDefaultConfig();
    useDefault_->setChecked(useDefault);
    serverConfig_->setVisible(!useDefault);
    // The button lies inside serverConfig_, so it is seen only if this condition holds and the
    // standard configuration is off as well.
    builtIn_->setVisible(ServiceZorvanBuildConfig::isDevConfig && hasBuiltInConfig_);
    slow_->setChecked(debug->isSlowRequests());
    logFile_->setChecked(debug->isSavedLogsInFile());
}

// Nullopt, from the "Default" entry, lifts the forced preset. The redraw is needed because the
// label follows the resulting configuration and not only the choice.
void ScreenDebug::onPresetChosen(const std::optional<QString>& preset) {
    di<ServiceZorvanDesign>()->setDesignConfigType(preset);
    redraw();
}

void ScreenDebug::onThemeChosen(const std::optional<QString>& theme) {
    di<ServiceZorvanDesign>()->setDesignConfigColor(theme);
    redraw();
}

// The redraw also shows or hides the server inputs, which depend on this switch.
void ScreenDebug::onUseDefaultConfigChanged(bool value) {
    di<ServiceZorvanDebug>()->changeUseDefaultConfig(value);
    redraw();
}

// The inputs are read before the first suspension, and the guarded pointer tells afterwards
// whether the screen is still there.
QCoro::Task<> ScreenDebug::onLoadConfig() {
    const QString address = url_->text();
    const QString secret = secret_->text();
    QPointer<ScreenDebug> self(this);
    const auto progress = di<ToolsProgressIndicator>();
    const QString key = progress->show();
    std::exception_ptr failure;
    try {
        co_await di<ServiceZorvanDebug>()->loadBuildConfig(address, secret);
    } catch (...) {
        // The exception is kept for later because co_await is not allowed inside a catch block,
        // and the overlay has to be hidden after a failure as well as after a success.
        failure = std::current_exception();
    }
    co_await progress->hide(key);
    if (failure) {
        logE(QStringLiteral("Failed update build config"), LogError(failure));
        di<ToolsFlushbar>()->showError(QStringLiteral("Не удалось обновить build config. Ошибка в логах"));
        co_return;
    }
    // Only the redraw needs the screen; the message is shown even if it was closed during the
    // load.
    if (self)
        self->redraw();
    di<ToolsFlushbar>()->showMessage(QStringLiteral("Конфиг обновлен"));
}

// The inputs are cleared by hand because redraw() does not refresh them.
void ScreenDebug::onUseBuiltInConfig() {
    di<ServiceZorvanDebug>()->useBuiltInConfig();
    url_->setText({});
    secret_->setText({});
    redraw();
    if (closeApplication())
        closeApplication()();
}

void ScreenDebug::onSlowRequestsChanged(bool value) {
    di<ServiceZorvanDebug>()->setSlowRequests(value);
    redraw();
}

void ScreenDebug::onLogFileChanged() {
    // The switch is stored before the file output is rebuilt, so the redraw already shows it.
    fireAndForget(di<ServiceZorvanDebug>()->switchSavedLogsInFile());
    redraw();
}

QCoro::Task<> ScreenDebug::onReset() {
    di<ServiceAuth>()->clearApp();
    logI(QStringLiteral("Сбросить: токен и данные подключения удалены"));
    // The navigator and the root are put in locals before the back stack is cleared, because the
    // rest of the coroutine runs without this screen.
    const auto navigator = di<ToolsNavigator>();
    const QPointer<QWidget> root = navigator->root();
    // This screen goes with its route: nothing below may touch it.
    navigator->clearBackStack(this);
    if (!root)
        co_return;
    // The dialog opens over the root window, which stays when the routes are gone, and is not
    // cancelable because the display has just lost its pairing.
    co_await HomeDialogs::open(HomeDialogs::Kind::connect, root, false);
}

void ScreenDebug::openLogs() {
    fireAndForget(pushLogs(this));
}

void ScreenDebug::closeScreen() {
    di<ToolsNavigator>()->pop(this);
}
