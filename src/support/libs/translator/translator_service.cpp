/*
 * Loads the translation table and turns its bytes into rows of texts per language. Parsing goes
 * line by line: a header line sets the languages, and the lines after it are matched to them by
 * column until another header replaces them. A line that fails to decode is noted in the error
 * text while the rest is still read.
 */
#include "support/libs/translator/translator_service.h"

#include "support/tools/asset_bundle.h"

#include <QStringDecoder>
#include <stdexcept>

namespace {
// Any line starting with this word is taken as a header, so no key can begin with it.
const QString kHeaderStart = QStringLiteral("Ключ");

QString unescapeLineBreaks(QString text) {
    // The table writes a line break as a backslash and "n", since a real one would end the row.
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

class BadLine : public std::runtime_error {
public:
    BadLine()
        : std::runtime_error("line is not valid UTF-8") {}
};

QString decodeLine(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString does the decoding, so hasError() means something only after it.
    QString line = decoder(bytes);
    if (decoder.hasError())
        throw BadLine();
    return line;
}

// Overwrites an existing entry: when a header names a language twice, the later column wins.
void setValue(TranslateRow& row, const QString& language, QString text) {
    for (auto& [name, value] : row.values) {
        if (name == language) {
            value = std::move(text);
            return;
        }
    }
    row.values.emplace_back(language, std::move(text));
}
} // namespace

std::optional<QString> TranslateRow::value(const QString& language) const {
    for (const auto& [name, text] : values) {
        if (name == language)
            return text;
    }
    return std::nullopt;
}

QCoro::Task<ReadTranslateFileResult> TranslatorService::readTranslate() {
    const auto content = AssetBundle::load(assetKey);
    if (!content)
        throw TranslateFileMissing("translation table not found: " + assetKey.toStdString());
    co_return parse(*content);
}

ReadTranslateFileResult TranslatorService::parse(const QByteArray& content) {
    ReadTranslateFileResult result;
    // Split the bytes, not the text: a line with broken UTF-8 is reported alone and the rest is read.
    for (const QByteArray& bytes : content.split('\n')) {
        try {
            const QString line = decodeLine(bytes);
            if (line.startsWith(kHeaderStart)) {
                QStringList languages;
                const QStringList cells = line.split('\t');
                // Cell 0 is the key column. Trimming also takes the "\r" of a Windows line ending
                // off the last name.
                for (qsizetype i = 1; i < cells.size(); ++i)
                    languages.append(unescapeLineBreaks(cells[i].toLower().trimmed()));
                result.languages = languages;
                continue;
            }
            const QStringList cells = line.split('\t');
            QString key = cells.first();
            // Inner spaces go too, so "main title" is stored as "maintitle".
            key.remove('\t').remove(' ');
            key = key.trimmed();
            if (key.isEmpty())
                continue;
            TranslateRow row{key, {}};
            // Rows before the first header get a key but no texts.
            for (qsizetype i = 0; i < result.languages.size(); ++i) {
                // Text i sits in cell i + 1. A short line gives empty texts for the missing cells,
                // so value() still finds an entry.
                QString text = i + 1 < cells.size() ? unescapeLineBreaks(cells[i + 1]) : QString();
                if (text.endsWith('\r'))
                    text.chop(1);
                setValue(row, result.languages[i], std::move(text));
            }
            result.rows.push_back(std::move(row));
        } catch (const std::exception&) {
            if (!bytes.trimmed().isEmpty())
                result.errorText += "Неверный формат [" + QString::fromUtf8(bytes) + "]\n";
        }
    }
    return result;
}
