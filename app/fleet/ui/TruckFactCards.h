#pragma once

// The fact cards of a truck's page: its specifications (wide), its summary (narrow) and the next
// full service.

// moc cannot expand the record macros.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/api/FleetExtensions.h"
#endif

#include <QFrame>
#include <optional>

class QLabel;

namespace quorvane {

class FlowGrid;
class MaterialIconLabel;
class ProviderContainer;

// "Vehicle specifications": plate, make, model, year, operator and trailer as label-value pairs in
// 3, 2 or 1 columns by the card's width; a truck's card ends its title with the driver button.
class VehicleSpecificationsCard : public QFrame {
    Q_OBJECT
public:
    VehicleSpecificationsCard(ProviderContainer* account, QWidget* parent = nullptr);
    void setModel(const TruckViewModel& model);
    int columns() const;
    // The value under `label`, for tests; empty when there is none.
    QString valueOf(const QString& label) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* m_account;
    std::optional<TruckViewModel> m_model;
    QLabel* m_title = nullptr;
    MaterialIconLabel* m_mark = nullptr;
    TruckDriverButton m_driver;
    FlowGrid* m_pairsArea = nullptr;
};

// The narrow page's head: the vehicle icon, plate and make, model and year, the driver button of
// a truck, and a line with the mileage, the driver and the trailer.
class MobileTruckSummaryCard : public QFrame {
    Q_OBJECT
public:
    MobileTruckSummaryCard(ProviderContainer* account, QWidget* parent = nullptr);
    void setModel(const TruckViewModel& model);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* m_account;
    std::optional<TruckViewModel> m_model;
    QLabel* m_icon = nullptr;
    QLabel* m_plate = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_line = nullptr;
    TruckDriverButton m_driver;
};

} // namespace quorvane
