/*
 * Checks the two formatters that stand between what a user types and what a text field keeps. Each
 * receives the old and the new field value and returns the one to show, including selection and
 * composing range. The decimal formatter returns one of the two unchanged, and the upper case one
 * builds a new value.
 */
#include "core/format/DecimalInputFormatter.h"
#include "core/format/UpperCaseTextFormatter.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A field value as it stands after typing: the caret is collapsed at the end of the text.
TextFieldValue typed(const QString& text, TextRange composing = {})
{
    const int end = int(text.size());
    return TextFieldValue{text, TextRange{end, end}, composing};
}

} // namespace

TEST(DecimalInputFormatter, AcceptsOrRefusesEachEditAsAWhole)
{
    const struct {
        // No value means any number of decimals, as the last rows show.
        std::optional<int> decimals;
        bool negative;
        const char* oldText;
        const char* newText;
        bool accepted;
    } cases[] = {
        {2, false, "12.3", "12.34", true},
        {2, false, "12.34", "12.345", false}, // a third decimal
        {2, false, "12", "12,5", true},       // the comma stays a comma
        {2, false, "", "-", false},
        {2, false, "", ".5", true},
        {2, false, "12", "12.", true},
        {2, false, "12.34", "", true},        // clearing is always allowed
        {2, false, "", "1 234,5", false},     // pasted with a blank between thousands
        {2, true, "", "-", true},
        {2, true, "-", "--", false},
        {2, true, "1", "1-", false},
        {2, true, "-0.", "-0.5", true},
        {std::nullopt, false, "3.14", "3.141", true},
        {std::nullopt, false, "3.141", "3.1415926535", true},
        {std::nullopt, false, "1.2", "1.2.3", false},
        {std::nullopt, false, "1", "1\n", false},
        {std::nullopt, false, "1", "1٣", false}, // only ASCII digits
    };
    for (const auto& c : cases) {
        const DecimalInputFormatter formatter(c.decimals, c.negative);
        const TextFieldValue oldValue = typed(QString::fromUtf8(c.oldText));
        // The composing range sets the new value apart from the old one in more than its text, so
        // the comparison also shows that an accepted edit keeps it.
        const TextFieldValue newValue = typed(QString::fromUtf8(c.newText), TextRange{0, 1});
        EXPECT_EQ(formatter.format(oldValue, newValue), c.accepted ? newValue : oldValue)
            << c.oldText << " -> " << c.newText;
    }
}

TEST(UpperCaseTextFormatter, CapitalisesKeepsTheSelectionAndEndsComposition)
{
    const UpperCaseTextFormatter formatter;
    const TextFieldValue result = formatter.format(typed("a"),
        TextFieldValue{QStringLiteral("ab1"), TextRange{1, 3}, TextRange{0, 2}});
    // A range of -1 to -1 stands for no composition. The selection is carried over unchanged.
    EXPECT_EQ(result, (TextFieldValue{QStringLiteral("AB1"), TextRange{1, 3}, TextRange{-1, -1}}));
    // Capitals can lengthen the text: the single ß becomes SS, so nine characters turn into ten.
    EXPECT_EQ(formatter.format({}, typed(QString::fromUtf8("straße св"))).text, QString::fromUtf8("STRASSE СВ"));
}
