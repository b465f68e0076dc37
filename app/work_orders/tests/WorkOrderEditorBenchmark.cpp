// The editor's two costs that grow with a work order: the unsaved-changes check (the draft
// snapshot of 100 stops and 50 goods lines compared with the baseline) beside a bare JSON encoding
// of the same rows, and the load of a saved 30-stop work order with all its look-ups on the real
// local backend beside the bare reads it is made of. Run by hand:
//   build/app/work_orders/tests/work_orders_editor_benchmark

#include "HundredStops.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/TripEditorStart.h"
#include "work_orders/records/ForwarderDefault.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/tests/DispatcherSignIn.h"
#include "work_orders/tests/EditorHostFake.h"

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// The snapshot benchmark, the bare encoding and the saved work order all take their goods from
// here, so a change to these lines moves their timings together and keeps the pairs comparable.
QList<Goods> fiftyGoods()
{
    QList<Goods> goods;
    for (int i = 0; i < 50; ++i) {
        Goods g;
        g.id = u"g%1"_qs.arg(i);
        g.quantity = 10 + i;
        // The values differ from line to line: quantity runs from 10 to 59 and weight from 0 to
        // 73.5.
        g.weight = 1.5 * i;
        g.length = 120;
        g.width = 80;
        g.height = 100;
        // A constant, not computed from the sides above: 120 x 80 x 100 in centimetres is 1.2 x
        // 0.8 x 1.0 = 0.96 cubic metres. Whoever changes a side has to change this too.
        g.cbm = 0.96;
        g.additionalInfo = u"Line %1"_qs.arg(i);
        goods.append(g);
    }
    return goods;
}

// Times the check on an unchanged form, where the snapshot and the baseline turn out equal.
// Building the form and taking the baseline stay outside the timed loop.
void BM_SnapshotAndUnsavedCheck100Stops50Goods(benchmark::State& state)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    const QList<ActivityFormRow> rows = testing::hundredStops();
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>(rows));
    // The goods go in before the baseline is captured. Set afterwards, they would count as an
    // unsaved change and the check below would report an error.
    account.set(editorGoodsProvider, fiftyGoods());
    // No TripEditorStart runs here, so the flag that a finished start leaves false is cleared by
    // hand.
    editor.isInitializing = false;
    editor.captureBaseline();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.hasUnsavedChanges());
    // Guards the meaning of the number: if the form differed from its baseline, the run is
    // reported as an error instead of as a timing of the unchanged case.
    if (editor.hasUnsavedChanges())
        state.SkipWithError("the baseline should equal the snapshot");
}

// The yardstick for the benchmark above: the same stops and goods, turned into JSON text with no
// providers, editor or comparison involved. The conversion to stored rows is inside the loop and
// so part of the time.
void BM_BareJsonEncoding100Stops50Goods(benchmark::State& state)
{
    const QList<ActivityFormRow> rows = testing::hundredStops();
    const QList<Goods> goods = fiftyGoods();
    for (auto _ : state) {
        Json out = Json::object();
        Json stops = Json::array();
        for (const ActivityFormRow& row : rows)
            stops.push_back(records::toJson(storedActivityFormRow(row)));
        Json lines = Json::array();
        for (const Goods& g : goods)
            lines.push_back(goodsToJson(g));
        // Moved, so that the time does not include a second copy of both arrays.
        out["rows"] = std::move(stops);
        out["goods"] = std::move(lines);
        benchmark::DoNotOptimize(out.dump());
    }
}

// One dispatcher with a saved 30-stop forwarded work order of a picked customer and supplier,
// each with a contact person.
struct SavedWorkOrder {
    // Members are destroyed in reverse order, so the account container goes before the app
    // container, the client and the encryption that it and its customers repository were built on.
    // Keep the account declared after them.
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<TripsRepository> repository;
    ProviderContainer app{{}, testing::systemClock()};
    std::unique_ptr<ProviderContainer> account;
    Trip trip;

