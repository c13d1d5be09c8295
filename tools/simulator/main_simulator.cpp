// guest-screen-simulator: the terminal side of a guest display on one machine, and a publisher of
// contexts for displays installed elsewhere.
//
//   guest-screen-simulator [serve] --out DIR [--scenario FILE] [--port N] [--speed X] [--loops N]
//                          [--broker URL] [--credentials-file F] [--screenshots DIR]
//       Runs the identity, terminals and payloads services and a picture server on 127.0.0.1,
//       writes the display's settings file and pairing payload into DIR, makes each display's queue
//       when it registers, and plays the scenario to every display once one has subscribed.
//   guest-screen-simulator publish --broker URL --terminal ID --context FILE [--pos-terminal ID]
//       Sends one context to that display's queue.
//   guest-screen-simulator play --broker URL --terminal ID SCENARIO [--pos-terminal ID]
//                          [--speed X] [--loops N] [--pictures URL]
//       Plays a scenario to that display.
//   guest-screen-simulator steps SCENARIO --out DIR      every step's whole context as NN.json
//   guest-screen-simulator make-pictures DIR             paints the pictures the scenarios show
//
// Broker credentials never come from the command line (see broker_link.h).
#include "common/tool_options.h"
#include "simulator/broker_link.h"
#include "simulator/pictures.h"
#include "simulator/player.h"
#include "simulator/scenario.h"
#include "simulator/screen_recorder.h"
#include "simulator/terminal_side.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using namespace simulator;
using tool_options::fail;

namespace {

// parse() compares the first positional argument with this list, so a new command must be added
// here as well as to the dispatch in main().
const QStringList commands = {QStringLiteral("serve"), QStringLiteral("publish"), QStringLiteral("play"),
                              QStringLiteral("steps"), QStringLiteral("make-pictures")};

// parse() overwrites most of these defaults with the parser's own values, so changing the
// scenario, broker or speed default means changing the option's definition there. The coroutines
// take the struct by value, which keeps it alive in their frames while they are suspended.
struct Options {
    QString command = QStringLiteral("serve");
    QStringList positional;
    QString out;
    QString scenario = QStringLiteral("cafe_lunch");
    quint16 port = 0;
    double speed = 1.0;
    // 0 means forever; parse() sets 1 for play when the option is absent.
    int loops = 0;
    QString broker = QStringLiteral("amqp://127.0.0.1:5672/%2f");
    QString credentialsFile;
    QString screenshots;
    QString terminal;
    QString posTerminal;
    QString context;
    QString pictures;
    QString code;
};

// Beside the program in a build, under <prefix>/share/guest-screen when installed from the package
// (as the display finds its own).
QString assetsDir() {
    // Goes by the program's own folder, not the working directory, and so needs the application
    // object to exist. A program in /usr/bin without an assets folder beside it gets
    // /usr/share/guest-screen/assets. That second path is returned without checking that it
    // exists.
    const QDir here(QCoreApplication::applicationDirPath());
    if (here.exists(QStringLiteral("assets")))
        return here.filePath(QStringLiteral("assets"));
    return QDir::cleanPath(here.filePath(QStringLiteral("../share/guest-screen/assets")));
}

// What a demo on this machine uses unless told otherwise: the local broker account, the display's
// settings PIN and the log intake's account. Kept in assets/simulator/local_setup.json, not in code.
struct LocalSetup {
    // Unset when the setup file names no broker user, in which case resolveCredentials() has no
    // local account to fall back on.
    std::optional<BrokerCredentials> broker;
    QString settingsPin;
    QString logIntakeUser;
    QString logIntakePassword;
};

// The file is optional: if it is missing, unreadable or not a JSON object, the result is an empty
// setup and no error. Commands that needed the account then fail in resolveCredentials() with its
// message.
LocalSetup localSetup() {
    LocalSetup setup;
    QFile file(assetsDir() + QStringLiteral("/simulator/local_setup.json"));
    if (!file.open(QIODevice::ReadOnly))
        return setup;
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object())
        return setup;
    // A missing key and a value that is not a string both read as empty, so one bad entry does not
    // spoil the others.
    const auto text = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
    };
    if (!text("broker_user").isEmpty())
        setup.broker = BrokerCredentials{text("broker_user"), text("broker_password")};
    setup.settingsPin = text("settings_pin");
    setup.logIntakeUser = text("log_intake_user");
    setup.logIntakePassword = text("log_intake_password");
    return setup;
}

