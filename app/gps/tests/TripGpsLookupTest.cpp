// Which accounts are asked for a work order's GPS figures, the 32-day pieces of a long period and
// how their answers are joined, and which fuel figures are believed.
#include "gps/tracks/TripGpsLookup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Days are whole steps of 86400 s from the epoch, so day(32) lies exactly 32 days after day(0) and
// no daylight-saving hour can move a piece's bound.
Instant day(int n)
{
    // Widened before the multiplication: as int, the product would overflow from day 24856 on.
    return Instant::fromUtcMicros(0).addSecs(qint64(n) * 86400);
}

// Every link has the same truck, so a test tells links apart by account, vehicle, provider and the
// active flag. A provider of nullopt makes the link of no known provider.
GpsTruckProviderLink link(const char* account, const char* vehicle, std::optional<GpsProvider> provider, bool active = true)
{
    GpsTruckProviderLink out;
    out.truckId = u"truck"_s;
    out.accountId = QString::fromLatin1(account);
    out.vehicleId = QString::fromLatin1(vehicle);
    out.provider = provider;
    out.isActive = active;
    return out;
}

GpsAccount account(const char* id, GpsProvider provider, bool isDefault, std::optional<int> lastLoginDay, bool enabled = true)
{
    GpsAccount out;
    out.id = QString::fromLatin1(id);
    out.provider = provider;
    out.isDefault = isDefault;
    out.isEnabled = enabled;
    // Without a day the sign-in stays unset, which the ordering must cope with for an account that
    // never signed in.
    if (lastLoginDay)
        out.lastLogin = day(*lastLoginDay);
    return out;
}

// Flattens each candidate to "account/vehicle source", so that one list comparison checks the
// order, the absence of repeats and the reason for asking.
QStringList asked(const QList<GpsLookupCandidate>& candidates)
{
    QStringList out;
    for (const GpsLookupCandidate& c : candidates)
        out.append(c.providerAccountId + u'/' + c.providerVehicleId + u' ' + c.lookupSource);
    return out;
}

TEST(TripGpsLookup, EachLinkIsFollowedByTheOtherAccountsOfItsProvider)
{
    // The list is deliberately out of order. For the link of "own", "main" goes ahead as the
    // default although it has no sign-in, then "new" of day 5 and "old" of day 1. "off" signed in
    // on day 10 and would come before "new" if it were enabled.
    const QList<GpsAccount> accounts{account("old", GpsProvider::rangeGps, false, 1), account("own", GpsProvider::rangeGps, false, 9),
        account("new", GpsProvider::rangeGps, false, 5), account("main", GpsProvider::rangeGps, true, std::nullopt),
        account("off", GpsProvider::rangeGps, false, 10, false), account("adv", GpsProvider::advanceGps, true, 3)};
    // Default first, then by the last sign-in, newest first; a disabled one and another
    // provider's are not asked; the link's own account comes first and is not repeated.
    EXPECT_EQ(asked(tripGpsLookupCandidates({link("own", "V1", GpsProvider::rangeGps)}, accounts)),
        (QStringList{u"own/V1 linked_account"_s, u"main/V1 provider_account_fallback"_s, u"new/V1 provider_account_fallback"_s,
            u"old/V1 provider_account_fallback"_s}));
    // A link of no known provider: its own account only. Two links of one account and vehicle:
    // asked once.
    EXPECT_EQ(asked(tripGpsLookupCandidates({link("x", "V2", std::nullopt), link("x", "V2", std::nullopt)}, accounts)),
        QStringList{u"x/V2 linked_account"_s});
    // The second link's fallbacks that the first already asked for its vehicle are asked again
    // for the second's vehicle only.
    EXPECT_EQ(asked(tripGpsLookupCandidates({link("adv", "A", GpsProvider::advanceGps), link("adv", "A", GpsProvider::advanceGps),
                                                link("own", "A", GpsProvider::advanceGps)},
                  accounts)),
        (QStringList{u"adv/A linked_account"_s, u"own/A linked_account"_s}));
}