    SavedWorkOrder()
    {
        const QString company = seed.createCompany(u"Benchmark Transport"_qs);
        testing::signInDispatcher(seed, *client, company, u"bench"_qs);
        repository = std::make_unique<TripsRepository>(*client, encryption.fields, testing::systemClock());
        // The load's party look-ups go through the account container, so its customers repository
        // is replaced by one on this object's signed-in client and encryption. The factory keeps
        // `this`, so the object must stay at its address, as the static in savedWorkOrder() does.
        account = std::make_unique<ProviderContainer>(app, ProviderScope::account,
            std::vector<ProviderOverride>{customersRepositoryProvider.overrideWith([this](Ref&) {
                return std::make_unique<CustomersRepository>(*client, encryption.fields, testing::systemClock());
            })});
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        Customer c;
        c.name = u"Acme"_qs;
        const Customer customer = testing::runTask(customers.createCustomer(c));
        c.name = u"Carrier"_qs;
        const Customer supplier = testing::runTask(customers.createCustomer(c));
        const CustomerContractor contact =
            testing::runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Maria"_qs, customer.id, std::nullopt, std::nullopt));
        const CustomerContractor supplierContact =
            testing::runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Ivan"_qs, supplier.id, std::nullopt, std::nullopt));
        TripSaveValues v;
        for (int i = 0; i < 30; ++i) {
            // Stop 0 is the loading and the other 29 are unloadings, one hour (3,600,000,000
            // microseconds) apart. Stop 29 therefore falls at 13:00 on the following day.
            TripActivity s = quorvane::testing::tripStop(i == 0 ? TripActivityType::loading : TripActivityType::unloading,
                u"Stop %1, Sofia"_qs.arg(i),
                Instant::fromLocalMicros(quorvane::testing::isoInstant("2026-12-18T08:00:00").microsSinceEpoch() + qint64(i) * 3600000000),
                42.0 + i * 0.01, 23.3, u"s%1"_qs.arg(i));
            s.timeType = TimeType::fixed;
            // Two points that run from this stop to the latitude of the next: stop 0 goes from
            // 42.00 to 42.01, stop 1 from 42.01 to 42.02, so the legs join end to end.
            s.routePointsToNext = QList<QList<double>>{{42.0 + i * 0.01, 23.3}, {42.01 + i * 0.01, 23.3}};
            v.stops.append(s);
        }
        v.typedTruckPlate = u"CB 1234 AB"_qs;
        v.customerId = customer.id;
        v.customerName = customer.name;
        v.contractorId = contact.id;
        v.contractorName = contact.contractorName;
        v.isForwarder = true;
        v.supplierId = supplier.id;
        v.supplierName = supplier.name;
        v.supplierContractorId = supplierContact.id;
        v.supplierContractorName = supplierContact.contractorName;
        v.goods = fiftyGoods();
        trip = testing::runTask(repository->createTripWithUniqueNumber(v));
    }
};

SavedWorkOrder& savedWorkOrder()
{
    // Built on the first call and shared by both benchmarks that read it. The library may enter a
    // benchmark function several times while it settles on an iteration count, and without the
    // static each entry would create the company, the customers and the work order again.
    static SavedWorkOrder saved;
    return saved;
}

void BM_LoadSaved30StopWorkOrder(benchmark::State& state)
{
    SavedWorkOrder& s = savedWorkOrder();
    testing::MemoryPreferenceStore preferences;
    ForwarderDefaultNotifier forwarderDefault(preferences.factory());
    RouteDraftController draft(testing::systemClock());
    // The draft's rows; the draft itself is not reset.
    class DraftRows : public testing::EditorHostFake {
    public:
        explicit DraftRows(RouteDraftController& draft) : m_draft(draft) {}
        // The editor sees its stops through the same draft that is handed to TripEditorStart
        // below, so what the load puts there is what the form shows.
        QList<ActivityFormRow> routeDraftRows() override { return m_draft.rows(); }

    private:
        RouteDraftController& m_draft;
    };
    TripEditorState editor(*s.account, s.trip.id, std::make_shared<DraftRows>(draft));
    QStringList errors;
    // The load's messages kept, the device's default of its own.
    class Services : public TripEditorStartServices {
    public:
        Services(ProviderContainer& account, ForwarderDefaultNotifier& forwarderDefault, QStringList& errors)
            : TripEditorStartServices(account, customerRecordLookups(account.read(customersRepositoryProvider))),
              m_forwarderDefault(forwarderDefault),
              m_errors(errors)
        {
        }
        // Kept so that a failed load can name its cause in the benchmark's error.
        void showError(const QString& text) override { m_errors.append(text); }
        ForwarderDefaultNotifier& forwarderDefault() override { return m_forwarderDefault; }

    private:
        ForwarderDefaultNotifier& m_forwarderDefault;
        QStringList& m_errors;
    };
    TripEditorStart start(editor, *s.repository, &draft, Language::english, std::make_unique<Services>(*s.account, forwarderDefault, errors));
    for (auto _ : state) {
        if (!testing::runTask(start.loadTrip(s.trip.id)))
            state.SkipWithError(errors.join(u'\n').toStdString().c_str());
    }
    // A load that returns true could still have skipped work. Thirty rows and a supplier show that
    // the stops and a party look-up really reached the form.
    if (draft.rows().size() != 30 || !s.account->read(editorSupplierProvider))
        state.SkipWithError("the work order did not load into the form");
}

