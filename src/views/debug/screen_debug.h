#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class DebugBackButton;
class DebugButton;
class DebugChoiceRow;
class DebugSwitch;
class DebugTextInput;
class QLabel;
class QScrollArea;

// The operator's and developer's diagnosis page of the display: the log viewer, a forced design
// preset or colour theme, the built-in standard design, a build configuration from a configuration
// server, the design overlay tool, slowed requests, the log file, and forgetting the pairing. It
// keeps its own dark look whatever the brand design says.
class ScreenDebug : public QWidget {
    Q_OBJECT
public:
    // "Default" forces nothing.
    static inline const QStringList presetChoices{QStringLiteral("Default"), QStringLiteral("basic"),
                                                  QStringLiteral("classic"), QStringLiteral("modern")};
    static inline const QStringList themeChoices{QStringLiteral("Default"), QStringLiteral("light"),
                                                 QStringLiteral("dark")};
    // The log viewer's filters; the empty one matches every line.
    static inline const QStringList logFilters{QStringLiteral("Request"), QStringLiteral("ToolsStorage"),
                                               QString()};
    // The content column is no wider than this, centred on wide screens.
    static constexpr int columnWidth = 760;

    explicit ScreenDebug(QWidget* parent = nullptr);

    // Shows the switches and the design as they are now.
    void redraw();

    // What the controls do.
    void onPresetChosen(const std::optional<QString>& preset);
    void onThemeChosen(const std::optional<QString>& theme);
    void onUseDefaultConfigChanged(bool value);
    // Loads the build configuration from the address and key typed, under the progress overlay,
    // and says by toast how it went.
    QCoro::Task<> onLoadConfig();
    // Back to the packaged build configuration; the application then closes.
    void onUseBuiltInConfig();
    void onSlowRequestsChanged(bool value);
    void onLogFileChanged();
    // Forgets the token and the pairing, closes the screen and opens the connect dialog.
    QCoro::Task<> onReset();
    void openLogs();
    void closeScreen();

    // How the return action closes the application (tests put their own in place).
    static void setCloseApplication(std::function<void()> close);

    DebugBackButton* backButton() const { return back_; }
    DebugButton* logsButton() const { return logs_; }
    QLabel* presetLabel() const { return presetLabel_; }
    DebugChoiceRow* presetRow() const { return presetRow_; }
    QLabel* themeLabel() const { return themeLabel_; }
    DebugChoiceRow* themeRow() const { return themeRow_; }
    DebugSwitch* useDefaultConfigSwitch() const { return useDefault_; }
    DebugTextInput* urlInput() const { return url_; }
    DebugTextInput* secretInput() const { return secret_; }
    DebugButton* loadButton() const { return load_; }
    DebugButton* builtInButton() const { return builtIn_; }
    QWidget* figmaSettings() const { return figma_; }
    DebugSwitch* slowRequestsSwitch() const { return slow_; }
    DebugTextInput* slowUrlInput() const { return slowUrl_; }
    DebugTextInput* slowMsInput() const { return slowMs_; }
    DebugSwitch* logFileSwitch() const { return logFile_; }
    DebugButton* resetButton() const { return reset_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildConfigSection(QWidget* parent);
    QWidget* buildFigmaSection(QWidget* parent);
    QWidget* buildSlowRequestsSection(QWidget* parent);
    QWidget* buildMiscSection(QWidget* parent);

    // Whether the packaged build configuration could be read when the screen opened.
    bool hasBuiltInConfig_ = false;

    QScrollArea* scroll_ = nullptr;
    DebugBackButton* back_ = nullptr;
    DebugButton* logs_ = nullptr;
    QLabel* presetLabel_ = nullptr;
    DebugChoiceRow* presetRow_ = nullptr;
    QLabel* themeLabel_ = nullptr;
    DebugChoiceRow* themeRow_ = nullptr;
    DebugSwitch* useDefault_ = nullptr;
    QWidget* serverConfig_ = nullptr;
    DebugTextInput* url_ = nullptr;
    DebugTextInput* secret_ = nullptr;
    DebugButton* load_ = nullptr;
    DebugButton* builtIn_ = nullptr;
    QWidget* figma_ = nullptr;
    DebugSwitch* slow_ = nullptr;
    DebugTextInput* slowUrl_ = nullptr;
    DebugTextInput* slowMs_ = nullptr;
    DebugSwitch* logFile_ = nullptr;
    DebugButton* reset_ = nullptr;
};
