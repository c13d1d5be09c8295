/*
 * Rebuilds a text field's content from the characters the user entered, kept in unmasked_ without
 * the mask's literals. Each edit is worked out by comparing the old and new field values, applied
 * to unmasked_, and the display text is then laid out again along the mask. Positions in the old
 * text are read as mask positions, so the old value has to be one this formatter produced.
 */
#include "support/libs/mask_text_input_formatter/mask_text_input_formatter.h"

#include <algorithm>
#include <cstdlib>

MaskTextInputFormatter::MaskTextInputFormatter(QString mask, Filter filter) {
    updateMask(std::move(mask), std::move(filter));
}

void MaskTextInputFormatter::updateMask(QString mask, Filter filter) {
    mask_ = std::move(mask);
    filter_ = std::move(filter);
    // Counts after filter_ is replaced, because isFilterKey looks the characters up there.
    maskLength_ =
        static_cast<int>(std::count_if(mask_.begin(), mask_.end(), [&](QChar c) { return isFilterKey(c); }));
    // Taken before clear, which empties unmasked_; format then receives the characters as one
    // insertion into an empty field.
    const QString entered = getUnmaskedText();
    clear();
    const auto result = format(MaskEditValue::collapsed(QString(), 0),
                               MaskEditValue::collapsed(entered, static_cast<int>(entered.size())));
    lastResult_ = result;
}

MaskEditValue MaskTextInputFormatter::formatEditUpdate(const MaskEditValue& oldValue,
                                                       const MaskEditValue& newValue) {
    // The same pair reported again is answered with the value already produced. Running format
    // again would compare it with characters that already include the edit.
    if (lastResult_ && lastNewValue_ && oldValue == *lastResult_ && newValue == *lastNewValue_)
        return oldValue;
    // An empty old text has no entered characters, so ones left from earlier input must not come
    // back.
    if (oldValue.text.isEmpty())
        unmasked_.clear();
    lastNewValue_ = newValue;
    lastResult_ = format(oldValue, newValue);
    return *lastResult_;
}

QString MaskTextInputFormatter::getUnmaskedText() const {
    QString text;
    for (QChar c : unmasked_)
        text.append(c);
    return text;
}

void MaskTextInputFormatter::clear() {
    resultText_.clear();
    unmasked_.clear();
    lastResult_.reset();
    lastNewValue_.reset();
}

bool MaskTextInputFormatter::matches(QChar key, QChar c) const {
    const auto it = filter_.find(key);
    return it != filter_.end() && it->second.match(QString(c)).hasMatch();
}

