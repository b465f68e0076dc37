#pragma once

// The truck page's "3D model" section: the vehicle inspector on top, the vehicle systems to
// narrow it to, and the latest manual service records of the chosen system with their parts. A
// component chosen in the inspector switches the system, so the records follow the selection.

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/FleetDataProviders.h"
#endif
#include "fleet/ui/inspector/PartsCatalogPanel.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class VehicleInspector;

class VehicleSystemsPanel : public QWidget {
    Q_OBJECT
public:
    // Without `onRecordService` the inspector offers no "Record service".
    VehicleSystemsPanel(ProviderContainer& account, Truck truck, RecordServiceCallback onRecordService,
        QWidget* parent = nullptr);
    ~VehicleSystemsPanel() override;

    void setTruck(const Truck& truck);
    void setSystemFilter(VehicleServiceSystem filter);
    VehicleInspector* inspector() const { return m_inspector; }

protected:
    void changeEvent(QEvent* event) override;

private:
    TruckRecordsRequest recordsRequest() const;
    void listenToRecords();
    void refresh();
    void refreshRecords();

    ProviderContainer& m_account;
    Truck m_truck;
    VehicleServiceSystem m_filter = VehicleServiceSystem::all;
    std::shared_ptr<VehicleInspectionRepository> m_repository;
    std::unique_ptr<ProviderSubscription> m_records;

    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    VehicleInspector* m_inspector = nullptr;
    QWidget* m_chips = nullptr;
    QList<QPushButton*> m_chipButtons;
    QLabel* m_recordsHeading = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_recordsNote = nullptr;
    QWidget* m_recordsArea = nullptr;
    QVBoxLayout* m_recordsColumn = nullptr;
};

} // namespace quorvane
