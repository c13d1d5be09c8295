/*
 * Runs one display process against a private X server, a fake backend and a real RabbitMQ queue,
 * and gives tests the means to drive and observe it. SetUp starts the X server and the fake, then
 * writes the settings from the fake's address and the generated password, so later steps rest on
 * earlier ones. Pairing follows: the fake holds the connect answer until the queue named in that
 * call exists. From there contexts go in through the broker and input through xdotool, while log
 * lines and screenshots are polled until a condition holds. TearDown stops the processes and
 * deletes the queue.
 */
#include "e2e/e2e_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <iostream>

using namespace e2e;

namespace {

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Every web address in the context becomes one on the fake: no traffic leaves the machine.
void pointPicturesAt(Json& json, const QString& base) {
    // For an array, items() gives the indexes as keys, so one loop serves both containers. The
    // value is a reference into the tree, which is how the assignment further down changes the
    // caller's context in place.
    if (json.is_object() || json.is_array()) {
        for (auto& [key, value] : json.items())
            pointPicturesAt(value, base);
    } else if (json.is_string()) {
        // The last path segment is kept: an address ending in a/b.png becomes the base plus
        // /pictures/b.png. This applies to every string starting with either scheme, whatever its
        // key, and servePictures answers the resulting paths.
        const QString text = QString::fromStdString(json.get<std::string>());
        if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
            json = (base + QStringLiteral("/pictures/") + text.section(QLatin1Char('/'), -1)).toStdString();
    }
}

QByteArray picturePng(const QColor& colour) {
    QImage image(960, 540, QImage::Format_RGB32);
    image.fill(colour);
    // The buffer writes into this array through a pointer, so the array is declared first and
    // outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// A skip or a failed ASSERT returns from here at once, and the test body then does not run. Tools
// and the broker belong to the machine, so their absence skips the test; the project's own
// programs must be built, so their absence fails it.
void GuestScreenE2E::SetUp() {
    for (const char* program : {"Xvfb", "xdotool", "amqp-declare-queue", "amqp-publish", "amqp-delete-queue"})
        if (!hasProgram(QString::fromLatin1(program)))
            GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
    if (!broker::answers())
        GTEST_SKIP() << "no RabbitMQ broker answers on 127.0.0.1:5672 (scripts/rabbitmq.sh start starts one)";
    for (const char* program : {"guest-screen", "guest-screen-fake-backend"})
        ASSERT_TRUE(QFile::exists(binaryDir + QLatin1Char('/') + program)) << program << " is not built";
    ASSERT_TRUE(temp_.isValid());

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    artifacts_.setPath(binaryDir + QStringLiteral("/e2e-screenshots/") + info->test_suite_name() +
                       QLatin1Char('.') + info->name());
    // The folder is named after suite and test, so clearing it drops the pictures and logs of this
    // test's previous run and leaves those of other tests alone.
    artifacts_.removeRecursively();
    ASSERT_TRUE(artifacts_.mkpath(QStringLiteral(".")));

    ASSERT_TRUE(startXvfb()) << "Xvfb did not start: " << xvfb_.lines().join('\n').toStdString();

    // The first 18 characters of a UUID are its first three groups with the two hyphens between
    // them: 8 + 1 + 4 + 1 + 4.
    password_ = uuid().left(18);
    const QString passwordFile = temp_.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(password_.toUtf8() + '\n');
    // Closing flushes the password to disk before the fake, a separate process, is given the file.
    file.close();
    ASSERT_TRUE(fake.start(binaryDir + QStringLiteral("/guest-screen-fake-backend"), passwordFile))
        << "the fake backend did not start";

    posTerminalId = uuid();
    fake.control(
        "PUT", "/_fake/rabbit-config",
        {{"user", "guest"}, {"password", "guest"}, {"vhost", "/"}, {"host", "127.0.0.1"}, {"port", "5672"}});
    // exampleContext uses both the fake's base address and posTerminalId, so the fake must be
    // running and the identifier set by now.
    fake.control("PUT", "/_fake/context", exampleContext("open_order"));
    // The queue is named after the display's own identifier, which it makes at its first start and
    // first shows in its connect call; it declares the queue passively, so the queue must exist
    // before the connect answer starts its broker link (openQueueOnConnect).
    fake.control(
        "POST", "/_fake/rules",
        {{"method", "PUT"}, {"path", "/connect$"}, {"pass_through", true}, {"hold", true}, {"times", 1}});
    servePictures();
    writeSettings();
}

// googletest calls this after a skip or a fatal failure in SetUp too, so each step has to cope
// with a display that did not start and a queue that was not made.
void GuestScreenE2E::TearDown() {
    // A display that crashed or quit on its way is a fault whatever the test looked at.
    if (displayStarted_)
        EXPECT_TRUE(guestScreen_.running()) << "the display ended by itself";
    // The running check has to come before this stop, which would otherwise make each display look
    // as if it had ended by itself. The log is read afterwards, so that lines written up to the
    // end are included.
    guestScreen_.stop();
    const QStringList lines = guestScreen_.lines();
    QFile log(artifacts_.filePath(QStringLiteral("guest-screen.log")));
    if (!lines.isEmpty() && log.open(QIODevice::WriteOnly))
        log.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Whatever the display fetched, it fetched from this machine.
    static const QRegularExpression address(QStringLiteral("https?://([^/:\\s\"'\\]]+)"));
    // The capture stops at a slash, colon, blank, quote or closing bracket, so a port after the
    // host is left out of the comparison. A mismatch is a non-fatal failure, and the clean-up
    // below still runs.
    for (const QString& line : lines)
        for (const auto& match : address.globalMatch(line))
            EXPECT_EQ(match.captured(1), QStringLiteral("127.0.0.1")) << line.toStdString();
    // Prints at most 40 lines: with 100 lines the tail starts at index 60, with 12 the qMax keeps
    // it at 0.
    if (HasFailure() && !lines.isEmpty())
        std::cerr << "The display's last log lines (all of them in " << log.fileName().toStdString() << "):\n"
                  << lines.mid(qMax(0, lines.size() - 40)).join(QLatin1Char('\n')).toStdString() << std::endl;
    fake.stop();
    xvfb_.stop();
    // The name is set in openQueueOnConnect, so it is still empty when a test ended before the
    // connect call.
    if (!queue.isEmpty())
        broker::deleteQueue(queue);
}

bool GuestScreenE2E::startXvfb() {
    // -displayfd: the server takes a free display number and writes it once it accepts clients,
    // so parallel tests never share a display.
    if (!xvfb_.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                     QProcessEnvironment::systemEnvironment()))
        return false;
    // The display number arrives among the server's other output, so a line counts when it
    // consists of digits alone.
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    waitFor([&] {
        for (const QString& line : xvfb_.lines())
            if (number.match(line.trimmed()).hasMatch()) {
                display_ = line.trimmed().toInt();
                return true;
            }
        // A server that has exited also ends the wait, without setting display_. The result is
        // therefore read from display_, which stays at -1 unless a number was found.
        return !xvfb_.running();
    });
    return display_ >= 0;
}

void GuestScreenE2E::writeSettings() {
    const QString base = fake.baseUrl();
    // Each service address in use points at the fake. The error-reporting one is built on a copy
    // of the base, with a user part put in after the scheme and a project path added at the end,
    // because base itself is const.
    Json settings = {
        {"terminals_url", base.toStdString()},
        {"payloads_url", base.toStdString()},
        {"auth_url", base.toStdString()},
        {"auth_realm", "master"},
        {"auth_client_id", "services-cli"},
        {"service_account_user", "guest-screen-app"},
        {"service_account_password", password_.toStdString()},
        {"error_reporting_dsn", QString(base).replace("://", "://e2epublickey@").append("/7").toStdString()},
        {"loki_url", base.toStdString()},
        {"loki_user", "e2e"},
        {"loki_password", "e2e-secret"},
        {"loki_tenant", "guest-screen"},
        {"figma_token", ""},
        {"dev_config_url", ""},
        {"dev_config_key", ""},
        {"dev_server_url", ""},
        {"settings_pin", settingsPin},
    };
    // This is the path that startDisplay hands over in GUEST_SCREEN_CONFIG. The file is closed
    // when the function returns, before a display can read it.
    QFile file(temp_.filePath(QStringLiteral("guest_screen_config.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settings.dump(2)));
}

void GuestScreenE2E::servePictures() {
    // The PNG travels inside a JSON rule, which cannot hold raw bytes, hence the base64 form. The
    // path pattern matches the addresses that pointPicturesAt writes.
    fake.control("POST", "/_fake/rules",
                 {{"method", "GET"},
                  {"path", "^/pictures/"},
                  {"status", 200},
                  {"content_type", "image/png"},
                  {"body_base64", picturePng(pictureColour).toBase64().toStdString()},
                  {"times", -1}});
}

// The terminal_id here is the same posTerminalId that exampleContext writes into its contexts. It
// differs from displayTerminalId, which the display makes for itself.
Json GuestScreenE2E::pairingPayload() const {
    return {{"connection", {{"terminal_id", posTerminalId.toStdString()}, {"component_name", "iiko-plugin"}}},
            {"terminal_info",
             {{"terminal", {{"id", "T-17"}, {"name", "Касса 1"}}},
              {"terminal_group", {{"id", "G-2"}, {"name", "Зал у окна"}}},
              {"restaurant",
               {{"name", "Тёплый очаг"}, {"company_name", "ООО Очаг"}, {"address", "ул. Ленина, 1"}}}}}};
}

Json GuestScreenE2E::exampleContext(const QString& name) const {
    QFile file(sourceDir + QStringLiteral("/assets/contexts/") + name + QStringLiteral(".json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // With exceptions switched off, malformed text gives a discarded value instead of a throw. The
    // is_object checks below catch it, and the test gets a recorded failure and an empty object.
    Json context = Json::parse(file.readAll().toStdString(), nullptr, false);
    EXPECT_TRUE(context.is_object()) << name.toStdString();
    if (!context.is_object())
        return Json::object();
    pointPicturesAt(context, fake.baseUrl());
    context["terminalId"] = posTerminalId.toStdString();
    return context;
}

void GuestScreenE2E::startDisplay() {
    startDisplay({QString::fromStdString(pairingPayload().dump())});
}

// Can be called again after stopDisplay: mkpath accepts folders that exist, and all paths lie in
// temp_, so the new process finds the earlier one's data.
void GuestScreenE2E::startDisplay(const QStringList& arguments) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* proxy :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(proxy));
    const QString runtime = temp_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG specification asks for a runtime folder that its owner alone can access, and Qt
    // warns about other permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    // A home folder of its own: what the display writes into the user's folders (the log file in
    // Documents) stays with the test.
    QDir().mkpath(temp_.filePath(QStringLiteral("home")));
    environment.insert("HOME", temp_.filePath(QStringLiteral("home")));
    // Either variable could lead the documents folder away from the test's home, and
    // documentsDir() expects it at home/Documents.
    for (const char* redirect : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        environment.remove(QString::fromLatin1(redirect));
    // The number is read at start, so useXDisplay has to be called before this to move the display
    // to another server.
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("GUEST_SCREEN_CONFIG", temp_.filePath(QStringLiteral("guest_screen_config.json")));
    environment.insert("GUEST_SCREEN_DATA_DIR", temp_.filePath(QStringLiteral("data")));
    environment.insert("GUEST_SCREEN_LOG_STDERR", "1");
    ASSERT_TRUE(guestScreen_.start(binaryDir + QStringLiteral("/guest-screen"), arguments, environment));
    // Set after a successful start, so TearDown does not report a process that could not be
    // launched as one that ended by itself.
    displayStarted_ = true;
}

void GuestScreenE2E::openQueueOnConnect() {
    static const QRegularExpression connectPath(
        QStringLiteral("^/api/v1/terminals/([^/]+)/components/guest-screen-app/connect$"));
    Json connects;
    ASSERT_TRUE(waitFor([&] {
        connects = fake.requestsTo("PUT", "/connect");
        // The wait also ends when the display exits. A timeout thus fails the first assertion, and
        // an early exit without a call fails the second.
        return !connects.empty() || !guestScreen_.running();
    })) << "the display made no connect call";
    ASSERT_FALSE(connects.empty()) << "the display ended";
    const auto match = connectPath.match(QString::fromStdString(connects[0]["path"].get<std::string>()));
    ASSERT_TRUE(match.hasMatch()) << connects[0]["path"];
    displayTerminalId = match.captured(1);
    queue = displayTerminalId + QStringLiteral("-guest-screen-app");
    ASSERT_TRUE(broker::declareQueue(queue));
    // One answer must have been held, matching the single-use rule from SetUp. A reply without the
    // field counts as 0 and fails.
    EXPECT_EQ(fake.control("POST", "/_fake/release").value("released", 0), 1);
}

// A fatal failure inside a helper returns from that helper alone, so tests check HasFatalFailure()
// after calling this.
void GuestScreenE2E::startPaired() {
    startDisplay();
    openQueueOnConnect();
    ASSERT_TRUE(waitForLog("sendSubscribe[ручной] контекст применен"))
        << "the subscribe answer was not applied";
}

void GuestScreenE2E::publishContext(const Json& context, const QString& terminalId) {
    // Messages are ordered by "created_at"; two in the same millisecond must still be apart.
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    // If the last message had .005 and the clock still reads .005, this one gets .006 and the next
    // .007. A clock that was set back is handled the same way.
    if (lastCreatedAt_.isValid() && createdAt <= lastCreatedAt_)
        createdAt = lastCreatedAt_.addMSecs(1);
    lastCreatedAt_ = createdAt;
    // The message goes to this display's queue whatever terminalId says, so a test can deliver one
    // addressed to a different display. The timestamp keeps its milliseconds, without which the
    // step above would be lost.
    const Json message = {
        {"method", "create_task"},
        {"data",
         {{"id", uuid().toStdString()},
          {"terminal_id", (terminalId.isEmpty() ? displayTerminalId : terminalId).toStdString()},
          {"component_key", "guest-screen-app"},
          {"relative_expiration", 60},
          {"method", "gs_update_context"},
          {"payload", context},
          {"created_at", createdAt.toString(Qt::ISODateWithMs).toStdString()}}}};
    ASSERT_TRUE(broker::publish(queue, QByteArray::fromStdString(message.dump())));
}

// The count covers lines already logged, not just new ones. To wait for a second occurrence pass
// 2, since 1 is met at once by the first.
bool GuestScreenE2E::waitForLog(const QString& text, int count) {
    // A display that has ended writes nothing more.
    waitFor([&] { return logCount(text) >= count || !guestScreen_.running(); });
    return logCount(text) >= count;
}

QImage GuestScreenE2E::screenshot(const QString& state) {
    const QImage image = screen::grab(display_);
    if (!image.isNull())
        image.save(artifacts_.filePath(state + QStringLiteral(".png")));
    return image;
}

// Running out of time is not reported as a failure: the last picture is saved and returned all the
// same, so callers check the condition again on the result. A failed grab is null and is not
// passed to the condition.
QImage GuestScreenE2E::screenshotWhen(const QString& state,
                                      const std::function<bool(const QImage&)>& condition) {
    QImage image;
    waitFor([&] {
        image = screen::grab(display_);
        return !image.isNull() && condition(image);
    });
    if (!image.isNull())
        image.save(artifacts_.filePath(state + QStringLiteral(".png")));
    return image;
}

QImage GuestScreenE2E::settledScreenshot(const QString& state) {
    // The order panel (counters, scrolling) must stand still; elsewhere a spinner may turn.
    QImage previous;
    return screenshotWhen(state, [&](const QImage& image) {
        // The first picture has nothing to be compared with, so at least two are taken. A share of
        // 0.0005 of the 907 x 1080 panel is about 490 pixels, and 0.002 of the whole screen about
        // 4150.
        const bool alike = !previous.isNull() &&
                           screen::changedShare(previous, image, orderPanel()) < 0.0005 &&
                           screen::changedShare(previous, image, wholeScreen()) < 0.002;
        // Replaced on each try, so the comparison is with the picture just before and not with the
        // first one.
        previous = image;
        return alike;
    });
}

void GuestScreenE2E::click(QPoint at, int times) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
    // The pointer move is waited for before the button is pressed, so the press lands at the
    // point. With times = 2 the presses come 120 ms apart, as a double tap.
    const ToolRun run = runTool(QStringLiteral("xdotool"),
                                {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                 "click", "--repeat", QString::number(times), "--delay", "120", "1"},
                                environment);
    ASSERT_TRUE(run.ok) << run.err.toStdString();
}

// The sign picks the button and the size the number of presses: 40 sends button 5 forty times, -3
// sends button 4 three times.
void GuestScreenE2E::scroll(QPoint at, int notches) {
    if (notches == 0)
        return;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
    // X reports wheel notches as presses of buttons 4 (up) and 5 (down).
    const ToolRun run =
        runTool(QStringLiteral("xdotool"),
                {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                 QString::number(std::abs(notches)), "--delay", "40", notches > 0 ? "5" : "4"},
                environment);
    ASSERT_TRUE(run.ok) << run.err.toStdString();
}

void GuestScreenE2E::type(const QString& text) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
    // The text is passed as a single argument, so blanks in it are typed too.
    const ToolRun run = runTool(QStringLiteral("xdotool"), {"type", "--delay", "80", text}, environment);
    ASSERT_TRUE(run.ok) << run.err.toStdString();
}

// Each name becomes an argument of its own and the keys are pressed in that order. Put exactly one
// blank between names, because split keeps empty parts.
void GuestScreenE2E::key(const QString& names) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
    const ToolRun run =
        runTool(QStringLiteral("xdotool"),
                QStringList{"key", "--delay", "80"} + names.split(QLatin1Char(' ')), environment);
    ASSERT_TRUE(run.ok) << run.err.toStdString();
}

void GuestScreenE2E::spoolLog(const QStringList& counted) {
    spool_ = std::make_unique<QFile>(artifacts_.filePath(QStringLiteral("guest-screen-full.log")));
    ASSERT_TRUE(spool_->open(QIODevice::WriteOnly | QIODevice::Truncate)) << spool_->fileName().toStdString();
    spooledCounts_.clear();
    // Texts are entered at 0 beforehand because the line handler goes through the existing
    // entries. A line holding two of the texts counts for both; one holding the same text twice
    // counts once.
    for (const QString& text : counted)
        spooledCounts_.insert(text, 0);
    static const QRegularExpression address(QStringLiteral("https?://([^/:\\s\"'\\]]+)"));
    // A few thousand lines stay for the waits and for the failure report; the file holds them all.
    guestScreen_.keepLastLines(2000, [this](const QString& line) {
        // The handler uses spool_ and spooledCounts_, which are declared after guestScreen_ and so
        // destroyed before it. TearDown stops the process while they still exist.
        spool_->write(line.toUtf8() + '\n');
        for (auto it = spooledCounts_.begin(); it != spooledCounts_.end(); ++it)
            if (line.contains(it.key()))
                ++it.value();
        // Checked here because TearDown sees just the lines still in memory.
        for (const auto& match : address.globalMatch(line))
            EXPECT_EQ(match.captured(1), QStringLiteral("127.0.0.1")) << line.toStdString();
    });
}

void GuestScreenE2E::stopDisplay() {
    guestScreen_.stop();
    // Clearing the flag tells TearDown that this end was intended; startDisplay sets it again.
    displayStarted_ = false;
}
