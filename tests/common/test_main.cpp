#include "support/app/guest_application.h"

#include <gtest/gtest.h>

// Widget tests need an application object; the display's own one, so that its error hooks are
// under test too. The offscreen platform renders without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
