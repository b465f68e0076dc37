/*
 * Checks that plain data is escaped when it enters rich text, while text declared as HTML goes in
 * unchanged.
 */
#include "core/format/RichText.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(RichText, DataGoesInEscapedAndMarkupAsWritten)
{
    // One template serves several cases, since arg() gives a new text and leaves this one as it
    // was.
    const RichText bold = RichText::fromHtml(QStringLiteral("<b>%1</b>"));
    const struct Case {
        // In the chained case the percent sign of "50%2" is written as &#37;. Otherwise the second
        // arg() would find a place marker inside the first value and fill it with "z".
        const char* name;
        RichText text;
        const char* html;
    } cases[] = {
        {"tags", RichText::escaped(QStringLiteral("<b>x</b>")), "&lt;b&gt;x&lt;/b&gt;"},
        {"an entity stays literal", RichText::escaped(QStringLiteral("&amp;")), "&amp;amp;"},
        {"quotes", RichText::escaped(QStringLiteral("'a' \"b\"")), "&#39;a&#39; &quot;b&quot;"},
        {"line breaks", RichText::escaped(QStringLiteral("a\nb")), "a<br>b"},
        {"into markup", bold.arg(QStringLiteral("<img src=x>")), "<b>&lt;img src=x&gt;</b>"},
        {"markup into markup", bold.arg(RichText::fromHtml(QStringLiteral("<i>y</i>"))), "<b><i>y</i></b>"},
        // A value holding a place marker must not take the next value.
        {"chained", RichText::fromHtml(QStringLiteral("%1 / %2")).arg(QStringLiteral("50%2")).arg(QStringLiteral("z")),
         "50&#37;2 / z"},
        {"joined", bold.arg(QStringLiteral("a")) + RichText::escaped(QStringLiteral("<")), "<b>a</b>&lt;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.html().toStdString(), c.html) << c.name;
    // A text made without content counts as empty.
    EXPECT_TRUE(RichText().isEmpty());
}
