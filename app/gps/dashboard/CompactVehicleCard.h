#pragma once

// The compact dashboard's vehicle cards in its Vehicles sheet, and the modal sheet with the full
// details of one vehicle. A card shows the status dot, the name, the motion with its speed and the
// provider badge; the selected card also its work order, its live route and "Details" and
// "Plan Route". The cards keep no state: the dashboard hands them new values on every change.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#endif
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QList>
#include <QTimer>

#include <optional>

namespace quorvane {

class AppBottomSheet;

struct CompactVehicleCardInput {
    GpsVehicle vehicle;
    bool selected = false;
    // Shown for the selected vehicle only.
    std::optional<QString> tripNumber;
    std::optional<GpsRoutePreviewStatus> liveRouteStatus;
};

class CompactVehicleCard : public GpsRebuildingView {
    Q_OBJECT
public:
    explicit CompactVehicleCard(CompactVehicleCardInput input, QWidget* parent = nullptr);

    // Held this long, a press opens the details in place of a tap.
    static constexpr int kLongPressMs = 500;

signals:
    void tapped();
    void detailsRequested();
    void planRouteRequested();

protected:
    void build() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CompactVehicleCardInput m_input;
    QTimer m_longPress;
    bool m_longPressed = false;
};

// The scrolling column of cards, in the order given.
class CompactVehicleList : public GpsRebuildingView {
    Q_OBJECT
public:
    explicit CompactVehicleList(QWidget* parent = nullptr);

    // The vehicles; the selected one by its full key, with its work order's number and live route.
    void setVehicles(QList<GpsVehicle> vehicles, std::optional<QString> selectedKey, std::optional<QString> tripNumber,
        std::optional<GpsRoutePreviewStatus> liveRouteStatus);

signals:
    void vehicleTapped(const QString& key);
    void detailsRequested(const QString& key);
    void planRouteRequested(const QString& key);

protected:
    void build() override;

private:
    QList<GpsVehicle> m_vehicles;
    std::optional<QString> m_selectedKey;
    std::optional<QString> m_tripNumber;
    std::optional<GpsRoutePreviewStatus> m_liveRouteStatus;
};

// The details of one vehicle in a modal sheet over the window (0.52 of its height at first, 0.42
// to 0.96): a drag handle over `details`, which the sheet owns.
AppBottomSheet* openCompactVehicleDetailsSheet(QWidget* context, QWidget* details);

} // namespace quorvane
