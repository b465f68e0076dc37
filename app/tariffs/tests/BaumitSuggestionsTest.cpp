// The destinations to add or review: the address pairs of the Baumit work orders whose last
// unloading address no destination fits, or several do, grouped by the place they name.

#include "tariffs/logic/BaumitSuggestions.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs a handful of address pairs through buildDestinationSuggestions against a small catalogue
// and checks which are left out, how the rest are grouped and which can be added. The tenant must
// match between the catalogue's JSON and the parse call.
const QString kSuggestionTenant = u"11111111-1111-1111-1111-111111111111"_qs;
const QString kBaumitCustomer = u"baumit"_qs;

// One address pair with the orders that used it; the first loading date may be missing.
BaumitDestinationUse use(const char* loading, const char* unloading, QStringList numbers, std::optional<QDate> firstLoading)
{
    return BaumitDestinationUse{QString::fromUtf8(loading), QString::fromUtf8(unloading), std::move(numbers), firstLoading};
}

// Two Mogilas that differ only by region make a bare "Могила" ambiguous. No destination has a
// price, so fitting an address here depends on names alone.
BaumitTariffCatalogue suggestionCatalogue()
{
    const auto destination = [](const char* id, const char* name) {
        return Json{{"id", id}, {"company_id", kSuggestionTenant.toStdString()}, {"plant", "yambol"}, {"name", name}, {"revision", 1},
            {"versions", Json::array()}};
    };
    return parseBaumitTariffCatalogue(Json{{"company_id", kSuggestionTenant.toStdString()},
                                          {"destinations", Json::array({destination("a", "Mogila (Stara Zagora)"),
                                                               destination("b", "Mogila (Shumen)"), destination("c", "Ruse")})}},
        kSuggestionTenant);
}

TEST(BaumitSuggestionsTest, UnpricedPlacesAreGroupedByTheirName)
{
    const char* yambol = "Промишлена зона, Ямбол";
    // The uses are the fifth value of the set; the two lists before them stay empty. Of the eight
    // pairs, three are left out, and the second and third merge, which leaves four suggestions.
    BaumitWorkOrderSet set{u"user"_qs, kBaumitCustomer, {}, {}, {
        use(yambol, "ул. Роза 5, с. Мирово, обл. Стара Загора", {u"W-9"_qs}, QDate(2026, 3, 5)),
        use(yambol, "с. Мирово, Стара Загора", {u"W-3"_qs, u"W-1"_qs}, QDate(2026, 3, 2)),
        use("Завод, Ямбол", "с. Мирово, Стара Загора", {u"W-1"_qs, u"W-2"_qs}, QDate(2026, 3, 1)), // W-1 once
        use(yambol, "Ruse", {u"W-4"_qs}, QDate(2026, 3, 1)), // a destination without prices still fits
        use("Ямбол / Елин Пелин", "Varna", {u"W-5"_qs}, QDate(2026, 3, 1)), // both plants: not considered
        use(yambol, "ул. Роза 5", {u"W-6"_qs}, QDate(2026, 3, 1)), // no place to name
        use(yambol, "с. Могила", {u"W-7"_qs}, std::nullopt), // ambiguous, no region
        use(yambol, "  ", {u"W-10"_qs}, QDate(2026, 3, 1)), // no unloading place
    }};

    const QList<BaumitDestinationSuggestion> suggestions = buildDestinationSuggestions(suggestionCatalogue(), set);
    ASSERT_EQ(suggestions.size(), 4);
    // Suggestions come sorted by name, so the address that names no place, with its empty name, is
    // first. Without a name it cannot be added.
    EXPECT_EQ(suggestions[0].name, QString());
    EXPECT_FALSE(suggestions[0].canAdd);
    EXPECT_EQ(suggestions[1].name, u"Мирово"_qs);
    // W-3, W-1 and W-1, W-2 from two loading addresses become one sorted list without repeats, and
    // the earlier of 2 and 1 March is kept.
    EXPECT_EQ(suggestions[1].workOrderNumbers, (QStringList{u"W-1"_qs, u"W-2"_qs, u"W-3"_qs}));
    EXPECT_EQ(suggestions[1].sourceAddresses, QStringList{u"с. Мирово, Стара Загора"_qs});
    EXPECT_EQ(suggestions[1].firstLoadingDate, QDate(2026, 3, 1));
    EXPECT_TRUE(suggestions[1].canAdd);
    // This address marks its region with "обл.", so the name carries the region and forms a group
    // apart from plain "Мирово".
    EXPECT_EQ(suggestions[2].name, u"Мирово (Стара Загора)"_qs);
    EXPECT_EQ(suggestions[3].name, u"Могила"_qs);
    EXPECT_EQ(suggestions[3].status, BaumitQuoteStatus::ambiguous);
    EXPECT_EQ(suggestions[3].firstLoadingDate, std::nullopt);
    // Two destinations already bear this name, so the suggestion is there to be reviewed, not
    // added.
    EXPECT_FALSE(suggestions[3].canAdd);

    // Names compare across scripts, so "Русе" equals the stored "Ruse", but only within one plant.
    EXPECT_TRUE(hasSameDestination(suggestionCatalogue(), BaumitPlant::yambol, u"Русе"_qs));
    EXPECT_FALSE(hasSameDestination(suggestionCatalogue(), BaumitPlant::elinPelin, u"Ruse"_qs));
}

} // namespace
} // namespace quorvane
