#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <gtest/gtest.h>

// "--grab-screen FILE": saves the root window of $DISPLAY (all its screens) to FILE and exits (the tests run
// the program this way to take screenshots). Otherwise runs the tests; they need only a core application,
// since they watch the display from outside.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--grab-screen") == 0) {
        QGuiApplication app(argc, argv);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 2;
        // Every screen of the server, as one picture of its root window.
        const QRect all = screen->virtualGeometry();
        return screen->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                       .save(QString::fromLocal8Bit(argv[2]))
                   ? 0
                   : 1;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
