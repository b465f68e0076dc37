// The GPS dashboard's rules over vehicles held in memory: one vehicle per plate, the search, folder
// membership and the panel's sections, folder colours, the layouts and the docking of the selected
// vehicle's figures, the sync fingerprint's 15-minute buckets and the update-age texts.

#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsDashboardFigures.h"
#include "gps/dashboard/GpsDashboardScreen.h"
#include "gps/dashboard/GpsRoutePlannerPanel.h"
#include "gps/dashboard/GpsRouteResultCard.h"
#include "gps/dashboard/GpsDashboardTexts.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/dashboard/GpsGeofenceWorkspace.h"
#include "gps/folders/GpsVehicleOrdering.h"
#include "gps/live/GpsLiveController.h"
#include "gps/planner/GpsTruckImport.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ModalDialogs.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/live/GpsLiveProviders.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "core/util/SofiaTime.h"
#include "gps/tests/GpsTestAccounts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Calls the dashboard's functions with vehicles, tracks, trips and drafts built in place and
// compares the results with expected values, mostly through tables whose loop names the failing
// row. vehicle() and ids() serve many of the vehicle tests: one fills in a common provider,
// account and position, the other turns a result into id@account texts, so that order and account
// are checked in one comparison. The weekly distance also runs through provider containers on a
// hand-driven clock, and the result card and the planner are built as real widgets, where layout
// and reloads have to be waited for. Tests share the constant noon but no mutable state, so they
// can run in any order.
const Instant kNoon = *Instant::parseIso(u"2026-12-30T12:00:00Z");

// Leaves lastReportAt, speed and model unset, so a test about recency or movement has to set them
// itself. A null account string still gives an accountId that holds a value, an empty text, which
// is how the weekly distance test makes a vehicle of no account.
GpsVehicle vehicle(const QString& id, const QString& name, const QString& plate, const QString& account = u"a1"_s)
{
    GpsVehicle v;
    v.id = id;
    v.name = name;
    v.plate = plate;
    v.provider = GpsProvider::rangeGps;
    v.accountId = account;
    v.position = LatLng{42.69, 23.32};
    return v;
}

// The account is part of the text because the same provider id occurs under two accounts in these
// tests: 1@a1 and 1@a2 are different vehicles. A missing accountId would show as a bare "1@".
QStringList ids(const QList<GpsVehicle>& vehicles)
{
    QStringList out;
    for (const GpsVehicle& v : vehicles)
        out.append(v.id + u'@' + v.accountId.value_or(QString()));
    return out;
}

TEST(GpsDashboardRules, TheDashboardFiltersTrucksKeepTheVehiclesOfTheirPlates)
{
    // The spellings differ from the trucks' on purpose: "ca 1234 ab" here against CA1234AB there,
    // CB5678KX here against "CB 5678 KX" there. A match therefore needs both sides brought to one
    // form. The third vehicle has no plate and can be kept only when no truck is selected.
    const QList<GpsVehicle> vehicles{vehicle(u"1"_s, u"A"_s, u"ca 1234 ab"_s), vehicle(u"2"_s, u"B"_s, u"CB5678KX"_s),
        vehicle(u"3"_s, u"C"_s, QString())};
    Truck first;
    first.id = u"t1"_s;
    first.plateNumber = u"CA1234AB"_s;
    Truck second;
    second.id = u"t2"_s;
    second.plateNumber = u"CB 5678 KX"_s;
    const QList<Truck> trucks{first, second};
    const struct {
        const char* name;
        // Truck ids, not plates. An empty set means no filter and keeps all three vehicles, while
        // a set whose id is unknown resolves to no plate and keeps none; the two must not be
        // treated alike.
        QSet<QString> selected;
        QStringList expected;
    } cases[] = {
        {"no truck selected: all", {}, {u"1@a1"_s, u"2@a1"_s, u"3@a1"_s}},
        {"plates compared in upper case without blanks", {u"t1"_s}, {u"1@a1"_s}},
        {"two trucks", {u"t1"_s, u"t2"_s}, {u"1@a1"_s, u"2@a1"_s}},
        {"a truck that is gone keeps nothing", {u"t9"_s}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterVehiclesByDashboardTrucks(vehicles, trucks, c.selected)), c.expected) << c.name;
}

TEST(GpsDashboardRules, OneVehiclePerPlateByTheRulesInOrder)
{
    // The four vehicles form two groups. The first two share CA1234AB once blanks are dropped; the
    // other two share CB5678KX, which one has as its name and the other as its plate. Each
    // expected list therefore holds two entries, the CA group first.
    GpsVehicle a = vehicle(u"1"_s, u"Truck"_s, u"CA 1234 AB"_s);
    GpsVehicle b = vehicle(u"1"_s, u"Truck"_s, u"CA1234AB"_s, u"a2"_s);
    // Having no plate, this vehicle falls into the CB group by its name alone. It loses to the one
    // with a real registration unless it is selected.
    GpsVehicle c = vehicle(u"2"_s, u"CB5678KX"_s, QString());
    GpsVehicle d = vehicle(u"3"_s, u"Second"_s, u"CB 5678 KX"_s);
    // Only the CA group gets report times, 60 seconds apart, so recency decides there. The CB
    // group has none, which leaves the choice to plate against name.
    a.lastReportAt = kNoon;
    b.lastReportAt = kNoon.addSecs(60);
    struct Case {
        const char* name;
        QSet<QString> linked;
        // No value and an empty text both mean that nothing is selected. Otherwise the text may be
        // a full key, which names one account's vehicle, or a bare provider id such as "2".
        std::optional<QString> selected;
        QStringList expected;
    } cases[] = {
        {"the one seen last; the registration beats the name", {}, std::nullopt, {u"1@a2"_s, u"3@a1"_s}},
        {"the selected key wins", {}, gpsVehicleKey(a), {u"1@a1"_s, u"3@a1"_s}},
        {"a bare selected id compares the vehicle id", {}, u"2"_s, {u"1@a2"_s, u"2@a1"_s}},
        {"a linked vehicle wins over a later one", {gpsVehicleKey(a)}, std::nullopt, {u"1@a1"_s, u"3@a1"_s}},
        {"an empty key selects nothing", {}, QString(), {u"1@a2"_s, u"3@a1"_s}},
    };
    // The input stays the same while linked and selected vary, so a changed winner comes from
    // those two alone. With the first vehicle linked or selected, 1@a1 replaces 1@a2 although 1@a2
    // reported a minute later.
    for (const Case& c0 : cases)
        EXPECT_EQ(ids(dedupeVehiclesByPlate({a, b, c, d}, c0.linked, c0.selected)), c0.expected) << c0.name;
    // A vehicle alone on its plate passes through, with nothing linked or selected.
    EXPECT_EQ(ids(dedupeVehiclesByPlate({a}, {}, std::nullopt)), QStringList{u"1@a1"_s});
}

