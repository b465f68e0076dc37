#pragma once

// The vehicle of one imported tariff order under review: truck and trailer plates beside driver
// name and phone, in two columns from 700 px and one below. Read-only it shows the row's texts;
// editable it offers the company's vehicles and workers and the carrier's saved drivers the way
// the work-order editor does, seeded from the row and seeded anew whenever the row is replaced or
// its carrier changes.

#include "core/runtime/TextPair.h"
#ifndef Q_MOC_RUN
#include "work_orders/quick_edit/QuickEditRules.h"
#endif

#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLineEdit;

namespace quorvane {

// What the block reads of an imported order row.
struct TariffRowVehicle {
    QString id;
    // Raised whenever the row is replaced by a new version.
    qint64 version = 0;
    std::optional<QString> truckPlate;
    std::optional<QString> trailerPlate;
    std::optional<QString> driverName;
    std::optional<QString> driverPhone;
    std::optional<Truck> fleetTruck;
    std::optional<Truck> fleetTrailer;
    std::optional<Worker> fleetDriver;
    // Carried by an outside carrier.
    bool forwarded = false;
    std::optional<QString> carrierCustomerId;
    std::optional<CustomerDriver> savedCarrierDriver;
};

// "<version>:<id>:<forwarded>:<carrier customer id>": the editable values are seeded anew when it
// changes.
QString tariffRowVehicleKey(const TariffRowVehicle& row);
// The carrier whose saved drivers count: the row's carrier while it is forwarded, else none.
std::optional<QString> tariffRowCarrierCustomerId(const TariffRowVehicle& row);
// The row's saved driver while the row is forwarded and the driver is its carrier's; else none.
std::optional<CustomerDriver> tariffRowSavedCarrierDriver(const TariffRowVehicle& row);

inline constexpr int kTariffVehicleSplitWidth = 700;

class TariffRowCarrierVehicleBlock : public QWidget {
    Q_OBJECT
public:
    TariffRowCarrierVehicleBlock(const TariffRowVehicle& row, bool editable, Language language, QWidget* parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }
    // Another version of the row: the editable fields are seeded anew when its key changed, the
    // read-only ones always show it.
    void setRow(const TariffRowVehicle& row);
    // The editable mode's choices as loaded: the fleet, the workers and the saved carrier drivers,
    // trucks and trailers offered (the row's carrier's own first, as in the work-order editor).
    void setChoices(QList<Truck> trucks, QList<Truck> trailers, QList<Worker> workers, QList<CustomerDriver> savedDrivers,
        QList<CustomerTruck> savedTrucks = {}, QList<CustomerTrailer> savedTrailers = {});
    // What the editable fields hold now (the read-only mode: the row's values).
    QuickEditVehicleInputs inputs() const;

signals:
    void edited();
    // A plate or name was typed: the saved ones offered may be asked for it.
    void truckTyped(const QString& text);
    void trailerTyped(const QString& text);
    void driverTyped(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* addField(QWidget* column, const QString& key, const TextPair& label, QWidget* field);
    void fillChoices();
    void place(int width);
    void restyle();

    TariffRowVehicle m_row;
    bool m_editable;
    Language m_language;
    QString m_seededKey;
    QWidget* m_content = nullptr;
    QBoxLayout* m_split = nullptr;
    QFrame* m_divider = nullptr;
    QList<QWidget*> m_fields;
    VehicleSectionChoices m_choices;
    QList<CustomerTruck> m_savedTrucks;
    QList<CustomerTrailer> m_savedTrailers;
    QComboBox* m_truck = nullptr;
    QComboBox* m_trailer = nullptr;
    QComboBox* m_driver = nullptr;
    QLineEdit* m_phone = nullptr;
    bool m_sideBySide = false;
    std::optional<bool> m_styledDark;
};

} // namespace quorvane