// A path as given, or the name of a bundled scenario ("long_order", "stress.json").
QString scenarioPath(const QString& given) {
    // An existing file in the working directory wins over a bundled scenario of the same name.
    // Anything with a slash is taken as a path even if nothing is there, so a mistyped path is not
    // looked up among the bundled ones.
    if (QFileInfo::exists(given) || given.contains(QLatin1Char('/')))
        return given;
    const QString name = given.endsWith(QLatin1String(".json")) ? given : given + QStringLiteral(".json");
    return assetsDir() + QStringLiteral("/scenarios/") + name;
}

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Flushed after each line because stdout is buffered in blocks when it goes to a pipe or file, and
// a reader there would otherwise see nothing while serve waits.
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Checks the address and the credentials but does not connect; the first queue call does that. On
// failure it returns null and writes the reason to *error, which must not be null.
std::unique_ptr<BrokerLink> brokerLink(const Options& options, QString* error) {
    const auto address = parseBrokerAddress(options.broker);
    if (const auto* refused = std::get_if<QString>(&address)) {
        *error = *refused;
        return nullptr;
    }
    const auto credentials =
        resolveCredentials(std::get<BrokerAddress>(address), options.credentialsFile, localSetup().broker);
    if (const auto* missing = std::get_if<QString>(&credentials)) {
        *error = *missing;
        return nullptr;
    }
    return std::make_unique<BrokerLink>(std::get<BrokerAddress>(address),
                                        std::get<BrokerCredentials>(credentials));
}

// The display's queue must be there: the terminals service makes it when the display registers.
bool checkQueue(BrokerLink& broker, const QString& display, QString* error) {
    // Publishing to a queue that does not exist raises no error, so publishOne() and playTo() ask
    // here first. False covers both a missing queue and a broker that failed; only *error tells
    // which.
    try {
        if (broker.queueExists(displayQueue(display)))
            return true;
        *error = QStringLiteral("no queue %1 on the broker: has display %2 registered with its terminal?")
                     .arg(displayQueue(display), display);
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
    }
    return false;
}

