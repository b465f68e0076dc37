#pragma once

// Reading the address components of place-search answers, and working a postal code into a
// formatted address.

#include "domain/catalogue/PlaceSearchRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The long name of the first component typed `type`; none when there is none.
std::optional<QString> componentLongName(const QList<GoogleAddressComponent>& components, const QString& type);
// The short name (ISO 3166-1 alpha-2 as the service sends it) of the first "country" component.
std::optional<QString> countryCodeOfComponents(const QList<GoogleAddressComponent>& components);
// The "locality", else the "administrative_area_level_1".
std::optional<QString> cityOfComponents(const QList<GoogleAddressComponent>& components);
std::optional<QString> postalCodeOfComponents(const QList<GoogleAddressComponent>& components);
std::optional<QString> routeOfComponents(const QList<GoogleAddressComponent>& components);
std::optional<QString> streetNumberOfComponents(const QList<GoogleAddressComponent>& components);

// A place only at a city's level: a city-level type and no street-level one.
bool isCityLevelOnlyResult(const QList<QString>& types);

// The formatted address with the postal code in it: unchanged when the code is blank or already
// there (spacing, hyphens and case aside, not inside a longer number); else written before the
// city when the city stands alone between commas; else appended.
QString ensurePostalCodeInAddress(const QString& formattedAddress, const std::optional<QString>& city,
                                  const std::optional<QString>& postalCode);

// The result with ensurePostalCodeInAddress applied from its own components.
GoogleGeocodingResult withCompletedAddress(GoogleGeocodingResult result);

} // namespace quorvane
