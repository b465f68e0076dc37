// The bodies of the work-order repository tests' fixture (TripsRepositoryFixture.h), compiled once
// here rather than in every test file that includes the fixture.

#include "work_orders/tests/TripsRepositoryFixture.h"
#include "work_orders/tests/SaveStepsFake.h"
#include "domain/tests/catalogue/TripStops.h"

#include "testing/TestSupport.h"

namespace quorvane::testing {

namespace {

// Builds the input and the surroundings of the repository tests. Stops made from a local time text
// go into one filled set of save values, which each caller gets as its own copy and may change.
// Before a test a new company is made, a dispatcher signs in to it and the repository is built
// over that client, in this order because each step needs the one before. Afterwards the backend's
// switches are set back, since the backend outlives the test.
TripActivity makeStop(TripActivityType type, const char* when, const char* address, double lat, double lng)
{
    // The parsed micros are passed on as local ones, so the text is the stop's wall-clock time.
    // The address must fit Latin-1.
    TripActivity s = tripStop(type, address, Instant::fromLocalMicros(isoInstant(when).microsSinceEpoch()), lat, lng,
        QString::fromLatin1(address).toLower());
    s.timeType = TimeType::fixed;
    return s;
}

} // namespace

TripSaveValues filledValues()
{
    TripSaveValues v;
    v.stops = {makeStop(TripActivityType::loading, "2026-12-18T08:00:00", "Sofia", 42.69, 23.32),
        makeStop(TripActivityType::unloading, "2026-12-19T14:30:00", "Varna", 43.21, 27.91)};
    // The leg starts and ends at the two stops' own coordinates. The last stop has no next one and
    // gets no points.
    v.stops[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {43.0, 25.5}, {43.21, 27.91}};
    v.additionalComments = u"<p>Fragile, call before arrival</p>"_qs;
    v.typedTruckPlate = u"CB 1234 AB"_qs;
    v.trailerPlateNumber = u"CB 0001 EE"_qs;
    v.driverName = u"Petar Petrov"_qs;
    v.driverPhone = u"+359 888 000 111"_qs;
    v.customerName = u"Acme Logistics"_qs;
    v.isForwarder = true;
    v.supplierName = u"Carrier OOD"_qs;
    v.supplierOrderNumber = u"PO-77"_qs;
    v.supplierPaymentTermDays = 30;
    v.clientPaymentTermDays = 45;
    v.supplierContractorName = u"Ivan"_qs;
    v.supplierContractorPhone = u"+359 877 1"_qs;
    v.supplierContractorEmail = u"ivan@carrier.bg"_qs;
    v.contractorName = u"Maria"_qs;
    v.contractorPhone = u"+359 877 2"_qs;
    v.contractorEmail = u"maria@acme.bg"_qs;
    // The amounts agree here and in the pricing below: 1200.5 - 900 = 300.5. Halves are exact in a
    // double, so tests can compare them with EXPECT_EQ.
    v.supplierPrice = 1200.5;
    v.clientPrice = 900.0;
    v.forwarderProfit = 300.5;
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = 1200.5;
    pricing.currency = u"EUR"_qs;
    pricing.isForwarder = true;
    pricing.supplierPrice = 1200.5;
    pricing.clientPrice = 900;
    pricing.profit = 300.5;
    v.pricingConfiguration = pricing;
    Goods goods;
    goods.id = u"g1"_qs;
    goods.quantity = 33;
    goods.type = GoodsType::palletized;
    goods.subType = GoodsSubType::euroPallet;
    goods.weight = 12.5;
    goods.weightUnit = WeightUnit::t;
    goods.length = 120;
    goods.width = 80;
    goods.height = 100;
    // With the sizes read as centimetres, 1.2 x 0.8 x 1.0 x 33 pieces is 31.68, rounded to 31.7.
    goods.cbm = 31.7;
    goods.loadingMeters = 13.6;
    goods.additionalInfo = u"Keep dry"_qs;
    v.goods = QList<Goods>{goods};
    TripArrivalGeofenceSettings arrival;
    arrival.enabled = true;
    arrival.radiusMeters = 1500;
    arrival.notifyEmails = {u"ops@acme.bg"_qs};
    v.arrivalGeofenceSettings = arrival;
    return v;
}

TripsRepositoryTest::TripsRepositoryTest() = default;

TripsRepositoryTest::~TripsRepositoryTest() = default;

void TripsRepositoryTest::SetUp()
{
    // A run that ended before its TearDown may have left a fault, which would hit the calls below.
    seed.clearFaults();
    companyId = seed.createCompany(u"Repository Transport"_qs);
    userId = signIn(*client, companyId);
    repository = std::make_unique<TripsRepository>(*client, encryption.fields, quorvane::testing::systemClock());
}

void TripsRepositoryTest::TearDown()
{
    seed.clearFaults();
    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "trips_dashboard"}, {"hidden", false}});
    seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.predictive_eta_settings"}, {"hidden", false}});
}

Trip TripsRepositoryTest::saveFromEditor(TripsRepository& through, WorkOrderEditorForm form, WorkOrderSaveRequest request,
    Language language, std::shared_ptr<WorkOrderSaveSteps> steps, std::shared_ptr<WorkOrderSaveCustomers> customers)
{
    // Only missing steps get a fake; missing customers are passed on as null.
    if (!steps)
        steps = std::make_shared<SaveStepsFake>();
    TripEditorValidator validator(account, through, TripEditorValidatorContext{userId, language}, std::move(steps), std::move(customers));
    // The task is run to its end here because the validator it works on is a local of this
    // function.
    return runTask(validator.saveWorkOrderFromEditor(std::move(form), std::move(request)));
}

} // namespace quorvane::testing
