#pragma once

// "Select Fleet truck": the company's trucks searchable by plate, make and model.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "gps/ui/GpsSearchPickerDialog.h"

#include <QList>

#include <optional>

namespace quorvane {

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

} // namespace quorvane
