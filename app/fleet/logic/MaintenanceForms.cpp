/*
 * Holds the logic behind the maintenance record and schedule editors. For a record,
 * buildMaintenanceTypeOptions makes the keyed entries, and maintenanceRecordFormResult later finds
 * the selected one by its key to get the kind and name. Each form has a validation that returns
 * texts for its fields and a separate conversion that returns nothing when a required figure
 * cannot be parsed. The conversions do not call the validations, so callers run the validation
 * first.
 */
#include "fleet/logic/MaintenanceForms.h"

#include "core/shell/CommonTexts.h"
#include "core/util/NumberText.h"
#include "core/util/TextHelpers.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr TextPair kFullServiceLabel{"Full Service", "Пълно обслужване"};

// A whole number of at least `least`, or none.
std::optional<qint64> wholeNumberAtLeast(const QString& text, qint64 least)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < least)
        return std::nullopt;
    return value;
}

} // namespace

// Entries are identified by key, not label, so the same key must come out of the stored record,
// the schedules and the form. Fixed entries go in first, then the schedules, then the sort, and
// the free entry after the sort.
QList<MaintenanceTypeOption> buildMaintenanceTypeOptions(Language language, const QList<MaintenanceSchedule>& schedules,
    const MaintenanceTypeOptionsFor& openedFor)
{
    QList<MaintenanceTypeOption> options;
    const auto has = [&](const QString& key) {
        return std::any_of(options.begin(), options.end(), [&](const MaintenanceTypeOption& option) { return option.key == key; });
    };
    // Adding this entry unconditionally means the list is never empty, and a full service schedule
    // met later counts as a duplicate.
    options.append({maintenanceServiceKey::fullService.toString(), kFullServiceLabel.pick(language),
        MaintenanceType::fullService, std::nullopt});
    if (!openedFor.editing && openedFor.seededType && *openedFor.seededType != MaintenanceType::fullService) {
        const QString seeded = openedFor.seededCustomName.value_or(QString());
        // Only a custom seed passes its name on to the record. For another kind the seeded name
        // serves as the label alone.
        std::optional<QString> name;
        if (*openedFor.seededType == MaintenanceType::custom)
            name = openedFor.seededCustomName;
        options.append({maintenanceServiceKey::inspectionSeed.toString(),
            seeded.isEmpty() ? commonTexts::custom.pick(language) : seeded, *openedFor.seededType, name});
    }
    // The record gets an entry of its own only when existingMaintenanceRecordStart selects that
    // key; otherwise one of the other entries already stands for it.
    if (openedFor.editing
        && existingMaintenanceRecordStart(*openedFor.editing, schedules).serviceKey == maintenanceServiceKey::recordOwn) {
        // An unchanged edit keeps the kind and name the record was stored with.
        const MaintenanceRecord& record = *openedFor.editing;
        const QString name = record.customTypeName.value_or(QString()).trimmed();
        options.append({maintenanceServiceKey::recordOwn.toString(),
            maintenanceTypeLabel(language, record.maintenanceType, name), record.maintenanceType, emptyToNull(name)});
    }
    // The first schedule with a given key wins. Two full service schedules share the fixed key and
    // add nothing, while two unnamed ones stay apart because their ids form the key.
    for (const MaintenanceSchedule& schedule : schedules) {
        const QString name = schedule.customTypeName.value_or(QString()).trimmed();
        QString key;
        if (schedule.maintenanceType == MaintenanceType::fullService)
            key = maintenanceServiceKey::fullService.toString();
        else if (!name.isEmpty())
            key = maintenanceCustomScheduleKey(name);
        else
            key = maintenanceServiceKey::customSchedulePrefix.toString() + schedule.id.toLower();
        if (has(key))
            continue;
        QString label = name.isEmpty() ? commonTexts::custom.pick(language) : name;
        if (schedule.maintenanceType == MaintenanceType::fullService)
            label = kFullServiceLabel.pick(language);
        options.append({key, label, schedule.maintenanceType, emptyToNull(name)});
    }
    // Labels are compared in lower case, so "brakes" sorts before "Oil". The stable sort leaves
    // entries with equal labels in the order they were added.
    std::stable_sort(options.begin(), options.end(), [](const MaintenanceTypeOption& a, const MaintenanceTypeOption& b) {
        const bool aFull = a.maintenanceType == MaintenanceType::fullService;
        const bool bFull = b.maintenanceType == MaintenanceType::fullService;
        if (aFull != bFull)
            return aFull;
        return a.label.toLower() < b.label.toLower();
    });
    // Appended after the sort so that it stays last whatever the other labels are.
    options.append({maintenanceServiceKey::customEntry.toString(), commonTexts::custom.pick(language) + u"…"_qs,
        MaintenanceType::custom, std::nullopt});
    return options;
}

MaintenanceRecordFormErrors validateMaintenanceRecordForm(const MaintenanceRecordFormFields& fields)
{
    MaintenanceRecordFormErrors errors;
    if (fields.serviceKey == maintenanceServiceKey::customEntry && fields.customName.trimmed().isEmpty())
        errors.customName = maintenanceFormTexts::enterCustomName;
    // Only a blank odometer is reported here. Text that is present but no number passes this check
    // and makes maintenanceRecordFormResult return none.
    if (fields.odometerText.trimmed().isEmpty())
        errors.odometer = maintenanceFormTexts::enterOdometer;
    return errors;
}

