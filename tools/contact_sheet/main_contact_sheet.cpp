// guest-screen-contact-sheet OUT.png [--columns N] [--width PX] [--title TEXT] IN.png...
//
// Lays pictures out as labelled thumbnails on one sheet, in the order given, so that a set of
// screens can be looked over at a glance. Each label is the picture's file name without ".png".
#include "common/contact_sheet.h"
#include "common/tool_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Lays pictures out as labelled thumbnails on one PNG.");
    parser.addHelpOption();
    parser.addOption({"columns", "Thumbnails per row.", "n", "3"});
    parser.addOption({"width", "Width of each thumbnail in pixels.", "px", "640"});
    parser.addOption({"title", "A title over the sheet.", "text"});
    parser.addPositionalArgument("out", "The sheet to write (PNG).");
    parser.addPositionalArgument("pictures", "The pictures to lay out.", "IN.png...");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() < 2)
        return tool_options::fail(
            "Usage: guest-screen-contact-sheet OUT.png [--columns N] [--width PX] IN.png...");
    bool okColumns = false, okWidth = false;
    const int columns = parser.value("columns").toInt(&okColumns);
    const int thumbWidth = parser.value("width").toInt(&okWidth);
    if (!okColumns || columns < 1 || columns > 20 || !okWidth || thumbWidth < 50 || thumbWidth > 4000)
        return tool_options::fail("--columns must be 1 to 20 and --width 50 to 4000");

    std::vector<contact_sheet::Thumbnail> thumbnails;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QImage image(args[i]);
        if (image.isNull())
            return tool_options::fail("Cannot read picture " + args[i]);
        thumbnails.push_back({QFileInfo(args[i]).completeBaseName(),
                              image.scaledToWidth(thumbWidth, Qt::SmoothTransformation)});
    }
    const QImage sheet = contact_sheet::compose(parser.value("title"), thumbnails, columns);
    if (sheet.isNull() || !sheet.save(args[0], "PNG"))
        return tool_options::fail("Cannot write " + args[0]);
    return 0;
}
