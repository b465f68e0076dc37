/*
 * Models three kinds of reply that share one shape: a payload, the status text and an optional
 * error message. Autocomplete gives a list of predictions, place details at most one place, and
 * geocoding a list of results. The place id in each payload ties a prediction to its details, and
 * the last two share the geometry and address component records. The records only hold data;
 * nothing here checks that the payload agrees with the status.
 */
#pragma once

// Replies of the place autocomplete, place details and geocoding services, as the services
// shape them. status is the service's own status text ("OK", "ZERO_RESULTS", ...).

#include "core/models/Record.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// A prediction's text in two parts, of which the second may be absent.
struct GoogleStructuredFormatting {
    QUORVANE_RECORD(GoogleStructuredFormatting,
        (QString) mainText,
        (std::optional<QString>) secondaryText)
};

// A range given as start and length, not start and end: offset 3 with length 4 covers positions 3
// to 6.
struct GoogleMatchedSubstring {
    QUORVANE_RECORD(GoogleMatchedSubstring,
        (qint64) offset,
        (qint64) length)
};

// The description is a plain member while the structured form is optional, so the description is
// the text to fall back on.
struct GooglePlacePrediction {
    QUORVANE_RECORD(GooglePlacePrediction,
        (QString) placeId,
        (QString) description,
        (std::optional<GoogleStructuredFormatting>) structuredFormatting,
        (QList<QString>) types,
        (QList<GoogleMatchedSubstring>) matchedSubstrings)
};

struct GoogleAutocompleteResponse {
    QUORVANE_RECORD(GoogleAutocompleteResponse,
        (QList<GooglePlacePrediction>) predictions,
        (QString) status,
        (std::optional<QString>) errorMessage)
};

// Both values are decimal degrees, latitude first.
struct GoogleLatLng {
    QUORVANE_RECORD(GoogleLatLng,
        (double) lat,
        (double) lng)
};

struct GoogleGeometry {
    QUORVANE_RECORD(GoogleGeometry,
        (GoogleLatLng) location)
};

// One part of an address; types says what the part is, and a part may have several types.
struct GoogleAddressComponent {
    QUORVANE_RECORD(GoogleAddressComponent,
        (QString) longName,
        (QString) shortName,
        (QList<QString>) types)
};

// Geometry is optional here, unlike in a geocoding result, so it has to be tested before a
// position is taken from it.
struct GooglePlaceDetails {
    QUORVANE_RECORD(GooglePlaceDetails,
        (QString) placeId,
        (std::optional<QString>) formattedAddress,
        (QList<QString>) types,
        (std::optional<GoogleGeometry>) geometry,
        (QList<GoogleAddressComponent>) addressComponents)
};

// The result is none when the reply holds no place.
struct GooglePlaceDetailsResponse {
    QUORVANE_RECORD(GooglePlaceDetailsResponse,
        (std::optional<GooglePlaceDetails>) result,
        (QString) status,
        (std::optional<QString>) errorMessage)
};

struct GoogleGeocodingResult {
    QUORVANE_RECORD(GoogleGeocodingResult,
        (QString) placeId,
        (QString) formattedAddress,
        (GoogleGeometry) geometry,
        (QList<GoogleAddressComponent>) addressComponents,
        (QList<QString>) types)
};

// The list can be empty or hold several candidates, so taking the first one needs a test for
// empty.
struct GoogleGeocodingResponse {
    QUORVANE_RECORD(GoogleGeocodingResponse,
        (QList<GoogleGeocodingResult>) results,
        (QString) status,
        (std::optional<QString>) errorMessage)
};

} // namespace quorvane

// Instantiated once, in PlaceSearchRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::GoogleStructuredFormatting)
QUORVANE_RECORD_EXTERN(quorvane::GoogleMatchedSubstring)
QUORVANE_RECORD_EXTERN(quorvane::GooglePlacePrediction)
QUORVANE_RECORD_EXTERN(quorvane::GoogleAutocompleteResponse)
QUORVANE_RECORD_EXTERN(quorvane::GoogleLatLng)
QUORVANE_RECORD_EXTERN(quorvane::GoogleGeometry)
QUORVANE_RECORD_EXTERN(quorvane::GoogleAddressComponent)
QUORVANE_RECORD_EXTERN(quorvane::GooglePlaceDetails)
QUORVANE_RECORD_EXTERN(quorvane::GooglePlaceDetailsResponse)
QUORVANE_RECORD_EXTERN(quorvane::GoogleGeocodingResult)
QUORVANE_RECORD_EXTERN(quorvane::GoogleGeocodingResponse)
