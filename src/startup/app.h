#pragma once

#include "app/models/payload.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

class Config;
class QWidget;

// Process start-up: registrations, restoring what earlier runs stored, the command-line pairing
// payload, and finally the home screen.
class App {
public:
    // Runs the whole start sequence; completes once the home screen has been shown.
    static QCoro::Task<> start(std::shared_ptr<Config> config, QStringList arguments);
    // Registrations and service initialisation.
    static QCoro::Task<> init(std::shared_ptr<Config> config);
    // The pairing payload from the process arguments, or nothing; never throws.
    static std::optional<PayloadData> tryParsePayloadData(const QStringList& arguments);
    // The root view: the home screen in a window that follows the display scale.
    static std::unique_ptr<QWidget> instanceApp();

    // The window shown by start(); it lives until the process ends.
    static QWidget* window();
    // Closes and destroys that window (tests start several times in one process).
    static void disposeWindow();

private:
    static void logConfigProblems(const Config& config);
};
