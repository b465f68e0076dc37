#pragma once

// What the truck page's head and fact cards say about one vehicle: the odometer and where it
// comes from, the facts with their dashes, the next full service with what is left or overdue,
// and how many columns their tiles and pairs take at a width.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// Whole kilometres grouped as the language's locale groups them ("120,000" / "120 000").
QString formatKilometres(double km, Language language);
// The short month-day-year form of the language ("18 Dec 2026" / "18.12.2026 г.").
QString formatShortDate(const QDate& date, Language language);

// Make, model and year (those present), then "Truck" or "Trailer", joined by " · ".
QString vehicleSummarySubtitle(const Truck& vehicle, Language language);
// Make, model and year (those present) joined by " · "; empty with none.
QString vehicleMakeModelYear(const Truck& vehicle);

struct VehicleOdometerReading {
    std::optional<double> km;
    // The figure comes from a live GPS vehicle.
    bool live = false;
};
// The first finite, non-negative of the GPS vehicle's odometer, `last_odometer` and `mileage`;
// live only when the GPS figure is that one.
VehicleOdometerReading vehicleOdometerReading(const Truck& vehicle, std::optional<double> gpsOdometerKm);

// Columns of the header's four tiles: 4 from 1000 px, 2 from 560 px, else 1.
int summaryTileColumns(int width);
// Columns of the vehicle facts: 3 from 440 px, 2 from 250 px, else 1.
int factColumns(int width);
// The width of one of `columns` items across `width` with `gap` between them.
double flowItemWidth(int width, int columns, int gap);

// The six labelled facts the vehicle card shows: plate, make, model, year, operator, trailer.
QList<std::pair<QString, QString>> vehicleFactPairs(const Truck& vehicle, Language language);

struct NextFullServiceView {
    // A due distance or a due date is known.
    bool configured = false;
    QString target;
    // What is left ("1 km left") or overdue ("1 km overdue"); none without both figures.
    std::optional<QString> kilometres;
    bool kilometresOverdue = false;
    // No odometer figure at all.
    bool mileageUnavailable = false;
    QString dueDate;
    bool dateOverdue = false;
    // "3d overdue"; none unless the date has passed.
    std::optional<QString> daysOverdue;
};

// The card's figures for the current odometer (the live one, else the stored ones) on `today`.
// Kilometres are rounded half away from zero, so 0.4 km past the target reads "0 km overdue".
NextFullServiceView nextFullServiceView(const TruckViewModel& model, std::optional<double> liveOdometerKm,
    const QDate& today, Language language);

} // namespace quorvane
