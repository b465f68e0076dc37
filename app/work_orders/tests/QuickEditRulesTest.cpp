// The quick edits' rules without a window: typed numbers, the money inputs, the starting amounts,
// and the change each edit makes to a work order, down to the columns the write would send.

#include "core/runtime/Instant.h"
#include "core/shell/CommonTexts.h"
#include "core/util/DateHelpers.h"
#include "work_orders/quick_edit/QuickEditRules.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/repository/QuickEditPayload.h"
#include "testing/LocalTimeZone.h"

#include <QDate>

#include <cmath>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The texts passed in carry no offset, so they stand for local wall-clock times; the date shift
// test relies on that when it expects isUtc() to be false after a move.
Instant wall(const char* text)
{
    return *Instant::parseIso(QString::fromLatin1(text));
}

// Rate, price per kilometre and distance are stored whatever the type, so a test can check that
// the amount not in use stays put. The type decides just the total: 1.2 per km over 800 km gives
// 960, while a fixed rate of 950 gives 950 whatever the distance.
Trip ownOrder(PricingType type, double rate, double perKm, double km)
{
    Trip trip;
    trip.id = u"t-1"_qs;
    trip.pricingConfiguration = PricingConfiguration{.pricingType = type, .ratePrice = rate, .totalKilometers = km,
        .pricePerKilometer = perKm, .calculatedTotal = type == PricingType::kilometerBased ? perKm * km : rate,
        .currency = u"EUR"_qs};
    return trip;
}

// The same amounts are written twice, on the trip and in its pricing configuration, because an
// edit has to keep both in step. Profit is the supplier price less the carrier cost, so 1000 and
// 750 give 250. The calculated total is left at its default here.
Trip forwardedOrder(double supplierPrice, double carrierCost)
{
    Trip trip;
    trip.id = u"t-2"_qs;
    trip.isForwarder = true;
    trip.customerId = u"carrier-1"_qs;
    trip.customerName = u"Old Carrier"_qs;
    trip.supplierPrice = supplierPrice;
    trip.clientPrice = carrierCost;
    trip.forwarderProfit = supplierPrice - carrierCost;
    trip.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::rateBased, .currency = u"EUR"_qs,
        .isForwarder = true, .supplierPrice = supplierPrice, .clientPrice = carrierCost, .profit = supplierPrice - carrierCost};
    return trip;
}

// Truck, trailer and driver as a saved work order carries them.
void withVehicleAndDriver(Trip& trip)
{
    // The vehicle tests type these same plates, name and phone back in to mean "untouched", so a
    // change here has to be repeated in their tables.
    trip.truckId = u"truck-1"_qs;
    trip.truckPlateNumber = u"CB1234AB"_qs;
    trip.trailerId = u"trailer-1"_qs;
    trip.trailerPlateNumber = u"CB5678EE"_qs;
    trip.driverId = u"driver-1"_qs;
    trip.driverName = u"Petar"_qs;
    trip.driverPhone = u"+359777"_qs;
}

// Comma and dot both work as the decimal separator and outer blanks are ignored, but one text may
// not hold both. Signs, exponents and the words for infinity and not-a-number are refused, which
// leaves a plain non-negative number or no value at all.
TEST(QuickEditRules, TypedNumbers)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"  7 ", 7.0}, {".5", 0.5}, {"5.", 5.0}, {"0", 0.0},
        {"1,234.5", std::nullopt}, {"-3", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"1e3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"+4", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseQuickEditNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // Finite, but too many digits to stay finite once multiplied.
    const QString huge = u"1"_qs + QString(308, u'0');
    // This is 1e308, still below the largest double of about 1.8e308, so the parser accepts it.
    // Refusing numbers that overflow later is the job of quickEditNumberValid, tested further
    // down.
    EXPECT_TRUE(parseQuickEditNumber(huge));
}