// The reads the load is made of, one after another: the work order, both parties and their
// contact persons.
void BM_BareReadsOfThe30StopWorkOrder(benchmark::State& state)
{
    SavedWorkOrder& s = savedWorkOrder();
    CustomersRepository& customers = s.account->read(customersRepositoryProvider);
    for (auto _ : state) {
        const std::optional<Trip> trip = testing::runTask(s.repository->fetchTrip(s.trip.id, true));
        // The ids come from the work order just fetched, so these four reads have to follow it.
        // They are dereferenced without a test because SavedWorkOrder stores both a customer and a
        // supplier.
        benchmark::DoNotOptimize(testing::runTask(customers.getCustomer(*trip->customerId)));
        benchmark::DoNotOptimize(testing::runTask(customers.loadContractors(*trip->customerId)));
        benchmark::DoNotOptimize(testing::runTask(customers.getCustomer(*trip->supplierId)));
        benchmark::DoNotOptimize(testing::runTask(customers.loadContractors(*trip->supplierId)));
    }
}

} // namespace

// The party field's suggestions per keystroke over 10,000 customers (a text that many names hold
// and one that none holds), beside a bare case-insensitive substring scan of the same names.
QList<Customer> tenThousandCustomers()
{
    static const char* words[] = {"Trans", "Logistics", "Cargo", "Freight", "Спед", "Транс", "OOD", "EOOD", "AD", "Group"};
    QList<Customer> list;
    list.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        Customer c{};
        c.id = QString::number(i);
        // The words cycle with the last two digits: 0 gives "Trans Trans 0" and 123 gives "Freight
        // Cargo 123". "Trans" stands first or second in 19 of every 100 names, so a search for
        // "trans" meets 1,900 of the 10,000; the Cyrillic spelling does not match it.
        c.name = QString::fromUtf8(words[i % 10]) + u' ' + QString::fromUtf8(words[(i / 10) % 10]) + u' ' + QString::number(i);
        list.append(std::move(c));
    }
    return list;
}

void BM_PartyNameSuggestions10000(benchmark::State& state)
{
    const QList<Customer> customers = tenThousandCustomers();
    // The registered argument picks the text: 1 is the one with many hits, 0 the one without a
    // hit.
    const QString text = state.range(0) ? u"trans"_qs : u"zzz"_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(partyNameSuggestions(customers, text));
}

void BM_BareSubstringScan10000(benchmark::State& state)
{
    const QList<Customer> customers = tenThousandCustomers();
    const QString text = state.range(0) ? u"trans"_qs : u"zzz"_qs;
    for (auto _ : state) {
        // The scan goes through the whole list for either text, with no early stop. The count is
        // handed to DoNotOptimize so that the loop cannot be dropped as unused.
        int found = 0;
        for (const Customer& c : customers)
            found += c.name.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_PartyNameSuggestions10000)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSubstringScan10000)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotAndUnsavedCheck100Stops50Goods)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareJsonEncoding100Stops50Goods)->Unit(benchmark::kMicrosecond);
// A load takes long enough to be shown in milliseconds, so at least two seconds of running are
// asked for to average over more iterations.
BENCHMARK(BM_LoadSaved30StopWorkOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareReadsOfThe30StopWorkOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
