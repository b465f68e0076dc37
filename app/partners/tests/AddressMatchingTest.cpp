// Typed addresses as tables: coordinates in text, the parts of a typed address and their normal
// forms, the conflict test against a search result, and the scoring of saved places.

#include "partners/api/AddressText.h"
#include "partners/api/AddressCandidateScoring.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// A null pointer becomes nullopt, so a table row can tell a missing part from an empty string.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

TEST(CoordinatesText, PairsLabelsAndRanges)
{
    // The two expectations are separate because text can look like coordinates and still yield no
    // point: "95.0, 23.3" has the right shape, but its latitude is over 90. "23.3, 95.0" passes
    // because longitude may go up to 180. Decimal commas are read only next to labels; without
    // them "42,6977, 23,3219" is not taken as a pair, and one label alone is not enough.
    const struct {
        const char* text;
        std::optional<TypedPoint> point;
        bool looks;
    } cases[] = {
        {"42.6977, 23.3219", TypedPoint{42.6977, 23.3219}, true},
        {"(42.6977 23.3219)", TypedPoint{42.6977, 23.3219}, true},
        {"  42.6977    23.3219 ", TypedPoint{42.6977, 23.3219}, true},
        {"lat: 42,6977 lng: 23,3219", TypedPoint{42.6977, 23.3219}, true},
        {"42,6977, 23,3219", std::nullopt, false},
        {"LAT=42.7 LONGITUDE=23.3", TypedPoint{42.7, 23.3}, true},
        {"lat 42.7", std::nullopt, false},
        {"95.0, 23.3", std::nullopt, true},
        {"23.3, 195.0", std::nullopt, true},
        {"23.3, 95.0", TypedPoint{23.3, 95.0}, true},
        {"lat 100 lng 20", std::nullopt, true},
        {"ul. Vitosha 15, Sofia", std::nullopt, false},
        {"-33.9, 151.2", TypedPoint{-33.9, 151.2}, true},
        {"+42.1, +23.3", TypedPoint{42.1, 23.3}, true},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The optionals are compared whole and without tolerance, so the parsed doubles must equal
        // the literals exactly.
        EXPECT_EQ(parseCoordinatesText(QString::fromUtf8(c.text)), c.point) << c.text;
        EXPECT_EQ(looksLikeCoordinates(QString::fromUtf8(c.text)), c.looks) << c.text;
    }
}

