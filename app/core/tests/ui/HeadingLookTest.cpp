// A heading keeps the label's own font, bold and a fifth larger in the unit that font is sized in:
// the theme's fonts are sized in pixels, the platform's default in points, and a pixel size is a
// whole number.

#include "core/ui/TextLabels.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct HeadingCase {
    const char* font;
    int pixelSize;       // the label's, -1 when sized in points
    qreal pointSize;     // the label's, when sized in points
    QFont::Weight weight;
    bool italic;
    int expectedPixelSize;
    qreal expectedPointSize;
};

TEST(HeadingLook, BoldAndAFifthLargerInTheUnitOfTheLabelsFont)
{
    const HeadingCase cases[] = {
        {"15 px", 15, 0, QFont::Normal, false, 18, -1},
        {"13 px, 15.6 rounded up", 13, 0, QFont::Normal, false, 16, -1},
        {"11 px, 13.2 rounded down", 11, 0, QFont::Normal, false, 13, -1},
        {"9 pt", -1, 9, QFont::Normal, false, -1, 10.8},
        {"semi-bold italic 14 px", 14, 0, QFont::DemiBold, true, 17, -1},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.font);
        QLabel label(QStringLiteral("Invoices"));
        QFont font = label.font();
        font.setFamily(QStringLiteral("Quorvane Heading Family"));
        if (c.pixelSize > 0)
            font.setPixelSize(c.pixelSize);
        else
            font.setPointSizeF(c.pointSize);
        font.setWeight(c.weight);
        font.setItalic(c.italic);
        label.setFont(font);

        setHeadingLook(&label);

        const QFont heading = label.font();
        EXPECT_EQ(heading.weight(), QFont::Bold);
        EXPECT_EQ(heading.pixelSize(), c.expectedPixelSize);
        if (c.expectedPointSize > 0) {
            EXPECT_DOUBLE_EQ(heading.pointSizeF(), c.expectedPointSize);
        }
        EXPECT_EQ(heading.italic(), c.italic);
        EXPECT_EQ(heading.family(), QStringLiteral("Quorvane Heading Family"));
    }
}

} // namespace