// The steps build on each other: the HTTP side starts first, the scenario is loaded with its
// picture address, the broker is tried, the display's files are written, and only then does it
// wait for a display.
QCoro::Task<int> serve(Options options) {
    QString error;
    auto broker = brokerLink(options, &error);
    // Here and in the other commands, unusable input ends with fail()'s default code, while
    // something that goes wrong in the running environment, such as the broker or a file that
    // cannot be written, passes 1.
    if (!broker)
        co_return fail(error);
    Scenario scenario;
    TerminalSide::Options sideOptions;
    sideOptions.port = options.port;
    // Without --pos-terminal each run gets a new identifier. The publisher below is given the same
    // one, so contexts and pairing name the same POS terminal.
    sideOptions.posTerminalId = options.posTerminal.isEmpty() ? uuid() : options.posTerminal;
    // The upper bound is exclusive, so the number runs from 100000 to 999999 and always has six
    // digits, with no leading zero to lose.
    sideOptions.pairingCode = options.code.isEmpty()
                                  ? QString::number(QRandomGenerator::system()->bounded(100000, 1000000))
                                  : options.code;
    const LocalSetup setup = localSetup();
    sideOptions.settingsPin = setup.settingsPin;
    sideOptions.logIntakeUser = setup.logIntakeUser;
    sideOptions.logIntakePassword = setup.logIntakePassword;
    sideOptions.picturesDir = assetsDir() + QStringLiteral("/simulator/pictures");
    sideOptions.queuesFile = QDir(options.out).filePath(QStringLiteral("queues.txt"));
    // The display gets the broker account the simulator publishes with.
    sideOptions.brokerPassword = broker->password();
    // The side and the publisher both get a reference to the link. It is declared before them and
    // therefore destroyed after them; keep that order.
    TerminalSide side(*broker, sideOptions);
    if (!side.start(&error))
        co_return fail(error, 1);
    try {
        // Must come after start(): with --port 0 the port is picked there, and the picture address
        // put into the contexts depends on it.
        scenario = loadScenario(scenarioPath(options.scenario), side.picturesBase());
    } catch (const std::exception& failure) {
        co_return fail(QString::fromUtf8(failure.what()));
    }
    // The answer is ignored, because "no such queue" also proves that the connection and the login
    // work; only an exception counts. A negative answer drops the connection, so the next call
    // logs in again.
    try {
        // Reach the broker now: a missing one is better said at once than when a display registers.
        broker->queueExists(QStringLiteral("guest-screen-simulator-check"));
    } catch (const std::exception& failure) {
        co_return fail(QString::fromUtf8(failure.what()), 1);
    }
    // The files are written only after the server, the scenario and the broker have all proved
    // usable, so a failed start does not reach this step.
    if (!side.writeDisplayFiles(options.out, &error))
        co_return fail(error, 1);
    // Gives the side a context before any display arrives. front() relies on the scenario having
    // at least one step.
    side.setContext(scenario.steps.front().context);

    say(QStringLiteral("terminal side on %1 (identity, terminals, payloads; %2 pictures under /pictures/)")
            .arg(side.baseUrl())
            .arg(side.pictureCount()));
    say(QStringLiteral("broker %1 as %2").arg(broker->address().text(), broker->user()));
    say(QStringLiteral("settings: %1")
            .arg(QDir(options.out).filePath(QStringLiteral("guest_screen_config.json"))));
    say(QStringLiteral("pairing payload: %1 (or type code %2 into the display's connect dialog)")
            .arg(QDir(options.out).filePath(QStringLiteral("pairing_payload.json")),
                 sideOptions.pairingCode));
    say(QStringLiteral("scenario: %1, %2 steps").arg(scenario.name).arg(scenario.steps.size()));
    say(QStringLiteral("waiting for a display to subscribe"));

    // A display that is already subscribed would not raise the signal again, and waiting for it
    // would hang. No event loop turn lies between this check and the wait, so no subscription can
    // slip through.
    if (side.subscribed().isEmpty()) {
        auto subscribed = qCoro(&side, &TerminalSide::displaySubscribed);
        co_await subscribed;
    }

    // Stays null without --screenshots. It lives in this coroutine's frame, so the callback that
    // refers to it stays valid while the play is awaited.
    std::unique_ptr<ScreenRecorder> recorder;
    if (!options.screenshots.isEmpty())
        recorder = std::make_unique<ScreenRecorder>(options.screenshots);
    ContextPublisher publisher(*broker, sideOptions.posTerminalId);
    PlayOptions play;
    play.speed = options.speed;
    play.loops = options.loops;
    // Only displays that consume their queue: a queue nobody reads would only fill up.
    play.displays = [&side] { return side.subscribed(); };
    // Passes the step's context to the terminal side too, as was done above for the first one, so
    // that the side keeps up with what goes out to the queues.
    play.beforeStep = [&side](const Step& step) { side.setContext(step.context); };
    // Without a recorder the callback stays unset. With one, capture()'s result is returned to
    // play() and not discarded, so play() can act on it.
    if (recorder)
        play.afterStep = [&recorder](int index, const Step& step) {
            return recorder->capture(index, step.label);
        };
    // The qualified name is needed because the local variable play hides the function. The
    // callbacks refer to locals of this coroutine, so it must not return before the task has
    // finished.
    QCoro::Task<bool> run = simulator::play(scenario, publisher, std::move(play));
    const bool played = co_await run;
    if (recorder) {
        // Reached only once play() has returned, which an endless run (--loops 0, the default for
        // serve) does not do by coming to the end of its scenario.
        const QString sheet = recorder->writeContactSheet(scenario.name);
        say(QStringLiteral("screenshots: %1 (%2 states), contact sheet: %3")
                .arg(options.screenshots)
                .arg(recorder->count())
                .arg(sheet.isEmpty() ? QStringLiteral("not written") : sheet));
    }
    co_return played ? 0 : 1;
}

