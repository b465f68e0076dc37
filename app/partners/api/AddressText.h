#pragma once

// The text side of checking a place-search result against a typed address: coordinates typed as
// text, the parts of a typed address, their compared normal forms, the conflict test and the
// street and site keywords.

#include "domain/catalogue/PlaceSearchRecords.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace quorvane {

struct TypedPoint {
    double lat;
    double lng;
    friend bool operator==(const TypedPoint&, const TypedPoint&) = default;
};

// "42.6977, 23.3219", "(42.6977 23.3219)", "lat: 42,6977 lng: 23,3219"; none when not such a text
// or out of range.
std::optional<TypedPoint> parseCoordinatesText(const std::optional<QString>& text);
// A text meant as coordinates (a bare pair, or both labels), even out of range.
bool looksLikeCoordinates(const QString& text);
// Both present, finite, latitude within -90..90 and longitude within -180..180.
bool isValidCoordinatePair(std::optional<double> lat, std::optional<double> lng);

struct TypedAddressParts {
    std::optional<QString> city;
    std::optional<QString> postalCode;
    std::optional<QString> streetName;
    std::optional<QString> houseNumber;
    friend bool operator==(const TypedAddressParts&, const TypedAddressParts&) = default;
};

const QRegularExpression& postalCodePattern();
const QRegularExpression& streetKeywordPattern();
const QRegularExpression& siteKeywordPattern();

std::optional<QString> normalizeCityKey(const std::optional<QString>& text);
std::optional<QString> normalizeStreetKey(const std::optional<QString>& text);
std::optional<QString> normalizeHouseNumber(const std::optional<QString>& text);
bool postalCodesMatch(const QString& a, const QString& b);
bool streetsMatch(const QString& a, const QString& b);
// The address with the postal code put in front of its city element, or appended after ", ";
// unchanged when the trimmed code is empty or already stands in the address as a token (blanks
// and hyphens between its characters allowed, case ignored).
QString mergePostalCodeIntoAddress(const QString& address, const QString& city, const QString& postalCode);

TypedAddressParts parseTypedAddressParts(const QString& typed);
// The text names nothing finer than a city, postal code or country.
bool isCityLevelOnlyInput(const QString& typed, const TypedAddressParts& parts);
// The result contradicts the typed postal code, city, street or house number.
bool resultConflictsWithTyped(const QString& formattedAddress, const TypedAddressParts& parts,
                              const QList<GoogleAddressComponent>& components);

} // namespace quorvane
