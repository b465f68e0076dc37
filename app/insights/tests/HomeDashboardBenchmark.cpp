// The home dashboard over a large company: 100 trucks with service schedules, 200 workers, 10,000
// work orders and 2,000 documents about to expire. Measures the page from its construction to the
// first usable frame (every card loaded, the actions enabled) beside the same reads made bare and
// in parallel through the backend client, and the longest event the loop delivers while a periodic
// reload runs. Prints the figures; run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/insights/tests/insights_home_dashboard_benchmark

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
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "domain/home/HomeDashboardProviders.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/ui/HomeDashboardCards.h"
#include "insights/ui/HomeDashboardScreen.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/TimedApplication.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <vector>

using namespace quorvane;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using quorvane::testing::median;

namespace {

// Used for two separate series: all the bare rounds run first, then the rounds that build and
// reload the page.
constexpr int kRounds = 5;

using quorvane::testing::TimedApplication;

// True once every section checked has left its loading state. The sections show this in different
// ways, so each check below reads its own sign, and a widget that is missing where one is required
// counts as not loaded.
bool loaded(QWidget& window)
{
    for (const char* name : {"homeActionInvoicing", "homeActionWorkOrder", "homeActionCustomer", "homeActionWorker"}) {
        // The total is looked up inside its own button, because all four cards use the same object
        // name for that label.
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        auto* total = button ? button->findChild<QLabel*>(QStringLiteral("homeActionTotal")) : nullptr;
        // A text that ends in a dash has no number yet.
        if (!total || total->text().endsWith(u"—"))
            return false;
    }
    // A queue title counts as loaded once it contains the separator dot.
    for (const char* name : {"homeQueueDraftsCardTitle", "homeQueueMissingPaperworkCardTitle"}) {
        auto* title = window.findChild<QLabel*>(QString::fromLatin1(name));
        if (!title || !title->text().contains(u" · "))
            return false;
    }
    // The reverse of the checks above: these two widgets exist only while loading, so finding one
    // means waiting longer.
    if (window.findChild<QWidget*>(u"homeExpiringLoading"_qs) || window.findChild<QWidget*>(u"homeMaintenanceLoading"_qs))
        return false;
    auto* recent = window.findChild<QWidget*>(u"homeRecentRecords"_qs);
    // This label has to exist and be hidden. isVisible() is also false while the window itself is
    // not shown, so the check means something only after show().
    auto* loading = recent ? recent->findChild<QLabel*>(u"sectionLoading"_qs) : nullptr;
    if (!loading || loading->isVisible())
        return false;
    auto* worker = window.findChild<QPushButton*>(u"homeActionWorker"_qs);
    return worker && worker->isEnabled();
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which chooses its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto backend = BackendHarness::start({});
    StandinHooks hooks(*backend);
    hooks.relaxAuth();
    const testing::BenchOwner owner = testing::signInBenchOwner(*backend, hooks, nullptr, u"homebench"_qs, u"Bench Haulage"_qs, true);
    // A reference into owner, like the company id below, so owner has to stay alive for the rest
    // of main.
    const QString& userId = owner.userId;
    const QString& companyId = owner.companyId;
    const auto company = nlohmann::json::array({companyId.toStdString()});

    // The seeding runs while the arguments of printf are evaluated, so this line appears only when
    // all the rows are in.
    std::printf("seeding 100 trucks with schedules, 200 workers, 10,000 work orders, 2,000 expiring documents: %.0f ms\n",
        quorvane::testing::ms([&] {
            // The order of the statements matters: the schedules and truck documents select from
            // trucks, the records from schedules and the worker documents from workers. Run too
            // early, such a statement would insert no rows and raise no error.
            hooks.sql(u"insert into public.trucks (company_id, plate_number) select $1, 'CA ' || lpad(g::text, 4, '0') || ' BE' from generate_series(1, 100) g"_qs, company);
            hooks.sql(u"insert into public.maintenance_schedules (company_id, truck_id, maintenance_type, interval_km, interval_days, reminders_enabled) select $1, t.id, m.type, 0, 180, true from public.trucks t cross join (values ('oil_change'), ('brake_inspection')) m(type) where t.company_id = $1"_qs, company);
            // One record for each of the 200 schedules, dated 0 to 219 days back by a hash of the
            // schedule's id. Against the interval of 180 days, a service 200 days ago is 20 days
            // late and one 30 days ago has 150 days left.
            hooks.sql(u"insert into public.maintenance_records (company_id, truck_id, schedule_id, maintenance_type, service_date, odometer_at_service) select $1, s.truck_id, s.id, s.maintenance_type, now() - make_interval(days => (abs(hashtext(s.id::text)) % 220)), 100000 from public.maintenance_schedules s where s.company_id = $1"_qs, company);
            hooks.sql(u"insert into public.workers (company_id, name) select $1, 'Worker ' || g from generate_series(1, 200) g"_qs, company);
            // Postgres arrays start at 1, hence the 1 +. g = 1 gives completed, 2 active, 3
            // completed and 4 draft, which makes 2,500 drafts, 5,000 completed and 2,500 active.
            // Each row is a minute older than the one before, so no two share an update time.
            hooks.sql(u"insert into public.trips (company_id, trip_number, status, updated_at) select $1, 'T-' || g, (array['draft', 'completed', 'active', 'completed'])[1 + g % 4], now() - make_interval(mins => g) from generate_series(1, 10000) g"_qs, company);
            // Ten for each of the 100 trucks; with five for each of the 200 workers below, that
            // makes the 2,000 documents.
            hooks.sql(u"insert into public.truck_documents (company_id, truck_id, document_type, title, expiration_date) select $1, t.id, 'custom', 'Permit ' || g, (now() at time zone 'Europe/Sofia')::date - 10 + (g % 41) from public.trucks t cross join generate_series(1, 10) g where t.company_id = $1"_qs, company);
            hooks.sql(u"insert into public.worker_documents (company_id, worker_id, type, file_url, file_name, expiry_date) select $1, w.id, 'license', 'x', 'x.pdf', now() + make_interval(days => (g % 41) - 10) from public.workers w cross join generate_series(1, 5) g where w.company_id = $1"_qs, company);
        }));

    testing::TestEncryption encryption;
    BackendClient& client = *owner.client;
    testing::loadCompanyKey(client, encryption.service);

    // The page's reads, bare: all started at once; the clock stops when the slowest ends.
    HomeRecordsRepository records(client);
    ExpiringDocumentsRepository documents(client);
    TrucksRepository trucks(client, encryption.fields);
    MaintenanceRepository maintenanceRecords(client);
    MaintenanceService maintenance(maintenanceRecords);
    // The coroutine reaches its captures through this lambda object, so the object has to outlive
    // the task. Keeping it in a named variable ensures that.
    const auto bareRound = [&]() -> QCoro::Task<void> {
        std::vector<QCoro::Task<void>> reads;
        for (HomeTotal total : {HomeTotal::invoices, HomeTotal::workOrders, HomeTotal::customers, HomeTotal::workers})
            reads.push_back([](HomeRecordsRepository& r, QString c, HomeTotal t) -> QCoro::Task<void> {
                // The inner lambdas capture nothing and take all they need as parameters. The
                // temporary lambda is gone while its coroutine is still running, but the
                // parameters live in the coroutine's frame.
                co_await r.countTotal(c, t);
            }(records, companyId, total));
        for (HomeQueueCategory category : {HomeQueueCategory::drafts, HomeQueueCategory::missingPaperwork})
            reads.push_back([](HomeRecordsRepository& r, QString c, HomeQueueCategory k) -> QCoro::Task<void> {
                co_await r.fetchHomeQueuePage(c, k, 0, 5);
            }(records, companyId, category));
        reads.push_back([](ExpiringDocumentsRepository& r, QString c) -> QCoro::Task<void> {
            co_await r.fetchExpiringDocumentGroups(c, 2);
        }(documents, companyId));
        // The one read with two steps in sequence: the maintenance request needs the truck ids, so
        // it cannot start before the trucks have arrived.
        reads.push_back([](TrucksRepository& t, MaintenanceService& m) -> QCoro::Task<void> {
            QStringList ids;
            for (const Truck& truck : co_await t.fetchTrucks())
                ids.append(truck.id);
            co_await m.loadForTrucks(ids);
        }(trucks, maintenance));
        // A QCoro task starts running when it is called, so all the reads are already under way
        // here. Awaiting them in turn only collects them and does not put them in sequence.
        for (auto& read : reads)
            co_await std::move(read);
    };
    std::vector<double> bare;
    for (int r = 0; r < kRounds; ++r)
        bare.push_back(quorvane::testing::ms([&] { testing::runTask(bareRound()); }));

    testing::MemoryPreferenceStore preferences;
    std::vector<ProviderOverride> list;
    list.push_back(overrideBackendClient(client));
    list.push_back(encryption.override());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    // Replaces what the worker and customer actions run with coroutines that finish at once.
    // loaded() needs the worker button to be enabled.
    list.push_back(homeActionRunnerProvider.overrideWith([](Ref&) {
        HomeActionRunner runner;
        runner.action(HomeAction::worker).run = [](const PageContext&, QWidget*) -> QCoro::Task<void> { co_return; };
        runner.action(HomeAction::customer).run = [](const PageContext&, QWidget*) -> QCoro::Task<void> { co_return; };
        return runner;
    }));
    ProviderContainer appContainer(std::move(list), testing::systemClock());

    std::vector<double> page;
    std::vector<double> tick;
    std::vector<double> longestOnTick;
    for (int r = 0; r < kRounds; ++r) {
        // A fresh account each round: nothing is cached from the round before.
        ProviderContainer account(appContainer, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        // Listening keeps the profile in use for the whole round. The wait for its company id
        // comes before the timer starts, so loading the profile is not charged to the page.
        auto profile = account.listen(currentProfileProvider);
        testing::waitUntil([&] { return account.read(profileCompanyIdProvider) == companyId; }, 20000);
        PageContext context;
        context.account = &account;
        context.app = &appContainer;
        context.clock = &testing::systemClock();
        QWidget window;
        window.resize(1280, 900);
        QElapsedTimer timer;
        timer.start();
        auto* screen = new HomeDashboardScreen(context, &window);
        screen->resize(window.size());
        window.show();
        testing::waitUntil([&] { return loaded(window); }, 60000);
        // grab() renders the window into a pixmap before it returns, so the time includes a
        // complete drawing.
        window.grab();
        page.push_back(double(timer.nsecsElapsed()) / 1e6);

        // The periodic reload does what Refresh does; every event it causes is timed.
        app.longest = 0;
        // Recording starts after the first frame, so building the page does not count towards the
        // longest event.
        app.recording = true;
        timer.restart();
        invalidateHomeDashboard(account);
        // The cards still show their finished content right after the invalidation. This gives the
        // events it has queued a turn before loaded() is first asked.
        QCoreApplication::processEvents();
        testing::waitUntil([&] { return loaded(window); }, 60000);
        window.grab();
        tick.push_back(double(timer.nsecsElapsed()) / 1e6);
        app.recording = false;
        longestOnTick.push_back(app.longest);
        std::printf("  round %d: longest event %.1f ms (%s)\n", r, app.longest, qPrintable(app.longestWhat));
    }
    // Each bare round lasts as long as its slowest read; this is the median of those rounds.
    const double slowestBare = median(bare);
    std::printf("bare reads in parallel (4 counts, 2 queue pages, expiring documents, trucks + maintenance): median %7.1f ms  best %7.1f ms\n",
        slowestBare, *std::min_element(bare.begin(), bare.end()));
    std::printf("page built to the first usable frame:                                                       median %7.1f ms  best %7.1f ms\n",
        median(page), *std::min_element(page.begin(), page.end()));
    // The difference of two medians, not the median of differences, because the bare and page
    // rounds are separate runs and are not paired.
    std::printf("  page minus bare reads:                                                                     %7.1f ms (budget 200 ms)\n",
        median(page) - slowestBare);
    std::printf("periodic reload to the next usable frame:                                                   median %7.1f ms\n", median(tick));
    std::printf("longest event delivered during a reload:                                                    median %7.1f ms  worst %7.1f ms (budget 16 ms)\n",
        median(longestOnTick), *std::max_element(longestOnTick.begin(), longestOnTick.end()));
    // The budgets are only printed beside the figures; exceeding one does not change the exit
    // code.
    return 0;
}