// Contains no co_await, so it runs to its end inside the call in main(), before any event loop has
// started. The arguments and the context file are checked before the broker is contacted in
// checkQueue().
QCoro::Task<int> publishOne(Options options) {
    if (options.terminal.isEmpty() || options.context.isEmpty())
        co_return fail(QStringLiteral("publish needs --terminal ID (the display's own) and --context FILE"));
    QString error;
    auto broker = brokerLink(options, &error);
    if (!broker)
        co_return fail(error);
    Json context;
    try {
        context = loadContext(options.context, options.pictures);
    } catch (const std::exception& failure) {
        co_return fail(QString::fromUtf8(failure.what()));
    }
    // The POS terminal has to come from somewhere: either the option or a "terminalId" in the
    // context itself.
    if (options.posTerminal.isEmpty() && !context.contains("terminalId"))
        co_return fail(QStringLiteral("--pos-terminal ID is needed: the context names no POS terminal"));
    if (!checkQueue(*broker, options.terminal, &error))
        co_return fail(error, 1);
    ContextPublisher publisher(*broker, options.posTerminal);
    try {
        const QString createdAt = publisher.publish({options.terminal}, context);
        say(QStringLiteral("published %1 to %2  created_at[%3]")
                .arg(options.context, displayQueue(options.terminal), createdAt));
    } catch (const std::exception& failure) {
        co_return fail(QString::fromUtf8(failure.what()), 1);
    }
    co_return 0;
}

// Unlike serve, this pairs nobody: the display must already be registered, and its queue must be
// there. At most it starts a server for the pictures.
QCoro::Task<int> playTo(Options options) {
    if (options.terminal.isEmpty() || options.positional.size() != 1)
        co_return fail(QStringLiteral("play needs --terminal ID (the display's own) and one SCENARIO file"));
    QString error;
    auto broker = brokerLink(options, &error);
    if (!broker)
        co_return fail(error);
    // Pictures: at the address given, or served here on 127.0.0.1 (a display on this machine).
    std::unique_ptr<TerminalSide> pictureServer;
    QString pictures = options.pictures;
    if (pictures.isEmpty()) {
        TerminalSide::Options sideOptions;
        // Only the port and the picture folder are set, since this instance is wanted for its
        // pictures and not for pairing a display.
        sideOptions.port = options.port;
        sideOptions.picturesDir = assetsDir() + QStringLiteral("/simulator/pictures");
        // Held outside this block because the contexts carry addresses on this server, so it has
        // to keep running for the whole play. It goes away when the coroutine returns.
        pictureServer = std::make_unique<TerminalSide>(*broker, sideOptions);
        if (!pictureServer->start(&error))
            co_return fail(error, 1);
        pictures = pictureServer->picturesBase();
        say(QStringLiteral("pictures on %1").arg(pictures));
    }
    Scenario scenario;
    try {
        scenario = loadScenario(scenarioPath(options.positional.first()), pictures);
    } catch (const std::exception& failure) {
        co_return fail(QString::fromUtf8(failure.what()));
    }
    // Looks at the first step's context only, and before the broker is contacted, so a missing
    // identifier is reported without any network traffic.
    if (options.posTerminal.isEmpty() && !scenario.steps.front().context.contains("terminalId"))
        co_return fail(QStringLiteral("--pos-terminal ID is needed: the scenario names no POS terminal "
                                      "(the \"terminal_id\" of the display's pairing)"));
    if (!checkQueue(*broker, options.terminal, &error))
        co_return fail(error, 1);
    say(QStringLiteral("playing %1 (%2 steps) to %3 on %4")
            .arg(scenario.name)
            .arg(scenario.steps.size())
            .arg(displayQueue(options.terminal), broker->address().text()));
    ContextPublisher publisher(*broker, options.posTerminal);
    PlayOptions play;
    play.speed = options.speed;
    play.loops = options.loops;
    // The identifier is copied into the function, which therefore does not depend on options.
    // Unlike in serve, the list is fixed: one named display, whether or not it is reading its
    // queue.
    play.displays = [display = options.terminal] { return QStringList{display}; };
    QCoro::Task<bool> run = simulator::play(scenario, publisher, std::move(play));
    const bool played = co_await run;
    co_return played ? 0 : 1;
}

