#pragma once

// "Select GPS vehicle": the live vehicles grouped by provider and account, searchable by
// registration, name, provider and account; "Select Fleet truck": the company's trucks searchable
// by plate, make and model; and the GPS area's link actions of a truck's page over the first.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "fleet/api/TruckGpsLinkActions.h"
#endif

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorvane {

class BackendGpsFleetLinkRepository;
class GpsLiveController;
class GpsTruckLinkService;
class ProviderContainer;

// A searchable list with one "Cancel": every change of the search rebuilds the list, a click on
// a row that carries an index (Qt::UserRole) picks that candidate and closes the dialog.
class GpsSearchPickerDialog : public QDialog {
    Q_OBJECT
protected:
    // Object names: <name>Dialog, <name>Search, <name>List, <name>Empty, <name>Cancel.
    GpsSearchPickerDialog(const QString& name, const QString& initialQuery, int width, QWidget* parent);
    void changeEvent(QEvent* event) override;
    // Fills the list for the current search; called again on a language or palette change.
    virtual void refill() = 0;
    virtual void pick(int index) = 0;
    // The texts of the window, search and empty list, and whether the empty text shows.
    void showTexts(const QString& title, const QString& emptyText, bool empty);
    QString query() const;

    QLineEdit* m_search = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_cancel = nullptr;
};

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

// The trucks in the order given; the search starts with the GPS vehicle's registration.
class FleetTruckPickerDialog : public GpsSearchPickerDialog {
    Q_OBJECT
public:
    FleetTruckPickerDialog(QList<Truck> trucks, std::optional<Truck> current, const QString& initialQuery, QWidget* parent = nullptr);
    const std::optional<Truck>& chosen() const { return m_chosen; }

private:
    void refill() override;
    void pick(int index) override { m_chosen = m_trucks.value(index); }

    QList<Truck> m_trucks;
    std::optional<Truck> m_current;
    std::optional<Truck> m_chosen;
};

// Offers only trucks (no trailers); the chosen truck, or nothing when cancelled.
QCoro::Task<std::optional<Truck>> showFleetTruckPickerDialog(QWidget* context, std::optional<Truck> current,
    QString registration, QList<Truck> trucks);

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
