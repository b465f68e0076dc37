#pragma once

// "Select GPS vehicle": the live vehicles grouped by provider and account, searchable by
// registration, name, provider and account; and the GPS area's link actions of a truck's page
// over it.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "fleet/api/TruckGpsLinkActions.h"
#endif
#include "gps/ui/GpsSearchPickerDialog.h"

#include <QList>

#include <optional>

namespace quorvane {

class BackendGpsFleetLinkRepository;
class GpsLiveController;
class GpsTruckLinkService;
class ProviderContainer;

class GpsVehiclePickerDialog : public GpsSearchPickerDialog {
    Q_OBJECT
public:
    GpsVehiclePickerDialog(QList<GpsVehicle> vehicles, std::optional<GpsVehicle> current, QWidget* parent = nullptr);
    const std::optional<GpsVehicle>& chosen() const { return m_chosen; }

private:
    void refill() override;
    void pick(int index) override { m_chosen = m_vehicles.value(index); }

    QList<GpsVehicle> m_vehicles;
    std::optional<GpsVehicle> m_current;
    std::optional<GpsVehicle> m_chosen;
};

QCoro::Task<std::optional<GpsVehicle>> showGpsVehiclePickerDialog(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles);

// The truck page's link actions: the live controller's vehicles, the picker above, the link
// service's save, and the switch-off of the truck's oldest active link (the links read again).
class GpsTruckPageLinkActions final : public TruckGpsLinkActions {
public:
    explicit GpsTruckPageLinkActions(ProviderContainer& account) : m_account(account) {}
    QList<GpsVehicle> liveVehicles() const override;
    QCoro::Task<std::optional<GpsVehicle>> pickVehicle(QWidget* context, std::optional<GpsVehicle> current,
        QList<GpsVehicle> vehicles) override;
    QCoro::Task<void> saveLink(QString truckId, GpsVehicle vehicle, Language language) override;
    QCoro::Task<void> clearLink(QString truckId) override;
    QString vehicleKey(const GpsVehicle& vehicle) const override;

private:
    ProviderContainer& m_account;
};

} // namespace quorvane
