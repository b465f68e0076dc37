// The destinations to add or review: the Baumit work orders whose last unloading address no
// destination fits, or several do, grouped by the place they name.

#include "tariffs/logic/BaumitSuggestions.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QString kSuggestionTenant = u"11111111-1111-1111-1111-111111111111"_qs;
const QString kBaumitCustomer = u"baumit"_qs;

Trip baumitOrder(const char* id, const char* number, const char* loading, const char* unloading, const char* when)
{
    Trip trip;
    trip.id = QString::fromUtf8(id);
    trip.tripNumber = QString::fromUtf8(number);
    trip.customerId = kBaumitCustomer;
    TripActivity load;
    load.type = TripActivityType::loading;
    load.address = QString::fromUtf8(loading);
    load.dateTime = *Instant::parseIso(QString::fromUtf8(when));
    TripActivity unload = load;
    unload.type = TripActivityType::unloading;
    unload.address = QString::fromUtf8(unloading);
    trip.activities = {load, unload};
    return trip;
}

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
    BaumitWorkOrderSet set{u"user"_qs, kBaumitCustomer, {
        baumitOrder("1", "W-9", yambol, "ул. Роза 5, с. Мирово, обл. Стара Загора", "2026-03-05T08:00:00Z"),
        baumitOrder("2", "W-3", yambol, "с. Мирово, Стара Загора", "2026-03-02T08:00:00Z"),
        baumitOrder("3", "W-1", yambol, "с. Мирово, Стара Загора", "2026-03-01T08:00:00Z"),
        baumitOrder("4", "W-4", yambol, "Ruse", "2026-03-01T08:00:00Z"), // a destination without prices still fits
        baumitOrder("5", "W-5", "Ямбол / Елин Пелин", "Varna", "2026-03-01T08:00:00Z"), // both plants: not considered
        baumitOrder("6", "W-6", yambol, "ул. Роза 5", "2026-03-01T08:00:00Z"), // no place to name
        baumitOrder("7", "W-7", yambol, "с. Могила", "2026-03-01T08:00:00Z"), // ambiguous, no region
        baumitOrder("3", "W-1", yambol, "с. Мирово, Стара Загора", "2026-03-01T08:00:00Z"), // seen twice
    }};
    Trip other = baumitOrder("8", "W-8", yambol, "Varna", "2026-03-01T08:00:00Z");
    other.customerId = u"someone else"_qs;
    set.workOrders.append(other);

    const QList<BaumitDestinationSuggestion> suggestions = buildDestinationSuggestions(suggestionCatalogue(), set);
    ASSERT_EQ(suggestions.size(), 4);
    EXPECT_EQ(suggestions[0].name, QString());
    EXPECT_FALSE(suggestions[0].canAdd);
    EXPECT_EQ(suggestions[1].name, u"Мирово"_qs);
    EXPECT_EQ(suggestions[1].workOrderNumbers, (QStringList{u"W-1"_qs, u"W-3"_qs}));
    EXPECT_EQ(suggestions[1].sourceAddresses, QStringList{u"с. Мирово, Стара Загора"_qs});
    EXPECT_EQ(suggestions[1].firstLoadingDate, QDate(2026, 3, 1));
    EXPECT_TRUE(suggestions[1].canAdd);
    EXPECT_EQ(suggestions[2].name, u"Мирово (Стара Загора)"_qs);
    EXPECT_EQ(suggestions[3].name, u"Могила"_qs);
    EXPECT_EQ(suggestions[3].status, BaumitQuoteStatus::ambiguous);
    EXPECT_FALSE(suggestions[3].canAdd);

    EXPECT_TRUE(hasSameDestination(suggestionCatalogue(), BaumitPlant::yambol, u"Русе"_qs));
    EXPECT_FALSE(hasSameDestination(suggestionCatalogue(), BaumitPlant::elinPelin, u"Ruse"_qs));
}

} // namespace
} // namespace quorvane
