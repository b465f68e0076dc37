#pragma once

// Turning a stop's address text into a checked position: coordinates typed as text, then the
// company's saved places, then place search, accepting a search result only when it does not
// contradict the postal code, city, street or house number written in the text.

#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "partners/api/AddressCandidateScoring.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PlacesClient;

struct AddressResolution {
    SafeAddressResolutionStatus status = SafeAddressResolutionStatus::unresolved;
    std::optional<QString> formattedAddress;
    std::optional<QString> placeId;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> countryCode;
    bool isCityLevelLocation = false;
    std::optional<QString> errorKey;
    std::optional<AddressCandidateOutcome> candidateOutcome;
};

// Resolved with a valid position: what every caller asks before it applies a result to a stop.
bool isResolvedWithCoordinates(const AddressResolution& resolution);

struct GeocodedPlace {
    QString formattedAddress;
    QString placeId;
    double lat = 0;
    double lng = 0;
    std::optional<QString> countryCode;
    bool isCityLevel = false;
};

// The place for a typed address by predictions with their details and by geocoding (geocoding
// first when the text has a postal code); none when neither path accepts a result. Never throws.
QCoro::Task<std::optional<GeocodedPlace>> findPlaceForAddress(PlacesClient& places, QString text, QString language);

class StopAddressValidator {
public:
    explicit StopAddressValidator(PlacesClient& places) : m_places(places) {}

    // Never throws for service errors: they end in an unresolved result.
    QCoro::Task<AddressResolution> validateStopAddress(QString text, std::optional<QString> companyName = std::nullopt,
                                                       QList<Address> addressBook = {});

private:
    PlacesClient& m_places;
};

} // namespace quorvane
