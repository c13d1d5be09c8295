/*
 * Runs single edits of a masked text field through the formatter and checks the text, the cursor
 * and the characters left without the mask. A row gives the field before the edit and the raw
 * field after it, as the user's input would leave it. The formatter remembers its text between
 * calls, so the earlier state is played in first. The last test covers that memory itself: a
 * repeated edit, a new mask and clear().
 */
#include "support/libs/mask_text_input_formatter/mask_text_input_formatter.h"

#include <gtest/gtest.h>

namespace {
// Makes # the one placeholder, taking a digit; other mask characters are literals.
MaskTextInputFormatter::Filter digits() {
    return {{QChar('#'), QRegularExpression(QStringLiteral("\\d"))}};
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MaskCase {
    const char* name;
    QString mask;
    MaskEditValue before;
    MaskEditValue typed;
    QString expectedText;
    int expectedCursor;
    QString expectedUnmasked;
};

// Defined ahead of the table, which copies the masks during start-up; initialisation in one source
// file follows the order of definition.
const QString pin = QStringLiteral("####");
const QString phone = QStringLiteral("+7 (###) ###");

// In replaceSelection, positions 1 to 3 of "1234" give way to a 5, leaving "154". With the phone
// mask, six of the seven digits of 9161234 fit, and the literals between them push the cursor to
// 12. A pasted "+7" is taken as the start of the mask, not as a digit, and the closing bracket
// waits until a digit follows it.
const MaskCase cases[] = {
    {"pasteDropsForeignAndExtra", pin, MaskEditValue::collapsed("", 0),
     MaskEditValue::collapsed("12a3456", 7), "1234", 4, "1234"},
    {"backspaceAtEnd", pin, MaskEditValue::collapsed("1234", 4), MaskEditValue::collapsed("123", 3), "123", 3,
     "123"},
    {"letterRefused", pin, MaskEditValue::collapsed("12", 2), MaskEditValue::collapsed("12x", 3), "12", 2,
     "12"},
    {"insertInMiddle", pin, MaskEditValue::collapsed("123", 1), MaskEditValue::collapsed("1923", 2), "1923",
     2, "1923"},
    {"replaceSelection", pin, {"1234", 1, 3}, MaskEditValue::collapsed("154", 2), "154", 2, "154"},
    {"literalsInserted", phone, MaskEditValue::collapsed("", 0), MaskEditValue::collapsed("9161234", 7),
     "+7 (916) 123", 12, "916123"},
    {"pastedPrefixDropped", phone, MaskEditValue::collapsed("", 0), MaskEditValue::collapsed("+7916", 5),
     "+7 (916", 7, "916"},
    {"noTrailingLiterals", phone, MaskEditValue::collapsed("", 0), MaskEditValue::collapsed("916", 3),
     "+7 (916", 7, "916"},
};
} // namespace

class MaskTextInputFormatterTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTextInputFormatterTest, FormatsEdit) {
    const MaskCase& c = GetParam();
    // A new formatter for each row starts empty, so rows with an empty field have nothing to play
    // in.
    MaskTextInputFormatter formatter(c.mask, digits());
    // Start from the state the field was in before the edit.
    if (!c.before.text.isEmpty())
        formatter.formatEditUpdate(
            MaskEditValue::collapsed("", 0),
            MaskEditValue::collapsed(c.before.text, static_cast<int>(c.before.text.size())));
    // The cursor or selection before the edit comes in here with c.before; the call above always
    // put the cursor at the end.
    const MaskEditValue result = formatter.formatEditUpdate(c.before, c.typed);
    EXPECT_EQ(result.text, c.expectedText);
    EXPECT_EQ(result.selectionStart, c.expectedCursor);
    EXPECT_EQ(result.selectionEnd, c.expectedCursor);
    EXPECT_EQ(formatter.getUnmaskedText(), c.expectedUnmasked);
}

INSTANTIATE_TEST_SUITE_P(Edits, MaskTextInputFormatterTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskTextInputFormatterState, RepeatedEditAndMaskChange) {
    MaskTextInputFormatter formatter(pin, digits());
    const auto typed = MaskEditValue::collapsed("12", 2);
    const auto first = formatter.formatEditUpdate(MaskEditValue::collapsed("", 0), typed);
    // The field echoes the same edit back: the formatter hands back the old value untouched.
    EXPECT_EQ(formatter.formatEditUpdate(first, typed), first);

    // The digits already held are laid out under the new mask without another edit: 12 becomes
    // "1-2". This also shows that the repeated edit above did not disturb them.
    formatter.updateMask(QStringLiteral("#-#"), digits());
    EXPECT_EQ(formatter.resultText(), "1-2");
    formatter.clear();
    EXPECT_EQ(formatter.getUnmaskedText(), "");
}
