#pragma once

// What a card of the fleet grid says about one vehicle: its facts, the GPS state, the
// availability, the next full service and the maintenance block with the one warning it shows.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"

#include <QString>

#include <optional>

namespace quorvane {

// The GPS state of a vehicle at `now`: matched but not linked, not linked, linked without live
// data or without a sample time, and recent (from 60 s ahead to 300 s old) or stale data.
QString gpsLinkStateLabel(Language language, const Instant& now, bool linked, bool hasGpsVehicle,
    const std::optional<Instant>& sampleAt);

// The known service titles in the language ("Oil Change" reads "Oil change"); others unchanged.
QString maintenanceWarningTitleLabel(Language language, const MaintenanceWarning& warning);
// The " · "-separated parts of a warning's description, each in the language.
QString maintenanceWarningDescriptionLabel(Language language, const QString& description);

enum class FleetCardStatus { alert, unknown, ok };

struct FleetVehicleCardTexts {
    QString plate;
    // Make, model and year, those present, joined by blanks.
    QString subtitle;
    QString operatorText;
    QString mileage;
    QString gps;
    bool gpsMatched = false;
    QString availability;
    // Empty without a trailer.
    QString trailerPlate;
    // Whole km, and " · " with the date when there is one; none without a due reading.
    std::optional<QString> nextFullService;
    FleetCardStatus status = FleetCardStatus::unknown;
    // The block: only "Maintenance needs data", or the title with the count (more than one
    // warning), the picked warning's line and the hint.
    bool needsData = true;
    bool anyAlert = false;
    QString warningCount;
    QString warningLine;
    bool warningLineAlert = false;
    bool showMoreHint = false;
};

FleetVehicleCardTexts fleetVehicleCardTexts(const TruckViewModel& model, FleetAvailability availability, const Instant& now,
    Language language);

// Every card of the grid is this tall: 295 px at the normal text size, growing 14 px for every
// pixel a 14 px text grows with the window's text scaling.
double fleetGridCardHeight(double scaledFourteenPixels);

} // namespace quorvane