TEST(TypedAddress, PartsOfTypedAddresses)
{
    // City and street keep their prefixes as typed ("гр. София", "ul. Vitosha"); stripping is left
    // to the normalize functions tested below. The country gets no field of its own and must not
    // end up as the city, while in "Blvd. Bulgaria 12" the same word belongs to the street.
    const struct {
        const char* text;
        TypedAddressParts parts;
        bool cityOnly;
    } cases[] = {
        {"ul. Vitosha 15, 1000 Sofia, Bulgaria", {opt("Sofia"), opt("1000"), opt("ul. Vitosha"), opt("15")}, false},
        {"Sofia, 1000", {opt("Sofia"), opt("1000"), {}, {}}, true},
        {"Plovdiv", {opt("Plovdiv"), {}, {}, {}}, true},
        {"Plovdiv, Bulgaria", {opt("Plovdiv"), {}, {}, {}}, true},
        {"Industrial Zone, Plovdiv", {opt("Plovdiv"), {}, {}, {}}, false},
        {"гр. София 1000, ул. Витоша 15", {opt("гр. София"), opt("1000"), opt("ул. Витоша"), opt("15")}, false},
        {"Blvd. Bulgaria 12", {{}, {}, opt("Blvd. Bulgaria"), opt("12")}, false},
    };
    for (const auto& c : cases) {
        const TypedAddressParts parts = parseTypedAddressParts(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.city, c.parts.city) << c.text;
        EXPECT_EQ(parts.postalCode, c.parts.postalCode) << c.text;
        EXPECT_EQ(parts.streetName, c.parts.streetName) << c.text;
        EXPECT_EQ(parts.houseNumber, c.parts.houseNumber) << c.text;
        // The raw text is passed along with the parts because the parts alone can't decide:
        // "Plovdiv" and "Industrial Zone, Plovdiv" both yield just the city, yet only the first is
        // city-level input.
        EXPECT_EQ(isCityLevelOnlyInput(QString::fromUtf8(c.text), parts), c.cityOnly) << c.text;
    }
    EXPECT_TRUE(siteKeywordPattern().match(u"Industrial Zone, Plovdiv"_qs).hasMatch());
    // The upper-case Cyrillic abbreviation has to be found as well.
    EXPECT_TRUE(streetKeywordPattern().match(u"УЛ. Витоша 1"_qs).hasMatch());
    EXPECT_EQ(normalizeCityKey(u"гр. София"_qs), u"GRSOFIYA"_qs);
    // Cyrillic and Latin spellings must give one key, or a typed city would not compare equal to
    // the same city in the other script.
    EXPECT_EQ(normalizeCityKey(u"София"_qs), u"SOFIA"_qs);
    EXPECT_EQ(normalizeCityKey(u"Sofia"_qs), u"SOFIA"_qs);
    EXPECT_EQ(normalizeStreetKey(u"bul. Bulgaria"_qs), u"BULGARIA"_qs);
    EXPECT_EQ(normalizeStreetKey(u"Avenue Louise"_qs), u"NUELOUISE"_qs) << "AVE is tried before AVENUE";
    // The country prefix and the space are ignored here, and the next check shows that differing
    // letters after equal digits still match. Digits must agree in full: 4000 and 4003 differ.
    EXPECT_TRUE(postalCodesMatch(u"NL-1234 AB"_qs, u"1234AB"_qs));
    EXPECT_TRUE(postalCodesMatch(u"1234 AB"_qs, u"1234 CD"_qs));
    EXPECT_FALSE(postalCodesMatch(u"4000"_qs, u"4003"_qs));
    // These inputs are already normalized keys. Containing the other key is not enough, as
    // ULVITOSHA shows, but surrounding quotation marks are ignored.
    EXPECT_TRUE(streetsMatch(u"VITOSHA"_qs, u"VITOSHA"_qs));
    EXPECT_FALSE(streetsMatch(u"VITOSHA"_qs, u"ULVITOSHA"_qs));
    EXPECT_TRUE(streetsMatch(u"„HRISTOBOTEV“"_qs, u"HRISTOBOTEV"_qs));
}