TEST(GpsDashboardRules, SearchMembershipAndSections)
{
    GpsVehicle a = vehicle(u"1"_s, u"Alpha"_s, u"CA1234AB"_s);
    GpsVehicle b = vehicle(u"2"_s, u"Bravo"_s, u"CB5678CD"_s);
    // Shares the provider id "2" with Bravo but belongs to account a2. The folder checks below
    // depend on this pair to tell a bare id from a full key.
    GpsVehicle b2 = vehicle(u"2"_s, u"Bravo two"_s, u"X1"_s, u"a2"_s);
    GpsVehicle c = vehicle(u"3"_s, u"Charlie"_s, u"E0001AA"_s);
    c.model = u"Actros"_s;
    // The letters occur only in Charlie's model, "Actros", so this proves both that the model is
    // searched and that case is ignored.
    EXPECT_EQ(ids(filterGpsVehiclesBySearch({a, b, c}, u"ACT"_s)), QStringList{u"3@a1"_s});
    EXPECT_EQ(ids(filterGpsVehiclesBySearch({a, b, c}, u" "_s)), QStringList{}) << "blanks are not trimmed";
    EXPECT_TRUE(gpsVehicleMatchesFolderKey(b2, u"2"_s)) << "a bare id names every account's vehicle";
    // The full key carries account a1, so the vehicle with the same id in a2 stays out, unlike
    // with the bare id above.
    EXPECT_FALSE(gpsVehicleMatchesFolderKey(b2, gpsVehicleKey(b)));
    EXPECT_FALSE(gpsVehicleMatchesFolderKey(a, QString()));

    GpsFolderWithVehicles north;
    north.folder.id = u"f1"_s;
    north.folder.name = u"North"_s;
    // Three kinds of member: a full key for Alpha, a bare id that covers both vehicles numbered 2,
    // and a key that no vehicle has. The last adds no row, so the folder lists three vehicles.
    north.vehicleKeys = {gpsVehicleKey(a), u"2"_s, u"rangeGps|a9|404"_s};
    GpsFolderWithVehicles empty;
    empty.folder.id = u"f2"_s;
    GpsVehicleOrdering ordering;
    // The ordering has to be set before the sections are built. They are then given the vehicles
    // in reverse, so the expected Alpha, Bravo, Bravo two can come only from this sort order.
    ordering.changeSortOrder(GpsVehicleSortOrder::alphabetical, {a, b, b2, c});
    GpsFolderPanelSections all = buildGpsFolderSections({c, b2, b, a}, {north, empty}, QString(), ordering);
    // Without a search a folder with no vehicles keeps its section. Charlie, in no folder, goes to
    // the unassigned list.
    ASSERT_EQ(all.folders.size(), 2);
    EXPECT_EQ(ids(all.folders[0].vehicles), (QStringList{u"1@a1"_s, u"2@a1"_s, u"2@a2"_s}));
    EXPECT_TRUE(all.folders[1].vehicles.isEmpty());
    EXPECT_EQ(ids(all.unassigned), QStringList{u"3@a1"_s});
    // Searching: only folders with a match; a member with the matched provider id is listed too.
    GpsFolderPanelSections bravo = buildGpsFolderSections({a, b, b2, c}, {north, empty}, u"bravo two"_s, ordering);
    // Only the a2 vehicle has "bravo two" in its name, yet Bravo of a1 is listed beside it because
    // both have the provider id 2. The empty folder drops out, and Charlie does not match, so
    // nothing is left unassigned.
    ASSERT_EQ(bravo.folders.size(), 1);
    EXPECT_EQ(ids(bravo.folders[0].vehicles), (QStringList{u"2@a1"_s, u"2@a2"_s}));
    EXPECT_TRUE(bravo.unassigned.isEmpty());
    // nothingFound speaks of a search without a result, not of an empty panel: it is set for "zzz"
    // over three vehicles and stays unset when there are neither vehicles nor a query.
    EXPECT_TRUE(buildGpsFolderSections({a, b, c}, {north}, u"zzz"_s, ordering).nothingFound);
    EXPECT_FALSE(buildGpsFolderSections({}, {}, QString(), ordering).nothingFound);
}

TEST(GpsDashboardRules, FolderColours)
{
    // A missing colour and a word that is not hexadecimal share one opaque grey. Six hex digits
    // are accepted with or without the leading # and in either case, and the result has full
    // alpha.
    EXPECT_EQ(parseFolderColor(std::nullopt), QColor::fromRgba(0xFF9E9E9E));
    EXPECT_EQ(parseFolderColor(u"#22c55e"_s), QColor::fromRgba(0xFF22C55E));
    EXPECT_EQ(parseFolderColor(u"22C55E"_s), QColor::fromRgba(0xFF22C55E));
    EXPECT_EQ(parseFolderColor(u"teal"_s), QColor::fromRgba(0xFF9E9E9E));
}

