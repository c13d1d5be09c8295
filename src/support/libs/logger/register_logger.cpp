/*
 * Assembles the logging pipeline in the service registry and rebuilds it when file logging is
 * switched. registerLogger registers the outputs and a factory for the Logger that joins them.
 * updateLogger saves the cached records, removes the old outputs, calls registerLogger again and
 * replays the saved text into the new logger.
 */
#include "support/libs/logger/register_logger.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/stderr_output.h"

#include <QCoroTimer>
#include <chrono>

namespace {
std::vector<std::shared_ptr<LogOutput>>& rememberedAdditionalOutputs() {
    static std::vector<std::shared_ptr<LogOutput>> outputs;
    return outputs;
}

bool echoToStderr() {
    return qEnvironmentVariable("GUEST_SCREEN_LOG_STDERR") == QLatin1String("1");
}

// Compares identity, so a logger that has been replaced or unregistered is no longer current.
bool isCurrentLogger(const std::shared_ptr<Logger>& logger) {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<Logger>() && registry.get<Logger>() == logger;
}
} // namespace

QCoro::Task<> registerLogger(bool saveInFile, std::optional<int> maxLineLength, std::optional<int> maxRows,
                             std::optional<double> trimFraction,
                             std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<Logger>())
        registry.unregister<Logger>();

    registry.registerLazySingleton<LimitedConsoleOutput>(
        [] { return std::make_shared<LimitedConsoleOutput>(); });
    if (saveInFile) {
        registry.registerLazySingleton<LimitedFileOutput>([=] {
            return std::make_shared<LimitedFileOutput>(
                maxRows.value_or(LimitedFileOutput::kMaxRows),
                maxLineLength.value_or(LimitedFileOutput::kMaxLineLength),
                trimFraction.value_or(LimitedFileOutput::kTrimFraction));
        });
    }
    // Kept for updateLogger, which has to pass the same outputs again. The copy must come before
    // the parameter is moved into the factory below.
    rememberedAdditionalOutputs() = additionalListLogOutput;

    registry.registerLazySingleton<Logger>(
        [saveInFile, additional = std::move(additionalListLogOutput), toStderr = echoToStderr()] {
            // Order matters because MultiOutput stops at the first output that throws: the memory
            // cache comes first, so a failing file does not keep a record from the viewer.
            std::vector<std::shared_ptr<LogOutput>> outputs{di<LimitedConsoleOutput>()};
            if (saveInFile)
                outputs.push_back(di<LimitedFileOutput>());
            if (toStderr)
                outputs.push_back(std::make_shared<StderrOutput>());
            outputs.insert(outputs.end(), additional.begin(), additional.end());
            return std::make_shared<Logger>(LogFilterAll{}, SupportPrinter{},
                                            std::make_shared<MultiOutput>(std::move(outputs)));
        });
    // Nothing is awaited; this statement makes the function a coroutine that callers can co_await.
    co_return;
}

QCoro::Task<> updateLogger(bool saveInFile) {
    auto& registry = ServiceRegistry::instance();
    // The registration of the file output doubles as the on/off state, so asking for the current
    // state changes nothing.
    if (saveInFile == registry.isRegistered<LimitedFileOutput>())
        co_return;

    // Taken before the cache is unregistered below, since the new pipeline gets a new, empty one.
    QStringList replay;
    if (registry.isRegistered<LimitedConsoleOutput>()) {
        for (const OutputEvent& event : registry.get<LimitedConsoleOutput>()->getCash())
            replay.append(event.lines.join(QString()));
    }

    // These stay empty when no file output was registered, and registerLogger then uses the
    // defaults of 500 rows, 5000 characters and 0.2.
    std::optional<int> maxLineLength;
    std::optional<int> maxRows;
    std::optional<double> trimFraction;
    if (registry.isRegistered<LimitedFileOutput>()) {
        const auto fileOutput = registry.get<LimitedFileOutput>();
        maxLineLength = fileOutput->maxLineLength();
        maxRows = fileOutput->maxRows();
        trimFraction = fileOutput->trimFraction();
        registry.unregister<LimitedFileOutput>();
    }
    if (registry.isRegistered<LimitedConsoleOutput>())
        registry.unregister<LimitedConsoleOutput>();

    co_await registerLogger(saveInFile, maxLineLength, maxRows, trimFraction, rememberedAdditionalOutputs());

    const auto logger = registry.get<Logger>();
    for (const QString& line : replay) {
        // A later switch has rebuilt the pipeline and replays its own cache: stop, so this one
        // does not keep writing into outputs that were turned off.
        if (!isCurrentLogger(logger))
            co_return;
        // The saved text is already formatted and is logged at info whatever its original level.
        logger->log(LogLevel::info, line);
        // The pause returns control to the event loop between lines. A full cache of 1000 records
        // takes about ten seconds, long enough for another switch to happen, hence the check on
        // each pass.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
}
