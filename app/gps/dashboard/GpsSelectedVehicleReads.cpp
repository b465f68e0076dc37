#include "gps/dashboard/GpsSelectedVehicleReads.h"

#include "core/runtime/ProviderContainer.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/eta/EtaProviders.h"
#include "gps/history/screen/GpsDaySummary.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/sharing/SharedTrackingProviders.h"

namespace quorvane {

GpsSelectedVehicleReads::GpsSelectedVehicleReads(ProviderContainer& account,
    std::function<std::optional<GpsVehicle>(const QString&)> liveVehicle, QObject* parent)
    : QObject(parent), m_account(account), m_liveVehicle(std::move(liveVehicle))
{
}

GpsSelectedVehicleReads::~GpsSelectedVehicleReads() = default;

void GpsSelectedVehicleReads::follow(const std::optional<GpsVehicle>& vehicle)
{
    const std::optional<QString> key = vehicle ? std::optional(gpsVehicleKey(*vehicle)) : std::nullopt;
    followDay(key);
    if (key == m_key)
        return;
    // The selected vehicle's running work order, read again while it stays selected.
    m_key = key;
    m_vehicle = vehicle;
    m_orderHold.reset();
    m_entriesHold.reset();
    m_entriesTripId.reset();
    m_etaHold.reset();
    m_etaKey.reset();
    m_lastEta.reset();
    m_activeOrder.reset();
    if (vehicle)
        followOrder(*vehicle);
}

void GpsSelectedVehicleReads::followOrder(const GpsVehicle& vehicle)
{
    m_orderHold = m_account.listen(gpsVehicleWorkOrderMatchProvider(vehicle), [this] {
        showOrder();
        emit changed();
    });
    showOrder();
}

void GpsSelectedVehicleReads::showOrder()
{
    const AsyncValue<std::optional<VehicleWorkOrderMatch>>& match = m_account.read(gpsVehicleWorkOrderMatchProvider(*m_vehicle));
    const std::optional<VehicleWorkOrderMatch>* value = match.valueOrNull();
    // Read again (every 60 s, or on a change): the last answer stays on screen meanwhile.
    if (!value && match.isLoading())
        return;
    m_activeOrder = gpsActiveOrderSummary(value ? *value : std::nullopt);
    // An arrival geofence entered at a stop not yet confirmed marks the work order's stage as
    // inferred; its links are read again while the work order stays.
    const std::optional<QString> tripId = m_activeOrder ? std::optional(m_activeOrder->trip.id) : std::nullopt;
    if (tripId != m_entriesTripId) {
        m_entriesTripId = tripId;
        m_entriesHold.reset();
        if (tripId)
            m_entriesHold = m_account.listen(activeTripGeofenceLinksProvider(*tripId), [this] {
                markInferredOrder();
                emit changed();
            });
    }
    markInferredOrder();
    // Its predicted arrival, read again every 60 s while the vehicle stays selected.
    const std::optional<EtaPredictionKey> eta = m_activeOrder ? gpsEtaPredictionKey(m_activeOrder->trip) : std::nullopt;
    if (eta != m_etaKey) {
        m_etaKey = eta;
        m_lastEta.reset();
        m_etaHold.reset();
        if (eta)
            // The selected truck is followed: its live route takes every position.
            m_etaHold = m_account.listen(etaFollowedPredictionProvider(*eta), [this] { emit changed(); });
    }
}

void GpsSelectedVehicleReads::markInferredOrder()
{
    if (!m_activeOrder || m_entriesTripId != m_activeOrder->trip.id)
        return;
    if (const QList<TripGeofenceEntry>* entries = m_account.read(activeTripGeofenceLinksProvider(*m_entriesTripId)).valueOrNull())
        m_activeOrder->inferred = gpsTripProgress(m_activeOrder->trip, *entries).geofenceArrivalPending;
}

bool GpsSelectedVehicleReads::readEta()
{
    if (!m_etaKey)
        return false;
    const AsyncValue<std::optional<EtaPrediction>>& eta = m_account.read(etaFollowedPredictionProvider(*m_etaKey));
    // While the prediction is read again the last one stays on screen.
    if (const std::optional<EtaPrediction>* value = eta.valueOrNull())
        m_lastEta = *value;
    return eta.isLoading() && !m_lastEta;
}

void GpsSelectedVehicleReads::followDay(const std::optional<QString>& key)
{
    if (key == m_daySummaryKey)
        return;
    m_daySummaryKey = key;
    m_daySummary.reset();
    emit trailChanged(std::nullopt);
    if (!key)
        return;
    VehicleDaySummaryNotifier::Sources sources;
    sources.vehicle = m_liveVehicle;
    GpsAccountRegistry* registry = &m_account.read(gpsAccountRegistryProvider);
    sources.client = [registry](const GpsVehicle& vehicle) { return registry->clientForAccount(vehicle.accountId.value_or(QString())); };
    m_daySummary = std::make_unique<VehicleDaySummaryNotifier>(*key, std::move(sources), m_account.read(gpsDayCacheProvider),
        m_account.clock());
    const auto showTrail = [this] {
        const VehicleDaySummary& today = m_daySummary->summary();
        // Today's track on the map once the vehicle moved.
        emit trailChanged(today.hasMovement && !today.points.isEmpty() ? std::optional(today.points) : std::nullopt);
    };
    m_daySummary->onChanged = [this, showTrail] {
        showTrail();
        emit changed();
    };
    showTrail();
}

const VehicleDaySummary* GpsSelectedVehicleReads::daySummary() const
{
    return m_daySummary && m_daySummaryKey == m_key ? &m_daySummary->summary() : nullptr;
}

std::optional<double> GpsSelectedVehicleReads::weekDistanceKm()
{
    if (!m_key) {
        m_weekDistanceHold.reset();
        m_weekDistanceKey.reset();
        return std::nullopt;
    }
    // Watched only while its vehicle is selected.
    const auto member = weekDistanceKmProvider(*m_key);
    if (m_weekDistanceKey != m_key) {
        m_weekDistanceKey = m_key;
        m_weekDistanceHold = m_account.listen(member, [this] { emit changed(); });
    }
    const std::optional<double>* km = m_account.read(member).valueOrNull();
    return km ? *km : std::nullopt;
}

} // namespace quorvane