TEST(TypedAddress, ResultsThatContradictTheText)
{
    // Builds the component list of a search result. A null argument leaves that component out,
    // which is how rows express a result without a house number or postal code. The same text
    // fills both text fields of a component.
    const auto comps = [](const char* locality, const char* postal, const char* route, const char* number) {
        QList<GoogleAddressComponent> out;
        if (number)
            out.append({QString::fromUtf8(number), QString::fromUtf8(number), {u"street_number"_qs}});
        if (route)
            out.append({QString::fromUtf8(route), QString::fromUtf8(route), {u"route"_qs}});
        if (locality)
            out.append({QString::fromUtf8(locality), QString::fromUtf8(locality), {u"locality"_qs}});
        if (postal)
            out.append({QString::fromUtf8(postal), QString::fromUtf8(postal), {u"postal_code"_qs}});
        return out;
    };
    // The test is not symmetric: a typed house number missing from the result is a conflict, but a
    // number only the result has is not. A missing postal code is tolerated when the city agrees
    // ("4000 Plovdiv"), yet "4000" alone conflicts with a result that confirms nothing. House
    // numbers ignore case, so 12a equals 12A, while 12 and 12A differ.
    const struct {
        const char* typed;
        const char* formatted;
        QList<GoogleAddressComponent> components;
        bool conflict;
    } cases[] = {
        {"Vitosha 12a, Sofia", "Vitosha 12A, Sofia", comps("Sofia", nullptr, "Vitosha", "12A"), false},
        {"Vitosha 12, Sofia", "Vitosha 12A, Sofia", comps("Sofia", nullptr, "Vitosha", "12A"), true},
        {"Vitosha 12, Sofia", "Vitosha, Sofia", comps("Sofia", nullptr, "Vitosha", nullptr), true},
        {"Vitosha, Sofia", "Vitosha 3, Sofia", comps("Sofia", nullptr, "Vitosha", "3"), false},
        {"4000 Plovdiv", "Plovdiv 4003", comps("Plovdiv", "4003", nullptr, nullptr), true},
        {"4000 Plovdiv", "Plovdiv", comps("Plovdiv", nullptr, nullptr, nullptr), false},
        {"4000", "Somewhere", comps(nullptr, nullptr, nullptr, nullptr), true},
        {"Sofia", "Sofia City", comps("Sofia City", nullptr, nullptr, nullptr), false},
        {"Sofia", "Plovdiv", comps("Plovdiv", nullptr, nullptr, nullptr), true},
        {"гр. София 1000, ул. Витоша 15", "ул. Витоша 15, 1000 София", comps("София", "1000", "ул. Витоша", "15"), true},
    };
    // The typed side goes through the real parser, so a change in parseTypedAddressParts can flip
    // these rows too.
    for (const auto& c : cases)
        EXPECT_EQ(resultConflictsWithTyped(QString::fromUtf8(c.formatted), parseTypedAddressParts(QString::fromUtf8(c.typed)),
                                           c.components),
                  c.conflict)
            << c.typed << " vs " << c.formatted;
}

// Every saved place gets the same coordinates, so candidates differ only in id, text, company and
// place id. Without a place argument, placeId keeps its default.
Address saved(const char* id, const char* address, const char* company = "", const char* place = nullptr)
{
    Address a;
    a.id = QString::fromLatin1(id);
    a.address = QString::fromUtf8(address);
    a.companyName = QString::fromUtf8(company);
    a.lat = 42.0;
    a.lng = 23.0;
    if (place)
        a.placeId = QString::fromLatin1(place);
    return a;
}