// Two steps share the money field: a filter on the text being typed, which allows up to four
// decimals, and a rewrite to two decimals when the field loses focus. So 7,1299 passes the filter
// and becomes 7.13, while 7.12345 with its fifth decimal is refused. Empty text has to pass, or
// the field could not be cleared.
TEST(QuickEditRules, MoneyInputFilterAndBlurRounding)
{
    const struct {
        const char* text;
        bool accepted;
        const char* onBlur; // nullptr: left as typed
    } cases[] = {
        {"", true, nullptr}, {"7", true, "7.00"}, {"7.125", true, "7.13"}, {"7,1299", true, "7.13"},
        {"7.1", true, "7.10"}, {"0.005", true, "0.01"}, {"9.995", true, "10.00"}, {"99.999", true, "100.00"},
        {"1234.5678", true, "1234.57"}, {",5", true, "0.50"}, {"12.", true, "12.00"},
        {"7.12345", false, nullptr}, {"-3", false, nullptr}, {"1,2.3", false, nullptr}, {"1 000", false, nullptr},
        {"abc", false, nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(isQuickEditMoneyText(text), c.accepted) << c.text;
        const std::optional<QString> blurred = quickEditMoneyOnBlur(text);
        // Three outcomes are told apart: a text with an expected rewrite, an accepted text that
        // blur must leave alone (the empty one), and a refused text, for which the blur result is
        // not checked.
        if (c.onBlur)
            EXPECT_EQ(blurred, QString::fromLatin1(c.onBlur)) << c.text;
        else if (c.accepted) {
            EXPECT_FALSE(blurred) << c.text;
        }
    }
    EXPECT_EQ(roundToCents(1234.5678), 1234.57);
    // The double nearest to 1.005 lies slightly below it, and multiplying by 100 gives
    // 100.49999999999999, which would round down to 1.00. Expecting 1.01 pins rounding by the
    // decimal value a person reads, not by the binary one.
    EXPECT_EQ(roundToCents(1.005), 1.01);
    EXPECT_EQ(roundToCents(2.0), 2.0);
}

TEST(QuickEditRules, TheDialogStartsWithPlainAndTwoDecimalTexts)
{
    // The plain text keeps at least one decimal, so a whole 1200 reads "1200.0" and zero reads
    // "0.0", and it does not round to cents.
    const std::pair<double, const char*> plain[] = {{1200.0, "1200.0"}, {23.5, "23.5"}, {0.1, "0.1"}, {0.0, "0.0"}, {-3.0, "-3.0"}};
    for (const auto& [value, text] : plain)
        EXPECT_EQ(quickEditPlainText(value), QString::fromLatin1(text)) << value;
    // Halves round away from zero, in both directions: 2.675 gives 2.68 and -0.005 gives -0.01. A
    // negative amount that rounds to nothing loses its sign, so -0.004 reads "0.00" and not
    // "-0.00".
    const std::pair<double, const char*> cents[] = {{2.675, "2.68"}, {-0.004, "0.00"}, {-0.005, "-0.01"}, {1200.0, "1200.00"},
        {1.005, "1.01"}, {0.0, "0.00"}, {99.999, "100.00"}, {-12.344, "-12.34"}};
    for (const auto& [value, text] : cents)
        EXPECT_EQ(quickEditTwoDecimalText(value), QString::fromLatin1(text)) << value;
}

TEST(QuickEditRules, ValidatorRefusesWhatWouldOverflow)
{
    // This is 1e306, which is finite by itself. Turned from kilometres into metres it would be
    // 1e309, past the range of a double, and that is why the same text is refused in one case
    // below and accepted in another.
    const QString huge = u"1"_qs + QString(306, u'0');
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QString text;
        // The flag does two things in these cases: it lets a blank text through, and it brings in
        // the check that the number stays finite in metres. With it off, a blank is invalid and
        // the huge number is valid.
        bool optional;
        // The product of rate and kilometres is worked out by the caller and handed in; nullopt
        // means there is no product to check. An infinite product makes even a harmless "2"
        // invalid.
        std::optional<double> kilometerProduct;
        bool valid;
    } cases[] = {
        {u""_qs, true, std::nullopt, true},
        {u"  "_qs, true, std::nullopt, true},
        {u""_qs, false, std::nullopt, false},
        {u"12,5"_qs, false, std::nullopt, true},
        {u"-3"_qs, false, std::nullopt, false},
        {u"x"_qs, true, std::nullopt, false},
        // A distance in kilometres must stay finite in metres.
        {huge, true, std::nullopt, false},
        {huge, false, std::nullopt, true},
        // A per-kilometre order whose rate times kilometres overflows.
        {u"2"_qs, false, inf, false},
        {u"2"_qs, false, 1600.0, true},
    };
    // The failure message shows the first 12 characters, which keeps the 307-digit number out of
    // the output.
    for (const auto& c : cases)
        EXPECT_EQ(quickEditNumberValid(c.text, c.optional, c.kilometerProduct), c.valid) << c.text.left(12).toStdString();
    EXPECT_EQ(commonTexts::invalidNumber.english(), u"Please enter a valid number"_qs);
}

// The dialog's two amounts mean different things per order. A per-kilometre order gives its price
// per kilometre and its distance, a fixed one its rate and its distance, and a forwarded one its
// supplier price and its carrier cost.
TEST(QuickEditRules, StartingAmounts)
{
    // The rate is 0 here, so the expected 1.2 can come from nowhere but the price per kilometre.
    const Trip perKm = ownOrder(PricingType::kilometerBased, 0, 1.2, 800);
    EXPECT_TRUE(usesKilometerRate(perKm));
    EXPECT_EQ(initialPrice(perKm), 1.2);
    EXPECT_EQ(initialSecondValue(perKm), 800);
    const Trip fixed = ownOrder(PricingType::rateBased, 950, 0, 800);
    EXPECT_FALSE(usesKilometerRate(fixed));
    EXPECT_EQ(initialPrice(fixed), 950);
    EXPECT_EQ(initialSecondValue(fixed), 800);
    // The pricing type of this order is rateBased like the fixed one above, so it is the
    // forwarding that makes the second value the carrier cost of 750 instead of a distance.
    const Trip forwarded = forwardedOrder(1000, 750);
    EXPECT_FALSE(usesKilometerRate(forwarded));
    EXPECT_EQ(initialPrice(forwarded), 1000);
    EXPECT_EQ(initialSecondValue(forwarded), 750);
    // An order with nothing filled in starts from zeros and counts as not priced per kilometre.
    const Trip bare;
    EXPECT_FALSE(usesKilometerRate(bare));
    EXPECT_EQ(initialPrice(bare), 0);
    EXPECT_EQ(initialSecondValue(bare), 0);
}