std::optional<MaintenanceRecordInput> maintenanceRecordFormResult(const QList<MaintenanceTypeOption>& options,
    const MaintenanceRecordFormFields& fields)
{
    if (options.isEmpty())
        return std::nullopt;
    auto chosen = std::find_if(options.begin(), options.end(),
        [&](const MaintenanceTypeOption& option) { return option.key == fields.serviceKey; });
    // A key that matches no entry, for example one whose schedule has gone, falls back to the
    // first entry.
    const MaintenanceTypeOption& option = chosen == options.end() ? options.front() : *chosen;
    MaintenanceRecordInput input;
    input.maintenanceType = option.maintenanceType;
    // The free entry takes its name from the text field; every other entry brings the name it was
    // built with.
    if (option.key == maintenanceServiceKey::customEntry)
        input.customTypeName = fields.customName.trimmed();
    else
        input.customTypeName = option.customTypeName;
    input.serviceDate = fields.serviceDate;
    const std::optional<double> odometer = parseDecimalText(fields.odometerText);
    if (!odometer)
        return std::nullopt;
    input.odometerAtService = *odometer;
    // An empty cost is allowed and stays unset, while text that cannot be parsed rejects the whole
    // record, so a mistyped cost is not silently lost.
    if (!fields.costText.isEmpty()) {
        input.cost = parseDecimalText(fields.costText);
        if (!input.cost)
            return std::nullopt;
    }
    input.currency = fields.currency;
    input.serviceProvider = emptyToNull(fields.serviceProvider);
    input.notes = emptyToNull(fields.notes);
    input.partsReplaced = fields.parts;
    return input;
}

std::optional<PartReplaced> addedPart(const QString& name, const QString& number, const QString& quantity,
    const QString& cost)
{
    if (name.isEmpty())
        return std::nullopt;
    PartReplaced part;
    part.name = name;
    part.partNumber = emptyToNull(number);
    part.cost = parseDecimalText(cost);
    bool ok = false;
    const qint64 count = quantity.trimmed().toLongLong(&ok);
    // Blanks are trimmed, so " 3 " gives 3, while an empty text, "abc" or "1.5" gives 1.
    part.quantity = ok ? count : 1;
    return part;
}

QString partLine(const PartReplaced& part, const QString& currency)
{
    // An unset quantity shows as 1 and an unset cost as zero: "1x - 0.00 EUR". The cost shown is
    // that of one piece, not multiplied by the quantity.
    return QString::number(part.quantity.value_or(1)) + u"x - "_qs + QString::number(part.cost.value_or(0), 'f', 2)
        + u' ' + currency;
}

QList<MaintenanceType> maintenanceScheduleTypeChoices(std::optional<MaintenanceType> editedType)
{
    QList<MaintenanceType> choices;
    for (MaintenanceType type : enumValues<MaintenanceType>()) {
        // Without an edited type the comparison also holds, so a new schedule is not offered the
        // plain service kind.
        if (type == MaintenanceType::service && editedType != MaintenanceType::service)
            continue;
        choices.append(type);
    }
    return choices;
}

MaintenanceScheduleFormErrors validateMaintenanceScheduleForm(const MaintenanceScheduleFormFields& fields)
{
    MaintenanceScheduleFormErrors errors;
    // A name of blanks would be stored as a schedule nobody can tell apart.
    if (fields.type == MaintenanceType::custom && fields.customName.trimmed().isEmpty())
        errors.customName = maintenanceFormTexts::enterCustomName;
    // The days are parsed before the kilometres because the rule for a zero distance depends on
    // them. Blank days are no error, but "0" is.
    const std::optional<qint64> days = wholeNumberAtLeast(fields.intervalDaysText, 1);
    if (!fields.intervalDaysText.trimmed().isEmpty() && !days)
        errors.intervalDays = fleetSharedTexts::validNumber;
    if (fields.intervalKmText.trimmed().isEmpty()) {
        errors.intervalKm = maintenanceFormTexts::enterKmInterval;
    } else {
        const std::optional<qint64> km = wholeNumberAtLeast(fields.intervalKmText, 0);
        // Zero kilometres is accepted only beside a valid day interval, so that a schedule has at
        // least one interval to fall due by. "0" with "30" days passes; "0" with blank days is an
        // error on the kilometre field.
        if (!km || (*km == 0 && !days))
            errors.intervalKm = fleetSharedTexts::validNumber;
    }
    return errors;
}

// The name is carried over for the custom kind only, so text left in the field after switching to
// another kind is not stored.
std::optional<MaintenanceScheduleChanges> maintenanceScheduleFormResult(const MaintenanceScheduleFormFields& fields)
{
    MaintenanceScheduleChanges changes;
    changes.maintenanceType = fields.type;
    if (fields.type == MaintenanceType::custom)
        changes.customTypeName = fields.customName.trimmed();
    const std::optional<double> km = parseDecimalText(fields.intervalKmText);
    if (!km)
        return std::nullopt;
    changes.intervalKm = *km;
    // Days that are blank or below 1 leave the interval unset and do not reject the form;
    // reporting them is the validation's part.
    if (!fields.intervalDaysText.trimmed().isEmpty())
        changes.intervalDays = wholeNumberAtLeast(fields.intervalDaysText, 1);
    if (!fields.estimatedCostText.isEmpty()) {
        changes.estimatedCost = parseDecimalText(fields.estimatedCostText);
        if (!changes.estimatedCost)
            return std::nullopt;
    }
    changes.notes = emptyToNull(fields.notes);
    // A full service schedule has its reminders on regardless of the form's switch.
    changes.remindersEnabled = fields.type == MaintenanceType::fullService || fields.remindersEnabled;
    return changes;
}

} // namespace quorvane