// The route's order: every link's own account before any fallback, and a link without an account
// has only fallbacks.
TEST(TripGpsLookup, TheRouteAsksEveryLinkedAccountBeforeTheFallbacks)
{
    // Each provider has one account here. The link of "adv" therefore has no fallback left, while
    // "main" is asked twice because V1 and V3 are different vehicles.
    const QList<GpsAccount> accounts{account("main", GpsProvider::rangeGps, true, std::nullopt),
        account("adv", GpsProvider::advanceGps, true, 3)};
    EXPECT_EQ(asked(tripRouteLookupCandidates({link("own", "V1", GpsProvider::rangeGps), link("adv", "A", GpsProvider::advanceGps),
                                                  link("", "V3", GpsProvider::rangeGps)},
                  accounts)),
        (QStringList{u"own/V1 linked_account"_s, u"adv/A linked_account"_s, u"main/V1 provider_account_fallback"_s,
            u"main/V3 provider_account_fallback"_s}));
}

TEST(TripGpsLookup, AWorkOrderStillRunningIsMeasuredWithTheActiveLinksOnly)
{
    const QList<GpsTruckProviderLink> links{link("a", "1", GpsProvider::rangeGps), link("b", "2", GpsProvider::rangeGps, false)};
    // With true, for a work order that has ended, the inactive link counts too: the truck may have
    // been tracked through it at the time.
    EXPECT_EQ(tripGpsLinksForTrip(links, true).size(), 2);
    ASSERT_EQ(tripGpsLinksForTrip(links, false).size(), 1);
    EXPECT_EQ(tripGpsLinksForTrip(links, false).first().accountId, u"a"_s);
}

TEST(TripGpsLookup, OnlyARangeGpsRefusalOfALongPeriodIsTheLimit)
{
    const GpsLookupCandidate range{link("a", "1", GpsProvider::rangeGps), u"a"_s, u"1"_s, kLinkedAccountLookup};
    const GpsLookupCandidate advance{link("a", "1", GpsProvider::advanceGps), u"a"_s, u"1"_s, kLinkedAccountLookup};
    // The wording is matched without regard to case, and several phrasings count. A bare "32 day"
    // does not, nor does the same text from another provider.
    EXPECT_TRUE(isRangeGps32DayLimitError(range, u"History period is MAXIMUM 32 DAYS"_s));
    EXPECT_TRUE(isRangeGps32DayLimitError(range, u"max 32 days"_s));
    EXPECT_TRUE(isRangeGps32DayLimitError(range, u"only 32 days per request window"_s));
    EXPECT_FALSE(isRangeGps32DayLimitError(range, u"32 day"_s));
    EXPECT_FALSE(isRangeGps32DayLimitError(advance, u"max 32 days"_s));
}

TEST(TripGpsLookup, APeriodIsAskedInPiecesOfAtMost32Days)
{
    using Pieces = QList<std::pair<Instant, Instant>>;
    // Neighbouring pieces share their bound, so no moment falls between them, and the last takes
    // the remaining 6 days.
    EXPECT_EQ(gps32DayPieces(day(0), day(70)), (Pieces{{day(0), day(32)}, {day(32), day(64)}, {day(64), day(70)}}));
    // A period of exactly 32 days must not leave an empty second piece behind.
    EXPECT_EQ(gps32DayPieces(day(0), day(32)), (Pieces{{day(0), day(32)}}));
    EXPECT_TRUE(gps32DayPieces(day(3), day(3)).isEmpty());
}