// Finds the edited range, updates unmasked_, then lays it out along the mask. Typing 9 into an
// empty field with the mask "+7 (###)" gives "+7 (9" with the cursor at 5.
MaskEditValue MaskTextInputFormatter::format(const MaskEditValue& oldValue, const MaskEditValue& newValue) {
    // Without a mask the text passes through unchanged, and all of it counts as entered.
    if (mask_.isEmpty()) {
        resultText_ = newValue.text;
        unmasked_.assign(newValue.text.begin(), newValue.text.end());
        return newValue;
    }

    const bool oldValid = oldValue.selectionStart >= 0 && oldValue.selectionEnd >= 0;
    const bool newValid = newValue.selectionStart >= 0 && newValue.selectionEnd >= 0;
    const int oldLength = static_cast<int>(oldValue.text.size());
    const int newLength = static_cast<int>(newValue.text.size());
    const int maskSize = static_cast<int>(mask_.size());

    // A new value without a selection is taken as replacing the whole old text.
    const int oldSelectionLength =
        !newValid ? oldLength : (oldValid ? std::abs(oldValue.selectionEnd - oldValue.selectionStart) : 0);
    // Positive is the number of inserted characters, negative the number removed beyond the
    // selection. Replacing two selected characters of a 7-character text by one gives 6 + 2 - 7 =
    // 1 inserted.
    const int lengthDifference = newLength + oldSelectionLength - oldLength;
    const int removedCount = lengthDifference < 0 ? -lengthDifference : 0;
    const int selectionStart =
        (oldValid && newValid) ? std::min(oldValue.selectionStart, oldValue.selectionEnd) : 0;
    // Backspace at cursor 6 removes one character to the left, so the edit covers positions 5 to
    // 6.
    const int editStart = std::max(0, selectionStart - removedCount);
    const int editEnd = std::min(editStart + oldSelectionLength + removedCount, maskSize);
    const QString inserted =
        lengthDifference > 0 ? newValue.text.mid(editStart, lengthDifference) : QString();

    // Which entered characters sit before the edit and which the edit replaces.
    int insertionIndex = 0;
    int replaceCount = 0;
    int consumed = 0;
    // Each mask position yields one displayed character, so counting filter keys up to editEnd
    // turns text positions into indexes of unmasked_. Stopping at its size keeps the erase range
    // below valid.
    for (int pos = 0; pos < editEnd && consumed < static_cast<int>(unmasked_.size()); ++pos) {
        if (!isFilterKey(mask_[pos]))
            continue;
        if (pos < editStart)
            ++insertionIndex;
        else
            ++replaceCount;
        ++consumed;
    }

    const bool wasEmpty = unmasked_.empty();
    unmasked_.erase(unmasked_.begin() + insertionIndex, unmasked_.begin() + insertionIndex + replaceCount);
    unmasked_.insert(unmasked_.begin() + insertionIndex, inserted.begin(), inserted.end());
    // From here the index counts the entered characters that belong before the cursor.
    insertionIndex += static_cast<int>(inserted.size());

    // A pasted text may repeat the mask's leading literals ("+7" of a phone mask): drop them.
    if (wasEmpty && unmasked_.size() > 1) {
        // With the mask "+7 ###", pasting "+7 912" into an empty field drops the plus, the 7 and
        // the space, leaving 912 and moving the index from 6 to 3. A single typed character is
        // kept even if it equals a literal.
        for (int pos = 0; pos < maskSize && !isFilterKey(mask_[pos]) && !unmasked_.empty(); ++pos) {
            if (unmasked_.front() != mask_[pos])
                break;
            unmasked_.erase(unmasked_.begin());
            --insertionIndex;
        }
        insertionIndex = std::max(insertionIndex, 0);
    }

    QString result;
    std::vector<QChar> kept;
    // Minus one means the cursor is not placed yet; the loop sets it behind the first accepted
    // character that reaches insertionIndex.
    int cursor = insertionIndex == 0 ? 0 : -1;
    int lastCharEnd = 0;
    size_t index = 0;
    for (int pos = 0; pos < maskSize && index < unmasked_.size(); ++pos) {
        const QChar m = mask_[pos];
        if (!isFilterKey(m)) {
            result.append(m);
            continue;
        }
        while (index < unmasked_.size() && !matches(m, unmasked_[index]))
            ++index; // a character the key refuses is dropped
        if (index >= unmasked_.size())
            break;
        result.append(unmasked_[index]);
        kept.push_back(unmasked_[index]);
        ++index;
        lastCharEnd = static_cast<int>(result.size());
        if (cursor < 0 && static_cast<int>(index) >= insertionIndex)
            cursor = lastCharEnd;
    }
    kept.insert(kept.end(), unmasked_.begin() + static_cast<std::ptrdiff_t>(index), unmasked_.end());
    result.truncate(lastCharEnd); // no literals after the last entered character
    if (cursor < 0 || cursor > lastCharEnd)
        cursor = lastCharEnd;

    // Characters are left over only when every filter key is filled, so this cut discards what the
    // mask has no room for.
    if (static_cast<int>(kept.size()) > maskLength_)
        kept.resize(maskLength_);
    unmasked_ = std::move(kept);
    resultText_ = result;
    return MaskEditValue::collapsed(resultText_, cursor);
}
