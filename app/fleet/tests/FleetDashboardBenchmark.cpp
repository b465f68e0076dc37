// The fleet dashboard over 200 trucks: the cost view from its construction to the first usable
// frame (the three group cards filled) beside the same projection awaited bare, the longest event
// while the vehicle drop-down switches between trucks, and the health list of 1,000 vehicles
// beside a bare sort of the same items. Prints the figures; run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/fleet/tests/fleet_dashboard_benchmark

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "fleet/api/FleetCostProviders.h"
#include "fleet/logic/FleetHealth.h"
#include "fleet/ui/dashboard/VehicleCostAnalysisView.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/TimedApplication.h"
#include "testing/WaitUntil.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvane;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using quorvane::testing::median;

namespace {

// Must stay at least 1, because the closing figures dereference min_element and max_element over
// vectors that gain one sample a round.
constexpr int kRounds = 5;
constexpr int kHealthVehicles = 1000;

// Looks up the cards by object name through the whole widget tree, and counts one once it holds an
// amount label. isVisibleTo asks whether the card would show along with the window, so a card
// hidden by itself or by a parent in between doesn't count. The match is exact: a fourth card with
// one of these names would make it false again.
bool groupsShown(QWidget& window)
{
    int filled = 0;
    for (const char* group : {"costGroup_recorded", "costGroup_fixed", "costGroup_estimate"})
        for (QWidget* card : window.findChildren<QWidget*>(QString::fromLatin1(group)))
            if (card->isVisibleTo(&window) && card->findChild<QLabel*>(u"costGroupAmount"_qs))
                ++filled;
    return filled == 3;
}

void healthFigures()
{
    // A fixed date instead of the current one keeps the due and expiry offsets, and so the input,
    // the same on every run.
    const QDate today(2025, 3, 10);
    QList<Truck> vehicles;
    QList<ServiceDueSummary> rows;
    QList<TruckDocument> documents;
    QSet<QString> linked;
    for (int i = 0; i < kHealthVehicles; ++i) {
        Truck truck;
        truck.id = QStringLiteral("v-%1").arg(i);
        truck.plateNumber = QStringLiteral("CB %1 AB").arg(i, 4, 10, QLatin1Char('0'));
        // Every fifth vehicle, starting with v-0, is a trailer: 200 of the 1,000.
        truck.vehicleType = i % 5 ? QStringLiteral("truck") : QStringLiteral("trailer");
        vehicles.append(truck);
        ServiceDueSummary row;
        row.truck = truck;
        for (int s = 0; s < 3; ++s) {
            ServiceDueItem item;
            // The three items of a vehicle take the three levels in rotation, so each vehicle has
            // one of each. Vehicle 1 gets due, normal, overdue.
            item.level = std::array{MaintenanceAlertLevel::overdue, MaintenanceAlertLevel::due, MaintenanceAlertLevel::normal}[(i + s) % 3];
            // Due dates run from 30 days before today to 59 days after it. For i = 10 and s = 2,
            // 72 % 90 - 30 gives 42 days ahead.
            item.dueDate = today.addDays((i * 7 + s) % 90 - 30);
            item.remainingKm = (i % 50) * 100.0;
            row.items.append(item);
        }
        rows.append(row);
        for (int d = 0; d < 2; ++d) {
            TruckDocument document;
            document.id = QStringLiteral("d-%1-%2").arg(i).arg(d);
            document.truckId = truck.id;
            document.title = QStringLiteral("Permit");
            // Expiry runs from 20 days past to 59 days ahead, which puts documents on both sides
            // of the 30-day reminder. For i = 5 and d = 1, 26 % 80 - 20 gives 6 days ahead.
            document.expirationDate = today.addDays((i * 3 + d * 11) % 80 - 20);
            document.reminderDaysBefore = 30;
            document.isActive = true;
            documents.append(document);
        }
        // Leaves out the vehicles whose index is a multiple of three, so 666 ids are linked and
        // 334 are not.
        if (i % 3)
            linked.insert(truck.id);
    }
    std::vector<double> built;
    std::vector<double> sorted;
    QList<FleetHealthItem> items;
    for (int r = 0; r < 20; ++r) {
        built.push_back(quorvane::testing::ms([&] { items = buildFleetAttentionItems(documents, linked, rows, vehicles, today); }));
        // The QList copy shares its data until the non-const begin() below detaches it. The
        // reversal therefore pays for the deep copy outside the timed sort, and also keeps the
        // sort from starting in the order the builder returned.
        QList<FleetHealthItem> copy = items;
        std::reverse(copy.begin(), copy.end());
        sorted.push_back(quorvane::testing::ms([&] { std::stable_sort(copy.begin(), copy.end(), compareFleetAttentionItems); }));
    }
    std::printf("buildFleetAttentionItems, %d vehicles (%lld items):  median %7.3f ms\n", kHealthVehicles,
        static_cast<long long>(items.size()), median(built));
    std::printf("bare sort of the same items:                         median %7.3f ms\n", median(sorted));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application object, since Qt picks its platform plugin while constructing
    // it. It also replaces any value given on the command line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    quorvane::testing::TimedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    healthFigures();

    auto backend = BackendHarness::start({});
    StandinHooks hooks(*backend);
    hooks.relaxAuth();
    const testing::BenchOwner owner = testing::signInBenchOwner(*backend, hooks, nullptr, u"fleetbench"_qs, u"Bench Fleet"_qs, true);
    const QString& userId = owner.userId;
    const QString& companyId = owner.companyId;
    const auto company = nlohmann::json::array({companyId.toStdString()});
    std::printf("seeding 200 trucks, 600 fixed costs, 2,000 maintenance records, 3,000 work orders: %.0f ms\n",
        quorvane::testing::ms([&] {
            // Trucks go in first because the three inserts after this one select their truck ids
            // from this table.
            hooks.sql(u"insert into public.trucks (company_id, plate_number, vehicle_type) select $1, 'CA ' || lpad(g::text, 4, '0') || ' BE', 'truck' from generate_series(1, 200) g"_qs, company);
            // The cross join gives each truck three cost rows. The amount comes from a hash of the
            // truck id, so it lies between 1000 and 5999, varies between trucks and is equal for
            // the three costs of one truck.
            hooks.sql(u"insert into public.truck_costs (truck_id, company_id, cost_type, annual_cost, effective_from) select t.id, $1, c.type, 1000 + abs(hashtext(t.id::text)) % 5000, now() - interval '2 years' from public.trucks t cross join (values ('insurance'), ('tax'), ('lease')) c(type) where t.company_id = $1"_qs, company);
            // Ten records a truck, dated 3 to 30 days back; the tenth falls a day before the
            // 30-day period measured below.
            hooks.sql(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service, cost, currency) select $1, t.id, 'oil_change', now() - make_interval(days => g * 3), 100000, 120 + g, 'EUR' from public.trucks t cross join generate_series(1, 10) g where t.company_id = $1"_qs, company);
            // Trucks are numbered 0 to 199 and matched on g % 200, which spreads the orders evenly
            // at 15 a truck. Ages of 0 to 27 days keep them inside the measured period.
            hooks.sql(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, created_at, activities) select $1, 'B-' || g, t.id, t.plate_number, 'completed', now() - make_interval(days => g % 28), jsonb_build_array(jsonb_build_object('stop_id', 'a', 'type', 'loading', 'timeType', 'fixed', 'address', 'Sofia', 'dateTime', to_char(now() - make_interval(days => g % 28), 'YYYY-MM-DD\"T\"HH24:MI:SS'), 'tollCostToNext', 25)) from generate_series(1, 3000) g join (select id, plate_number, row_number() over (order by id) - 1 as n from public.trucks where company_id = $1) t on t.n = g % 200"_qs, company);
        }));

    testing::TestEncryption encryption;
    BackendClient& client = *owner.client;
    testing::loadCompanyKey(client, encryption.service);
    testing::MemoryPreferenceStore preferences;
    std::vector<ProviderOverride> list;
    list.push_back(overrideBackendClient(client));
    list.push_back(encryption.override());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    ProviderContainer appContainer(std::move(list), testing::systemClock());
    // Gives each measurement its own account-scoped container over the shared application one, so
    // that it doesn't start from the account container an earlier measurement has filled.
    const auto freshAccount = [&] {
        auto account = std::make_unique<ProviderContainer>(appContainer, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        return account;
    };
    const QDate today = QDate::currentDate();
    // Both end days included, this is 30 days: today and the 29 before it.
    const FleetCostKey key{companyId, fleetCostPeriodOfDays(today.addDays(-29), today)};

    std::vector<double> bare;
    std::vector<double> view;
    std::vector<double> longestSwitch;
    for (int r = 0; r < kRounds; ++r) {
        {
            auto account = freshAccount();
            auto profile = account->listen(currentProfileProvider);
            // The profile's company has to be resolved before the timer starts, or its loading
            // would count towards the projection.
            testing::waitUntil([&] { return account->read(profileCompanyIdProvider) == companyId; }, std::chrono::milliseconds(20000));
            QElapsedTimer timer;
            timer.start();
            const FleetCostAnalysis analysis = testing::runTask(readFuture(*account, fleetCostProjectionProvider(key)));
            bare.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (r == 0)
                std::printf("  projection: %lld trucks, %lld work orders, %lld lines\n", static_cast<long long>(analysis.vehicles.size()),
                    static_cast<long long>(analysis.matchedWorkOrders.size()), static_cast<long long>(analysis.entries.size()));
        }
        // The bare run's container and subscription are gone by now, their block having closed.
        // This container is declared before the window, so the window and the view inside it are
        // destroyed first, while the raw pointer the view was given is still valid.
        auto account = freshAccount();
        auto profile = account->listen(currentProfileProvider);
        testing::waitUntil([&] { return account->read(profileCompanyIdProvider) == companyId; }, std::chrono::milliseconds(20000));
        QWidget window;
        window.resize(1280, 900);
        auto* layout = new QVBoxLayout(&window);
        QElapsedTimer timer;
        timer.start();
        auto* shown = new VehicleCostAnalysisView(account.get(), nullptr, companyId, [] {}, &window);
        layout->addWidget(shown);
        window.show();
        testing::waitUntil([&] { return groupsShown(window); }, std::chrono::milliseconds(120000));
        // Paints the window synchronously, so the figure includes rendering the filled cards and
        // not just their creation.
        window.grab();
        view.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Ten switches of the drop-down, each to the next frame.
        const FleetCostAnalysis* analysis = account->read(fleetCostProjectionProvider(key)).valueOrNull();
        app.longest = 0;
        app.recording = true;
        // Each switch runs as the drop-down's own event would: the rebuild, then the next frame.
        double slowestSwitch = 0;
        double slowestRebuild = 0;
        for (int s = 0; analysis && s <= 10; ++s) {
            std::optional<QString> vehicle;
            // A stride of 17 picks scattered trucks: with 200 of them, indexes 0, 17, 34 up to
            // 153, without a repeat. The last pass, s = 10, leaves the optional empty.
            if (s < 10)
                vehicle = analysis->vehicles.value(s * 17 % analysis->vehicles.size()).id;
            double rebuilt = 0;
            // The inner timing covers selectVehicle alone; the outer one adds the pending events
            // and the repaint. Each maximum is kept separately, so the two may come from different
            // switches.
            slowestSwitch = std::max(slowestSwitch, quorvane::testing::ms([&] {
                rebuilt = quorvane::testing::ms([&] { shown->selectVehicle(vehicle); });
                QCoreApplication::processEvents();
                window.grab();
            }));
            slowestRebuild = std::max(slowestRebuild, rebuilt);
        }
        app.recording = false;
        longestSwitch.push_back(slowestSwitch);
        std::printf("  round %d: slowest switch to its frame %.1f ms (of it the page's rebuild %.1f ms); longest other event %.1f ms (%s)\n",
            r, slowestSwitch, slowestRebuild, app.longest, qPrintable(app.longestWhat));
    }
    std::printf("projection awaited bare (fresh account):      median %7.1f ms  best %7.1f ms\n", median(bare),
        *std::min_element(bare.begin(), bare.end()));
    std::printf("cost view to its first usable frame:          median %7.1f ms  best %7.1f ms\n", median(view),
        *std::min_element(view.begin(), view.end()));
    // A difference of two medians, not the median of per-round differences.
    std::printf("  view minus bare projection:                         %7.1f ms\n", median(view) - median(bare));
    // Each sample is already the slowest switch of its round, so the median is taken over those
    // and the worst is the slowest of the whole run. The budget is printed for comparison and
    // doesn't affect the exit code.
    std::printf("slowest vehicle switch to its frame:          median %7.1f ms  worst %7.1f ms (budget 16 ms)\n",
        median(longestSwitch), *std::max_element(longestSwitch.begin(), longestSwitch.end()));
    return 0;
}
