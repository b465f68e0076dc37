#pragma once

#ifndef Q_MOC_RUN
#include "gps/planner/GpsTruckImport.h"
#endif

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

// "Import to Fleet" for one GPS vehicle: plate, make, model and odometer start from the vehicle
// and may be corrected; the plate is looked up in the fleet as it is typed, and a plate already
// there blocks the import. Accepted once the truck was created.
class GpsTruckImportDialog : public QDialog {
    Q_OBJECT
public:
    using CreateTruck = std::function<QCoro::Task<Truck>(VehicleValues)>;

    GpsTruckImportDialog(GpsVehicle vehicle, GpsTruckImportState::PlateExists plateExists, CreateTruck createTruck,
        QWidget* parent = nullptr);
    ~GpsTruckImportDialog() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class ErrorKind { none, plateExists, generic };

    void runImport();
    void retranslate();
    void refresh();

    GpsVehicle m_vehicle;
    std::unique_ptr<GpsTruckImportState> m_state;
    CreateTruck m_createTruck;
    bool m_importing = false;
    bool m_plateRequired = false;
    ErrorKind m_errorKind = ErrorKind::none;
    QString m_errorText;
    QLabel* m_account = nullptr;
    QLabel* m_plateLabel = nullptr;
    QLabel* m_plateIcon = nullptr;
    QLineEdit* m_plate = nullptr;
    QLabel* m_plateMark = nullptr;
    QLabel* m_plateNote = nullptr;
    QLabel* m_makeLabel = nullptr;
    QLineEdit* m_make = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLineEdit* m_model = nullptr;
    QLabel* m_odometerLabel = nullptr;
    QLineEdit* m_odometer = nullptr;
    QLabel* m_odometerSuffix = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_import = nullptr;
};

// Opens the dialog for the vehicle; true when it created a fleet truck.
QCoro::Task<bool> showGpsTruckImportDialog(QWidget* parent, GpsVehicle vehicle, GpsTruckImportState::PlateExists plateExists,
    GpsTruckImportDialog::CreateTruck createTruck);

} // namespace quorvane
