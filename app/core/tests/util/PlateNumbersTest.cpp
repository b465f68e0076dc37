#include "core/util/PlateNumbers.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(PlateNumbers, NormaliseMapsCyrillicLookAlikesAndDropsSeparators)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"св 1234 ах", "CB1234AX"},          // all Cyrillic, lower case
        {"CA-12.34 BX", "CA1234BX"},
        {"ca\u00A01234\tbx", "CA1234BX"},   // non-breaking space and tab
        {"АВЕКМНОРСТУХ", "ABEKMHOPCTYX"},   // every capital look-alike
        {"авекмнорстух", "ABEKMHOPCTYX"},   // every small look-alike
        {"жб 12/3", "ЖБ12/3"},              // other Cyrillic and punctuation stay, upper-cased
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizePlateNumber(u8(c.in)), u8(c.out)) << c.in;
}

TEST(PlateNumbers, KeyKeepsOnlyLatinLettersAndDigits)
{
    EXPECT_EQ(normalizePlateKey(u8("ca 1234 bх")), u8("CA1234BX")); // last letter Cyrillic
    EXPECT_EQ(normalizePlateKey(u8("  жСВ-12/34 ")), u8("CB1234"));
    EXPECT_EQ(normalizePlateKey(u8("   ")), std::nullopt);
    EXPECT_EQ(normalizePlateKey(u8("ж-/")), std::nullopt);
    EXPECT_EQ(normalizePlateKey(std::nullopt), std::nullopt);
}

TEST(PlateNumbers, ValidityFollowsTheWholePlatePattern)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"CA1234BX", true}, {"C123", true}, {"PB123456", true}, {"CAB123456XYT", true},
        {"CA12", false},      // too few digits
        {"1234AB", false},    // no leading letters
        {"CA1234BXAB", false}, // four trailing letters
        {"CA1234bx", false},  // case-sensitive
        {"CA1234DX", false},  // D is no plate letter
        {"CA1234BX\n", false}, // a trailing line break is not a plate character
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidPlateNumber(u8(c.text)), c.valid) << c.text;
}

TEST(PlateNumbers, EqualityAndSearchCompareNormalisedForms)
{
    EXPECT_TRUE(platesEqual(u8("СВ 1234 АХ"), u8("cb-1234-ax")));
    EXPECT_FALSE(platesEqual(u8("CB1234AX"), u8("CB1234AK")));
    EXPECT_TRUE(plateMatchesSearch(u8("CA 1234 BX"), u8("")));
    EXPECT_TRUE(plateMatchesSearch(u8("CA 1234 BX"), u8("12 34")));
    EXPECT_TRUE(plateMatchesSearch(u8("СА1234ВХ"), u8("a12"))); // Cyrillic plate, Latin search
    EXPECT_FALSE(plateMatchesSearch(u8("CA1234BX"), u8("99")));
}

TEST(PlateNumbers, ExtractFindsDistinctPlatesInFreeText)
{
    const struct {
        const char* text;
        QStringList plates;
    } cases[] = {
        {"Truck CA1234BX, then СВ 5678 ЕН, and again CA 1234 BX.", {"CA1234BX", "CB5678EH"}},
        // Lower-case Latin is not searched for, but the whole text is a plate.
        {"ca1234bx", {"CA1234BX"}},
        {"Plate: CA\u00A01234\u00A0BX, driver Ivan", {"CA1234BX"}},
        {"(PB-1234-AB)/(E 9999 KK)", {"PB1234AB", "E9999KK"}},
        // Glued to other letters or digits it is not a plate on its own.
        {"ABCA1234BX and CA1234BX9", {}},
        {"Order 12345 for the client", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractPlateNumbers(u8(c.text)), c.plates) << c.text;
}

TEST(PlateNumbers, FallbackTextIsSearchedOnlyWhenThePrimaryHasNoPlate)
{
    EXPECT_EQ(extractPlatesWithFallback(u8("no plate here"), u8("CB 5678 EH")), QStringList{"CB5678EH"});
    EXPECT_EQ(extractPlatesWithFallback(u8("CA1234BX"), u8("CB5678EH")), QStringList{"CA1234BX"});
    EXPECT_TRUE(extractPlatesWithFallback(u8("no plate"), u8("  ")).isEmpty());
    EXPECT_TRUE(extractPlatesWithFallback(u8("no plate"), std::nullopt).isEmpty());
}
