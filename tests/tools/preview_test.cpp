/*
 * Runs the preview program as a separate process and judges it from outside, by its exit code, its
 * output streams and the PNG files it writes. preview() starts the program and collects the
 * results, and example() supplies a context file that needs no outside network. Valid runs must
 * exit with 0 and give JSON or an image of the requested size; bad arguments and contexts must
 * exit with 2.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// The two streams are kept apart because tests parse stdout as JSON and look for messages in
// stderr.
struct PreviewRun {
    int exitCode;
    QString out;
    QString err;
};

PreviewRun preview(const QStringList& arguments) {
    QProcess process;
    // The path is joined at compile time from a macro that the build has to define as a string
    // literal.
    process.setProgram(QStringLiteral(GUEST_SCREEN_BINARY_DIR "/guest-screen-preview"));
    process.setArguments(arguments);
    // The child inherits the whole environment and only the platform plugin is replaced; offscreen
    // lets Qt render without a display.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A copy of an example context whose pictures point at a loopback port nobody listens on: the
// preview loads pictures, and tests never leave the machine.
QString example(const char* name) {
    // Static, so the copies outlive this call: the returned path has to stay valid until the child
    // process has read it.
    static QTemporaryDir copies;
    QFile source(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts/") + name);
    // An unreadable source gives back its own path, so the run fails on it and the caller's exit
    // code check shows the problem.
    if (!source.open(QIODevice::ReadOnly))
        return source.fileName();
    const QString text =
        QString::fromUtf8(source.readAll())
            .replace(QStringLiteral("https://cdn.teplyochag.ru"), QStringLiteral("http://127.0.0.1:9"));
    const QString path = copies.filePath(QString::fromLatin1(name));
    QFile copy(path);
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(text.toUtf8());
    return path;
}
} // namespace

TEST(PreviewTest, PrintContextWritesTheEncodedRecord) {
    const PreviewRun run = preview({"--context", example("open_order.json"), "--print-context"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // ordered_json keeps keys in the order of the text, which the checks of the first and last key
    // depend on; the plain json type would sort them.
    const auto json = nlohmann::ordered_json::parse(run.out.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front(), "terminalId");
    EXPECT_EQ(keys.back(), "order");
    EXPECT_TRUE(json["order"]["discountAmount"].is_string());
}

TEST(PreviewTest, ContextThatDoesNotDecodeExitsWithTwo) {
    QTemporaryDir dir;
    // The rows fail at different stages: two are well-formed objects with one bad field, whose
    // name the message must contain, one is valid JSON but not an object, and the last is cut off.
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {R"({"roundingRule": "down"})", "roundingRule"},
        {R"({"order": {"discountAmount": "15,50"}})", "discountAmount"},
        {"[]", "JSON object"},
        {"{", "does not decode"},
    };
    for (const auto& item : cases) {
        const QString path = dir.filePath("context.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(item.content);
        // Closed before the run, so the content is flushed to disk when the child opens the file.
        file.close();
        const PreviewRun run = preview({"--context", path, "--print-context"});
        EXPECT_EQ(run.exitCode, 2) << item.content;
        EXPECT_TRUE(run.err.contains(item.message)) << run.err.toStdString();
    }
    EXPECT_EQ(preview({"--context", dir.filePath("absent.json"), "--print-context"}).exitCode, 2);
    EXPECT_EQ(preview({"--size", "big"}).exitCode, 2);
}

TEST(PreviewTest, ScreenshotRendersHeadlessAtTheRequestedSize) {
    QTemporaryDir dir;
    for (const auto& [size, width, height] :
         {std::tuple{"1920x1080", 1920, 1080}, {"1080x1080", 1080, 1080}}) {
        const QString png = dir.filePath(QStringLiteral("home-%1.png").arg(size));
        const PreviewRun run =
            preview({"--context", example("open_order.json"), "--size", size, "--screenshot", png});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // A missing or unreadable PNG loads as a null image of size 0x0, so the size check catches
        // that as well.
        const QImage image(png);
        EXPECT_EQ(image.size(), QSize(width, height));
    }
}

TEST(PreviewTest, PresetAndThemeAreForcedOverTheBrandDesign) {
    // A null theme marks a row that passes no --theme, and color_theme is then left unchecked.
    const struct {
        QStringList arguments;
        const char* preset;
        const char* theme;
    } cases[] = {
        {{"--preset", "classic"}, "classic", nullptr},
        {{"--preset", "modern", "--theme", "dark"}, "modern", "dark"},
        {{"--preset", "basic", "--theme", "light"}, "basic", "light"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.arguments.join(' ').toStdString());
        const PreviewRun run = preview(item.arguments + QStringList{"--print-design"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto json = nlohmann::ordered_json::parse(run.out.toStdString());
        // An absent key reads as an empty text and so shows up as a mismatch, not as an exception.
        EXPECT_EQ(json.value("preset", ""), item.preset);
        if (item.theme) {
            EXPECT_EQ(json.value("color_theme", ""), item.theme);
        }
    }
}

TEST(PreviewTest, UnknownPresetOrThemeExitsWithTwo) {
    // Names must match exactly: "Classic" with a capital is refused, and an empty theme is an
    // error, not a request for the default.
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--preset", "fancy"}, "--preset must be basic, classic or modern"},
        {{"--preset", "Classic"}, "--preset must be basic, classic or modern"},
        {{"--theme", "blue"}, "--theme must be light or dark"},
        {{"--theme", ""}, "--theme must be light or dark"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.arguments.join(' ').toStdString());
        const PreviewRun run = preview(item.arguments + QStringList{"--print-design"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(item.message)) << run.err.toStdString();
        // Nothing may be printed before the arguments are checked, so a caller that reads stdout
        // as JSON gets no partial design.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST(PreviewTest, ScreenshotsDifferByPresetAndTheme) {
    QTemporaryDir dir;
    QList<QImage> images;
    for (const QStringList& design :
         {QStringList{"--preset", "basic", "--theme", "light"},
          QStringList{"--preset", "basic", "--theme", "dark"}, QStringList{"--preset", "classic"},
          QStringList{"--preset", "modern"}}) {
        // The name is built from the arguments, for example "--preset-classic.png", so no design
        // overwrites the picture of another.
        const QString png = dir.filePath(design.join('-') + ".png");
        const PreviewRun run = preview(
            QStringList{"--context", example("open_order.json"), "--size", "1080x1080", "--screenshot", png} +
            design);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        images << QImage(png);
        // Equal sizes matter for the comparison below: QImage treats images of different sizes as
        // unequal, which would let it pass without any difference in painting.
        ASSERT_EQ(images.back().size(), QSize(1080, 1080));
    }
    // Each design paints the same context in its own way.
    for (int i = 0; i < images.size(); ++i)
        for (int j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << i << " vs " << j;
}
