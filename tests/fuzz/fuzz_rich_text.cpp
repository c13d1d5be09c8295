// Feeds promotion and dish names to the rich-text markup reader (getNameTextItems, the spans of
// the active design, prepareDishName), for a line limit taken from the first byte.
#include "app/libs/zorvan_core/tools/tools_rich_text.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureGuiApplication();
    FuzzCommon::ensureBrandServices();
    if (size == 0)
        return 0;
    const int maxLines = data[0] % 5;
    const QString name = QString::fromUtf8(FuzzCommon::bytes(data + 1, size - 1));
    const QList<TextItem> items = getNameTextItems(name, maxLines);
    const TextStyle style = TextStyle::of(QStringLiteral("Roboto"), 24, 1.0, 1.2, 500, std::nullopt);
    (void)ToolsRichText::buildSpans(items, style, (data[0] & 0x80) != 0);
    (void)ToolsRichText::prepareDishName(name);
    return 0;
}