// Works without a broker, a server or an event loop, so it is a plain function and main() returns
// its result directly.
int writeSteps(const Options& options) {
    if (options.positional.size() != 1 || options.out.isEmpty())
        return fail(QStringLiteral("steps needs one SCENARIO file and --out DIR"));
    try {
        const Scenario scenario = loadScenario(
            scenarioPath(options.positional.first()),
            options.pictures.isEmpty() ? QStringLiteral("http://127.0.0.1/pictures") : options.pictures);
        // Creates missing parent folders too. The result is not looked at, because a folder that
        // could not be made shows up as the first file that cannot be opened.
        QDir().mkpath(options.out);
        int number = 0;
        for (const Step& step : scenario.steps) {
            // A copy, since the steps are const and the identifier given on the command line
            // replaces the one in the scenario.
            Json context = step.context;
            if (!options.posTerminal.isEmpty())
                context["terminalId"] = options.posTerminal.toStdString();
            // Numbers start at 1 and are padded to at least two digits: 01.json, 12.json, and
            // 100.json for a hundredth step. Up to 99 steps, sorting by name gives the order of
            // play.
            QFile file(
                QDir(options.out).filePath(QStringLiteral("%1.json").arg(++number, 2, 10, QLatin1Char('0'))));
            // A file with the same number is replaced, but higher numbers left by an earlier,
            // longer scenario stay in the folder.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fail(QStringLiteral("cannot write %1").arg(file.fileName()), 1);
            file.write(QByteArray::fromStdString(context.dump(2)) + '\n');
            say(QStringLiteral("%1 %2").arg(file.fileName(), step.label));
        }
    } catch (const std::exception& failure) {
        return fail(QString::fromUtf8(failure.what()));
    }
    return 0;
}

// Yields the options, or the exit code when an argument was refused; fail() has been called by
// then, so main() only has to return the code.
std::variant<Options, int> parse(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The terminal side of a guest display on one machine: fake identity, terminals and payloads "
        "services, the display's queue, and a scenario of order contexts played live.\n"
        "Commands: serve (default), publish, play, steps, make-pictures.\n"
        "Broker credentials: --credentials-file (\"user:password\" or {\"user\":..,\"password\":..}) or "
        "GUEST_SCREEN_BROKER_USER / GUEST_SCREEN_BROKER_PASSWORD; for a broker on this machine the account "
        "of assets/simulator/local_setup.json.");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "serve, publish, play, steps or make-pictures.", "[command]");
    parser.addOption({"out",
                      "Folder for the display's settings file and pairing payload (serve), or for "
                      "the step contexts (steps).",
                      "dir"});
    parser.addOption({"scenario", "Scenario file or bundled scenario name (serve).", "file", "cafe_lunch"});
    parser.addOption({"port", "HTTP port on 127.0.0.1 (0: any free one).", "port", "0"});
    parser.addOption({"speed", "Delay scale: 2 plays twice as fast.", "x", "1"});
    // Has no default value here because the default depends on the command; isSet() below tells
    // whether the user gave one.
    parser.addOption({"loops", "How many times to play the scenario (0: forever).", "n"});
    parser.addOption({"broker", "amqp://HOST:PORT/VHOST (no password).", "url", "amqp://127.0.0.1:5672/%2f"});
    parser.addOption({"credentials-file", "Broker credentials.", "file"});
    parser.addOption(
        {"screenshots", "Grab the X screen after each step settles, and a contact sheet (serve).", "dir"});
    parser.addOption({"terminal", "The display's own terminal identifier (publish, play).", "id"});
    parser.addOption({"pos-terminal", "The POS terminal the display is paired with.", "id"});
    parser.addOption({"context", "Context file to publish.", "file"});
    parser.addOption({"pictures", "Address that \"{pictures}\" in contexts stands for.", "url"});
    parser.addOption({"code", "Pairing code the connect dialog accepts (serve; default: random).", "code"});
    // Does not return for --help or an unknown option: Qt prints its text and ends the process
    // itself.
    parser.process(app);

    Options options;
    options.positional = parser.positionalArguments();
    // The command word is removed only if it is known, which leaves the command's own arguments:
    // "play long_order" becomes play with one positional argument. An unknown word stays in the
    // list with the command still serve, and the last check below refuses it by name.
    if (!options.positional.isEmpty() && commands.contains(options.positional.first()))
        options.command = options.positional.takeFirst();
    options.out = parser.value("out");
    options.scenario = parser.value("scenario");
    bool ok = false;
    const uint port = parser.value("port").toUInt(&ok);
    // The range is checked before the cast, which would otherwise turn 70000 into port 4464.
    // Negative numbers and text already fail in toUInt().
    if (!ok || port > 65535)
        return fail(QStringLiteral("--port must be 0 to 65535"));
    options.port = static_cast<quint16>(port);
    options.speed = parser.value("speed").toDouble(&ok);
    // At the limits, 0.01 stretches a delay a hundredfold and 1000 cuts it to a thousandth. Zero
    // and negative numbers fall below the lower one.
    if (!ok || options.speed < 0.01 || options.speed > 1000)
        return fail(QStringLiteral("--speed must be a number from 0.01 to 1000"));
    // serve plays forever unless told; play plays once.
    options.loops = options.command == QLatin1String("play") ? 1 : 0;
    // An explicit --loops 0 makes play endless as well, and --loops 3 ends serve after three
    // rounds.
    if (parser.isSet("loops")) {
        options.loops = parser.value("loops").toInt(&ok);
        if (!ok || options.loops < 0)
            return fail(QStringLiteral("--loops must be 0 (forever) or more"));
    }
    options.broker = parser.value("broker");
    options.credentialsFile = parser.value("credentials-file");
    options.screenshots = parser.value("screenshots");
    options.terminal = parser.value("terminal");
    options.posTerminal = parser.value("pos-terminal");
    options.context = parser.value("context");
    options.pictures = parser.value("pictures");
    options.code = parser.value("code");
    // Only serve is checked here; the other commands check their required arguments in their own
    // functions or in main().
    if (options.command == QLatin1String("serve") && options.out.isEmpty())
        return fail(QStringLiteral("serve needs --out DIR (where the display's settings and pairing go)"));
    if (options.command == QLatin1String("serve") && !options.positional.isEmpty())
        return fail(QStringLiteral("unknown command %1").arg(options.positional.first()));
    return options;
}

