#pragma once

// The GPS route planner's truck profile, its result record and the fuel estimate priced from the
// company's saved diesel prices.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "gps/api/ReportDieselPrices.h"
#include "routing/api/RouteResult.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// Exact profile ids: EUR_CAR 2 t / 2 axles, EUR_VAN 3 / 2, EUR_TRUCK_3_5T 4 / 2, up to 12 t 12 / 3,
// 18 t 18 / 3, anything else 40 / 5.
qint64 defaultWeightForProfile(const QString& profile);
qint64 defaultAxlesForProfile(const QString& profile);
// The planner's profile of a fleet truck, or the 40 t default without one.
TruckVehicleProfile vehicleProfileFromTruck(const std::optional<Truck>& truck);

struct RouteFuelEstimate {
    double consumption = 0; // l/100 km
    double price = 0;       // EUR per litre
    double litres = 0;
    bool defaultPrice = false;
    friend bool operator==(const RouteFuelEstimate&, const RouteFuelEstimate&) = default;
};

struct GpsRoutePlannerResult {
    QList<QList<double>> routePoints;
    QList<Json> stopMarkers;
    qint64 distance = 0;
    qint64 travelTime = 0;
    std::optional<qint64> trafficDelay;
    std::optional<double> tollTotal;
    std::optional<QString> provider;
    std::optional<QString> tollSource;
    std::optional<QString> tollError;
    std::optional<QMap<QString, double>> tollsByCountry;
    QList<RouteViolation> violations;
    bool defaultProfile = false;
    std::optional<RouteFuelEstimate> fuelEstimate;
    bool fuelEstimating = true;

    GpsRoutePlannerResult withFuelEstimate(std::optional<RouteFuelEstimate> estimate) const;
};

// A route's drawable points: every segment's points in order, a repeat of the last kept point
// skipped; FormatError "PTV returned no drawable route." below two.
QList<QList<double>> gpsPlannerRoutePoints(const RouteResult& route);

class FuelPriceRepository {
public:
    explicit FuelPriceRepository(BackendClient& client) : m_client(client) {}
    // The latest diesel price of the country in effect at `asOf`; none without one.
    QCoro::Task<std::optional<FuelPrice>> latestDieselPrice(QString countryCode, Instant asOf);
    // Per code with a price, converted to `currency` with the fixed rates.
    QCoro::Task<QMap<QString, double>> dieselPricesInEur(QStringList codes, Instant asOf, QString currency = QStringLiteral("EUR"));

private:
    BackendClient& m_client;
};

extern const Provider<FuelPriceRepository> fuelPriceRepositoryProvider;

// The transport reports' diesel prices over the account's price repository, in effect now.
std::unique_ptr<ReportDieselPrices> makeReportDieselPrices();

inline constexpr double kDefaultDieselPriceEur = 1.5;

class RouteFuelEstimator {
public:
    using DieselPrices = std::function<QCoro::Task<QMap<QString, double>>(QStringList codes, Instant asOf)>;
    RouteFuelEstimator(DieselPrices prices, Clock& clock) : m_prices(std::move(prices)), m_clock(clock) {}
    RouteFuelEstimator(FuelPriceRepository& repository, Clock& clock);

    // The mean of the valid saved prices of the countries (each once), else 1.5 EUR per litre.
    QCoro::Task<RouteFuelEstimate> estimate(QStringList countryCodes, qint64 distanceMeters, double consumption);

private:
    DieselPrices m_prices;
    Clock& m_clock;
};

} // namespace quorvane
