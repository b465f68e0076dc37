#pragma once

// The rules of the quick edits of a saved work order, without widgets: how the typed numbers
// read, which values the price inputs start from, and how each kind of edit changes the work
// order. Each rule changes only the fields its edit owns, so the write that follows
// (buildQuickEditUpdatePayload) sends nothing else.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/PickerOptions.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/workers/Worker.h"
#endif

#include "core/runtime/TextPair.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// Trimmed, every "," read as ".", a plain decimal number; none unless finite and not negative.
std::optional<double> parseQuickEditNumber(QStringView text);
// The money inputs' filter: empty, or digits with at most 4 decimals after one "," or ".".
bool isQuickEditMoneyText(QStringView text);
// What a money input shows after it loses focus: the parsed value with two decimals, rounded half
// up on the typed digits (7.125 → "7.13"); none when the text does not parse.
std::optional<QString> quickEditMoneyOnBlur(QStringView text);
// `value` written with two decimals, half up on its decimal digits, and read back.
double roundToCents(double value);

// The number inputs' check (a failing one shows quickEditTexts::invalidNumber). An optional input
// may be empty and must stay finite in metres; `kilometerProduct` is, for a required input of a
// per-kilometre order, the parsed rate times the parsed billing kilometres (0 for one that does not
// parse), which must stay finite too.
bool quickEditNumberValid(QStringView text, bool optional, std::optional<double> kilometerProduct = std::nullopt);

// The pricing a work order without one reads: rate based, every amount 0, "EUR", not forwarded.
PricingConfiguration quickEditDefaultPricing();
PricingConfiguration quickEditPricing(const Trip& trip);
bool usesKilometerRate(const Trip& trip);
double initialPrice(const Trip& trip);
double initialSecondValue(const Trip& trip);

// The shortest decimal text that reads back as the value, a whole number with one decimal zero
// (1200 gives "1200.0").
QString quickEditPlainText(double value);
// Exactly two decimals, rounded to cents as roundToCents does (2.675 gives "2.68"), with a minus
// sign only when the rounded value is not zero (-0.004 gives "0.00").
QString quickEditTwoDecimalText(double value);

// The parsed text, or `reference` itself when the text shows the reference rounded to cents, so
// that a price left as shown keeps its full precision.
double keepUnlessEdited(QStringView text, double reference);

Trip applyDistanceEdit(const Trip& trip, QStringView distanceText);
Trip applyPriceEdit(const Trip& trip, const Trip& base, QStringView priceText, QStringView secondValueText);

// `value` moved to the picked day, keeping its time of day and its distance in calendar days from
// `stopDateTime` (a window end on the next day stays on the day after the picked one). Days are
// counted on the calendar, so a night with a clock change counts as one day.
Instant shiftToPickedDate(Instant value, Instant stopDateTime, QDate pickedDate);
Trip applyAppointmentEdit(const Trip& trip, int activityIndex, std::optional<QDate> pickedDate);

Trip applyCarrierChange(const Trip& trip, const std::optional<Customer>& carrier);

// What the vehicle section of the edit holds when it is saved.
struct QuickEditVehicleInputs {
    std::optional<Truck> selectedTruck;
    std::optional<Truck> selectedTrailer;
    std::optional<Worker> selectedDriver;
    std::optional<QString> truckPlateText;
    std::optional<QString> trailerPlateText;
    std::optional<QString> driverNameText;
    std::optional<QString> driverPhoneText;
    // A saved driver of the carrier, chosen in the section.
    std::optional<CustomerDriver> carrierDriver;
};
Trip applyVehicleEdit(const Trip& trip, const QuickEditVehicleInputs& inputs);
// The vehicle section as it opens: the truck, trailer and driver of the loaded lists whose ids the
// work order holds (none when a list is not loaded or lacks them), the work order's texts.
QuickEditVehicleInputs quickEditVehicleStart(const Trip& trip, const QList<Truck>* trucks, const QList<Truck>* trailers,
    const QList<Worker>* workers);
// The section after the user typed or picked: a vehicle counts as chosen when its plate matches
// the typed one, a worker when the typed name is theirs (one of them only); the texts as typed.
QuickEditVehicleInputs quickEditVehicleTyped(const QString& truckPlate, const QString& trailerPlate, const QString& driverName,
    const QString& driverPhone, const QList<Truck>& trucks, const QList<Truck>& trailers, const QList<Worker>& workers);

// The customer whose saved drivers the vehicle section offers first: the carrier of a forwarded
// work order (its customer), none for an own one.
std::optional<QString> quickEditCarrierCustomerId(const Trip& trip);
// The driver choices of the vehicle section, as the editor offers them: the carrier's saved drivers
// first, then the active workers, then the other saved drivers.
QList<DriverOption> quickEditDriverOptions(const Trip& trip, const QList<Worker>& workers, const QList<CustomerDriver>& saved);
// The carrier's saved driver the section stands for when it is saved: the picked one while name
// and phone are still its own, else the carrier's one saved driver of the typed name and phone;
// none without a carrier (an own work order) or for a driver who is a worker.
std::optional<CustomerDriver> savedCarrierDriverFor(const std::optional<QString>& carrierCustomerId,
    const QList<CustomerDriver>& saved, const std::optional<QString>& pickedId, const QString& name, const QString& phone);

// A driver picked from the list: the saved row it stands for (none for a worker) and the phone the
// phone field then holds (a saved row's own phone; a worker's only into an empty field).
struct PickedDriver {
    std::optional<QString> savedDriverId;
    QString phone;
};
PickedDriver pickDriverOption(const DriverOption& option, const QString& phone);

// The choices a vehicle section offers, and the saved driver picked among them.
struct VehicleSectionChoices {
    QList<Truck> trucks;
    QList<Truck> trailers;
    QList<Worker> workers;
    QList<CustomerDriver> savedDrivers;
    QList<DriverOption> driverOptions;
    std::optional<QString> pickedSavedDriver;
    // The driver list's entry `index` was picked with `phone` in the phone field: what it holds then.
    QString pickDriver(int index, const QString& phone);
};

// The vehicle section as read when it is saved, from its texts and what it was seeded with: a text
// left as seeded keeps the seeded choice, a changed one chooses by plate or name; the carrier's
// saved driver per savedCarrierDriverFor, and a worker of the same name wins unless the saved one
// was picked.
struct VehicleSectionTexts {
    QString truckPlate;
    QString trailerPlate;
    QString driverName;
    QString driverPhone;
};
QuickEditVehicleInputs readVehicleSection(const VehicleSectionTexts& typed, const QuickEditVehicleInputs& seeded,
    const QList<Truck>& trucks, const QList<Truck>& trailers, const QList<Worker>& workers,
    const std::optional<QString>& carrierCustomerId, const QList<CustomerDriver>& saved, const std::optional<QString>& pickedSavedDriver);

// The candidates of the carrier choice: not deleted, not the work order's own customer, matching
// the query, in the list's order.
QList<Customer> quickEditCarrierCandidates(const QList<Customer>& customers, const Trip& trip, QStringView query);

} // namespace quorvane