TEST(GpsDashboardRules, LayoutsDockingAndFocusOffsets)
{
    // The widths stand on both sides of each limit: medium runs from 600 to 1200 inclusive, so 599
    // is compact and 1201 is wide.
    const std::pair<int, GpsDashboardLayout> widths[] = {{599, GpsDashboardLayout::compact}, {600, GpsDashboardLayout::medium},
        {1200, GpsDashboardLayout::medium}, {1201, GpsDashboardLayout::wide}};
    for (const auto& [width, layout] : widths)
        EXPECT_EQ(gpsDashboardLayoutFor(width), layout) << width;
    // The header has limits of its own, separate from the layout's: 1450 is the first compact
    // width and 2200 the first full one.
    const std::pair<int, DashboardHeaderDensity> headers[] = {{1449, DashboardHeaderDensity::minimal},
        {1450, DashboardHeaderDensity::compact}, {2199, DashboardHeaderDensity::compact}, {2200, DashboardHeaderDensity::full}};
    for (const auto& [width, density] : headers)
        EXPECT_EQ(dashboardHeaderDensityFor(width), density) << width;
    // The docking switches at 920: from there the details take 580 px beside the map, below it the
    // full width. Shown and open at the side, they move the focus left by half their width, 580 /
    // 2 = 290. Collapsed to 420 px or not shown, they leave it where it is. Below 920 the shift is
    // 150 px upwards instead.
    struct Case {
        int width;
        bool shown, collapsed;
        GpsDetailsDocking expected;
    } cases[] = {
        {920, true, false, {false, 580, QPoint(-290, 0)}},
        {919, true, false, {true, 919, QPoint(0, -150)}},
        {1000, true, true, {false, 420, QPoint(0, 0)}},
        {1000, false, false, {false, 580, QPoint(0, 0)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gpsDetailsDocking(c.width, c.shown, c.collapsed), c.expected) << c.width << c.shown << c.collapsed;
}

TEST(GpsDashboardRules, TheSyncFingerprintChangesWithVehiclesAccountsAndFifteenMinuteBuckets)
{
    GpsLiveState state;
    state.vehicles = {vehicle(u"1"_s, u"A"_s, u"CA1"_s), vehicle(u"2"_s, u"B"_s, u"CA2"_s)};
    GpsAccount account;
    account.id = u"a1"_s;
    account.provider = GpsProvider::rangeGps;
    account.username = u"fleet"_s;
    state.enabledAccounts = {account};
    // Noon falls exactly on a quarter hour, so it opens a bucket. That is what makes the two times
    // below, one second short of 15 minutes and exactly 15 minutes later, land on different sides
    // of the limit.
    state.lastUpdated = *Instant::parseIso(u"2026-12-30T12:00:00Z");
    const QString base = gpsVehicleSyncFingerprint(state);
    // Spells out the whole text: the vehicles, each closed by a semicolon, then the account, then
    // the bucket, with # between the parts. The bucket is the time in milliseconds divided by
    // 900000 in whole numbers, so everything within one quarter hour gives the same figure.
    EXPECT_EQ(base, u"rangeGps|a1|1|CA1|;rangeGps|a1|2|CA2|#a1|rangeGps|fleet#"_s
                        + QString::number(state.lastUpdated->microsSinceEpoch() / 1000 / 900000));
    GpsLiveState same = state;
    // A feed may deliver the same vehicles in another order; the fingerprint must not change for
    // that. The update time moves by 14:59 in the same copy, so both harmless changes are covered
    // at once.
    std::ranges::reverse(same.vehicles);
    same.lastUpdated = state.lastUpdated->addSecs(14 * 60 + 59);
    EXPECT_EQ(gpsVehicleSyncFingerprint(same), base) << "order and the same bucket change nothing";
    // Three copies that differ from the base in one thing each: the bucket, one plate and one
    // account's user name. If they shared a change, a part missing from the fingerprint could go
    // unnoticed.
    GpsLiveState later = state;
    later.lastUpdated = state.lastUpdated->addSecs(15 * 60);
    GpsLiveState renamed = state;
    renamed.vehicles[0].plate = u"CA9"_s;
    GpsLiveState otherAccount = state;
    otherAccount.enabledAccounts[0].username = u"other"_s;
    for (const GpsLiveState& changed : {later, renamed, otherAccount})
        EXPECT_NE(gpsVehicleSyncFingerprint(changed), base);
}

TEST(GpsDashboardRules, WeekDistanceFromTheFirstAndLastPositiveOdometerReading)
{
    // Gives the readings rising times one minute apart in list order, so for an untouched list the
    // first reading is also the oldest.
    const auto points = [](QList<std::optional<double>> readings) {
        QList<GpsHistoryPoint> list;
        qint64 at = 1735689600;
        for (const std::optional<double>& km : readings) {
            GpsHistoryPoint point;
            // The time is advanced before it is used, and the factor turns seconds into
            // microseconds.
            point.happens = Instant::fromUtcMicros((at += 60) * 1000000);
            point.cbKmmeter = km;
            list.append(point);
        }
        return list;
    };
    const struct {
        QList<std::optional<double>> readings;
        // No value where no distance can be told: a single reading, none above zero, or a last
        // reading below the first, as in 1003.0 down to 1000.5. That last case gives no figure,
        // not minus 2.5.
        std::optional<double> km;
    } cases[] = {
        {{0.0, 1000.5, 0.0, 1003.0}, 2.5},
        {{std::nullopt, 500.0, std::nullopt, 512.25}, 12.25},
        {{1003.0, 1000.5}, std::nullopt},
        {{1000.5}, std::nullopt},
        {{0.0, -4.0}, std::nullopt},
        {{}, std::nullopt},
    };
    // Zeros and missing values are skipped, not taken as readings: 0, 1000.5, 0, 1003 gives 1003 -
    // 1000.5 = 2.5. The fractions used are exact in binary, so plain equality is enough.
    for (const auto& c : cases)
        EXPECT_EQ(odometerDistanceKm(points(c.readings)), c.km) << c.readings.size();
    // The time order counts, not the list order.
    QList<GpsHistoryPoint> shuffled = points({1000.0, 1010.0});
    // Swapping the points while each keeps its time puts 1010 first in the list. Read in list
    // order the distance would fall by 10 and give no value; read by time it is 10.
    std::swap(shuffled[0], shuffled[1]);
    EXPECT_EQ(odometerDistanceKm(shuffled), 10.0);
}

// Accounts of a user, some signed in, answering every track with the same points.
class WeekRegistry final : public GpsAccountRegistry {
public:
    QList<GpsAccount> accounts;
    // Kept apart from accounts because an account can be enabled and yet have no client. The rule
    // under test has to look at both.
    QSet<QString> signedIn;
    QList<GpsHistoryPoint> points;
    // One entry for each history call, in order. As every account answers with the same points,
    // this list is the only sign of which account was asked and how often.
    QStringList asked;

    bool hasClientForAccount(const QString& accountId) const override { return signedIn.contains(accountId); }
    QList<GpsAccount> enabledAccounts() const override { return accounts; }
    // Does nothing, so who is signed in depends solely on what the test puts into signedIn.
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    // Ignores the vehicle and the time window and returns the stored points whole. Nothing here
    // trims the track to a week, so the test itself has to supply points from within one.
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString, Instant, Instant) override
    {
        asked.append(accountId);
        co_return points;
    }
};

GpsAccount account(const QString& id, GpsProvider provider)
{
    return testing::enabledGpsAccount(id, provider);
}

// Whose track the week's kilometres come from, and the figure read again every 300 s.
TEST(GpsDashboardRules, TheWeekDistanceReadsTheVehiclesAccountOrTheFirstSignedInOneOfItsProvider)
{
    // Shared between the test and the provider's override further down, so a later change to
    // signedIn reaches the object that the provider is reading.
    auto registry = std::make_shared<WeekRegistry>();
    // The order is part of the test. The signed-out account comes before the signed-in ones of the
    // same provider and has to be skipped, and range-on comes before own, so it is the one
    // expected when a vehicle names no account.
    registry->accounts = {account(u"adv"_s, GpsProvider::advanceGps), account(u"range-off"_s, GpsProvider::rangeGps),
        account(u"range-on"_s, GpsProvider::rangeGps), account(u"own"_s, GpsProvider::rangeGps)};
    registry->signedIn = {u"adv"_s, u"range-on"_s, u"own"_s};
    const struct {
        const char* account;
        GpsProvider provider;
        std::optional<QString> reads;
    } cases[] = {
        {"own", GpsProvider::rangeGps, u"own"_s},
        {"range-off", GpsProvider::rangeGps, std::nullopt}, // its own account signed out: no other one
        {"", GpsProvider::rangeGps, u"range-on"_s},
        {"  ", GpsProvider::advanceGps, u"adv"_s},
        {"", GpsProvider::eurowag, std::nullopt},
    };
    // An account of blanks counts as none, so "  " falls back to the provider's first signed-in
    // account. A named account is not replaced: range-off gives no value although range-on could
    // answer. The last provider has no account at all.
    for (const auto& c : cases) {
        GpsVehicle v = vehicle(u"7"_s, u"A"_s, u"CA1234AB"_s, QString::fromLatin1(c.account));
        v.provider = c.provider;
        EXPECT_EQ(weekDistanceAccount(*registry, v), c.reads) << c.account;
    }

    // Through the provider: a vehicle of no account, its provider's signed-in account's track.
    testing::ManualClock clock(*Instant::parseIso(u"2026-12-30T12:00:00Z"));
    GpsVehicle live = vehicle(u"7"_s, u"A"_s, u"CA1234AB"_s, QString());
    GpsLiveState state;
    state.vehicles = {live};
    // Readings from 30, 20, 10 and 2 hours ago, all well within a week. The two zeros are skipped,
    // which leaves 1000.5 and 1003.0.
    for (const auto& [km, hours] : {std::pair{0.0, 30}, {1000.5, 20}, {0.0, 10}, {1003.0, 2}}) {
        GpsHistoryPoint p;
        p.happens = clock.now().addSecs(-hours * 3600);
        p.position = LatLng{42.69, 23.32};
        p.cbKmmeter = km;
        registry->points.append(p);
    }
    ProviderContainer app({}, clock);
    // The inner container holds the account's scope and replaces the registry and the live state
    // there. The vehicle is then looked up by its key, so it has to be in that state.
    ProviderContainer user(app, ProviderScope::account,
        {gpsAccountRegistryProvider.overrideWith([registry](Ref&) { return std::shared_ptr<GpsAccountRegistry>(registry); }),
            gpsLiveStateProvider.overrideWithValue(state)});
    registry->asked.clear();
    const auto member = weekDistanceKmProvider(live.key());
    // The watcher reads again when told, as the dashboard's panel does.
    auto kept = user.listen(member, [&user, member] { user.read(member); });
    // 1003.0 - 1000.5 = 2.5, read with a single history call to range-on, the first signed-in
    // account of the vehicle's provider.
    EXPECT_EQ(testing::runTask(readFuture(user, member)), 2.5);
    EXPECT_EQ(registry->asked, QStringList{u"range-on"_s});
    // One second short of the 300. Events are processed before the count is checked, so a reload
    // that came too early would have had its chance to show.
    clock.advance(std::chrono::seconds(299));
    QCoreApplication::processEvents();
    EXPECT_EQ(registry->asked.size(), 1);
    clock.advance(std::chrono::seconds(1));
    // The clock has now moved 300 seconds in all, but the reload runs through the event loop, so
    // the second call has to be waited for.
    ASSERT_TRUE(testing::eventually([&] { return registry->asked.size() == 2; }));
    // Its provider's accounts signed out meanwhile: no figure, nothing asked.
    registry->signedIn.remove(u"range-on"_s);
    // Both accounts have to go: with only range-on signed out, the vehicle would fall back to own,
    // which has the same provider. The account adv stays signed in but belongs to another one.
    registry->signedIn.remove(u"own"_s);
    clock.advance(std::chrono::seconds(300));
    // Waits on the value because the number of calls is not going to change. The outer check tells
    // a finished read from one still loading; the inner one says that it finished without a
    // figure.
    ASSERT_TRUE(testing::eventually([&] {
        const auto value = user.read(member);
        return value.hasValue() && !value.value().has_value();
    }));
    EXPECT_EQ(registry->asked.size(), 2);
}

TEST(GpsDashboardRules, RouteDurations)
{
    // Minutes rounded up; hours from 60 minutes.
    const struct {
        qint64 seconds;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {0, "0 min", "0 мин"}, {59, "1 min", "1 мин"}, {29 * 60 + 40, "30 min", "30 мин"}, {3600, "1 h 0 min", "1 ч 0 мин"},
        {3601, "1 h 1 min", "1 ч 1 мин"}, {4 * 3600 + 50 * 60, "4 h 50 min", "4 ч 50 мин"},
    };
    // Traced: 29 min 40 s is rounded up to 30 min; 3601 s becomes 61 minutes and so 1 h 1 min;
    // 17400 s is 290 minutes, 4 h 50 min. Zero stays 0 min, and a full hour still names its 0
    // minutes.
    for (const auto& c : cases) {
        EXPECT_EQ(gpsRouteDurationText(c.seconds, Language::english), QString::fromUtf8(c.english)) << c.seconds;
        EXPECT_EQ(gpsRouteDurationText(c.seconds, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.seconds;
    }
}

namespace {

QString tileValue(QWidget* card, const QString& tile)
{
    auto* value = card->findChild<QLabel*>(tile + u"-value"_s);
    return value ? value->text() : u"<none>"_s;
}

} // namespace

// The result card: tiles, the tolls and fuel together, the fuel's price source or its Retry, the
// warnings with their dialog; two tiles a line from 320 px.
TEST(GpsDashboardRules, ThePlannerResultCardShowsTheRouteTheTollsTheFuelAndTheWarnings)
{
    QWidget host;
    host.resize(400, 600);
    GpsRoutePlannerResult result;
    result.distance = 12345;
    result.travelTime = 3600;
    result.tollTotal = 100.0;
    result.fuelEstimating = false;
    // 200 litres at 1.50 make the 300.00 of the fuel tile; with the 100.00 of tolls the total is
    // 400.00.
    result.fuelEstimate = RouteFuelEstimate{.consumption = 32.5, .price = 1.5, .litres = 200.0, .defaultPrice = false};
    result.trafficDelay = 0;
    RouteViolation lez;
    lez.type = u"LOW_EMISSION_ZONE"_s;
    RouteViolation own;
    own.type = u"VEHICLE_RESTRICTION"_s;
    // Markup in the message on purpose: the dialog has to show the tags as typed and not turn them
    // into bold text.
    own.message = u"<b>Bridge</b> 3.5 m"_s;
    result.violations = {lez, own};
    int retried = 0;
    auto* card = new GpsRouteResultCard(result, [&] { ++retried; }, &host);
    card->resize(400, 300);
    EXPECT_EQ(tileValue(card, u"gps-route-tile-distance"_s), u"12.3 km"_s);
    EXPECT_EQ(tileValue(card, u"gps-route-tile-duration"_s), u"1 h 0 min"_s);
    EXPECT_EQ(tileValue(card, u"gps-route-tile-toll"_s), u"EUR 100.00"_s);
    EXPECT_EQ(tileValue(card, u"gps-route-tile-fuel"_s), u"EUR 300.00"_s);
    EXPECT_EQ(card->findChild<QWidget*>(u"gps-route-tile-traffic"_s), nullptr) << "no delay, no traffic tile";
    EXPECT_EQ(card->findChild<QWidget*>(u"gps-route-toll-note"_s), nullptr);
    EXPECT_EQ(card->findChild<QLabel*>(u"gps-route-total-estimate"_s)->text(), u"EUR 400.00"_s);
    // The second sentence names the price's source. It follows defaultPrice, which is false here
    // and is switched on for the Bulgarian card at the end.
    EXPECT_EQ(card->findChild<QLabel*>(u"gps-route-fuel-note"_s)->text(),
        u"≈ 200.0 L at 32.5 L/100 km and EUR 1.50/L. Average saved price for route countries."_s);
    EXPECT_EQ(card->findChild<QPushButton*>(u"gps-route-fuel-retry"_s), nullptr);
    auto* warnings = card->findChild<QPushButton*>(u"gps-route-warnings"_s);
    ASSERT_NE(warnings, nullptr);
    EXPECT_EQ(warnings->text(), u"Route warnings: 2"_s);
    host.show();
    // Tiles get their final widths only after the host is shown and its layout has run, so the
    // exact measure is taken after this wait.
    ASSERT_TRUE(testing::eventually([&] { return card->findChild<QWidget*>(u"gps-route-tile-distance"_s)->width() < 200; }));
    // Two tiles share the line with 8 px between them: (400 - 8) / 2 = 196.
    EXPECT_EQ(card->findChild<QWidget*>(u"gps-route-tile-distance"_s)->width(), (card->width() - 8) / 2);
    // One pixel under the limit of 320, so the tiles stack and each takes the full 319.
    card->resize(319, 300);
    ASSERT_TRUE(testing::eventually([&] { return card->findChild<QWidget*>(u"gps-route-tile-fuel"_s)->width() == 319; }));

    // The warnings: the code's own text for one without a message, a message as plain text.
    testing::click(warnings);
    // Declared outside the wait so that the dialog found inside it can be used afterwards. It is
    // looked for under the host's window, not under the card.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        dialog = host.window()->findChild<QDialog*>(u"gpsRouteWarningsDialog"_s);
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->findChild<QLabel*>(u"gpsRouteWarning-0"_s)->text(), u"Low emission zone restriction applies"_s);
    auto* message = dialog->findChild<QLabel*>(u"gpsRouteWarning-1"_s);
    EXPECT_EQ(message->text(), u"<b>Bridge</b> 3.5 m"_s);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    testing::click(dialog->findChild<QPushButton*>(u"gpsRouteWarningsClose"_s));
    // Closing has to remove the dialog from the window's children, not merely hide it, so the wait
    // runs until the lookup finds nothing.
    ASSERT_TRUE(testing::eventually([&] { return host.window()->findChild<QDialog*>(u"gpsRouteWarningsDialog"_s) == nullptr; }));

    // Without a toll total the sum is open; a failed fuel estimate offers Retry; a default price
    // and a toll failure say so, in Bulgarian too.
    GpsRoutePlannerResult open = result;
    open.tollTotal.reset();
    open.tollError = u"PTV toll 502"_s;
    // 125 seconds are rounded up to the 3 min expected in the traffic tile, the same way as travel
    // times.
    open.trafficDelay = 125;
    open.fuelEstimate.reset();
    open.violations.clear();
    auto* failed = new GpsRouteResultCard(open, [&] { ++retried; }, &host);
    EXPECT_EQ(tileValue(failed, u"gps-route-tile-toll"_s), u"—"_s);
    EXPECT_EQ(tileValue(failed, u"gps-route-tile-fuel"_s), u"—"_s);
    EXPECT_EQ(tileValue(failed, u"gps-route-tile-traffic"_s), u"3 min"_s);
    // The reason for the failure stands in the note's tooltip, while the toll tile itself shows
    // only a dash.
    EXPECT_EQ(failed->findChild<QWidget*>(u"gps-route-toll-note"_s)->toolTip(), u"PTV toll 502"_s);
    EXPECT_EQ(failed->findChild<QLabel*>(u"gps-route-total-estimate"_s)->text(), u"—"_s);
    EXPECT_EQ(failed->findChild<QLabel*>(u"gps-route-fuel-note"_s)->text(), u"Fuel estimate unavailable."_s);
    EXPECT_EQ(failed->findChild<QPushButton*>(u"gps-route-warnings"_s), nullptr);
    testing::click(failed->findChild<QPushButton*>(u"gps-route-fuel-retry"_s));
    // The first card has no Retry button, so a count of one comes from this card's click, although
    // both share the counter.
    EXPECT_EQ(retried, 1);

    GpsRoutePlannerResult loading = result;
    // The copy still holds the finished estimate, so this proves that the loading flag comes
    // before it. The total stays a dash too, although the toll of 100.00 is known: a sum with one
    // part missing is not shown.
    loading.fuelEstimating = true;
    auto* waiting = new GpsRouteResultCard(loading, {}, &host);
    EXPECT_EQ(tileValue(waiting, u"gps-route-tile-fuel"_s), u"Loading"_s);
    EXPECT_EQ(waiting->findChild<QLabel*>(u"gps-route-fuel-note"_s), nullptr) << "no fuel line while it loads";
    EXPECT_EQ(waiting->findChild<QLabel*>(u"gps-route-total-estimate"_s)->text(), u"—"_s);

    // Set before the last card is made, so that the card builds its texts in Bulgarian from the
    // start.
    AppStrings::setScope(&host, Language::bulgarian);
    GpsRoutePlannerResult bulgarian = result;
    bulgarian.distance = 1234567;
    bulgarian.fuelEstimate->defaultPrice = true;
    auto* shown = new GpsRouteResultCard(bulgarian, {}, &host);
    // The expected number is formatted through the same locale instead of being typed in, because
    // digit grouping comes from the locale's data. 1234567 m gives 1234.6 km to one decimal.
    EXPECT_EQ(tileValue(shown, u"gps-route-tile-distance"_s), QLocale(QLocale::Bulgarian).toString(1234.6, 'f', 1) + u" km"_s);
    EXPECT_EQ(tileValue(shown, u"gps-route-tile-duration"_s), u"1 ч 0 мин"_s);
    EXPECT_EQ(shown->findChild<QLabel*>(u"gps-route-fuel-note"_s)->text(),
        u"≈ 200,0 л при 32,5 л/100 км и EUR 1,50/л. Цена по подразбиране; няма запазени цени за тези държави."_s);
    EXPECT_EQ(shown->findChild<QPushButton*>(u"gps-route-warnings"_s)->text(), u"Предупреждения по маршрута: 2"_s);
}

// An address input as the work orders make one: a box around its line edit, free to grow.
class BoxedPlaceFields : public GpsPlaceSearchFields {
public:
    // The callback for a chosen place is dropped, so no address can be picked in these tests. The
    // parent owns the box, and the box owns the line edit.
    GpsPlaceInput make(ProviderContainer&, std::function<void(const GpsPlaceChoice&)>, QWidget* parent) const override
    {
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        // Without margins, the box adds no space of its own to the distance measured between the
        // rows.
        column->setContentsMargins(0, 0, 0, 0);
        auto* input = new QLineEdit(box);
        column->addWidget(input);
        return GpsPlaceInput{box, input};
    }
};

// The planner in its sheet, over a Bulgarian window too short for the docked card: its texts are the
// window's from the first frame, and its rows keep together at the top of the taller sheet. Docked
// in the vehicle's panel it keeps the window's language while the panel makes its rows anew.
TEST(GpsDashboardRules, ThePlannerSpeaksTheWindowsLanguageInItsSheetAndInTheVehiclesPanel)
{
    // Created before any window, so that it is already in place for the first frame. Its list has
    // to be empty after the sheet opens and again after the panel has been laid out anew.
    testing::OutsideScopeReads outsideScope;
    testing::ManualClock clock(kNoon);
    ProviderContainer app({gpsPlaceSearchFieldsPoint.overrideWithValue(std::shared_ptr<GpsPlaceSearchFields>(std::make_shared<BoxedPlaceFields>()))}, clock);
    ProviderContainer account(app, ProviderScope::account, {gpsRoutePlannerProvider.overrideWith([](Ref& ref) {
        return std::make_unique<GpsRoutePlannerController>(
            [](TruckVehicleProfile, QList<LatLng>) -> QCoro::Task<RouteResult> { co_return RouteResult{}; },
            std::make_shared<RouteFuelEstimator>([](QStringList, Instant) -> QCoro::Task<QMap<QString, double>> { co_return {}; }, ref.clock()));
    })});
    testing::ApplicationAppearance appearance;
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(1024, 768), Language::bulgarian);
    window->show();
    AppBottomSheet* sheet = openRoutePlannerSheet(window.get(), account, std::nullopt);
    auto* panel = testing::child<GpsRoutePlannerPanel>(sheet, "gpsRoutePlannerPanel");
    // Waits until the panel is taller than 400 px, since a low panel would have no spare height to
    // spread the rows over and the gap below would prove nothing.
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible() && panel->height() > 400; })) << panel->height();
    EXPECT_EQ(testing::child<QLabel>(panel, "gpsRoutePlannerTitle")->text(), u"Планирай маршрут"_s);
    EXPECT_EQ(testing::child<QPushButton>(panel, "gps-route-calculate")->text(), u"Изчисли"_s);
    EXPECT_TRUE(outsideScope.shown().isEmpty()) << outsideScope.shown().join(u'\n').toStdString();
    // The destination's row, then Add Stop right under it: no band of empty card between them.
    auto* destination = testing::child<QLineEdit>(panel, "gps-route-destination");
    auto* add = testing::child<QPushButton>(panel, "gps-route-add-stop");
    // From the bottom of the line edit to the top of the button, both mapped to the panel because
    // their parents differ. Measuring from the edit and not from its box also catches a box that
    // has grown around it.
    const int gap = add->mapTo(panel, QPoint(0, 0)).y() - destination->mapTo(panel, QPoint(0, destination->height())).y();
    EXPECT_LE(gap, 24) << "the rows spread over the sheet's height " << panel->height();
    // The sheet goes before the docked planner is made, which reads the same controller.
    sheet->dismiss();

    auto* inspector = new GpsVehicleInspector(window.get());
    auto* docked = new GpsRoutePlannerPanel(account.read(gpsRoutePlannerProvider), clock, inspector);
    // The inspector is handed a finished planner and has to keep using it when it builds its body
    // again, so the same pointer is checked before and after the change of width.
    inspector->setRoutePlannerView(docked);
    GpsVehicleInspectorInput input;
    input.vehicle = vehicle(u"v1"_s, u"CA1234AB"_s, u"CA1234AB"_s);
    input.routePlannerOpen = true;
    inspector->setInput(input);
    inspector->setGeometry(0, 0, 420, 700);
    inspector->show();
    ASSERT_TRUE(testing::eventually([&] { return docked->isVisible(); }));
    // Wider, the panel lays its body out anew around the planner.
    inspector->setGeometry(0, 0, 720, 700);
    ASSERT_TRUE(testing::eventually([&] { return docked->isVisible() && docked->width() > 600; })) << docked->width();
    EXPECT_EQ(testing::child<QLabel>(docked, "gpsRoutePlannerTitle")->text(), u"Планирай маршрут"_s);
    EXPECT_TRUE(outsideScope.shown().isEmpty()) << outsideScope.shown().join(u'\n').toStdString();

    // From the vehicle's place: of the two origins side by side, the chosen one reads so.
    account.read(gpsRoutePlannerProvider).useVehicleAsOrigin(gpsVehicleKey(input.vehicle), input.vehicle);
    // Both are looked up anew on every pass of the wait, because choosing the origin can make the
    // rows again and an earlier pointer could then be dead.
    QPushButton* truck = nullptr;
    QPushButton* custom = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        truck = docked->findChild<QPushButton*>(u"gps-route-origin-truck"_s);
        custom = docked->findChild<QPushButton*>(u"gps-route-origin-custom"_s);
        return truck && custom && truck->isVisible() && custom->isVisible();
    }));
    ASSERT_TRUE(truck->isChecked());
    // Renders the button and takes one pixel at half its width, 4 px from the top, to compare the
    // backgrounds. isChecked alone would pass even if both buttons looked the same.
    const auto fill = [](QPushButton* button) { return button->grab().toImage().pixelColor(button->width() / 2, 4); };
    EXPECT_NE(fill(truck), fill(custom)) << "the chosen origin looks like the other: " << fill(truck).name().toStdString();
}

