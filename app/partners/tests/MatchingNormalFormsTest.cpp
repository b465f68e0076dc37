/*
 * Pins the exact results of the functions that bring company names, tax identifiers, e-mails and
 * plate texts to forms that can be compared. The tables hold plain C strings, which u8 and optText
 * turn into the QString and optional arguments, so a row can tell an absent text from an empty
 * one. Company names are checked both by their keys and through sameCompanyName, so a change to
 * the letter table or the legal forms shows up in two tests. Plate texts go from parsing one plate
 * to splitting a combined text and then to sharing its halves between truck and trailer. The tests
 * share no state.
 */
#include "partners/api/MatchingNormalForms.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {
// The parenthesis matters: u8("x") calls this function and gives a QString, while u8"x" is a C++
// literal prefix.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}
// A null pointer becomes an absent value, but "" becomes a present, empty one.
std::optional<QString> optText(const char* s)
{
    return s ? std::optional<QString>(u8(s)) : std::nullopt;
}
} // namespace

TEST(MatchingNormalForms, MatchNameKeepsLettersAndDigitsOfAnyScript)
{
    // Runs of blanks and punctuation shrink to one blank and the ends are trimmed. The legal form
    // stays: this function only tidies, unlike companyNameKey.
    EXPECT_EQ(normalizeMatchName(u8("  Иван  Петров-Иванов, ЕООД ")), u8("иван петров иванов еоод"));
    EXPECT_EQ(normalizeMatchName(u8("O'Brien\t&  Sons №2")), u8("o brien sons 2"));
    EXPECT_EQ(normalizeMatchName(u8("--- ...")), QString());
}

TEST(MatchingNormalForms, CompanyNameKeys)
{
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Ника ЕООД", "nika"},
        {"Nika Ltd", "nika"},
        {"Транс ЕООД", "tpanc"},     // look-alike table: р→p, с→c
        {"Trans Ltd", "trans"},
        {"Нова ЕАД", "nobaead"},     // ЕАД is not a removed form
        {"Нова АД", "noba"},
        {"Нова", "noba"},
        {"Food Service", "fltdservice"}, // "ood" is replaced inside words too
        {"Щит-Юг ООД", "shtityug"},
        {"Съдружие Ь", "cadpuzhie"},  // ь disappears, leaving only the trailing blank
        {"Café Ёлка Inc", "caf lka"}, // uncovered letters become blanks; the form goes only once
        {"---", ""},
    };
    // A key has no blanks at all, so they are taken out of the expected text too: "caf lka" in the
    // table is compared as "caflka". normalizeCompanyName keeps the blank.
    for (const auto& c : cases)
        EXPECT_EQ(companyNameKey(u8(c.name)), u8(c.key).remove(u' ')) << c.name;
    EXPECT_EQ(normalizeCompanyName(u8("Café Ёлка Inc")), u8("caf lka"));
    // One form goes per call, from the end: "sa" is removed and the "ltd" before it stays.
    EXPECT_EQ(stripLegalFormSuffixes(u8("nika ltd sa")), u8("nika ltd"));
    // A name that is nothing but a legal form is kept, or it would become empty.
    EXPECT_EQ(stripLegalFormSuffixes(u8("ad")), u8("ad"));
}

TEST(MatchingNormalForms, SameCompanyNameNeedsTwoNonBlankNames)
{
    EXPECT_TRUE(sameCompanyName(u8("Ника ЕООД"), u8("NIKA  ltd")));
    // The price of mapping Cyrillic letters by look: the keys are "tpanc" and "trans".
    EXPECT_FALSE(sameCompanyName(u8("Транс ЕООД"), u8("Trans Ltd")));
    EXPECT_TRUE(sameCompanyName(u8("Food"), u8("food")));
    EXPECT_TRUE(sameCompanyName(u8("---"), u8("..."))); // both keys empty, neither name blank
    // Equal texts, yet no match: a blank name says nothing about which company it is.
    EXPECT_FALSE(sameCompanyName(u8("  "), u8("  ")));
    EXPECT_FALSE(sameCompanyName(u8(""), u8("Nika")));
}

TEST(MatchingNormalForms, TaxIdentifiers)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  bg 123.456.789 ", "123456789"},
        {"BG1234567890", "BG1234567890"},       // 10 digits: not a Bulgarian VAT number
        {"BG 1234-56789–0123", "1234567890123"}, // 13 digits, en dash
        {"de 123 456 789", "DE123456789"},
        {"123\u2011456\u2012789", "123456789"},
        {" - \u2014 . ", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeTaxIdentifier(optText(c.in)), optText(c.out)) << (c.in ? c.in : "(none)");

    EXPECT_EQ(eikFromBulgarianVat(u8(" bg123456789 ")), u8("123456789"));
    // Stricter than normalizeTaxIdentifier: blanks around the number are trimmed, but one inside
    // it is refused.
    EXPECT_EQ(eikFromBulgarianVat(u8("BG 123456789")), std::nullopt);
    EXPECT_EQ(eikFromBulgarianVat(u8("BG12345678")), std::nullopt);
    EXPECT_TRUE(isEikShaped(u8("123456789")));
    EXPECT_TRUE(isEikShaped(u8("1234567890123")));
    EXPECT_FALSE(isEikShaped(u8("1234567890")));
    EXPECT_FALSE(isEikShaped(u8("BG123456789")));
    EXPECT_FALSE(isEikShaped(std::nullopt));
}

