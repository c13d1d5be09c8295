/*
 * Fills a key-to-text table with the rows of one language and answers lookups from it, with
 * nullopt for an unknown key.
 */
#include "app/libs/zorvan_core/translate/translate.h"

#include "support/libs/translator/translator_service.h"

QCoro::Task<> Translate::init() {
    TranslatorService reader;
    const ReadTranslateFileResult result = co_await reader.readTranslate();
    for (const TranslateRow& row : result.rows) {
        const auto text = row.value(language);
        // Skipping empty texts keeps an earlier row's text for the same key.
        if (text && !text->isEmpty())
            texts.insert(row.key, *text);
    }
}

std::optional<QString> Translate::getTranslate(const QString& key) const {
    const auto it = texts.constFind(key);
    if (it == texts.constEnd())
        return std::nullopt;
    return *it;
}