// Screenshots and painting need the GUI part of Qt; everything else runs without a display.
bool needsGui(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--screenshots") == 0 || qstrcmp(argv[i], "make-pictures") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool gui = needsGui(argc, argv);
    // Qt reads this variable while the QGuiApplication is being constructed, so it must be set
    // before that. Painting then needs no X server; --screenshots keeps the real platform, since
    // it grabs the actual screen.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "make-pictures") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    // Either kind is held through the base class, whose destructor is virtual. Qt keeps a
    // reference to argc, which lives as long as main() does.
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const auto parsed = parse(*app);
    if (const auto* code = std::get_if<int>(&parsed))
        return *code;
    // Refers into parsed, which must therefore stay in scope until main() ends.
    const Options& options = std::get<Options>(parsed);

    if (options.command == QLatin1String("make-pictures")) {
        if (options.positional.size() != 1)
            return fail(QStringLiteral("make-pictures needs the folder to paint into"));
        return paintPictures(options.positional.first());
    }
    if (options.command == QLatin1String("steps"))
        return writeSteps(options);

    int exitCode = 0;
    bool finished = false;
    // A QCoro task starts at once, so the chosen command has already run up to its first real
    // wait, or to its end, when this statement is done. serve is what remains after the other
    // commands have been ruled out.
    QCoro::Task<int> task = options.command == QLatin1String("publish") ? publishOne(options)
                            : options.command == QLatin1String("play")  ? playTo(options)
                                                                        : serve(options);
    // For a task that is already complete the callback runs right here. exit() has no effect
    // before the loop is running, so exec() would then never return; finished records that case,
    // and exitCode carries the result past the loop.
    QCoro::connect(std::move(task), app.get(), [&](int code) {
        exitCode = code;
        finished = true;
        QCoreApplication::exit(code);
    });
    // A command that failed at once has finished before the loop would start.
    if (!finished)
        app->exec();
    return exitCode;
}
