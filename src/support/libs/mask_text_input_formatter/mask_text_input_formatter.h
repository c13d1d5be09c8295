#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// A text with its selection; -1 marks "no selection".
struct MaskEditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    static MaskEditValue collapsed(const QString& text, int cursor) { return {text, cursor, cursor}; }
    bool operator==(const MaskEditValue&) const = default;
};

// Keeps a text field in the shape of a mask: filter keys ("#") take one entered character that
// matches their pattern, other mask characters are literals inserted by the formatter.
class MaskTextInputFormatter {
public:
    using Filter = std::map<QChar, QRegularExpression>;

    MaskTextInputFormatter(QString mask, Filter filter);

    // Re-applies the entered characters to a new mask and filter.
    void updateMask(QString mask, Filter filter);
    MaskEditValue formatEditUpdate(const MaskEditValue& oldValue, const MaskEditValue& newValue);
    QString getUnmaskedText() const;
    QString resultText() const { return resultText_; }
    void clear();

private:
    MaskEditValue format(const MaskEditValue& oldValue, const MaskEditValue& newValue);
    bool isFilterKey(QChar c) const { return filter_.count(c) > 0; }
    bool matches(QChar key, QChar c) const;

    QString mask_;
    Filter filter_;
    int maskLength_ = 0;
    QString resultText_;
    std::vector<QChar> unmasked_;
    std::optional<MaskEditValue> lastResult_;
    std::optional<MaskEditValue> lastNewValue_;
};
