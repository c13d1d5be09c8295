#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

// The display's texts from the packaged translation table, for its one language.
class Translate {
public:
    QString language = QStringLiteral("ru");
    QHash<QString, QString> texts;

    // Reads "assets/translate.txt"; rows with a non-empty text for the language fill the table (a
    // later row replaces an earlier one). Throws TranslateFileMissing without the file.
    QCoro::Task<> init();
    std::optional<QString> getTranslate(const QString& key) const;
};
