/*
 * Turns the text typed for a stop into a resolution with coordinates, or into an error key that
 * tells why there are none. The sources are tried in a fixed order: coordinates in the text
 * itself, then the scored address book, then the online place search. The search has two paths,
 * predictions with details and direct geocoding, and a postcode in the text decides which goes
 * first. Both paths drop results that contradict the typed parts and swallow their own failures,
 * so the next source still gets its turn.
 */
#include "partners/api/StopAddressValidator.h"

#include "core/util/TextHelpers.h"
#include "partners/api/AddressText.h"
#include "partners/api/PlaceComponents.h"
#include "partners/api/PlacesClient.h"

namespace quorvane {

namespace {

// A route or a street number alone is enough to count as street level.
bool hasStreetComponents(const QList<GoogleAddressComponent>& components)
{
    return routeOfComponents(components) || streetNumberOfComponents(components);
}

// The keyword and town-only rule: a text naming only a town is not answered with a street.
bool acceptedByPrecision(const QString& text, const TypedAddressParts& parts, const QList<GoogleAddressComponent>& components)
{
    // The keyword test stands first: a text that names a site passes even if it would otherwise
    // count as town-only, and may then be answered with a street.
    if (siteKeywordPattern().match(text).hasMatch())
        return true;
    if (!isCityLevelOnlyInput(text, parts))
        return true;
    return !hasStreetComponents(components);
}

// Walks the predictions in the order received and returns the first whose details have a geometry
// and pass both checks. Text, language and parts are taken by value, so they live in the coroutine
// across its waits; the client is a reference and must outlive the task.
QCoro::Task<std::optional<GeocodedPlace>> predictionPath(PlacesClient& places, QString text, QString language,
                                                         TypedAddressParts parts)
{
    try {
        // A text with neither town nor postcode asks for a single prediction. With either one, up
        // to five are asked for, so a candidate that conflicts with the typed parts leaves others
        // to try.
        const int limit = !parts.city && !parts.postalCode ? 1 : 5;
        const QList<GooglePlacePrediction> predictions = co_await places.autocomplete(text, language, limit);
        for (const GooglePlacePrediction& prediction : predictions) {
            // Details are fetched one prediction at a time, inside the loop, so the predictions
            // after the accepted one cost no request.
            const std::optional<GooglePlaceDetails> details = co_await places.placeDetails(prediction.placeId, language);
            if (!details || !details->geometry)
                continue;
            // Without a formatted address the typed text stands in, both for the conflict check
            // and for the address returned.
            const QString shown = details->formattedAddress.value_or(text);
            if (resultConflictsWithTyped(shown, parts, details->addressComponents))
                continue;
            if (!acceptedByPrecision(text, parts, details->addressComponents))
                continue;
            GeocodedPlace place;
            place.formattedAddress = ensurePostalCodeInAddress(shown, cityOfComponents(details->addressComponents),
                                                               postalCodeOfComponents(details->addressComponents));
            place.placeId = prediction.placeId;
            place.lat = details->geometry->location.lat;
            place.lng = details->geometry->location.lng;
            place.countryCode = countryCodeOfComponents(details->addressComponents);
            // The types from the details take precedence; the prediction's own are used only when
            // the details list none.
            place.isCityLevel = isCityLevelOnlyResult(details->types.isEmpty() ? prediction.types : details->types);
            co_return place;
        }
    } catch (...) {
        // A failing path yields nothing; the other path or the address book decides.
    }
    co_return std::nullopt;
}

// Same contract as predictionPath, but the geocoder's results already carry their components and
// location, so the extra wait here is only for completing the postcode.
QCoro::Task<std::optional<GeocodedPlace>> geocodingPath(PlacesClient& places, QString text, QString language,
                                                        TypedAddressParts parts)
{
    try {
        const QList<GoogleGeocodingResult> results = co_await places.geocode(text, language);
        for (const GoogleGeocodingResult& result : results) {
            if (resultConflictsWithTyped(result.formattedAddress, parts, result.addressComponents))
                continue;
            if (!acceptedByPrecision(text, parts, result.addressComponents))
                continue;
            // Runs after the two checks above, so a rejected result never waits for a postcode
            // lookup.
            const QList<GoogleAddressComponent> completed =
                co_await places.completePostalCode(result.addressComponents, result.geometry.location, language);
            // Checked a second time because the completed components can hold a postcode that the
            // first check did not see, and that one may contradict the typed postcode.
            if (resultConflictsWithTyped(result.formattedAddress, parts, completed))
                continue;
            GeocodedPlace place;
            place.formattedAddress = ensurePostalCodeInAddress(result.formattedAddress, cityOfComponents(completed),
                                                               postalCodeOfComponents(completed));
            place.placeId = result.placeId;
            place.lat = result.geometry.location.lat;
            place.lng = result.geometry.location.lng;
            place.countryCode = countryCodeOfComponents(result.addressComponents);
            place.isCityLevel = isCityLevelOnlyResult(result.types);
            co_return place;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

// The status alone is not enough: a resolution marked resolved whose latitude and longitude are
// missing or out of range gives false.
bool isResolvedWithCoordinates(const AddressResolution& resolution)
{
    return resolution.status == SafeAddressResolutionStatus::resolved && isValidCoordinatePair(resolution.lat, resolution.lng);
}

// Returns nothing for blank text and when both paths come up empty. Since each path turns its
// exceptions into an empty result, a failed first path still leads to the second.
QCoro::Task<std::optional<GeocodedPlace>> findPlaceForAddress(PlacesClient& places, QString text, QString language)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    const TypedAddressParts parts = parseTypedAddressParts(trimmed);
    // A typed postcode puts geocoding first and predictions second; without one the order is
    // reversed. The second path is awaited only if the first found nothing.
    if (parts.postalCode) {
        if (auto place = co_await geocodingPath(places, trimmed, language, parts))
            co_return place;
        co_return co_await predictionPath(places, trimmed, language, parts);
    }
    if (auto place = co_await predictionPath(places, trimmed, language, parts))
        co_return place;
    co_return co_await geocodingPath(places, trimmed, language, parts);
}

// Each step either returns a finished resolution or falls through to the next, so their order is
// the precedence of the sources. The early error returns set only the error key and leave the
// status at its initial value.
QCoro::Task<AddressResolution> StopAddressValidator::validateStopAddress(QString text, std::optional<QString> companyName,
                                                                         QList<Address> addressBook)
{
    AddressResolution out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out.errorKey = u"empty-address"_qs;
        co_return out;
    }
    // Coordinates bypass both the address book and the place search; the text itself becomes the
    // address, and no place id or country is set.
    if (const std::optional<TypedPoint> point = parseCoordinatesText(trimmed)) {
        out.status = SafeAddressResolutionStatus::resolved;
        out.formattedAddress = trimmed;
        out.lat = point->lat;
        out.lng = point->lng;
        co_return out;
    }
    // Must follow the parse above: only text that looks like coordinates but could not be read as
    // a point gets here, and it is refused instead of being searched as an address.
    if (looksLikeCoordinates(trimmed)) {
        out.errorKey = u"invalid-coordinates"_qs;
        co_return out;
    }
    const AddressCandidateOutcome outcome = scoreAddressCandidates(addressBook, trimmed, companyName, companyName);
    // Stored before any later return, so the caller sees the scoring even when the place search
    // supplies the answer.
    out.candidateOutcome = outcome;
    const OcrAddressCandidate* selected = outcome.selectedCandidate();
    // A selected entry without a valid pair does not end the search; the typed text, not the
    // entry's address, then goes to the place search. The pointer is taken from the local outcome,
    // which stays alive to the end of the coroutine.
    if (selected && isValidCoordinatePair(selected->lat, selected->lng)) {
        out.status = SafeAddressResolutionStatus::resolved;
        out.formattedAddress = selected->address;
        out.placeId = trimToNull(selected->placeId);
        out.lat = selected->lat;
        out.lng = selected->lng;
        co_return out;
    }
    const std::optional<GeocodedPlace> place =
        co_await findPlaceForAddress(m_places, trimmed, placeSearchLanguage(trimmed));
    if (place) {
        if (!isValidCoordinatePair(place->lat, place->lng)) {
            out.errorKey = u"invalid-coordinates"_qs;
            co_return out;
        }
        out.status = SafeAddressResolutionStatus::resolved;
        out.formattedAddress = place->formattedAddress;
        out.placeId = trimToNull(place->placeId);
        out.lat = place->lat;
        out.lng = place->lng;
        out.countryCode = place->countryCode;
        out.isCityLevelLocation = place->isCityLevel;
        co_return out;
    }
    // Reached only when neither source gave coordinates. A plausible top candidate changes the
    // status to conflict or ambiguous; without one it keeps its initial value.
    if (outcome.hasPlausibleTop())
        out.status = outcome.topHasConflicts() ? SafeAddressResolutionStatus::conflict : SafeAddressResolutionStatus::ambiguous;
    // A selected entry here can only be one without valid coordinates, as the others returned
    // earlier, and that reason wins over the one from the scoring.
    if (selected)
        out.errorKey = u"saved-address-has-no-coordinates"_qs;
    else
        out.errorKey = outcome.reason.value_or(u"address-not-validated"_qs);
    co_return out;
}

} // namespace quorvane