TEST(MatchingNormalForms, PlaceholderAndRealEmails)
{
    // 18 is the length of "@placeholder.local" with its @.
    EXPECT_EQ(placeholderEmailSuffix.size(), 18);
    EXPECT_TRUE(isPlaceholderEmail(u8("  C-42@Placeholder.LOCAL ")));
    EXPECT_FALSE(isRealEmail(u8("c-42@placeholder.local")));
    EXPECT_TRUE(isRealEmail(u8(" office@nika.bg ")));
    // A blank text is neither a placeholder nor real, so the two functions are not each other's
    // negation.
    EXPECT_FALSE(isPlaceholderEmail(u8("")));
    EXPECT_FALSE(isRealEmail(u8("   ")));
}

TEST(MatchingNormalForms, PlateParts)
{
    const auto parts = parsePlateParts(u8("СА 1234 АВ")); // Cyrillic look-alikes
    ASSERT_TRUE(parts);
    // The last field joins the letters around the digits: CA and AB give CAAB. Without a suffix it
    // is the first group alone.
    EXPECT_EQ(*parts, (PlateParts{u8("CA1234AB"), u8("CA"), u8("1234"), u8("AB"), u8("CAAB")}));
    const auto noSuffix = parsePlateParts(u8("pb-12345"));
    ASSERT_TRUE(noSuffix);
    EXPECT_EQ(noSuffix->suffix, QString());
    EXPECT_EQ(noSuffix->letters, u8("PB"));
    // In turn: no leading letters, two digits, digits after the suffix, letters without a Latin
    // look-alike, a stray sign, and nothing.
    for (const char* bad : {"1234 AB", "CA12", "CA12AB34", "ЖБ1234АВ", "CA 1234 AB!", ""})
        EXPECT_EQ(parsePlateParts(u8(bad)), std::nullopt) << bad;
}

TEST(MatchingNormalForms, LooksLikePlateNumber)
{
    // AB12, ABCDE1 and A12345 each miss just one condition: length, digits and letters in that
    // order. This check is looser than parsePlateParts: ЖБ passes here and fails there.
    const struct {
        const char* text;
        bool plate;
    } cases[] = {
        {"CA1234AB", true},
        {"св 12-34", true},  // Cyrillic small letters count
        {"ЖБ 12 Я", true},
        {"AB12", false},     // four characters
        {"X", false},
        {"ABCDE1", false},   // one digit
        {"A12345", false},   // one letter
        {"ÄÖ 12 Ü3", false}, // letters outside the ranges do not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikePlateNumber(u8(c.text)), c.plate) << c.text;
}

TEST(MatchingNormalForms, SplitCombinedPlateText)
{
    using Pair = std::pair<QString, QString>;
    const struct {
        const char* text;
        std::optional<Pair> split;
    } cases[] = {
        {"CA1234AB / CB5678EH", Pair{u8("CA1234AB"), u8("CB5678EH")}},
        {"CA1234AB/CB5678EH/CA0000XX", Pair{u8("CA1234AB"), u8("CB5678EH")}},
        {" CA1234AB \\ | CB 5678 EH ", Pair{u8("CA1234AB"), u8("CB 5678 EH")}},
        {"tractor | CA1234AB | CB5678EH", Pair{u8("CA1234AB"), u8("CB5678EH")}},
        {"CA1234AB | X", std::nullopt},
        {"CA1234AB CB5678EH", std::nullopt}, // no separator
        {"   ", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCombinedPlateText(optText(c.text)), c.split) << (c.text ? c.text : "(none)");
}

TEST(MatchingNormalForms, SplitVehiclePlates)
{
    // A plate given in its own field wins over the half found in the other field. With truck
    // PB0001AA and trailer "CA1234AB|CB5678EH", the trailer keeps its second half and CA1234AB is
    // dropped; with no truck, CA1234AB fills the gap.
    const struct {
        const char* truck;
        const char* trailer;
        const char* outTruck;
        const char* outTrailer;
    } cases[] = {
        {"CA1234AB / CB5678EH", " CX9999XX ", "CA1234AB", "CX9999XX"},
        {"CA1234AB / CB5678EH", nullptr, "CA1234AB", "CB5678EH"},
        {"CA1234AB / CB5678EH", "  ", "CA1234AB", "CB5678EH"},
        {nullptr, "CA1234AB|CB5678EH", "CA1234AB", "CB5678EH"},
        {" PB0001AA ", "CA1234AB|CB5678EH", "PB0001AA", "CB5678EH"},
        {" CA1234AB ", " CB5678EH ", "CA1234AB", "CB5678EH"},
        {"", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The fields compare as optionals, so a blank input has to come out absent: an empty
        // string would fail the last row.
        EXPECT_EQ(splitVehiclePlates(optText(c.truck), optText(c.trailer)),
            (VehiclePlates{optText(c.outTruck), optText(c.outTrailer)}))
            << (c.truck ? c.truck : "(none)") << " + " << (c.trailer ? c.trailer : "(none)");
    }
}
