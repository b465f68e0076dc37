// The Austroterm tariff without the backend: the catalogue document, the version in force, typed
// amounts, and the report of the Austroterm work orders with their order numbers, destinations,
// vehicles, prices and warnings; the stops the tariffs read from a work order.

#include "core/runtime/AppErrors.h"
#include "domain/tests/catalogue/TripStops.h"
#include "tariffs/logic/AustrotermTariffs.h"
#include "tariffs/tests/TariffTestSupport.h"
#include "testing/SofiaEvenings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::tariffFailureOf;

// The catalogue is parsed for this company, so a document whose company_id differs from it is
// refused.
const QString kAustrotermTenant = u"11111111-1111-1111-1111-111111111111"_qs;
const QString kAustroterm = u"austroterm"_qs;

// An amount left out becomes JSON null, which means no price and is not the same as 0. The three
// amounts are read back as prices[0], prices[1] and prices[2], in the order of these parameters.
Json austrotermVersion(const char* day, Json p40, Json p80 = nullptr, Json pTwo = nullptr)
{
    return Json{{"valid_from", day}, {"price_40_cents", std::move(p40)}, {"price_80_cents", std::move(p80)},
        {"price_two_cents", std::move(pTwo)}};
}

Json austrotermCatalogue(Json destinations, const QString& company = kAustrotermTenant)
{
    return Json{{"company_id", company.toStdString()}, {"destinations", std::move(destinations)}};
}

