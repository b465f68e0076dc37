// Where the contact fields of a work-order party go for the width and text scale they get.

#include "fleet/logic/PartyContactLayout.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(PartyContactLayoutTest, WidthsAndLinesByWidthScaleAndPicker)
{
    struct Box {
        const char* key;
        double width;
        int line;
    };
    struct Case {
        double width;
        double scale;
        bool picker;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        // Wide with a picker: one line, the e-mail twice as wide.
        {1200, 1, true, {{"contact-selector", 232.8, 0}, {"contact-name", 232.8, 0}, {"contact-phone", 232.8, 0}, {"contact-email", 465.6, 0}}},
        // Medium: two lines of two.
        {800, 1, true, {{"contact-selector", 394, 0}, {"contact-name", 394, 0}, {"contact-phone", 275.8, 1}, {"contact-email", 512.2, 1}}},
        // No picker: the name alone, then phone and e-mail.
        {1200, 1, false, {{"contact-name", 1200, 0}, {"contact-phone", 415.8, 1}, {"contact-email", 772.2, 1}}},
        {800, 1, false, {{"contact-name", 800, 0}, {"contact-phone", 275.8, 1}, {"contact-email", 512.2, 1}}},
        // Narrow: one field a line.
        {559, 1, true, {{"contact-selector", 559, 0}, {"contact-name", 559, 1}, {"contact-phone", 559, 2}, {"contact-email", 559, 3}}},
        {400, 1, false, {{"contact-name", 400, 0}, {"contact-phone", 400, 1}, {"contact-email", 400, 2}}},
        // Exactly at the thresholds.
        {1100, 1, true, {{"contact-selector", 212.8, 0}, {"contact-name", 212.8, 0}, {"contact-phone", 212.8, 0}, {"contact-email", 425.6, 0}}},
        {560, 1, true, {{"contact-selector", 274, 0}, {"contact-name", 274, 0}, {"contact-phone", 191.8, 1}, {"contact-email", 356.2, 1}}},
        // A larger text moves the thresholds to 1375 and 700.
        {1374, 1.25, true, {{"contact-selector", 681, 0}, {"contact-name", 681, 0}, {"contact-phone", 476.7, 1}, {"contact-email", 885.3, 1}}},
        {1375, 1.25, true, {{"contact-selector", 267.8, 0}, {"contact-name", 267.8, 0}, {"contact-phone", 267.8, 0}, {"contact-email", 535.6, 0}}},
        {699, 1.25, true, {{"contact-selector", 699, 0}, {"contact-name", 699, 1}, {"contact-phone", 699, 2}, {"contact-email", 699, 3}}},
    };
    for (const Case& c : cases) {
        const QList<PartyContactFieldBox> boxes = partyContactFieldLayout(c.width, c.scale, c.picker);
        ASSERT_EQ(boxes.size(), qsizetype(c.boxes.size())) << c.width;
        double x = 0;
        int line = 0;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const std::string where = std::to_string(c.width) + " " + c.boxes[i].key;
            EXPECT_EQ(boxes[i].key, QString::fromLatin1(c.boxes[i].key)) << where;
            EXPECT_NEAR(boxes[i].width, c.boxes[i].width, 1e-9) << where;
            EXPECT_EQ(boxes[i].line, c.boxes[i].line) << where;
            if (boxes[i].line != line) {
                line = boxes[i].line;
                x = 0;
            }
            EXPECT_NEAR(boxes[i].x, x, 1e-9) << where;
            x += boxes[i].width + kPartyContactGap;
        }
    }
}

TEST(PartyContactLayoutTest, PickerShowsOnlyWhenLoadedWithSomethingToPick)
{
    EXPECT_TRUE(partyContactPickerShown(false, true, false));
    EXPECT_TRUE(partyContactPickerShown(false, false, true));
    EXPECT_FALSE(partyContactPickerShown(false, false, false));
    // Contacts of an earlier load do not show while the next one runs.
    EXPECT_FALSE(partyContactPickerShown(true, true, true));
}

} // namespace
} // namespace quorvane
