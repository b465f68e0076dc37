#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QFrame>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <utility>

namespace quorvane {

class AppRouter;
class Clock;
class ProviderContainer;
struct FleetListInputs;

// One vehicle of the fleet grid: plate with make, model and year, its status icon and, for a
// truck, the driver button; operator, mileage, GPS, availability, trailer, the next full service
// and one maintenance warning. A click anywhere opens the vehicle's page.
class FleetVehicleCard : public QFrame {
    Q_OBJECT
public:
    // The texts are those of `now`.
    FleetVehicleCard(ProviderContainer* account, const TruckViewModel& model, FleetAvailability availability, Instant now,
        QWidget* parent = nullptr);

signals:
    void opened(const QString& truckId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_truckId;
};

// The visible vehicles as cards at most 400 px wide, 12 px apart, each of the grid's card height.
// Only the rows in view (and one on either side) have cards, so a large fleet scrolls without
// building thousands of them.
class FleetVehicleGrid : public QScrollArea {
    Q_OBJECT
public:
    FleetVehicleGrid(ProviderContainer* account, AppRouter* router, QWidget* parent = nullptr);

    // Builds the cards anew only when what they show changed. Each card shows the texts of the
    // moment it is made, by `clock`, which outlives the grid.
    void setVehicles(const QList<Truck>& visible, const FleetListInputs& inputs, const Clock& clock);
    // The cards that exist now (the rows near the view).
    int cardCount() const { return int(m_cards.size()); }
    int vehicleCount() const { return int(m_shown.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void place();
    // Makes the cards of the rows near the view and retires the others.
    void populate();
    FleetVehicleCard* makeCard(int index);

    ProviderContainer* m_account;
    // Given with the vehicles: there are no cards before the first setVehicles.
    const Clock* m_clock = nullptr;
    AppRouter* m_router;
    QWidget* m_canvas;
    QList<std::pair<TruckViewModel, FleetAvailability>> m_shown;
    QHash<int, FleetVehicleCard*> m_cards;
    int m_columns = 1;
    int m_cardWidth = 1;
    int m_cardHeight = 295;
};

} // namespace quorvane