TEST(GpsDashboardRules, UpdateAgesAndTheStatusLine)
{
    struct Case {
        qint64 seconds;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {0, "0s ago", "преди 0с"}, {59, "59s ago", "преди 59с"}, {60, "1m ago", "преди 1м"},
        {3599, "59m ago", "преди 59м"}, {3600, "1h 0m ago", "преди 1ч 0м"}, {7500, "2h 5m ago", "преди 2ч 5м"},
    };
    // Ages are cut down to the whole unit, unlike route times, which are rounded up: 3599 s is
    // still 59m. 7500 s is 2 hours and 300 s, so 2h 5m.
    for (const Case& c : cases) {
        EXPECT_EQ(formatGpsUpdateAge(kNoon, kNoon.addSecs(c.seconds), Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(formatGpsUpdateAge(kNoon, kNoon.addSecs(c.seconds), Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    EXPECT_EQ(gpsLiveStatusLine(true, kNoon, kNoon.addSecs(5), Language::english), u"Live · 5s ago"_s);
    // Without a first update there is no age to format, so the line says that it is still awaited.
    // The mode in front of it is independent of that.
    EXPECT_EQ(gpsLiveStatusLine(false, std::nullopt, kNoon, Language::bulgarian), u"На пауза · Очаква се първо обновяване"_s);
}

// Only the default draft is not worth asking about; any one field away from it is.
TEST(GpsDashboardRules, AGeofenceDraftIsUnsavedAsSoonAsOneFieldLeavesItsDefault)
{
    // A name of blanks counts as no name, so typing spaces alone does not make the draft worth
    // keeping.
    EXPECT_FALSE(hasUnsavedGeofenceDraft(u"   "_s, {}, GeofenceCircleDraft{}));
    // One change for each field, applied alone. Push is on and email off in a new draft, so both
    // are flipped, and the radius is set to something other than its default.
    const std::vector<std::function<void(QString&, QSet<QString>&, GeofenceCircleDraft&)>> changes{
        [](QString& name, QSet<QString>&, GeofenceCircleDraft&) { name = u"Depot"_s; },
        [](QString&, QSet<QString>& keys, GeofenceCircleDraft&) { keys.insert(u"rangeGps|a1|7"_s); },
        [](QString&, QSet<QString>&, GeofenceCircleDraft& d) { d.center = QPair<double, double>(42.7, 23.3); },
        [](QString&, QSet<QString>&, GeofenceCircleDraft& d) { d.radius = 1000; },
        [](QString&, QSet<QString>&, GeofenceCircleDraft& d) { d.push = false; },
        [](QString&, QSet<QString>&, GeofenceCircleDraft& d) { d.email = true; },
        [](QString&, QSet<QString>&, GeofenceCircleDraft& d) { d.recipients = {u"ops@example.com"_s}; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Fresh values on each round. If they were carried over, one change that counts would hide
        // a later one that the check ignores.
        QString name;
        QSet<QString> keys;
        GeofenceCircleDraft draft;
        changes[i](name, keys, draft);
        EXPECT_TRUE(hasUnsavedGeofenceDraft(name, keys, draft)) << "change " << i;
    }
}

// The default name: the one vehicle's plate, "truck" once it left the list, "multi" for two; the
// trucks of the chosen vehicles once each, without the unlinked ones.
TEST(GpsDashboardRules, DefaultGeofenceNamesAndTheDraftsTrucks)
{
    const QList<GpsVehicle> vehicles{vehicle(u"7"_s, u"Truck 7"_s, u"CA 1234 AB"_s), vehicle(u"8"_s, u"Truck 8"_s, u"PB5555KK"_s)};
    const QString first = gpsVehicleKey(vehicles[0]);
    const QString second = gpsVehicleKey(vehicles[1]);
    // Single-digit day, month and hour, to show that they are padded with zeros: 05.03.2025 09:07.
    const QDateTime local(QDate(2025, 3, 5), QTime(9, 7));
    EXPECT_EQ(defaultDashboardGeofenceName({first}, vehicles, local), u"GF "_s + plateForGpsVehicle(vehicles[0]) + u" 05.03.2025 09:07"_s);
    // The key is well formed but belongs to no vehicle in the list, so there is no plate to put
    // into the name.
    EXPECT_EQ(defaultDashboardGeofenceName({u"rangeGps|a1|gone"_s}, vehicles, local), u"GF truck 05.03.2025 09:07"_s);
    EXPECT_EQ(defaultDashboardGeofenceName({first, second}, vehicles, local), u"GF multi 05.03.2025 09:07"_s);

    // Both vehicles are linked to t1, x has an empty truck id and "unlinked" has no entry. Four
    // keys therefore give the single id t1: the repeat is merged and the two without a truck are
    // left out.
    const QHash<QString, QString> trucks{{first, u"t1"_s}, {second, u"t1"_s}, {u"x"_s, QString()}};
    EXPECT_EQ(geofenceTruckIdsOf({first, second, u"x"_s, u"unlinked"_s}, trucks), QList<QString>{u"t1"_s});
    EXPECT_TRUE(geofenceTruckIdsOf({}, trucks).isEmpty());
}

// The predicted arrival followed for the running work order: its truck at the first stop not
// completed, with that stop's deadline on its own clock (none without a time or a zone, none in a
// skipped hour, the first of a repeated hour).
TEST(GpsDashboardRules, TheEtaKeyIsTheNextStopWithItsDeadlineOnTheStopsClock)
{
    // Needed before the first zone name is resolved in the cases below.
    ensureTimeZonesInitialized();
    const auto stop = [](const char* wall, TimeType type, std::optional<QString> zone) {
        TripActivity a;
        // The text has no offset: it is the reading of the clock at the stop. It becomes a moment
        // in time only together with timeZone, which is why the two are kept apart.
        a.dateTime = *Instant::parseIso(QString::fromLatin1(wall));
        a.timeType = type;
        a.timeZone = std::move(zone);
        return a;
    };
    struct Case {
        const char* wall;
        TimeType type;
        std::optional<QString> zone;
        const char* deadline; // UTC, or none
    } cases[] = {
        {"2026-12-30T08:00:00", TimeType::fixed, u"Europe/Berlin"_s, "2026-12-30T07:00:00Z"},
        {"2026-07-01T08:00:00", TimeType::fixed, u" Europe/Sofia "_s, "2026-07-01T05:00:00Z"},
        {"2026-07-01T08:00:00", TimeType::fixed, u"UTC"_s, "2026-07-01T08:00:00Z"},
        {"2026-03-29T02:30:00", TimeType::fixed, u"Europe/Berlin"_s, nullptr},
        {"2026-10-25T02:30:00", TimeType::fixed, u"Europe/Berlin"_s, "2026-10-25T00:30:00Z"},
        {"2026-12-30T08:00:00", TimeType::none, u"Europe/Berlin"_s, nullptr},
        {"2026-12-30T08:00:00", TimeType::fixed, std::nullopt, nullptr},
        {"2026-12-30T08:00:00", TimeType::fixed, u"Mars/Olympus"_s, nullptr},
    };
    // Berlin in winter is an hour ahead of UTC, so 08:00 gives 07:00Z; Sofia in summer is three
    // ahead, so 05:00Z, with the blanks around its name ignored. 02:30 on 29 March does not exist
    // in Berlin. On 25 October it comes twice, at 00:30Z and 01:30Z, and the earlier one is taken.
    // An unknown zone gives no deadline.
    for (const Case& c : cases) {
        const std::optional<Instant> deadline = gpsStopDeadline(stop(c.wall, c.type, c.zone));
        if (c.deadline)
            EXPECT_EQ(deadline, Instant::parseIso(QString::fromLatin1(c.deadline))) << c.wall << " " << c.zone.value_or(QString()).toStdString();
        else
            EXPECT_FALSE(deadline.has_value()) << c.wall << " " << c.zone.value_or(QString()).toStdString();
    }

    Trip trip;
    trip.id = u"trip-1"_s;
    trip.truckId = u"truck-1"_s;
    trip.activities = {stop("2026-12-30T06:00:00", TimeType::fixed, u"Europe/Sofia"_s),
        stop("2026-12-30T08:00:00", TimeType::fixed, u"Europe/Berlin"_s), stop("2026-12-31T08:00:00", TimeType::none, std::nullopt)};
    trip.activities[0].isCompleted = true;
    const std::optional<EtaPredictionKey> key = gpsEtaPredictionKey(trip);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->tripId, u"trip-1"_s);
    EXPECT_EQ(key->truckId, u"truck-1"_s);
    // The index counts from the start of the trip's activities, with completed stops included, so
    // the second stop is 1 after the first is done.
    EXPECT_EQ(key->targetActivityIndex, 1);
    EXPECT_EQ(key->expectedDeadline, Instant::parseIso(u"2026-12-30T07:00:00Z"_s));
    // A next stop without a time is followed without a deadline.
    trip.activities[1].isCompleted = true;
    EXPECT_EQ(gpsEtaPredictionKey(trip)->targetActivityIndex, 2);
    EXPECT_FALSE(gpsEtaPredictionKey(trip)->expectedDeadline.has_value());
    // Every stop done, or no truck: nothing to follow.
    trip.activities[2].isCompleted = true;
    EXPECT_FALSE(gpsEtaPredictionKey(trip).has_value());
    trip.activities[2].isCompleted = false;
    // Open the last stop again first, so that the blank truck id is the only reason left for
    // having no key.
    trip.truckId = u"  "_s;
    EXPECT_FALSE(gpsEtaPredictionKey(trip).has_value());

    // The panel's summary: the best match with its progress and the other candidates counted.
    EXPECT_FALSE(gpsActiveOrderSummary(std::nullopt).has_value());
    // A match that holds no trip gives no summary, just like no match at all.
    EXPECT_FALSE(gpsActiveOrderSummary(VehicleWorkOrderMatch{}).has_value());
    // Put back after the blank id above. Stops 0 and 1 are still marked completed and stop 2 is
    // open, which gives the summary its 2 of 3 and its next stop.
    trip.truckId = u"truck-1"_s;
    Trip other;
    other.id = u"trip-2"_s;
    const std::optional<ActiveWorkOrderSummary> summary = gpsActiveOrderSummary(VehicleWorkOrderMatch{trip, {other}});
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->trip.id, u"trip-1"_s);
    EXPECT_EQ(summary->completedStops, 2);
    EXPECT_EQ(summary->totalStops, 3);
    ASSERT_TRUE(summary->nextStop.has_value());
    EXPECT_EQ(summary->nextStop->dateTime, trip.activities[2].dateTime);
    EXPECT_EQ(summary->otherActiveOrders, 1);
}

// A released sheet: flung up or down to the next snap size, else to the nearest one.
TEST(GpsDashboardRules, TheCompactSheetSnapsByItsFlingOrToTheNearestSize)
{
    struct Case {
        double current;
        // Negative means upwards, towards a larger sheet. At 600 either way the release counts as
        // a fling; at 250 it is too slow and the nearest size decides.
        double velocity;
        double snapped;
    } cases[] = {
        {0.22, -600, 0.45}, {0.44, -600, 0.7}, {0.7, -600, 0.7}, {0.7, 600, 0.45}, {0.22, 600, 0.12},
        {0.13, 600, 0.12}, {0.3, 0, 0.22}, {0.34, 0, 0.45}, {0.3, -250, 0.22}, {0.6, 250, 0.7}, {0.12, 0, 0.22},
    };
    // The sizes met here are 0.12, 0.22, 0.45 and 0.7. A fling at either end stays there: 0.7
    // upwards remains 0.7. Slowly released, 0.3 is nearer to 0.22 (0.08 against 0.15) and 0.34
    // nearer to 0.45 (0.11 against 0.12). A sheet resting at 0.12 goes back to 0.22, so the
    // smallest size is reached by a downward fling alone.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(compactSheetSnapSize(c.current, c.velocity), c.snapped) << c.current << " at " << c.velocity;
}

// A vehicle keeps its first place whatever it does later; newcomers follow the known vehicles,
// moving ones before stopped ones.
TEST(GpsDashboardRules, TheCompactOrderKeepsEachVehiclesFirstPlace)
{
    // Takes the vehicle by value, so the same one can be given another speed later without
    // changing the original. Ignition follows speed, so no case mixes the two.
    const auto at = [](GpsVehicle v, double speed) {
        v.speed = speed;
        v.ignition = speed > 0;
        return v;
    };
    // The places live in this object, which every call reads and adds to. The calls below build on
    // one another, so their order matters.
    CompactVehicleOrder order;
    const GpsVehicle parked = at(vehicle(u"1"_s, u"Alpha"_s, u"CA1111AA"_s), 0);
    const GpsVehicle moving = at(vehicle(u"2"_s, u"Bravo"_s, u"CA2222AA"_s), 60);
    // Nobody has a place yet, so the moving Bravo goes before the parked Alpha although Alpha
    // comes first in the input.
    EXPECT_EQ(ids(assignCompactVehicleOrder({parked, moving}, order)), (QStringList{u"2@a1"_s, u"1@a1"_s}));
    // Bravo parks and Alpha drives off: the places stay.
    EXPECT_EQ(ids(assignCompactVehicleOrder({at(parked, 70), at(moving, 0)}, order)), (QStringList{u"2@a1"_s, u"1@a1"_s}));
    // A new account's vehicles come after them, its moving one first.
    const GpsVehicle stoppedNew = at(vehicle(u"3"_s, u"Charlie"_s, u"CA3333AA"_s, u"a2"_s), 0);
    const GpsVehicle movingNew = at(vehicle(u"4"_s, u"Delta"_s, u"CA4444AA"_s, u"a2"_s), 30);
    // Known and new vehicles are mixed in the input. The known two keep their places, then Delta,
    // which is moving, comes before the stopped Charlie.
    EXPECT_EQ(ids(assignCompactVehicleOrder({stoppedNew, parked, movingNew, moving}, order)),
        (QStringList{u"2@a1"_s, u"1@a1"_s, u"4@a2"_s, u"3@a2"_s}));
    // A vehicle that left and came back keeps its place.
    EXPECT_EQ(ids(assignCompactVehicleOrder({stoppedNew, moving}, order)), (QStringList{u"2@a1"_s, u"3@a2"_s}));
    // Four different vehicles were placed over four calls. Repeated and absent ones used up no
    // further number, so the counter stands at 4.
    EXPECT_EQ(order.next, 4);
}

} // namespace
} // namespace quorvane
