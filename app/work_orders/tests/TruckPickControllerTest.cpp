// The truck field's picks and their automatic trailer and driver fills, with delayed fake reads:
// which source wins, what a later pick undoes, and what late answers are dropped.

#include "core/runtime/ProviderContainer.h"
#include "testing/Latch.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TruckPickController.h"

#include <QHash>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace quorvane {
namespace {

Truck vehicle(const char* id, const char* plate, std::optional<AxleCount> axles = std::nullopt, const char* type = "truck")
{
    Truck t{};
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromLatin1(plate);
    t.vehicleType = QString::fromLatin1(type);
    t.axleCount = axles;
    return t;
}

class TruckPickControllerTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    std::vector<std::unique_ptr<ProviderSubscription>> keep;
    QHash<QString, CustomerVehicle> remembered;
    QHash<QString, int> suggestionDelay;
    // A plate's suggestion held until the test opens its latch.
    QHash<QString, std::shared_ptr<testing::Latch>> heldSuggestion;
    QList<Truck> trailers;
    QList<Worker> workers;
    QList<Truck> fleet;
    std::unique_ptr<TruckPickController> field;
    // Suggestions whose answer came, in time or too late to count.
    int suggestionsAnswered = 0;

    void SetUp() override
    {
        for (const auto* p : {&editorTruckPlateProvider, &editorTrailerPlateProvider, &editorDriverNameProvider, &editorDriverPhoneProvider})
            keep.push_back(account.listen(*p, [] {}));
        for (const auto* p : {&editorTruckProvider, &editorTrailerProvider})
            keep.push_back(account.listen(*p, [] {}));
        keep.push_back(account.listen(editorDriverProvider, [] {}));
        keep.push_back(account.listen(editorVehicleProfileProvider, [] {}));
        field = std::make_unique<TruckPickController>(account, fakeLoaders(5, 15));
    }

    // Reads of the fixture's lists, each answering on a later turn of the loop, after its delay (a
    // suggestion after its plate's suggestionDelay, else 5 ms, and once its plate's latch opens).
    TruckPickController::Loaders fakeLoaders(int trailersMs, int workersMs)
    {
        TruckPickController::Loaders loaders;
        loaders.vehicleSuggestion = [this](QString plate) -> QCoro::Task<std::optional<CustomerVehicle>> {
            const int delay = suggestionDelay.value(plate, 5);
            const std::shared_ptr<testing::Latch> held = heldSuggestion.value(plate);
            const std::optional<CustomerVehicle> found
                = remembered.contains(plate) ? std::optional<CustomerVehicle>(remembered[plate]) : std::nullopt;
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
            if (held)
                co_await testing::passLatch(*held);
            ++suggestionsAnswered;
            co_return found;
        };
        loaders.trailers = [this, trailersMs]() -> QCoro::Task<QList<Truck>> {
            const QList<Truck> list = trailers;
            co_await QCoro::sleepFor(std::chrono::milliseconds(trailersMs));
            co_return list;
        };
        loaders.workers = [this, workersMs]() -> QCoro::Task<QList<Worker>> {
            const QList<Worker> list = workers;
            co_await QCoro::sleepFor(std::chrono::milliseconds(workersMs));
            co_return list;
        };
        return loaders;
    }

    void settle() { ASSERT_TRUE(testing::waitUntil([&] { return field->pendingFills() == 0; }, 3000)); }
    void pick(const Truck& t) { field->pick(truckOptionFromTruck(t), fleet); }
};

TEST_F(TruckPickControllerTest, APickFillsTrailerAndDriverFromTheBestSource)
{
    Truck a = vehicle("tA", "CB 1000 AA", AxleCount::three);
    a.workerId = u"w1"_qs;
    a.trailerId = u"rOwn"_qs;
    Truck b = vehicle("tB", "CB 2000 BB");
    b.trailerId = u"rOwn"_qs;
    fleet = {a, b};
    trailers = {vehicle("rOwn", "EE 0001 EE", AxleCount::two, "trailer"), vehicle("rMem", "EE 0002 EE", AxleCount::three, "trailer")};
    Worker w{};
    w.id = u"w1"_qs;
    w.name = u"Stoyan Petrov"_qs;
    w.phone = u"+359 1"_qs;
    w.isActive = true;
    workers = {w};
    CustomerVehicle last = CustomerVehicle::jsonDefaults();
    last.truckPlateNumber = a.plateNumber;
    last.trailerId = u"rMem"_qs;
    last.trailerPlateNumber = u"ee-0002-ee"_qs;
    last.driverName = u"Someone Remembered"_qs;
    remembered[a.plateNumber] = last;

    int changes = 0;
    field->onChanged = [&] { ++changes; };
    pick(a);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(account.read(editorTruckProvider)->id, u"tA"_qs);
    // The assigned worker wins over the remembered name; the remembered trailer over the truck's own.
    EXPECT_EQ(account.read(editorDriverProvider)->id, u"w1"_qs);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Stoyan Petrov"_qs);
    EXPECT_EQ(account.read(editorTrailerProvider)->id, u"rMem"_qs);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), u"ee-0002-ee"_qs);
    EXPECT_EQ(account.read(editorVehicleProfileProvider).axles, AxleCount::five) << "three and three, kept at five";

    // The user changes the driver; another truck then undoes only the untouched trailer, refilled from B's own.
    account.set(editorDriverNameProvider, std::optional<QString>(u"Ivan by hand"_qs));
    pick(b);
    settle();
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Ivan by hand"_qs);
    EXPECT_EQ(account.read(editorTrailerProvider)->id, u"rOwn"_qs);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), u"EE 0001 EE"_qs);
    EXPECT_EQ(account.read(editorVehicleProfileProvider).axles, AxleCount::four) << "two of the truck's profile and two of the trailer";

    // The same plate again: applied, nothing undone or refilled.
    account.set(editorTrailerPlateProvider, std::optional<QString>(u"MY OWN"_qs));
    account.set(editorTrailerProvider, std::optional<Truck>());
    pick(b);
    settle();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), u"MY OWN"_qs);
}