TEST(CandidateScoring, ScoresReasonsAndAutoSelection)
{
    EXPECT_EQ(scoreAddressCandidates({}, u"Main Street 5, 1000 Sofia"_qs, {}, {}).reason, u"no-candidates"_qs);
    // Even an identical saved address is not enough when the typed text has no street.
    EXPECT_EQ(scoreAddressCandidates({saved("a", "1407 Sofia")}, u"1407 Sofia"_qs, {}, {}).reason,
              u"city/postcode-only"_qs);

    // Same city, postal digits, street words and house: 0.9, strong, picked when clearly ahead.
    const QString target = u"Vitosha 15, 1000 Sofia, Bulgaria"_qs;
    const AddressCandidateOutcome clear = scoreAddressCandidates({saved("a", "Vitosha 15, 1000 Sofia, Bulgaria")}, target, {}, {});
    // ASSERT stops the test here, since the lines below index the first candidate.
    ASSERT_EQ(clear.candidates.size(), 1);
    EXPECT_NEAR(clear.candidates[0].score, 0.9, 1e-9);
    EXPECT_TRUE(clear.autoSelected);
    // List equality also fixes the order of the reasons.
    EXPECT_EQ(clear.candidates[0].matchReasons,
              (QStringList{u"city overlap"_qs, u"postal overlap"_qs, u"street overlap"_qs, u"house number match"_qs}));

    // Different house: conflict, score 0.
    const AddressCandidateOutcome house = scoreAddressCandidates({saved("a", "Vitosha 17, 1000 Sofia, Bulgaria")}, target, {}, {});
    // The conflicting candidate stays in the list with its score forced to zero, so callers can
    // still see why it lost.
    EXPECT_EQ(house.candidates[0].conflicts, QStringList{u"house"_qs});
    EXPECT_EQ(house.candidates[0].score, 0);
    EXPECT_EQ(house.reason, u"below-threshold"_qs);

    // A street sharing no word: conflict "street" with the city reason kept.
    const AddressCandidateOutcome street = scoreAddressCandidates({saved("a", "Rakovski 15, 1000 Sofia, Bulgaria")}, target, {}, {});
    EXPECT_EQ(street.candidates[0].conflicts, QStringList{u"street"_qs});
    EXPECT_TRUE(street.candidates[0].matchReasons.contains(u"city overlap"_qs));

    // Two equally good saved places: too close to pick either.
    const AddressCandidateOutcome close = scoreAddressCandidates(
        {saved("a", "Vitosha 15, 1000 Sofia, Bulgaria"), saved("b", "Vitosha 15, 1000 Sofia")}, target, {}, {});
    // The first place is the one picked in the clear case above; adding an equally good second one
    // is what withdraws the choice.
    EXPECT_FALSE(close.autoSelected);
    EXPECT_EQ(close.reason, u"ambiguous-close-candidates"_qs);

    // Duplicate place ids (other case) appear once.
    const AddressCandidateOutcome dup = scoreAddressCandidates(
        {saved("a", "Vitosha 15, 1000 Sofia", "", "PLACE-1"), saved("b", "Vitosha 15 Sofia 1000", "", "place-1")}, target, {}, {});
    // The ids and address texts differ, so only the place id, compared without case, can merge the
    // two.
    EXPECT_EQ(dup.candidates.size(), 1);

    // Company overlap 2/3.
    const AddressCandidateOutcome company = scoreAddressCandidates({saved("a", "Somewhere", "TRANS LOGISTIC")}, u"Somewhere"_qs,
                                                                   u"TRANS LOGISTIC OOD"_qs, {});
    EXPECT_TRUE(company.candidates[0].matchReasons.contains(u"company overlap"_qs));
    // Two of the three company words are shared, so the company part adds 0.1 * 2/3, about 0.067,
    // for a total near 0.667.
    EXPECT_NEAR(company.candidates[0].score, 0.25 + 0.35 + 0.1 * 2.0 / 3.0, 1e-9);

    const ScoringAddressParts parts = parseScoringAddressParts(u"Main 5, Sofia, BG"_qs);
    // The last piece is read as the country, so the city comes from the piece before it.
    EXPECT_EQ(parts.country, u"BG"_qs);
    EXPECT_EQ(parts.city, u"SOFIA"_qs);
}

// A saved place is picked by itself only with a strong street overlap (at least 0.8 of the
// street's words, with the house): half the words, the same house and city are not enough.
TEST(CandidateScoring, AutoSelectionNeedsAStrongStreetOverlap)
{
    // Shared street words per row: 1 of 2 (0.5), 4 of 5 (0.8), 3 of 4 (0.75) and 2 of 2. The
    // second row sits exactly on the limit and is picked, so the comparison must include 0.8.
    const struct {
        const char* saved;
        const char* typed;
        bool picked;
    } cases[] = {
        {"Knyaz Dondukov 15, 1000 Sofia", "Knyaz Boris 15, 1000 Sofia", false},
        {"Tsar Ivan Asen Vtori Gorna 15, 1000 Sofia", "Tsar Ivan Asen Vtori Sredna 15, 1000 Sofia", true},
        {"Tsar Ivan Asen Gorna 15, 1000 Sofia", "Tsar Ivan Asen Sredna 15, 1000 Sofia", false},
        {"Knyaz Dondukov 15, 1000 Sofia", "Knyaz Dondukov 15, 1000 Sofia", true},
    };
    for (const auto& c : cases) {
        // With a single candidate, closeness to a rival can't be what blocks the pick.
        const AddressCandidateOutcome outcome = scoreAddressCandidates({saved("a", c.saved)}, QString::fromUtf8(c.typed), {}, {});
        EXPECT_EQ(outcome.autoSelected, c.picked) << c.saved << " for " << c.typed;
    }
}

} // namespace
} // namespace quorvane
