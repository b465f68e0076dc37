#pragma once

#ifndef Q_MOC_RUN
#include "gps/planner/GpsTruckImport.h"
#endif

#include <QDialog>
#include <QSet>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// Imports several GPS vehicles into the fleet at once: each vehicle with the plate it would get,
// those already in the fleet marked and left unticked, then "Import" creates a truck for every
// ticked one and lists each vehicle that got none as "<plate>: <error>".
class GpsFleetImportDialog : public QDialog {
    Q_OBJECT
public:
    using PlateExists = GpsTruckImportState::PlateExists;
    using CreateTruck = std::function<QCoro::Task<Truck>(VehicleValues)>;

    GpsFleetImportDialog(QList<GpsVehicle> vehicles, PlateExists plateExists, CreateTruck createTruck, QWidget* parent = nullptr);

    const QSet<QString>& selection() const { return m_selection; }
    bool busy() const { return m_busy; }
    // Set once an import ran.
    const std::optional<GpsVehicleImportResult>& result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void checkExistingPlates();
    void runImport();
    void rebuild();

    QList<GpsVehicle> m_vehicles;
    PlateExists m_plateExists;
    CreateTruck m_createTruck;
    QSet<QString> m_selection;
    QSet<QString> m_existing;
    QString m_error;
    bool m_busy = false;
    bool m_importing = false;
    bool m_restyling = false;
    std::optional<GpsVehicleImportResult> m_result;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace quorvane