TEST_F(TruckPickControllerTest, ALateAnswerForAnEarlierTruckIsDropped)
{
    const Truck slow = vehicle("tS", "CB 3000 SS");
    const Truck fast = vehicle("tF", "CB 4000 FF");
    fleet = {slow, fast};
    CustomerVehicle s = CustomerVehicle::jsonDefaults();
    s.trailerPlateNumber = u"SLOW TRAILER"_qs;
    s.driverName = u"Slow Driver"_qs;
    remembered[slow.plateNumber] = s;
    heldSuggestion[slow.plateNumber] = std::make_shared<testing::Latch>();
    CustomerVehicle f = CustomerVehicle::jsonDefaults();
    f.driverName = u"Fast Driver"_qs;
    remembered[fast.plateNumber] = f;
    pick(slow);
    pick(fast);
    // The slow answer comes after the fast one.
    ASSERT_TRUE(testing::waitUntil([&] { return suggestionsAnswered == 1; }, 3000));
    heldSuggestion[slow.plateNumber]->open();
    ASSERT_TRUE(testing::waitUntil([&] { return suggestionsAnswered == 2; }, 3000)) << "the slow answer came too";
    settle();
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Fast Driver"_qs);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), std::nullopt);
}

TEST_F(TruckPickControllerTest, TypedPlatesAndLeavingTheField)
{
    const Truck own = vehicle("t1", "CB 1111 AA");
    fleet = {own};
    const QList<TruckOption> options{truckOptionFromTruck(own)};
    CustomerVehicle last = CustomerVehicle::jsonDefaults();
    last.driverName = u"Remembered"_qs;
    remembered[u"PB 7777 XX"_qs] = last;

    pick(own);
    settle();
    // Typing another plate lets the picked truck go, the profile stays until the field is left.
    field->type(u"PB 7777 XX"_qs);
    EXPECT_EQ(account.read(editorTruckProvider), std::nullopt);
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"PB 7777 XX"_qs);
    field->leave(u"PB 7777 XX"_qs, options);
    settle();
    EXPECT_EQ(account.read(editorVehicleProfileProvider).profile, u"EUR_TRUCK_40T"_qs);
    EXPECT_EQ(account.read(editorVehicleProfileProvider).axles, AxleCount::five);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Remembered"_qs) << "a plate outside the list is filled by its plate";

    // A fleet plate written differently is the listed truck: leaving changes nothing.
    field->pick(options[0], fleet);
    settle();
    const TruckVehicleProfile before = account.read(editorVehicleProfileProvider);
    field->leave(u"cb-1111-aa"_qs, options);
    EXPECT_EQ(account.read(editorVehicleProfileProvider), before);
    EXPECT_EQ(account.read(editorTruckProvider)->id, u"t1"_qs);

    field->leave(QString(), options);
    EXPECT_EQ(account.read(editorTruckProvider), std::nullopt);
    EXPECT_EQ(account.read(editorTruckPlateProvider), std::nullopt);
}

// The editor, and with it the field, outlives its account (a sign-out while the page stays): the
// fills that wait for their reads as the account ends touch nothing of it once they answer, and
// the field counts them done.
TEST_F(TruckPickControllerTest, FillsWhoseAccountEndedWhileTheyWaitedFillNothing)
{
    Truck picked = vehicle("tA", "CB 1000 AA");
    picked.workerId = u"w1"_qs;
    picked.trailerId = u"rOwn"_qs;
    fleet = {picked};
    trailers = {vehicle("rOwn", "EE 0001 EE", AxleCount::two, "trailer")};
    Worker w{};
    w.id = u"w1"_qs;
    w.name = u"Stoyan Petrov"_qs;
    w.isActive = true;
    workers = {w};
    CustomerVehicle last = CustomerVehicle::jsonDefaults();
    last.truckPlateNumber = picked.plateNumber;
    last.driverName = u"Remembered driver"_qs;
    remembered.insert(picked.plateNumber, last);
    suggestionDelay.insert(picked.plateNumber, 20);
    auto leaving = std::make_unique<ProviderContainer>(app, ProviderScope::account);
    auto outliving = std::make_unique<TruckPickController>(*leaving, fakeLoaders(20, 20));
    outliving->pick(truckOptionFromTruck(picked), fleet);
    ASSERT_EQ(outliving->pendingFills(), 1) << "the fills wait for their reads";
    leaving.reset();
    EXPECT_TRUE(testing::waitUntil([&] { return outliving->pendingFills() == 0; }, 3000));
    outliving.reset();
}

} // namespace
} // namespace quorvane
