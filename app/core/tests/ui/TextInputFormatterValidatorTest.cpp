/*
 * Drives real QLineEdits by keystrokes and inserts with a formatter installed, checking the text
 * left and, for capitals, the cursor.
 */
#include "core/format/DecimalInputFormatter.h"
#include "core/format/UpperCaseTextFormatter.h"
#include "core/ui/TextInputFormatterValidator.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(TextInputFormatterValidator, LineEditKeepsOnlyAcceptedDecimals)
{
    QLineEdit edit;
    TextInputFormatterValidator::install(&edit, DecimalInputFormatter(2));
    // The 5 would be a third decimal, so that key alone is refused and 12.34 stays.
    QTest::keyClicks(&edit, "12.345");
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));
    QTest::keyClicks(&edit, "x-");
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));

    edit.clear();
    QTest::keyClicks(&edit, ",5");
    EXPECT_EQ(edit.text(), QStringLiteral(",5"));

    edit.setText(QStringLiteral("7"));
    edit.end(false);
    // Refused as a whole: none of its digits join the 7, though 0.25 below does, giving 70.25.
    edit.insert(QStringLiteral("1 234"));
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
    edit.insert(QStringLiteral("0.25"));
    EXPECT_EQ(edit.text(), QStringLiteral("70.25"));
}

TEST(TextInputFormatterValidator, LineEditCapitalisesWhereTheCursorIs)
{
    QLineEdit edit;
    TextInputFormatterValidator::install(&edit, UpperCaseTextFormatter());
    QTest::keyClicks(&edit, "ab1");
    EXPECT_EQ(edit.text(), QStringLiteral("AB1"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    edit.setCursorPosition(1);
    // Typed between A and B, so the cursor must end at 2, after the X, not at the end, 4.
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), QStringLiteral("AXB1"));
    EXPECT_EQ(edit.cursorPosition(), 2);
}