TEST(TripGpsLookup, PiecesAreJoinedFromThoseThatDroveOrBurnedFuel)
{
    // The distance is derived from the two readings, so equal readings make a piece that stood
    // still.
    const auto odometer = [](double start, double end, int from, int to) {
        return std::optional(GpsOdometerSummary{start, end, end - start, day(from), day(to)});
    };
    // Only the middle piece drove: its readings.
    const std::optional<GpsOdometerSummary> middle = joinedOdometerSummary({std::nullopt, odometer(100, 250, 32, 64), odometer(250, 250, 64, 70)});
    ASSERT_TRUE(middle);
    // The standing last piece does not stretch the end to day 70.
    EXPECT_EQ(*middle, *odometer(100, 250, 32, 64));
    // The distance runs from the first reading to the last, 130 - 10 = 120 km. It so includes the
    // 50 km between 40 and 90 that the unanswered middle piece covers; adding the pieces would
    // give 70.
    const std::optional<GpsOdometerSummary> both = joinedOdometerSummary({odometer(10, 40, 0, 32), std::nullopt, odometer(90, 130, 64, 70)});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->distanceKm, 120);
    EXPECT_EQ(both->from, day(0));
    EXPECT_EQ(both->to, day(70));
    EXPECT_FALSE(joinedOdometerSummary({std::nullopt, odometer(5, 5, 0, 1)}));

    const auto fuel = [](double litres, double km, int from, int to) {
        return std::optional(GpsFuelSummary{litres / km * 100, km, day(from), day(to), u"range"_s, litres});
    };
    // The piece without fuel drops out with its 50 km: 120 l over 400 km give 30 l/100 km, where
    // counting its distance would give about 26.7.
    const std::optional<GpsFuelSummary> summed = joinedFuelSummary({fuel(30, 100, 0, 32), fuel(0, 50, 32, 64), fuel(90, 300, 64, 70)});
    ASSERT_TRUE(summed);
    EXPECT_EQ(summed->fuelLiters, 120);
    EXPECT_EQ(summed->distanceKm, 400);
    EXPECT_EQ(summed->consumptionLPer100, 30);
    EXPECT_EQ(summed->from, day(0));
    EXPECT_EQ(summed->to, day(70));
    EXPECT_EQ(summed->source, u"range_totalfuel_chunked"_s);
    // Distance alone makes no summary.
    EXPECT_FALSE(joinedFuelSummary({fuel(0, 100, 0, 1)}));
}

TEST(TripGpsLookup, AFuelSummaryIsBelievedWithinItsConsumptionAndDistance)
{
    // The litres follow from the other two figures, so in these cases the bounds alone decide, not
    // a contradiction within the summary.
    const auto fuel = [](double per100, double km) { return std::optional(GpsFuelSummary{per100, km, day(0), day(1), u"x"_s, per100 * km / 100}); };
    // Both consumption bounds, 5 and 80, are themselves accepted. The summary's kilometres must
    // reach 80% of the actual metres, so 80 km pass against 100000 m and 79 do not. An actual
    // distance of zero or none is not compared. The last two rows have nothing to believe: zero
    // litres, whatever the stated consumption, and no summary.
    const struct {
        const char* name;
        std::optional<GpsFuelSummary> summary;
        std::optional<double> metres;
        bool kept;
    } cases[] = {
        {"4.9 l/100 km", fuel(4.9, 100), std::nullopt, false},
        {"5 l/100 km", fuel(5, 100), std::nullopt, true},
        {"80 l/100 km", fuel(80, 100), std::nullopt, true},
        {"80.1 l/100 km", fuel(80.1, 100), std::nullopt, false},
        {"79 km of 100", fuel(30, 79), 100000.0, false},
        {"80 km of 100", fuel(30, 80), 100000.0, true},
        {"no actual distance", fuel(30, 10), 0.0, true},
        {"no fuel", GpsFuelSummary{30, 100, day(0), day(1), u"x"_s, 0}, std::nullopt, false},
        {"none", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plausibleFuelSummary(c.summary, c.metres).has_value(), c.kept) << c.name;
}

} // namespace
} // namespace quorvane
