#pragma once

// What the GPS dashboard reads for its selected vehicle while it stays selected: its running work
// order (read again every 60 s; its stage inferred while an entered arrival geofence waits for
// confirmation), the predicted arrival (the truck followed by the server's live route), today's
// figures and track, and the week's distance. `changed` after any of them is read again.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/dashboard/GpsDashboardFigures.h"
#include "gps/eta/EtaPrediction.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class VehicleDaySummaryNotifier;
struct VehicleDaySummary;

class GpsSelectedVehicleReads : public QObject {
    Q_OBJECT
public:
    // `liveVehicle` gives the day summary the vehicle's current live record by its key.
    GpsSelectedVehicleReads(ProviderContainer& account, std::function<std::optional<GpsVehicle>(const QString&)> liveVehicle,
        QObject* parent = nullptr);
    ~GpsSelectedVehicleReads() override;

    // Follows the vehicle; another vehicle (or none) starts every read afresh.
    void follow(const std::optional<GpsVehicle>& vehicle);

    const std::optional<ActiveWorkOrderSummary>& activeOrder() const { return m_activeOrder; }
    // The prediction followed for the running work order, if it has one.
    const std::optional<EtaPredictionKey>& etaKey() const { return m_etaKey; }
    // The prediction read for it; while it is read again, the last one.
    const std::optional<EtaPrediction>& lastEta() const { return m_lastEta; }
    // Reads the followed prediction again into lastEta(); true while none was read yet.
    bool readEta();
    // Today's summary of the followed vehicle, once made.
    const VehicleDaySummary* daySummary() const;
    // The followed vehicle's kilometres since the start of the week, once read.
    std::optional<double> weekDistanceKm();

signals:
    void changed();
    // Today's track once the vehicle moved; none: no track to draw.
    void trailChanged(std::optional<QList<GpsHistoryPoint>> points);

private:
    void followDay(const std::optional<QString>& key);
    void followOrder(const GpsVehicle& vehicle);
    void showOrder();
    void markInferredOrder();

    ProviderContainer& m_account;
    std::function<std::optional<GpsVehicle>(const QString&)> m_liveVehicle;
    std::optional<QString> m_key;
    std::optional<GpsVehicle> m_vehicle;
    std::unique_ptr<ProviderSubscription> m_orderHold;
    std::optional<ActiveWorkOrderSummary> m_activeOrder;
    // The work order whose arrival geofence entries are followed.
    std::optional<QString> m_entriesTripId;
    std::unique_ptr<ProviderSubscription> m_entriesHold;
    std::optional<EtaPredictionKey> m_etaKey;
    std::optional<EtaPrediction> m_lastEta;
    std::unique_ptr<ProviderSubscription> m_etaHold;
    std::unique_ptr<VehicleDaySummaryNotifier> m_daySummary;
    std::optional<QString> m_daySummaryKey;
    std::unique_ptr<ProviderSubscription> m_weekDistanceHold;
    std::optional<QString> m_weekDistanceKey;
};

} // namespace quorvane