TEST(AustrotermCatalogueTest, DocumentsVersionsAndAmounts)
{
    // The later version stands first in the array, so the checks below hold only if the version is
    // picked by its date and not by its place in the document.
    const QList<AustrotermDestination> loaded = parseAustrotermTariffCatalogue(
        austrotermCatalogue(Json::array({Json{{"id", "d"}, {"origin", "aytos"}, {"name", "Burgas"}, {"revision", 3},
            {"versions", Json::array({austrotermVersion("2026-03-01", 0), austrotermVersion("2026-01-01", 1250, 2000, 3000)})}}})),
        kAustrotermTenant);
    // An ASSERT ends the test here when the list is empty, because first() on an empty QList is
    // undefined.
    ASSERT_EQ(loaded.size(), 1);
    const AustrotermDestination& burgas = loaded.first();
    EXPECT_EQ(burgas.origin, AustrotermOrigin::aytos);
    // The day before the earliest valid_from has no version at all.
    EXPECT_EQ(burgas.versionAt(QDate(2025, 12, 31)), std::nullopt);
    // A version is already in force on its own valid_from day.
    EXPECT_EQ(burgas.versionAt(QDate(2026, 1, 1))->prices[2], 3000);
    EXPECT_EQ(burgas.versionAt(QDate(2026, 3, 1))->prices[0], 0);
    // The March version has no second price, and the 2000 cents of the January version are not
    // carried over.
    EXPECT_EQ(burgas.versionAt(QDate(2026, 3, 1))->prices[1], std::nullopt);
    EXPECT_EQ(AustrotermDestination{}.versionAt(QDate(2026, 3, 1)), std::nullopt);

    // Each document has one fault, so the expected code can come from that fault alone. A bad
    // price has a code of its own, while the other faults share one.
    const struct {
        const char* what;
        Json document;
        const char* failure;
    } refused[] = {
        {"another company", austrotermCatalogue(Json::array(), u"22222222-2222-2222-2222-222222222222"_qs), "invalid-austroterm-catalogue"},
        {"not an object", Json::array(), "invalid-austroterm-catalogue"},
        {"a negative price",
            austrotermCatalogue(Json::array({Json{{"id", "d"}, {"origin", "sofia"}, {"name", "X"}, {"revision", 1},
                {"versions", Json::array({austrotermVersion("2026-01-01", -1)})}}})),
            "invalid-austroterm-price"},
        {"an unknown origin",
            austrotermCatalogue(Json::array({Json{{"id", "d"}, {"origin", "varna"}, {"name", "X"}, {"revision", 1}, {"versions", Json::array()}}})),
            "invalid-austroterm-catalogue"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(tariffFailureOf([&] { parseAustrotermTariffCatalogue(c.document, kAustrotermTenant); }), QString::fromUtf8(c.failure)) << c.what;

    // A space groups thousands and a comma marks the decimals.
    EXPECT_EQ(parseNonNegativeAmount(u"1 234,5"_qs), 1234.5);
    // The escape takes exactly four hex digits, so the text is 12, a no-break space and 000.
    EXPECT_EQ(parseNonNegativeAmount(u"12\u00A0000"_qs), 12000.0);
    // Empty text gives no amount instead of 0, and "inf" is refused although number parsers often
    // accept it.
    for (const QString& text : {u"-1"_qs, u"abc"_qs, QString(), u"inf"_qs})
        EXPECT_EQ(parseNonNegativeAmount(text), std::nullopt) << text.toStdString();
}

TEST(AustrotermReportTest, OrderNumbersAndPlaceNames)
{
    // Numbers count only after an order label: "12 and 13" and "Goods:12" give none. Leading zeros
    // go (0045 becomes 45), 000 keeps one zero, and a repeated number is listed once, at its first
    // place.
    const struct {
        const char* text;
        QStringList numbers;
    } orders[] = {
        {"Goods: pallets\n№: 0045 / 46", {u"45"_qs, u"46"_qs}},
        {"ref 12; 13, 12", {u"12"_qs, u"13"_qs}},
        {"Поръчка - 000", {u"0"_qs}},
        {"12 and 13", {}},
        {"No. 77\nref: 78", {u"77"_qs, u"78"_qs}},
        {"Goods:12", {}},
    };
    for (const auto& c : orders)
        EXPECT_EQ(austrotermOrderNumbers(QString::fromUtf8(c.text)), c.numbers) << c.text;
    EXPECT_EQ(normalizeOrderNumber(u" 00123 "_qs), u"123"_qs);
    // Zeros inside a number that starts with a letter stay.
    EXPECT_EQ(normalizeOrderNumber(u"A-007"_qs), u"A-007"_qs);

    // The street, the country and a bare postcode are passed over, and a village wins over the
    // municipality named after it. The town or village mark may be short or written out, with or
    // without a space after it.
    const struct {
        const char* address;
        const char* place;
    } places[] = {
        {"гр. Бургас, ул. Оборище 5", "Бургас"},
        {"ул. Роза 5, Карнобат, България", "Карнобат"},
        {"Street 1, Burgas, 8000", "Burgas"},
        {"street 1, 8000 Burgas", "street 1"},
        {"с.Равнец, общ. Бургас", "Равнец"},
        {"село Лозово", "Лозово"},
    };
    for (const auto& c : places)
        EXPECT_EQ(austrotermPlaceName(QString::fromUtf8(c.address)), QString::fromUtf8(c.place)) << c.address;
}

// Without a stop id the optional stays empty. Converting the null pointer instead would give an
// optional that holds a null string.
TripActivity activity(TripActivityType type, const char* address, const char* when, const char* stopId = nullptr)
{
    return testing::tripStop(type, address, testing::isoInstant(when), std::nullopt, std::nullopt,
        stopId ? std::optional<QString>(QString::fromUtf8(stopId)) : std::nullopt);
}

Trip workOrder(const char* id, const char* number, const char* loadingAt, QList<const char*> unloadings)
{
    Trip trip;
    trip.id = QString::fromUtf8(id);
    trip.tripNumber = QString::fromUtf8(number);
    trip.customerId = kAustroterm;
    trip.status = u"completed"_qs;
    trip.truckPlateNumber = u" CA1234AB "_qs;
    trip.trailerPlateNumber = u""_qs;
    trip.supplierOrderNumber = u"ref 501"_qs;
    // The loading must stay the first activity, because the undated work order below is made by
    // removing the first one.
    trip.activities.append(activity(TripActivityType::loading, "Завод Аустротерм, Айтос", loadingAt));
    for (const char* unloading : unloadings)
        trip.activities.append(activity(TripActivityType::unloading, unloading, loadingAt));
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.currency = u" eur"_qs;
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = 410.555;
    trip.pricingConfiguration = pricing;
    return trip;
}

// A loading late in the evening UTC counts on the next day, the day it is in Sofia.
TEST(AustrotermReportTest, ALoadingCountsOnItsSofiaDay)
{
    for (const testing::SofiaEvening& c : testing::kSofiaEvenings) {
        const Trip trip = workOrder("1", "WO-9", c.utc, {"Бургас"});
        // Both ends of the period count, so a period of one day finds the loading.
        EXPECT_EQ(buildAustrotermReport(kAustroterm, u"user"_qs, c.sofiaDay, c.sofiaDay, {trip}).rows.size(), 1) << c.utc;
        const QDate before = c.sofiaDay.addDays(-1);
        EXPECT_TRUE(buildAustrotermReport(kAustroterm, u"user"_qs, before, before, {trip}).rows.isEmpty()) << c.utc;
    }
}

TEST(AustrotermReportTest, RowsWarningsAndPeriod)
{
    // 21:30 UTC is 00:30 on 1 April in Sofia, where summer time is three hours ahead.
    Trip three = workOrder("1", "WO-3", "2026-03-31T21:30:00Z", {"гр. Бургас, ул. А 1", "Бургас", "гр. Бургас, ул. Б 2"});
    Goods goods;
    // These numbers win over the supplier order number: the April row shows 45/46 and not 501.
    goods.additionalInfo = u"Goods: wool\n№: 0045 / 46"_qs;
    three.goods = QList<Goods>{goods};
    Trip two = workOrder("2", "WO-2", "2026-03-10T08:00:00Z", {"Карнобат", "Бургас"});
    PricingConfiguration leva = *two.pricingConfiguration;
    leva.currency = u"BGN"_qs;
    two.pricingConfiguration = leva;
    Trip forwarded = workOrder("3", "WO-1", "2026-03-10T08:00:00Z", {"Созопол"});
    // Here Austroterm is the supplier and not the customer, so the price is the supplier price,
    // 300 or 30000 cents, and not the 410.555 of the pricing configuration.
    forwarded.customerId = u"someone"_qs;
    forwarded.supplierId = kAustroterm;
    forwarded.supplierPrice = 300;
    forwarded.trailerPlateNumber = u"CA9999EE"_qs;
    Trip later = workOrder("4", "WO-4", "2026-04-02T08:00:00Z", {"Бургас"});
    Trip cancelled = workOrder("5", "WO-5", "2026-03-12T08:00:00Z", {"Бургас"});
    cancelled.status = u"cancelled"_qs;
    Trip undated = workOrder("6", "WO-6", "2026-03-12T08:00:00Z", {"Бургас"});
    // With no loading left there is no day to place it on, so it gets a warning and no row.
    undated.activities.removeFirst();

    const AustrotermReport report = buildAustrotermReport(kAustroterm, u"user"_qs, QDate(2026, 3, 1), QDate(2026, 3, 31),
        {three, two, forwarded, later, cancelled, undated, three});
    // WO-3 loads on 31 March in UTC, on 1 April in Sofia: the Sofia day decides, whatever the
    // computer's zone.
    ASSERT_EQ(report.rows.size(), 2);
    // WO-2 was passed in before WO-1, so the rows are sorted and do not keep the order of the
    // input.
    EXPECT_EQ(report.rows[0].tripNumber, u"WO-1"_qs); // "300" orders before "501" on the same day
    EXPECT_EQ(report.rows[0].priceCents, 30000);
    EXPECT_EQ(report.rows[0].vehicles, u"CA1234AB/CA9999EE"_qs);
    EXPECT_EQ(report.rows[0].destination, u"Созопол"_qs);
    EXPECT_EQ(report.rows[1].tripNumber, u"WO-2"_qs);
    // An amount in BGN leaves the price empty, but the row stays in the report.
    EXPECT_EQ(report.rows[1].priceCents, std::nullopt);
    EXPECT_EQ(report.rows[1].orderNumbers, u"501"_qs);
    // Different places are joined by name, while several addresses in one place become that place
    // and their count, as in the April row.
    EXPECT_EQ(report.rows[1].destination, u"Карнобат и Бургас"_qs);
    const AustrotermReport april = buildAustrotermReport(kAustroterm, u"user"_qs, QDate(2026, 4, 1), QDate(2026, 4, 1), {three, later});
    ASSERT_EQ(april.rows.size(), 1);
    EXPECT_EQ(april.rows[0].tripNumber, u"WO-3"_qs);
    EXPECT_EQ(april.rows[0].orderNumbers, u"45/46"_qs);
    EXPECT_EQ(april.rows[0].destination, u"Бургас - 3 адреса"_qs);
    EXPECT_TRUE(report.warnings.contains(u"WO-2"_qs));
    EXPECT_TRUE(report.warnings.contains(u"WO-6"_qs));
    // A cancelled work order is left out without a warning.
    EXPECT_FALSE(report.warnings.contains(u"WO-5"_qs));
    // The list of work orders is empty, so the failure comes from the reversed dates alone.
    EXPECT_EQ(tariffFailureOf([&] { buildAustrotermReport(kAustroterm, u"u"_qs, QDate(2026, 3, 2), QDate(2026, 3, 1), {}); }),
        u"invalid-report-period"_qs);
}

TEST(AustrotermReportTest, EditorRowsComeFirstThenTheStoredStops)
{
    Trip trip;
    trip.activities = {activity(TripActivityType::loading, "Plant", "2026-03-01T08:00:00Z", "s1"),
        activity(TripActivityType::unloading, "Sofia", "2026-03-01T12:00:00Z", "s2"),
        activity(TripActivityType::unloading, "Varna", "2026-03-02T12:00:00Z")};
    // The first row has no stop id and pairs with the stored Varna stop, which would otherwise
    // appear again at the end. The second finds s1 and takes its stored address. The third names
    // an unknown stop and stands on its own address and time. The fourth has an unknown type and
    // is dropped.
    trip.activityFormRows = QList<Json>{
        Json{{"type", "unloading"}, {"address", "Varna"}},
        Json{{"type", "loading"}, {"address", "ignored"}, {"stop_id", "s1"}},
        Json{{"type", "unloading"}, {"address", "Ruse"}, {"stop_id", "gone"}, {"date_time", "2026-03-03T10:00:00Z"}},
        Json{{"type", "nonsense"}, {"address", "x"}},
    };
    const QList<TariffRouteStop> stops = collectTariffRouteStops(trip);
    ASSERT_EQ(stops.size(), 4);
    EXPECT_EQ(stops[0].address, u"Varna"_qs);
    EXPECT_EQ(stops[1].address, u"Plant"_qs);
    EXPECT_EQ(stops[2].address, u"Ruse"_qs);
    // Both sides are compared in UTC, so the zone the stop's time is held in does not matter.
    EXPECT_EQ(stops[2].dateTime->toUTC(), QDateTime(QDate(2026, 3, 3), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(stops[3].address, u"Sofia"_qs); // the stop no row took, at the end
}

} // namespace
} // namespace quorvane
