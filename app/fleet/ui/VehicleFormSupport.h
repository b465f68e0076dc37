#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QWidget;

namespace quorvane {

class AppRouter;
class ProviderContainer;
struct TruckState;
struct Truck;
struct VehicleFormOptions;
struct VehicleValues;

struct VehicleChoice {
    QString text;
    QVariant value;
};

// A choice box of the vehicle forms, named for tests, holding `choices` with the one of value
// `current` selected (the first when none has it).
QComboBox* vehicleChoiceBox(const QString& objectName, const QList<VehicleChoice>& choices, const QVariant& current = {},
    QWidget* parent = nullptr);
// `hint` without a value, then this year (by the account's clock) down to 1990.
QList<VehicleChoice> vehicleYearChoices(const QString& hint, ProviderContainer* account);
// "Euro 1" to "Euro 6", valued by the enumeration's number.
QList<VehicleChoice> emissionClassChoices();
// "2" to "5" followed by `suffix`, valued by the enumeration's number.
QList<VehicleChoice> axleCountChoices(const QString& suffix);

// The "Operator" field of the vehicle forms: a type-ahead over "Unassigned" and the company's
// workers (an option matches when its name holds the typed text in any letter case), refilled
// whenever the live workers change; a clear button empties it and reports "Unassigned". It shows
// the assigned worker's name, or nothing when the vehicle has none or that worker is gone (the
// caller keeps the assignment until the user chooses). While the workers load it shows a thin
// bar, after a failure "Error loading workers: " and the failure's text instead of the field.
void fillOperatorChoices(QComboBox* box, ProviderContainer& account, const std::optional<QString>& selectedId,
    const std::optional<QString>& selectedName);
// Writes the filled field's own texts ("Unassigned", the search hint) again in its language.
void retranslateOperatorChoices(QComboBox* box);

// Updates the vehicle `id`, or creates one without it, through the account's truck actions.
QCoro::Task<TruckState> storeVehicle(ProviderContainer& account, std::optional<QString> id, VehicleValues values);
// Where a form goes when it is done, saved (`saved`) or left: a page opened for its result
// hands over the vehicle or none and closes, silently; otherwise back to the fleet list, with
// `message` (when there is one) in the window's message host, which outlives the form.
void leaveVehicleForm(QWidget* form, AppRouter* router, const VehicleFormOptions& options, const std::optional<Truck>& saved,
    const QString& message = {});

} // namespace quorvane
