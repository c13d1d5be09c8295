#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// One key of the translation table with its text per language, in the order of the header that
// was in force for its line.
struct TranslateRow {
    QString key;
    std::vector<std::pair<QString, QString>> values; // language -> text

    // The text for a language, or nothing when the row has no entry for it.
    std::optional<QString> value(const QString& language) const;
    bool operator==(const TranslateRow&) const = default;
};

struct ReadTranslateFileResult {
    std::vector<TranslateRow> rows;
    QStringList languages; // from the last header line
    QString errorText; // one "Неверный формат [line]" entry per unreadable line; empty when none
};

class TranslateFileMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the tab-separated translation table packaged as "assets/translate.txt". It only reads and
// parses; which language is shown is the caller's business.
class TranslatorService {
public:
    static inline const QString assetKey = QStringLiteral("assets/translate.txt");

    // Throws TranslateFileMissing when the asset cannot be loaded; a bad line only adds to errorText.
    QCoro::Task<ReadTranslateFileResult> readTranslate();

    static ReadTranslateFileResult parse(const QByteArray& content);
};
