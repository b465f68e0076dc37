/*
 * Turns a fleet truck into a routing profile, flattens a route into drawable points and estimates
 * the fuel of a trip from saved diesel prices. The estimator asks a price function for the route's
 * countries; in the app that function leads to FuelPriceRepository, which reads one row per
 * country and converts it to the wanted currency. The database reads are coroutines, so arguments
 * are taken by value and anything tied to the account is used before the first wait.
 */
#include "gps/planner/GpsRouteFuel.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/RoutingCountries.h"
#include "routing/api/TruckProfileForms.h"

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Weight is in whole tonnes, as returned by tonnes() below.
struct ProfileDefaults {
    const char* profile;
    qint64 weight;
    qint64 axles;
};
constexpr ProfileDefaults kProfileDefaults[] = {{"EUR_CAR", 2, 2}, {"EUR_VAN", 3, 2}, {"EUR_TRUCK_3_5T", 4, 2},
    {"EUR_TRUCK_7_49T", 12, 3}, {"EUR_TRUCK_11_99T", 12, 3}, {"EUR_TRUCK_LT_12T", 12, 3}, {"EUR_TRUCK_18T", 18, 3},
    {"EUR_TRUCK_GT_12T", 18, 3}};

const ProfileDefaults* defaultsOf(const QString& profile)
{
    // The match is exact and case-sensitive; an id outside the table gives null, and the callers
    // then use 40 tonnes and 5 axles.
    for (const ProfileDefaults& d : kProfileDefaults) {
        if (profile == QLatin1String(d.profile))
            return &d;
    }
    return nullptr;
}

// Whole tonnes of a kilogram value, when the kilograms and the rounded tonnes are at least 1.
std::optional<qint64> tonnes(const std::optional<qint64>& kg)
{
    if (!kg || *kg < 1)
        return std::nullopt;
    // Rounds to the nearest tonne, halves up: 3500 kg gives 4 and 500 kg gives 1, while 499 kg
    // gives 0 and so no value.
    const qint64 t = std::llround(double(*kg) / 1000.0);
    return t >= 1 ? std::optional<qint64>(t) : std::nullopt;
}

} // namespace

qint64 defaultWeightForProfile(const QString& profile)
{
    const ProfileDefaults* d = defaultsOf(profile);
    return d ? d->weight : 40;
}

qint64 defaultAxlesForProfile(const QString& profile)
{
    const ProfileDefaults* d = defaultsOf(profile);
    return d ? d->axles : 5;
}

TruckVehicleProfile vehicleProfileFromTruck(const std::optional<Truck>& truck)
{
    TruckVehicleProfile p = TruckVehicleProfile::standard();
    if (!truck)
        return p;
    // Settled first, because the default weight and axle count below depend on it. An
    // EUR_TRUCK_18T without a stored weight gets 18 tonnes and 3 axles.
    p.profile = truck->vehicleProfile && !truck->vehicleProfile->isEmpty() ? *truck->vehicleProfile : u"EUR_TRUCK_40T"_s;
    p.weight = tonnes(truck->totalPermittedWeightKg).value_or(defaultWeightForProfile(p.profile));
    p.maxAxleWeight = tonnes(truck->maxAxleLoadKg).value_or(11);
    p.axles = truck->axleCount ? *truck->axleCount : axleCountFromNumber(defaultAxlesForProfile(p.profile));
    // Heights, length and width are in centimetres, so the default is 4 m high, 16.5 m long and
    // 2.55 m wide.
    p.maxHeight = truck->heightCm.value_or(400);
    p.euroNorm = truck->emissionClass.value_or(EmissionClass::euro6);
    p.length = truck->lengthCm.value_or(1650);
    p.width = truck->widthCm.value_or(255);
    p.heightAboveFrontAxle = truck->heightAboveFrontAxleCm.value_or(400);
    // These weights stay in kilograms, unlike the rounded tonnes above, and 0 stands for a missing
    // value.
    p.emptyWeight = truck->emptyWeightKg.value_or(0);
    p.totalPermittedWeight = truck->totalPermittedWeightKg.value_or(0);
    // Falls back to the field set just above, so the order of these two lines matters.
    p.totalTechnicallyPermittedWeight = truck->technicallyPermittedWeightKg.value_or(p.totalPermittedWeight);
    return p;
}

GpsRoutePlannerResult GpsRoutePlannerResult::withFuelEstimate(std::optional<RouteFuelEstimate> estimate) const
{
    GpsRoutePlannerResult copy = *this;
    copy.fuelEstimate = std::move(estimate);
    // Cleared even when the estimate is empty, so a failed estimate also ends the waiting state.
    copy.fuelEstimating = false;
    return copy;
}

