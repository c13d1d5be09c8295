// Feeds installation settings files to ConfigProduct, which reads them from disk at start.
#include "configs/config_product.h"
#include "fuzz_common.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureCoreApplication();
    const QString path = QDir(FuzzCommon::scratchDir()).filePath(QStringLiteral("guest_screen_config.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(FuzzCommon::bytes(data, size));
    }
    // Never throws: every problem leaves a default and a line in problems().
    const ConfigProduct config(path);
    (void)config.problems().join(QLatin1Char('\n'));
    return 0;
}
