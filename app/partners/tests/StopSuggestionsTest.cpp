// The pure parts of the stop suggestions: their order, one entry per company name, the
// saved-address match, the merge of place details and the log text of a failing source.

#include "partners/api/StopSuggestions.h"
#include "partners/api/PlacesClient.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

Address suggestionEntry(const char* company, const char* address, const char* lastUsed)
{
    Address a;
    a.id = QString::fromUtf8(company) + u'|' + QString::fromUtf8(address);
    a.companyName = QString::fromUtf8(company);
    a.address = QString::fromUtf8(address);
    a.lastUsedAt = *Instant::parseIso(QString::fromLatin1(lastUsed));
    return a;
}

TEST(StopSuggestions, OneEntryPerCompanyNameKeepsFirstPositionAndLatestUse)
{
    const QList<Address> rows{suggestionEntry("Acme", "A1", "2026-01-01T00:00:00Z"), suggestionEntry("Globex", "G1", "2026-03-01T00:00:00Z"),
                              suggestionEntry("Acme", "A2", "2026-02-01T00:00:00Z"), suggestionEntry("Globex", "G2", "2026-03-01T00:00:00Z"),
                              suggestionEntry("acme", "a3", "2025-01-01T00:00:00Z")};
    const QList<Address> out = oneEntryPerCompanyName(rows);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].address, u"A2"_qs); // used later, in the first Acme's place
    EXPECT_EQ(out[1].address, u"G1"_qs); // a tie keeps the first
    EXPECT_EQ(out[2].address, u"a3"_qs); // names are compared exactly
}

// The most used first, then the one used last, and equals by name, then address: one order
// whatever order the read gave them in.
TEST(StopSuggestions, CompanySuggestionsOrderEqualsByNameWhateverOrderTheyArrive)
{
    const auto entry = [](const char* company, const char* address, qint64 usage, const char* lastUsed) {
        Address a = suggestionEntry(company, address, lastUsed);
        a.usageCount = usage;
        return a;
    };
    QList<Address> rows{
        entry("acme", "a1", 1, "2026-04-01T00:00:00Z"),
        entry("Acme", "A2", 1, "2026-04-01T00:00:00Z"),
        entry("100% Fresh_Foods", "F1", 1, "2026-04-01T00:00:00Z"),
        entry("Beta", "B1", 1, "2026-05-01T00:00:00Z"),
        entry("Acme", "A1", 1, "2026-04-01T00:00:00Z"),
        entry("100 Fresh Foods", "F2", 1, "2026-04-01T00:00:00Z"),
        entry("Zeta", "Z1", 3, "2026-01-01T00:00:00Z"),
    };
    // The most used, the one used last, then names without case before names with it, then the
    // address.
    const QStringList expected{u"Z1"_qs, u"B1"_qs, u"F2"_qs, u"F1"_qs, u"A1"_qs, u"A2"_qs, u"a1"_qs};
    const auto addresses = [](const QList<Address>& entries) {
        QStringList out;
        for (const Address& a : entries)
            out << a.address;
        return out;
    };
    EXPECT_EQ(addresses(inCompanySuggestionOrder(rows)), expected);
    std::reverse(rows.begin(), rows.end());
    EXPECT_EQ(addresses(inCompanySuggestionOrder(rows)), expected);
    std::rotate(rows.begin(), rows.begin() + 3, rows.end());
    EXPECT_EQ(addresses(inCompanySuggestionOrder(rows)), expected);
}

TEST(StopSuggestions, SavedAddressMatchesEntryByNormalisedTexts)
{
    const QList<Address> entries{suggestionEntry("Other", "Main  St 1, Sofia", "2026-01-01T00:00:00Z"),
                                 suggestionEntry("Acme Ltd", "main st 1, sofia ", "2026-01-01T00:00:00Z")};
    struct Case {
        const char* address;
        std::optional<QString> company;
        std::optional<QString> expectedCompany;
    };
    const Case cases[] = {
        {" MAIN st 1,  Sofia", u" acme   LTD "_qs, u"Acme Ltd"_qs},
        {"Main St 1, Sofia", std::nullopt, u"Other"_qs},   // no company: the first address match
        {"Main St 1, Sofia", u"  "_qs, u"Other"_qs},       // a blank company counts as none
        {"Main St 1, Sofia", u"Globex"_qs, std::nullopt},
        {"Main St 2, Sofia", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        CustomerSavedAddress saved;
        saved.address = QString::fromUtf8(c.address);
        saved.locationCompanyName = c.company;
        const std::optional<Address> found = matchingAddressBookEntry(saved, entries);
        EXPECT_EQ(found ? std::optional<QString>(found->companyName) : std::nullopt, c.expectedCompany) << c.address;
    }
}

TEST(StopSuggestions, PlaceDetailsMergeIntoTheSelection)
{
    GooglePlacePrediction prediction;
    prediction.placeId = u"p1"_qs;
    prediction.description = u"Sofia, Bulgaria"_qs;
    prediction.types = {u"locality"_qs, u"political"_qs};
    const AddressSelection fromPrediction = AddressSelection::fromPrediction(prediction);
    EXPECT_EQ(fromPrediction, (AddressSelection{u"Sofia, Bulgaria"_qs, u"p1"_qs, std::nullopt, std::nullopt,
                                                std::nullopt, true}));

    // No formatted address: the prediction's text, with the postal code written in.
    GooglePlaceDetails details;
    details.placeId = u"p1"_qs;
    details.formattedAddress = u"  "_qs;
    details.geometry = GoogleGeometry{GoogleLatLng{42.69, 23.32}};
    details.addressComponents = {{u"1000"_qs, u"1000"_qs, {u"postal_code"_qs}},
                                 {u"Sofia"_qs, u"Sofia"_qs, {u"locality"_qs}},
                                 {u"Bulgaria"_qs, u"BG"_qs, {u"country"_qs}}};
    details.types = {u"street_address"_qs};
    AddressSelection merged = AddressSelection::fromPlaceDetails(fromPrediction, details);
    EXPECT_TRUE(merged.description.contains(u"1000"_qs)) << merged.description.toStdString();
    EXPECT_TRUE(merged.description.contains(u"Sofia"_qs));
    EXPECT_EQ(merged.placeId, u"p1"_qs);
    EXPECT_EQ(merged.lat, 42.69);
    EXPECT_EQ(merged.countryCode, u"BG"_qs);
    EXPECT_FALSE(merged.isCityLevelOnly);

    // Details without position, country or types keep the earlier values.
    AddressSelection earlier{u"X"_qs, u"p2"_qs, 1.0, 2.0, u"DE"_qs, true};
    GooglePlaceDetails bare;
    bare.formattedAddress = u"Y"_qs;
    merged = AddressSelection::fromPlaceDetails(earlier, bare);
    EXPECT_EQ(merged, (AddressSelection{u"Y"_qs, u"p2"_qs, 1.0, 2.0, u"DE"_qs, true}));
}

TEST(StopSuggestions, FailureTextNamesOnlyTheErrorType)
{
    EXPECT_EQ(suggestionFailureText("Place suggestions failed (", GooglePlacesException(u"Network error"_qs, u"secret"_qs)),
              u"Place suggestions failed (GooglePlacesException)"_qs);
    EXPECT_EQ(suggestionFailureText("Company suggestions failed (", std::runtime_error("x")),
              u"Company suggestions failed (runtime_error)"_qs);
}

} // namespace
} // namespace quorvane
