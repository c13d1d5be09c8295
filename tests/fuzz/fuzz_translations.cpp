// Feeds translation tables (the tab-separated "assets/translate.txt") to TranslatorService::parse
// and looks every row up in every language of the table.
#include "fuzz_common.h"
#include "support/libs/translator/translator_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureCoreApplication();
    const ReadTranslateFileResult result = TranslatorService::parse(FuzzCommon::bytes(data, size));
    for (const TranslateRow& row : result.rows)
        for (const QString& language : result.languages)
            (void)row.value(language);
    return 0;
}