QList<QList<double>> gpsPlannerRoutePoints(const RouteResult& route)
{
    QList<QList<double>> points;
    for (const QList<LatLng>& segment : route.details.segmentPoints()) {
        for (const LatLng& p : segment) {
            // Segments often share their joint: A, B followed by B, C becomes A, B, C. Only a
            // direct repeat is dropped, so a route that returns to an earlier point keeps it.
            if (!points.isEmpty() && points.last()[0] == p.latitude && points.last()[1] == p.longitude)
                continue;
            points.append(QList<double>{p.latitude, p.longitude});
        }
    }
    if (points.size() < 2)
        throw FormatError(u"PTV returned no drawable route."_s);
    return points;
}

QCoro::Task<std::optional<FuelPrice>> FuelPriceRepository::latestDieselPrice(QString countryCode, Instant asOf)
{
    // Keeps rows effective no later than asOf and takes the newest, so a price entered for a
    // future date is not used yet.
    const Json row = co_await m_client.from(u"fuel_prices"_s)
                         .select(u"*"_s)
                         .eq(u"country_code"_s, countryCode)
                         .eq(u"fuel_type"_s, u"diesel"_s)
                         .lte(u"effective_date"_s, asOf.toIsoUtc())
                         .order(u"effective_date"_s, RestOrder::desc())
                         .limit(1)
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        co_return std::nullopt;
    co_return records::fromJson<FuelPrice>(row);
}

QCoro::Task<QMap<QString, double>> FuelPriceRepository::dieselPricesInEur(QStringList codes, Instant asOf, QString currency)
{
    // One read after another through the frame's own repository: this one ends with the account,
    // the client outlives it.
    FuelPriceRepository reads(m_client);
    QMap<QString, double> prices;
    // A country without a price is left out of the map, so the result can hold fewer entries than
    // codes.
    for (const QString& code : codes) {
        const std::optional<FuelPrice> price = co_await reads.latestDieselPrice(code, asOf);
        if (price)
            prices.insert(code, convertCurrency(price->currency, currency, price->pricePerLiter));
    }
    co_return prices;
}

namespace {

class RepositoryDieselPrices final : public ReportDieselPrices {
public:
    QCoro::Task<QMap<QString, double>> latest(ProviderContainer& account, QStringList countryCodes,
        QString currency) const override
    {
        // The account is used only here, before the first wait; the task then carries on without
        // it.
        FuelPriceRepository& prices = account.read(fuelPriceRepositoryProvider);
        QCoro::Task<QMap<QString, double>> reading =
            prices.dieselPricesInEur(std::move(countryCodes), account.clock().now(), std::move(currency));
        co_return co_await std::move(reading);
    }
};

} // namespace

std::unique_ptr<ReportDieselPrices> makeReportDieselPrices()
{
    return std::make_unique<RepositoryDieselPrices>();
}

const Provider<FuelPriceRepository> fuelPriceRepositoryProvider{"fuelPriceRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<FuelPriceRepository>(ref.watch(backendClientProvider)); }};

RouteFuelEstimator::RouteFuelEstimator(FuelPriceRepository& repository, Clock& clock)
    : RouteFuelEstimator([&repository](QStringList codes, Instant asOf) { return repository.dieselPricesInEur(std::move(codes), asOf); },
          clock)
{
}

QCoro::Task<RouteFuelEstimate> RouteFuelEstimator::estimate(QStringList countryCodes, qint64 distanceMeters, double consumption)
{
    QStringList codes;
    for (const QString& code : countryCodes) {
        // Codes that are not recognised are dropped, and two that lead to the same country count
        // once, which keeps the mean from leaning towards it.
        const std::optional<QString> iso2 = toIso2CountryCode(code);
        if (iso2 && !codes.contains(*iso2))
            codes.append(*iso2);
    }
    QMap<QString, double> prices;
    // Without a known country no read is made, and the default price applies.
    if (!codes.isEmpty())
        prices = co_await m_prices(codes, m_clock.now().toUtc());
    double sum = 0;
    int valid = 0;
    for (const double price : std::as_const(prices)) {
        if (isUsableFuelPrice(price)) {
            sum += price;
            ++valid;
        }
    }
    RouteFuelEstimate estimate;
    estimate.consumption = consumption;
    // Prices of 1.40 and 1.60 give 1.50. With no usable price the default is taken, which also
    // avoids dividing by zero, and defaultPrice records it.
    estimate.price = valid > 0 ? sum / valid : kDefaultDieselPriceEur;
    // Metres to kilometres, then to hundreds of kilometres: 250000 m at 30 l/100 km gives 2.5 * 30
    // = 75 litres.
    estimate.litres = double(distanceMeters) / 1000.0 / 100.0 * consumption;
    estimate.defaultPrice = valid == 0;
    co_return estimate;
}

} // namespace quorvane