// The field shows an amount rounded to cents, so a text equal to that rounding counts as untouched
// and the full stored value is returned. For 1234.5678 the text 1234.57 returns 1234.5678, while
// 1234.56 is a real edit and is taken as typed. Likewise "0" keeps 0.004, because 0.004 is shown
// as 0.00.
TEST(QuickEditRules, KeepUnlessEdited)
{
    const struct {
        const char* text;
        double reference;
        double result;
    } cases[] = {
        {"1234.57", 1234.5678, 1234.5678}, {"1234,57", 1234.5678, 1234.5678}, {"1234.50", 1234.5678, 1234.5},
        {"1234.56", 1234.5678, 1234.56}, {"7.13", 7.125, 7.125}, {"0", 0.004, 0.004}, {"0.01", 0.004, 0.01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepUnlessEdited(QString::fromLatin1(c.text), c.reference), c.result) << c.text;
}

TEST(QuickEditRules, PriceEdits)
{
    // A fixed price shown rounded and saved untouched changes nothing.
    const Trip fixed = ownOrder(PricingType::rateBased, 1234.5678, 0, 800);
    // The comparison covers the whole trip, so it would also catch 1234.5678 being silently cut to
    // 1234.57.
    EXPECT_EQ(applyPriceEdit(fixed, fixed, u"1234.57"_qs, u""_qs), fixed);
    // For a fixed price the typed amount becomes both the rate and the calculated total. The empty
    // second text is not read as a distance of zero: the 800 kilometres stay.
    const Trip retyped = applyPriceEdit(fixed, fixed, u"1234.50"_qs, u""_qs);
    EXPECT_EQ(retyped.pricingConfiguration->ratePrice, 1234.5);
    EXPECT_EQ(retyped.pricingConfiguration->calculatedTotal, 1234.5);
    EXPECT_EQ(retyped.pricingConfiguration->totalKilometers, 800);
    // Comparing the whole dump proves that pricing_configuration is the one column sent, besides
    // checking its content.
    EXPECT_EQ(buildQuickEditUpdatePayload(fixed, retyped).dump(), Json({{"pricing_configuration", pricingConfigurationToJson(*retyped.pricingConfiguration)}}).dump());

    // The rate of 300 plays no part in a per-kilometre price; it is there to show that the edit
    // leaves it alone.
    const Trip perKm = ownOrder(PricingType::kilometerBased, 300, 1.2, 800);
    const Trip longer = applyPriceEdit(perKm, perKm, u"1.20"_qs, u"900"_qs);
    EXPECT_EQ(longer.pricingConfiguration->pricePerKilometer, 1.2);
    EXPECT_EQ(longer.pricingConfiguration->totalKilometers, 900);
    EXPECT_EQ(longer.pricingConfiguration->ratePrice, 300) << "the rate stays";
    // 1.2 times 900 is 1080, but 1.2 has no exact binary form, so the check allows the few
    // last-digit steps of EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(longer.pricingConfiguration->calculatedTotal, 1080);

    const Trip forwarded = forwardedOrder(900, 750);
    const Trip changed = applyPriceEdit(forwarded, forwarded, u"1000"_qs, u"800"_qs);
    // Both texts count for a forwarded order: 1000 is the supplier price, 800 the carrier cost,
    // and the profit is recomputed from 150 to 200 on the trip and in the pricing configuration
    // alike.
    EXPECT_EQ(changed.supplierPrice, 1000);
    EXPECT_EQ(changed.clientPrice, 800);
    EXPECT_EQ(changed.forwarderProfit, 200);
    EXPECT_TRUE(changed.pricingConfiguration->isForwarder);
    // The total of a forwarded order follows the supplier price of 1000, not the carrier cost.
    EXPECT_EQ(changed.pricingConfiguration->calculatedTotal, 1000);
    EXPECT_EQ(changed.pricingConfiguration->profit, 200);
    const Json payload = buildQuickEditUpdatePayload(forwarded, changed);
    QStringList keys;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // The list comparison is sensitive to order, and the expected order is not alphabetical, so
    // the payload has to keep its keys in the order they were added.
    EXPECT_EQ(keys, (QStringList{u"pricing_configuration"_qs, u"supplier_price"_qs, u"client_price"_qs, u"forwarder_profit"_qs}));
    EXPECT_EQ(payload["supplier_price"], 1000.0);
    EXPECT_EQ(payload["client_price"], 800.0);
    EXPECT_EQ(payload["forwarder_profit"], 200.0);

    // Price and distance: the distance first, then the price on that result.
    const Trip withDistance = [&] {
        // The immediately called lambda lets the copy be changed once and then held as const.
        // Distances are stored in metres, so 512000 is 512 km.
        Trip t = fixed;
        t.totalDistance = 512000;
        return t;
    }();
    // The result builds on the second argument, which already holds the new distance. Since
    // 1234.57 is just the rounded form of the stored 1234.5678, the price counts as untouched and
    // the payload holds the distance alone.
    const Trip onlyDistance =
        applyPriceEdit(withDistance, applyDistanceEdit(withDistance, u"600"_qs), u"1234.57"_qs, u""_qs);
    EXPECT_EQ(buildQuickEditUpdatePayload(withDistance, onlyDistance).dump(), R"({"total_distance":600000.0})");
    const Trip both = applyPriceEdit(withDistance, applyDistanceEdit(withDistance, u"600"_qs), u"1300"_qs, u""_qs);
    const Json bothPayload = buildQuickEditUpdatePayload(withDistance, both);
    EXPECT_TRUE(bothPayload.contains("total_distance"));
    EXPECT_TRUE(bothPayload.contains("pricing_configuration"));
    // Together with the two checks above, a size of 2 rules out any further column.
    EXPECT_EQ(bothPayload.size(), 2u);
}

// The distance is typed in kilometres and stored in metres, so "600" becomes 600000.
TEST(QuickEditRules, DistanceEdits)
{
    Trip trip;
    trip.totalDistance = 512300;
    const struct {
        const char* typed;
        // An empty value here means the distance was cleared, which differs from leaving it as it
        // was: the payload then carries an explicit null instead of omitting the column.
        std::optional<double> metres;
        const char* payload;
    } cases[] = {
        {"512.3", 512300, "{}"},
        {"512,3", 512300, "{}"},
        {"600", 600000, R"({"total_distance":600000.0})"},
        {"", std::nullopt, R"({"total_distance":null})"},
    };
    for (const auto& c : cases) {
        const Trip changed = applyDistanceEdit(trip, QString::fromLatin1(c.typed));
        EXPECT_EQ(changed.totalDistance, c.metres) << c.typed;
        EXPECT_EQ(buildQuickEditUpdatePayload(trip, changed).dump(), c.payload) << c.typed;
    }
    // Clearing a distance that was never set is no change.
    EXPECT_EQ(applyDistanceEdit(Trip{}, u""_qs), Trip{});
}

// Stops keep their clock time and the distance in calendar days to their window end, also across
// the nights the clocks change in Sofia, whatever zone the machine runs in.
TEST(QuickEditRules, ShiftToPickedDateCountsCalendarDays)
{
    // The zone is held in an optional so that reset() can end it before the last checks, and
    // std::in_place builds it inside the optional.
    std::optional<testing::LocalTimeZone> sofia(std::in_place, "Europe/Sofia");
    // The first case shows why elapsed time will not do. From 22:00 on 28 March to 06:00 the next
    // morning is 7 real hours, because the clocks jump forward that night. Adding 7 hours to the
    // moved start would end the window at 05:00; counting one calendar day and keeping the clock
    // time gives 06:00.
    const struct {
        const char* dateTime;
        const char* slotEnd;
        QDate picked;
        const char* movedDateTime;
        const char* movedSlotEnd;
    } cases[] = {
        // Spring: 29 March 2026 has 23 hours.
        {"2026-03-28T22:00:00", "2026-03-29T06:00:00", QDate(2026, 3, 30), "2026-03-30T22:00:00.000", "2026-03-31T06:00:00.000"},
        {"2026-03-25T08:00:00", "2026-03-26T10:00:00", QDate(2026, 3, 28), "2026-03-28T08:00:00.000", "2026-03-29T10:00:00.000"},
        // Autumn: 25 October 2026 has 25 hours.
        {"2026-10-24T23:30:00", "2026-10-25T01:30:00", QDate(2026, 10, 20), "2026-10-20T23:30:00.000", "2026-10-21T01:30:00.000"},
        {"2026-10-20T09:15:00", "2026-10-22T09:15:00", QDate(2026, 10, 24), "2026-10-24T09:15:00.000", "2026-10-26T09:15:00.000"},
        // Three days later, same clock times; day overflow rolls into the next month.
        {"2026-05-04T07:45:30", "2026-05-04T11:00:00", QDate(2026, 5, 7), "2026-05-07T07:45:30.000", "2026-05-07T11:00:00.000"},
        {"2026-01-30T10:00:00", "2026-01-31T10:00:00", QDate(2026, 2, 28), "2026-02-28T10:00:00.000", "2026-03-01T10:00:00.000"},
    };
    for (const auto& c : cases) {
        Trip trip;
        trip.activities = {TripActivity{.type = TripActivityType::loading, .dateTime = wall(c.dateTime), .slotEndTime = wall(c.slotEnd)}};
        const Trip moved = applyAppointmentEdit(trip, 0, c.picked);
        EXPECT_EQ(formatLocalIsoDateTime(moved.activities[0].dateTime), QString::fromLatin1(c.movedDateTime)) << c.dateTime;
        // This has to be an ASSERT, since the next line dereferences the window end.
        ASSERT_TRUE(moved.activities[0].slotEndTime);
        EXPECT_EQ(formatLocalIsoDateTime(*moved.activities[0].slotEndTime), QString::fromLatin1(c.movedSlotEnd)) << c.dateTime;
        EXPECT_FALSE(moved.activities[0].dateTime.isUtc());
        EXPECT_LE(moved.activities[0].dateTime, *moved.activities[0].slotEndTime) << "the window ends after it starts";
    }
    // The remaining checks run in the machine's own zone, as they must hold in any.
    sofia.reset();

    // The same day, no pick, or a stop that is not there: nothing changes.
    Trip trip;
    // One minute before midnight, the local date and the UTC date differ in zones west of
    // Greenwich, so the same-day check below holds there just when the day is compared in local
    // time.
    trip.activities = {TripActivity{.type = TripActivityType::unloading, .dateTime = wall("2026-06-01T23:59:00")}};
    EXPECT_EQ(applyAppointmentEdit(trip, 0, QDate(2026, 6, 1)), trip);
    EXPECT_EQ(applyAppointmentEdit(trip, 0, std::nullopt), trip);
    EXPECT_EQ(applyAppointmentEdit(trip, 3, QDate(2026, 6, 5)), trip);
    // A stop without a window end does not gain one by being moved.
    EXPECT_FALSE(applyAppointmentEdit(trip, 0, QDate(2026, 6, 2)).activities[0].slotEndTime);
}

// The order starts with contact, vehicle, driver and payment terms all filled in, so that each
// cleared field shows as a real change.
TEST(QuickEditRules, CarrierChange)
{
    Trip trip = forwardedOrder(1000, 800);
    trip.contractorId = u"contact-1"_qs;
    trip.contractorName = u"Ivan Contact"_qs;
    trip.contractorPhone = u"+359888"_qs;
    trip.contractorEmail = u"ivan@old.bg"_qs;
    withVehicleAndDriver(trip);
    trip.paymentTermDays = 30;
    trip.clientPaymentTermDays = 45;
    const Customer next{.id = u"carrier-2"_qs, .name = u"New Carrier"_qs};

    // No choice, or choosing the carrier the order already has, must leave everything in place,
    // since a real change wipes the contact, vehicle and driver.
    EXPECT_EQ(applyCarrierChange(trip, std::nullopt), trip);
    EXPECT_EQ(applyCarrierChange(trip, Customer{.id = u"carrier-1"_qs, .name = u"Old Carrier"_qs}), trip);

    const Trip changed = applyCarrierChange(trip, next);
    EXPECT_EQ(changed.customerId, u"carrier-2"_qs);
    EXPECT_EQ(changed.supplierName, u"Ivan Contact"_qs) << "the missing supplier name takes the contact's";
    // The 30 days come from paymentTermDays, which the change then clears; the 45 days of the
    // client term are dropped, not carried over.
    EXPECT_EQ(changed.supplierPaymentTermDays, 30);
    // The truck plate is missing from this list because it is emptied rather than unset, and is
    // checked by itself below.
    for (const auto& cleared : {changed.contractorId, changed.contractorName, changed.contractorPhone, changed.contractorEmail,
             changed.truckId, changed.trailerId, changed.trailerPlateNumber, changed.driverId, changed.driverName,
             changed.driverPhone})
        EXPECT_FALSE(cleared);
    EXPECT_FALSE(changed.paymentTermDays);
    EXPECT_FALSE(changed.clientPaymentTermDays);
    EXPECT_EQ(changed.truckPlateNumber, QString());
    EXPECT_EQ(changed.supplierPrice, trip.supplierPrice) << "prices stay";

    const Json payload = buildQuickEditUpdatePayload(trip, changed);
    QStringList keys;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // The columns follow from comparing the two trips, so prices, which did not change, are
    // absent.
    EXPECT_EQ(keys, (QStringList{u"customer_id"_qs, u"customer_name"_qs, u"contractor_id"_qs, u"contractor_name"_qs,
                        u"contractor_phone"_qs, u"contractor_email"_qs, u"client_payment_term_days"_qs,
                        u"supplier_payment_term_days"_qs, u"payment_term_days"_qs, u"supplier_name"_qs, u"truck_id"_qs,
                        u"truck_plate_number"_qs, u"truck_plate_dashboard_key"_qs, u"trailer_id"_qs,
                        u"trailer_plate_number"_qs, u"driver_id"_qs, u"driver_name"_qs, u"driver_phone"_qs}));
    // An emptied plate is written as empty text, but the dashboard key derived from it as null, so
    // that no key is left for a truck the order no longer has.
    EXPECT_EQ(payload["truck_plate_number"], "");
    EXPECT_TRUE(payload["truck_plate_dashboard_key"].is_null());
    EXPECT_TRUE(payload["client_payment_term_days"].is_null());
}

TEST(QuickEditRules, CarrierCandidates)
{
    Trip trip;
    trip.customerId = u"c-own"_qs;
    // The current carrier and the deleted one both have "Carrier" in their names, so they would
    // turn up in the searches below if they were not excluded first.
    const QList<Customer> customers{
        Customer{.id = u"c-own"_qs, .name = u"Current Carrier"_qs},
        Customer{.id = u"c-gone"_qs, .name = u"Carrier Gone"_qs, .isDeleted = true},
        Customer{.id = u"c-cyr"_qs, .name = QString::fromUtf8("АВС КАРИЕР ЕООД")},
        Customer{.id = u"c-lat"_qs, .name = u"Carrier Express"_qs, .email = u"ops@express.bg"_qs},
    };
    const auto ids = [&](const char* query) {
        QStringList out;
        for (const Customer& c : quickEditCarrierCandidates(customers, trip, QString::fromUtf8(query)))
            out.append(c.id);
        return out;
    };
    EXPECT_EQ(ids(""), (QStringList{u"c-cyr"_qs, u"c-lat"_qs}));
    EXPECT_EQ(ids("carrier"), QStringList{u"c-lat"_qs});
    // The stored name begins with Cyrillic letters that look like Latin ABC. Look-alikes and
    // letter case are evened out before matching, so the Latin query finds it.
    EXPECT_EQ(ids("abc"), QStringList{u"c-cyr"_qs});
    // The search also reads the email address; this customer's name does not contain the query.
    EXPECT_EQ(ids("express.bg"), QStringList{u"c-lat"_qs});
}

TEST(QuickEditRules, VehicleEditPlatesAndIds)
{
    Trip trip;
    withVehicleAndDriver(trip);
    // Nothing is picked in these inputs, so an id can survive just because the typed text still
    // matches the order's own plate or name. The phone is the saved one, which keeps it from
    // causing a difference.
    const auto typed = [&](const char* truck, const char* trailer, const char* driver) {
        QuickEditVehicleInputs in;
        in.truckPlateText = QString::fromUtf8(truck);
        in.trailerPlateText = QString::fromUtf8(trailer);
        in.driverNameText = QString::fromUtf8(driver);
        in.driverPhoneText = u"+359777"_qs;
        return applyVehicleEdit(trip, in);
    };
    const struct {
        const char* truck;
        const char* trailer;
        const char* driver;
        bool keepsTruck;
        bool keepsTrailer;
        bool keepsDriver;
    } cases[] = {
        {"CB1234AB", "CB5678EE", "Petar", true, true, true},
        // Case and Cyrillic look-alikes are the same truck plate.
        {"cb 1234 ab", "CB5678EE", "Petar", true, true, true},
        {"СВ1234АВ", "CB5678EE", "Petar", true, true, true},
        // The trailer plate must match exactly once trimmed.
        {"CB1234AB", "cb5678ee", "Petar", true, false, true},
        {"CB1234AB", " CB5678EE ", " Petar ", true, true, true},
        {"CB9999AB", "CB5678EE", "Stoyan", false, true, false},
    };
    for (const auto& c : cases) {
        const Trip changed = typed(c.truck, c.trailer, c.driver);
        EXPECT_EQ(changed.truckId.has_value(), c.keepsTruck) << c.truck;
        EXPECT_EQ(changed.trailerId.has_value(), c.keepsTrailer) << c.trailer;
        EXPECT_EQ(changed.driverId.has_value(), c.keepsDriver) << c.driver;
        // The plate is stored as typed apart from the outer blanks. "cb 1234 ab" keeps the truck's
        // id and yet is saved with its spaces and small letters.
        EXPECT_EQ(changed.truckPlateNumber, QString::fromUtf8(c.truck).trimmed());
    }
    EXPECT_EQ(typed("CB1234AB", "CB5678EE", "Petar"), trip) << "nothing typed differently, nothing changes";

    // Picked vehicles and driver win; without texts their own plates and name are used.
    QuickEditVehicleInputs picked;
    // The text fields stay empty, so plates and name have to come from the picked records. The
    // trailer's plate has blanks around it to show that it is trimmed as well.
    picked.selectedTruck = Truck{.id = u"truck-2"_qs, .plateNumber = u"PB0001AA"_qs};
    picked.selectedTrailer = Truck{.id = u"trailer-2"_qs, .plateNumber = u" PB0002EE "_qs};
    picked.selectedDriver = Worker{.id = u"worker-2"_qs, .name = u"Georgi"_qs};
    const Trip chosen = applyVehicleEdit(trip, picked);
    EXPECT_EQ(chosen.truckId, u"truck-2"_qs);
    EXPECT_EQ(chosen.truckPlateNumber, u"PB0001AA"_qs);
    EXPECT_EQ(chosen.trailerPlateNumber, u"PB0002EE"_qs);
    EXPECT_EQ(chosen.driverId, u"worker-2"_qs);
    EXPECT_EQ(chosen.driverName, u"Georgi"_qs);
    // Georgi has no phone, and the previous driver's number must not stay on the order under his
    // name.
    EXPECT_FALSE(chosen.driverPhone);

    // A carrier's saved driver with the same name still drops the fleet driver's id.
    QuickEditVehicleInputs carrier;
    carrier.truckPlateText = u"CB1234AB"_qs;
    carrier.trailerPlateText = u"CB5678EE"_qs;
    carrier.driverNameText = u"Petar"_qs;
    // The name still matches the order's driver, which would keep the id by itself; the carrier's
    // saved driver overrides that, as driverId refers to a fleet worker.
    carrier.carrierDriver = CustomerDriver{.id = u"cd-1"_qs, .customerId = u"carrier-1"_qs};
    EXPECT_FALSE(applyVehicleEdit(trip, carrier).driverId);
    const Json payload = buildQuickEditUpdatePayload(trip, chosen);
    EXPECT_EQ(payload["truck_plate_dashboard_key"], "PB0001AA");
    EXPECT_TRUE(payload["driver_phone"].is_null());
}


// One helper fills the section from the order and the lists when it opens; the other works from
// the typed texts and the lists alone, without the order. Both return the same inputs that
// applyVehicleEdit takes.
TEST(QuickEditRules, VehicleSectionStartsFromTheListsAndReadsWhatWasTyped)
{
    Trip trip;
    trip.truckId = u"truck-1"_qs;
    trip.truckPlateNumber = u"CB1234AB"_qs;
    trip.trailerId = u"trailer-gone"_qs;
    trip.trailerPlateNumber = u"CB5678EE"_qs;
    trip.driverId = u"worker-1"_qs;
    trip.driverName = u"Petar"_qs;
    trip.driverPhone = u"+359888"_qs;
    // The listed plate is spaced differently from the one on the order, which makes the
    // open-and-save check below meaningful: the order's own spelling has to survive.
    const QList<Truck> trucks{Truck{.id = u"truck-1"_qs, .plateNumber = u"CB 1234 AB"_qs}, Truck{.id = u"truck-2"_qs, .plateNumber = u"PB0001AA"_qs}};
    const QList<Truck> trailers{Truck{.id = u"trailer-2"_qs, .plateNumber = u"PB0002EE"_qs}};
    // The last two names are the same once blanks and letter case are ignored, which sets up the
    // ambiguous case below.
    const QList<Worker> workers{Worker{.id = u"worker-1"_qs, .name = u"Petar"_qs}, Worker{.id = u"worker-2"_qs, .name = u"Georgi"_qs},
        Worker{.id = u"worker-3"_qs, .name = u"Ivan"_qs}, Worker{.id = u"worker-4"_qs, .name = u"ivan "_qs}};

    // The work order's own vehicle and driver when the lists hold them; a trailer no longer listed
    // opens with its plate and no choice; unloaded lists choose nothing.
    const QuickEditVehicleInputs start = quickEditVehicleStart(trip, &trucks, &trailers, &workers);
    EXPECT_EQ(start.selectedTruck->id, u"truck-1"_qs);
    EXPECT_FALSE(start.selectedTrailer);
    EXPECT_EQ(start.selectedDriver->id, u"worker-1"_qs);
    EXPECT_EQ(start.trailerPlateText, u"CB5678EE"_qs);
    EXPECT_EQ(start.driverPhoneText, u"+359888"_qs);
    // Null pointers mean the lists have not loaded yet. The texts still come from the order, so
    // the section can be shown before they arrive.
    const QuickEditVehicleInputs unloaded = quickEditVehicleStart(trip, nullptr, nullptr, nullptr);
    EXPECT_FALSE(unloaded.selectedTruck || unloaded.selectedTrailer || unloaded.selectedDriver);
    EXPECT_EQ(unloaded.truckPlateText, u"CB1234AB"_qs);
    EXPECT_EQ(applyVehicleEdit(trip, start), trip) << "opening and saving changes nothing";

    const struct {
        const char* truck;
        const char* trailer;
        const char* driver;
        const char* truckId;
        const char* trailerId;
        const char* driverId;
    } cases[] = {
        {"pb 0001 aa", "PB0002EE", "Georgi", "truck-2", "trailer-2", "worker-2"},
        {"PB9999AA", "", " georgi ", nullptr, nullptr, "worker-2"},
        // Two workers answer to the name: neither is chosen.
        {"CB1234AB", "PB0002EE", "Ivan", "truck-1", "trailer-2", nullptr},
        {"", "", "", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QuickEditVehicleInputs typed = quickEditVehicleTyped(QString::fromUtf8(c.truck), QString::fromUtf8(c.trailer),
            QString::fromUtf8(c.driver), u"+359777"_qs, trucks, trailers, workers);
        // A missing choice is compared as an empty string, the same as a null expected id, so one
        // check covers both a right match and a wrongly made one.
        EXPECT_EQ(typed.selectedTruck ? typed.selectedTruck->id.toStdString() : std::string(), c.truckId ? c.truckId : "") << c.truck;
        EXPECT_EQ(typed.selectedTrailer ? typed.selectedTrailer->id.toStdString() : std::string(), c.trailerId ? c.trailerId : "") << c.trailer;
        EXPECT_EQ(typed.selectedDriver ? typed.selectedDriver->id.toStdString() : std::string(), c.driverId ? c.driverId : "") << c.driver;
        // The text is kept exactly as typed even when a listed truck matched it, so "pb 0001 aa"
        // is not replaced by the listed plate at this point.
        EXPECT_EQ(typed.truckPlateText, QString::fromUtf8(c.truck));
        EXPECT_EQ(typed.driverPhoneText, u"+359777"_qs);
    }
}

TEST(QuickEditRules, CarrierSavedDriversInTheVehicleSection)
{
    Trip forwarded;
    forwarded.isForwarder = true;
    forwarded.customerId = u"carrier-1"_qs;
    Trip own = forwarded;
    own.isForwarder = false;
    // Just the pricing configuration says that this order is forwarded; its own flag stays false.
    // Either of the two is enough to give it a carrier.
    Trip priced = own;
    priced.pricingConfiguration = PricingConfiguration{.isForwarder = true};

    EXPECT_EQ(quickEditCarrierCustomerId(forwarded), u"carrier-1"_qs);
    EXPECT_EQ(quickEditCarrierCustomerId(priced), u"carrier-1"_qs) << "forwarded by its pricing";
    EXPECT_FALSE(quickEditCarrierCustomerId(own));

    // Leaving out the last argument gives a driver the carrier alone knows; passing it ties the
    // row to a fleet worker, which bars it from being the carrier's driver below.
    const auto saved = [](const char* id, const char* customer, const char* name, const char* phone, const char* worker = nullptr) {
        CustomerDriver driver;
        driver.id = QString::fromUtf8(id);
        driver.customerId = QString::fromUtf8(customer);
        driver.name = QString::fromUtf8(name);
        driver.phone = QString::fromUtf8(phone);
        if (worker)
            driver.driverId = QString::fromUtf8(worker);
        return driver;
    };
    // The two drivers named Ivan Ivanov belong to one carrier and differ in the phone, so a name
    // alone cannot settle which is meant.
    const QList<CustomerDriver> drivers{saved("d-other", "carrier-2", "Stoyan", "+359111"),
        saved("d-1", "carrier-1", "Ivan Ivanov", "+359222"), saved("d-2", "carrier-1", "Ivan Ivanov", "+359333"),
        saved("d-3", "carrier-1", "Nikola", "+359444"), saved("d-linked", "carrier-1", "Petar", "+359555", "worker-1")};
    const QList<Worker> workers{Worker{.id = u"worker-1"_qs, .name = u"Petar"_qs, .isActive = true}};

    // The carrier's saved drivers come before the workers and the other customers' ones.
    QStringList names;
    for (const DriverOption& option : quickEditDriverOptions(forwarded, workers, drivers))
        names.append(option.name);
    // The lower bound protects first() and last(), which must not be called on an empty list, and
    // leaves the exact count open.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.first(), u"Ivan Ivanov"_qs);
    EXPECT_EQ(names.last(), u"Stoyan"_qs);
    EXPECT_LT(names.indexOf(u"Nikola"_qs), names.indexOf(u"Stoyan"_qs));
    EXPECT_EQ(quickEditDriverOptions(own, workers, drivers).first().name, u"Petar"_qs) << "an own order starts with the workers";

    const struct {
        const char* picked;
        const char* name;
        const char* phone;
        const char* expected;
    } cases[] = {
        {"d-2", "Ivan Ivanov", "+359333", "d-2"},
        // A picked row whose phone was typed over is no longer that row.
        {"d-2", "Ivan Ivanov", "+359999", nullptr},
        // Typed by hand: only the one row of that name and phone counts.
        {nullptr, " Nikola ", "+359444", "d-3"},
        {nullptr, "Ivan Ivanov", "", nullptr},
        // Another customer's row and a worker's row are never the carrier's driver.
        {"d-other", "Stoyan", "+359111", nullptr},
        {"d-linked", "Petar", "+359555", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> picked = c.picked ? std::optional<QString>(QString::fromUtf8(c.picked)) : std::nullopt;
        // A picked id has to agree with the typed name and phone as well. Picking d-2 with +359333
        // finds it, but with +359999 finds nothing. Without a pick, " Nikola " is trimmed and
        // found as d-3, while Ivan Ivanov with no phone matches neither of his two rows.
        const std::optional<CustomerDriver> found =
            savedCarrierDriverFor(quickEditCarrierCustomerId(forwarded), drivers, picked, QString::fromUtf8(c.name), QString::fromUtf8(c.phone));
        EXPECT_EQ(found ? found->id.toStdString() : std::string(), c.expected ? c.expected : "") << c.name << " " << c.phone;
    }
    EXPECT_FALSE(savedCarrierDriverFor(quickEditCarrierCustomerId(own), drivers, u"d-3"_qs, u"Nikola"_qs, u"+359444"_qs)) << "an own order has no carrier";
}

TEST(QuickEditRules, ReadingTheVehicleSectionAndPickingADriver)
{
    const Truck truck{.id = u"truck-1"_qs, .plateNumber = u"CB1111AA"_qs};
    const QList<Worker> workers{Worker{.id = u"worker-1"_qs, .name = u"Ivan"_qs, .phone = u"+359 100"_qs, .isActive = true}};
    const QList<CustomerDriver> saved{CustomerDriver{.id = u"d-1"_qs, .customerId = u"carrier-1"_qs, .name = u"Ivan"_qs, .phone = u"+359 200"_qs}};
    // These are the inputs the section opened with; reading it again compares the current texts
    // with them to see what was touched.
    QuickEditVehicleInputs seeded;
    seeded.selectedTruck = truck;
    seeded.truckPlateText = u"CB 1111 AA (old)"_qs;
    const std::optional<QString> carrier = u"carrier-1"_qs;

    // The seeded truck stays while its text is untouched, although no listed plate reads so.
    QuickEditVehicleInputs read = readVehicleSection({u"CB 1111 AA (old)"_qs, {}, {}, {}}, seeded, {}, {}, workers, carrier, saved, std::nullopt);
    EXPECT_EQ(read.selectedTruck->id, u"truck-1"_qs);
    // Once the plate text changes, the seeded choice is dropped and the lists decide. No listed
    // truck has this plate, so none is chosen, although the seeded truck itself is in the list.
    EXPECT_FALSE(readVehicleSection({u"PB0000AA"_qs, {}, {}, {}}, seeded, {truck}, {}, workers, carrier, saved, std::nullopt).selectedTruck);

    // A worker and a saved driver of one name and phone: the worker, unless the saved one was picked.
    read = readVehicleSection({{}, {}, u"Ivan"_qs, u"+359 200"_qs}, seeded, {}, {}, workers, carrier, saved, std::nullopt);
    // The worker is taken by name even though the typed phone is the saved driver's number and his
    // own is +359 100.
    EXPECT_EQ(read.selectedDriver->id, u"worker-1"_qs);
    EXPECT_FALSE(read.carrierDriver);
    read = readVehicleSection({{}, {}, u"Ivan"_qs, u"+359 200"_qs}, seeded, {}, {}, workers, carrier, saved, u"d-1"_qs);
    // The two kinds of driver exclude each other: once the saved row is picked, the worker of the
    // same name is not selected as well.
    EXPECT_FALSE(read.selectedDriver);
    EXPECT_EQ(read.carrierDriver->id, u"d-1"_qs);

    // Each row holds the option picked, the phone in the field before the pick, and the saved
    // driver and phone expected after it; a null saved id means the pick is a worker.
    const struct {
        DriverOption option;
        const char* phone;
        const char* savedId;
        const char* phoneAfter;
    } picks[] = {
        {DriverOption{.customerDriverId = u"d-1"_qs, .name = u"Ivan"_qs, .phone = u"+359 200"_qs}, "+359 999", "d-1", "+359 200"},
        {DriverOption{.customerDriverId = u"d-2"_qs, .name = u"Nobody"_qs}, "+359 999", "d-2", ""},
        {DriverOption{.workerId = u"worker-1"_qs, .name = u"Ivan"_qs, .phone = u"+359 100"_qs}, "", nullptr, "+359 100"},
        {DriverOption{.workerId = u"worker-1"_qs, .name = u"Ivan"_qs, .phone = u"+359 100"_qs}, "+359 999", nullptr, "+359 999"},
        // A saved row tied to a worker is that worker.
        {DriverOption{.workerId = u"worker-1"_qs, .customerDriverId = u"d-3"_qs, .name = u"Ivan"_qs, .phone = u"+359 300"_qs}, "+359 999", nullptr,
            "+359 999"},
    };
    for (const auto& c : picks) {
        // The two kinds treat the phone differently. A carrier's saved driver replaces it
        // outright, so picking one without a number turns "+359 999" into an empty field. A worker
        // fills the field just when it is empty: "" becomes "+359 100", but a number already typed
        // stays.
        const PickedDriver picked = pickDriverOption(c.option, QString::fromUtf8(c.phone));
        // Qt treats a null and an empty string as equal, so a pick without a saved driver matches
        // the empty expected text.
        EXPECT_EQ(picked.savedDriverId.value_or(QString()), QString::fromUtf8(c.savedId ? c.savedId : "")) << c.option.name.toStdString();
        EXPECT_EQ(picked.phone, QString::fromUtf8(c.phoneAfter)) << c.option.name.toStdString();
    }
}

} // namespace
} // namespace quorvane
