/*
 * Prepares the compact fleet list without touching widgets. compactVehicleRowTexts condenses one
 * vehicle into a subtitle, a detail line and an accent, and fleetActiveFilterChips turns the
 * filters in force into chips. Each chip carries a full set of filters to apply when it is
 * removed, so its user needs no knowledge of the individual groups.
 */
#include "fleet/logic/FleetCompactRows.h"

#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetFilterOptions.h"

#include <cmath>

namespace quorvane {

CompactVehicleRowTexts compactVehicleRowTexts(const TruckViewModel& model)
{
    CompactVehicleRowTexts texts;
    const Truck& truck = model.truck;
    QStringList name;
    for (const std::optional<QString>& part : {truck.make, truck.model}) {
        if (part)
            name.append(*part);
    }
    texts.subtitle = name.isEmpty() ? (isTruck(truck) ? QString() : QStringLiteral("Trailer")) : name.join(u' ');
    QStringList detail;
    // A mileage of 123456.5 with the year 2019 gives "123457 km - 2019". A missing part is left
    // out together with its separator.
    if (model.mileage > 0)
        detail.append(QString::number(qint64(std::llround(model.mileage))) + QStringLiteral(" km"));
    if (truck.year)
        detail.append(QString::number(*truck.year));
    texts.detail = detail.join(QStringLiteral(" - "));
    texts.warningCount = int(model.warnings.size());
    // One warning with alert status is enough, wherever it stands in the list.
    for (const MaintenanceWarning& warning : model.warnings)
        texts.warningAlert = texts.warningAlert || warning.status == MaintenanceStatus::alert;
    // The order of the tests matters. An alert wins even when maintenance data or mileage is
    // missing; without an alert, missing data gives the light accent even if there are warnings.
    // Only a vehicle with both kinds of data and at least one warning gets the dark one.
    if (texts.warningAlert)
        texts.accent = CompactRowAccent::danger;
    else if (!model.hasMaintenanceData || !model.hasMileage)
        texts.accent = CompactRowAccent::lightNeutral;
    else
        texts.accent = model.warnings.isEmpty() ? CompactRowAccent::lightNeutral : CompactRowAccent::darkNeutral;
    return texts;
}

QList<FleetFilterChip> fleetActiveFilterChips(const FleetFilters& filters, Language language)
{
    QList<FleetFilterChip> chips;
    // The chip starts with a copy of the filters and reset changes only that copy, so the chips do
    // not affect one another. With a make and a year set, the make chip's copy still holds the
    // year.
    const auto add = [&](const char* id, const QString& label, const std::function<void(FleetFilters&)>& reset) {
        FleetFilterChip chip{QString::fromLatin1(id), label, filters};
        reset(chip.without);
        chips.append(std::move(chip));
    };
    const auto counted = [language](TextPair name, qsizetype count) {
        // arg() applies to the suffix alone, before the name is joined to it. Three plates read
        // "Plate number (3)".
        return name.pick(language) + QStringLiteral(" (%1)").arg(count);
    };
    // Groups with a single choice are in force when they differ from all, and the value sets when
    // they are not empty. The reset passed along must restore exactly the state that its condition
    // tests for, or the chip would remain after its removal.
    if (filters.vehicleType != FleetVehicleFilter::all)
        add("vehicleType",
            fleetVehicleFilterLabel(filters.vehicleType, language),
            [](FleetFilters& f) { f.vehicleType = FleetVehicleFilter::all; });
    if (!filters.plates.isEmpty())
        add("plates", counted({"Plate number", "Регистрационен номер"}, filters.plates.size()), [](FleetFilters& f) { f.plates.clear(); });
    if (!filters.makes.isEmpty())
        add("makes", counted({"Make", "Марка"}, filters.makes.size()), [](FleetFilters& f) { f.makes.clear(); });
    if (!filters.models.isEmpty())
        add("models", counted({"Model", "Модел"}, filters.models.size()), [](FleetFilters& f) { f.models.clear(); });
    if (!filters.years.isEmpty())
        add("years", counted({"Year", "Година"}, filters.years.size()), [](FleetFilters& f) { f.years.clear(); });
    if (!filters.operators.isEmpty())
        add("operators", counted({"Operator", "Оператор"}, filters.operators.size()), [](FleetFilters& f) { f.operators.clear(); });
    if (!filters.trailers.isEmpty())
        add("trailers", counted({"Trailer", "Ремарке"}, filters.trailers.size()), [](FleetFilters& f) { f.trailers.clear(); });
    if (filters.fullServiceStatus != FleetFullServiceFilter::all)
        add("fullService", TextPair{"Full Service: ", "Пълно обслужване: "}.pick(language) + fleetFullServiceFilterLabel(filters.fullServiceStatus, language),
            [](FleetFilters& f) { f.fullServiceStatus = FleetFullServiceFilter::all; });
    if (filters.gpsLink != FleetGpsLinkFilter::all)
        add("gps", QStringLiteral("GPS: ") + fleetGpsLinkFilterLabel(filters.gpsLink, language), [](FleetFilters& f) { f.gpsLink = FleetGpsLinkFilter::all; });
    if (filters.availability != FleetAvailabilityFilter::all)
        add("availability", TextPair{"Availability", "Готовност"}.pick(language),
            [](FleetFilters& f) { f.availability = FleetAvailabilityFilter::all; });
    if (filters.assignment != FleetAssignmentFilter::all)
        add("assignment", TextPair{"Assignment: ", "Назначение: "}.pick(language) + fleetAssignmentFilterLabel(filters.assignment, language),
            [](FleetFilters& f) { f.assignment = FleetAssignmentFilter::all; });
    return chips;
}

} // namespace quorvane
