#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetVehicleRows.h"
#endif

#include <QFrame>

#include <optional>

class QLabel;

namespace quorvane {

class FlowGrid;
class MaterialIconLabel;

// A card of a given width: a muted icon beside a value over a muted caption.
class VehicleMetricTile : public QFrame {
    Q_OBJECT
public:
    VehicleMetricTile(const QString& objectName, char16_t icon, QWidget* parent = nullptr);
    void setContent(char16_t icon, const QString& value, const QString& caption);
    QString value() const;
    QString caption() const;
    void restyle();

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_caption = nullptr;
};

// The head of a truck's page: its kind icon, the plate with make, model, year and kind below it,
// and four tiles (odometer with its source, driver and trailer, GPS state, next full service)
// that flow in 4, 2 or 1 columns by the width. Rebuilt from what it is given.
class VehicleSummaryHeader : public QWidget {
    Q_OBJECT
public:
    explicit VehicleSummaryHeader(QWidget* parent = nullptr);

    // `row` may be null (no resolved fleet row); `now` dates the GPS state.
    void setVehicle(const Truck& truck, const TruckViewModel& model, const FleetVehicleRow* row, const Instant& now);
    VehicleMetricTile* tile(int index) const { return m_tiles[index]; }
    int columns() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<Truck> m_truck;
    TruckViewModel m_model;
    std::optional<FleetVehicleRow> m_row;
    Instant m_now;
    QLabel* m_iconBox = nullptr;
    QLabel* m_plate = nullptr;
    QLabel* m_subtitle = nullptr;
    FlowGrid* m_tileArea = nullptr;
    VehicleMetricTile* m_tiles[4] = {};
};

} // namespace quorvane
