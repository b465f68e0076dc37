#pragma once

// Small maintenance pieces the fleet's maintenance views share: the label of a maintenance type
// and the parts total of a record.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"

#include <optional>

namespace quorvane {

// A custom name that is not blank wins for every type; otherwise the type's label. These labels
// are the UI's own ("Oil change"), not the English names the service-due warnings use.
QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& customName = {});

// The parts replaced: each part's cost (none counts 0) times its quantity (none counts 1).
double partsTotal(const MaintenanceRecord& record);

// The service-due warnings are written in English; these show them in the UI language. A title
// that is a kind's English name gets the kind's label, any other (a custom name) stays.
QString maintenanceWarningTitleLabel(Language language, const QString& title);
// Each " · " part of the description: "Overdue by N km", "Due in N km", "N days overdue" and
// "N days" in the language; any other part as it is.
QString translateMaintenanceWarningText(Language language, const QString& text);

// The two tiles of a truck's maintenance on the narrow overview.
struct MaintenanceSummaryTexts {
    enum class Tone { attention, good, warning, neutral };
    QString status;
    Tone statusTone = Tone::neutral;
    QString warnings;
    Tone warningsTone = Tone::neutral;
    friend bool operator==(const MaintenanceSummaryTexts&, const MaintenanceSummaryTexts&) = default;
};
MaintenanceSummaryTexts maintenanceSummaryTexts(Language language, const TruckViewModel& model);

} // namespace quorvane
