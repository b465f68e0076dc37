/*
 * Asks Google's Places and Geocoding services for predictions, place details and positions, and
 * completes addresses with a postal code. The searches build a URL with endpoint, send it through
 * call, which checks the HTTP and API status, and then parse the body into records; what goes
 * wrong there reaches the caller as GooglePlacesException. placeDetails can add a second request
 * through completePostalCode, whose failure leaves the components as they were. Requests are not
 * repeated, and the key is taken out of reply and transport texts before they go into an error.
 */
#include "partners/api/PlacesClient.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/models/RecordJson.h"
#include "core/util/GeoMath.h"
#include "partners/api/PlaceComponents.h"

#include <QLocale>
#include <QUrlQuery>

#include <cmath>

namespace quorvane {

namespace {

// Gives the fewest digits that read back as the same double, so 42.7 stays "42.7". QString::number
// ignores the user's locale; a decimal comma would clash with the comma in latLngText.
QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString latLngText(double lat, double lng)
{
    return shortestNumber(lat) + u',' + shortestNumber(lng);
}

// Throws std::runtime_error for a body that is not an object; the callers turn it into their own
// outcome.
template <typename R>
R parseRecord(const Json& body)
{
    if (!body.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    return records::fromJson<R>(body);
}

QString redactedKey(QString text, const QString& key)
{
    return withoutSecret(std::move(text), key);
}

ServiceEndpoint placesEndpoint(const QUrl& host)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = host;
    // Applies when a call sets no deadline of its own, as get does.
    endpoint.deadline = PlacesClient::kRequestDeadline;
    // The editors ask again as the user types: a failed search is not repeated behind their back.
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

// No answer is "Network error", with what went wrong and never the key.
ServiceErrors placesErrors(const QString& key)
{
    ServiceErrors errors;
    errors.deadline = [](std::chrono::milliseconds deadline) {
        // Whole seconds by integer division: 1500 ms is shown as 1 s.
        return std::make_exception_ptr(GooglePlacesException(
            QStringLiteral("Network error"), QStringLiteral("no answer within %1 s").arg(deadline.count() / 1000)));
    };
    // The key is captured by value, since the handler outlives this function.
    errors.transport = [key](std::exception_ptr cause) {
        return std::make_exception_ptr(
            GooglePlacesException(QStringLiteral("Network error"), redactedKey(transportFailureText(cause), key)));
    };
    errors.cancelled = [] {
        return std::make_exception_ptr(
            GooglePlacesException(QStringLiteral("Network error"), QStringLiteral("the request was cancelled")));
    };
    return errors;
}

} // namespace

// The base class is built first, so its text is put together before message and details are moved
// into the members.
GooglePlacesException::GooglePlacesException(QString message, QString details)
    : std::runtime_error(("GooglePlacesException: " + message + "\nDetails: " + details).toStdString()),
      m_message(std::move(message)), m_details(std::move(details))
{
}

QString GooglePlacesException::toString() const
{
    return QStringLiteral("GooglePlacesException: ") + m_message + QStringLiteral("\nDetails: ") + m_details;
}

// Checks the block U+0400 to U+04FF; an empty text gives false.
bool containsCyrillic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

// One Cyrillic letter is enough for "bg". Digits alone or an empty text give "en".
QString placeSearchLanguage(const QString& text)
{
    return containsCyrillic(text) ? QStringLiteral("bg") : QStringLiteral("en");
}

// Members are built in the order the class declares them. m_service reads m_host and m_key, so
// both must stay declared before it.
PlacesClient::PlacesClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString key)
    : m_host(std::move(host)), m_key(std::move(key)),
      m_service(placesEndpoint(m_host), clock, ServiceClientOptions{placesErrors(m_key), std::move(http), nullptr})
{
}

// The path replaces any path the host URL has. Values are percent-encoded before they are added,
// so an address with "A&B" travels as "A%26B" and does not start a new parameter. Names are added
// as they are and must be plain.
QUrl PlacesClient::endpoint(const QString& path, QList<std::pair<QString, QString>> query) const
{
    QUrl url = m_host;
    url.setPath(path);
    QUrlQuery q;
    for (auto& [name, value] : query)
        q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString PlacesClient::redact(QString text) const
{
    return redactedKey(std::move(text), m_key);
}

// Returns the status and body without judging them, so the caller must check the status itself. It
// also takes its own deadline, which call does not.
QCoro::Task<PlacesClient::Reply> PlacesClient::get(QUrl url, std::chrono::milliseconds deadline)
{
    ServiceCall request;
    request.url = std::move(url);
    request.deadline = deadline;
    auto exchange = m_service.call(std::move(request), [](const BackendResponse& response) {
        return Reply{response.statusCode, response.body};
    });
    co_return co_await std::move(exchange);
}

// Returns the parsed body once HTTP says 200 and the API status is one of acceptedStatuses. The
// two prefixes tell an HTTP failure from an API refusal in the message.
QCoro::Task<Json> PlacesClient::call(QUrl url, QString failedPrefix, QString apiErrorPrefix, QStringList acceptedStatuses)
{
    ServiceCall request;
    request.url = std::move(url);
    // The texts are captured by value, but redact needs this, so the client must outlive the
    // request.
    const auto read = [this, failedPrefix, apiErrorPrefix, acceptedStatuses](const BackendResponse& reply) {
        try {
            if (reply.statusCode != 200)
                throw GooglePlacesException(failedPrefix + QString::number(reply.statusCode),
                                            redact(QString::fromUtf8(reply.body)));
            Json body = parseJson(reply.body);
            if (!body.is_object())
                throw std::runtime_error("the answer is not a JSON object");
            const auto status = body.find("status");
            // A missing or non-text status becomes an empty string. The accepted lists do not hold
            // it, so such an answer ends as an API error.
            const QString statusText = status != body.end() && status->is_string()
                ? QString::fromStdString(status->get<std::string>()) : QString();
            if (!acceptedStatuses.contains(statusText)) {
                const auto message = body.find("error_message");
                throw GooglePlacesException(apiErrorPrefix + statusText,
                                            message != body.end() && message->is_string()
                                                ? redact(QString::fromStdString(message->get<std::string>()))
                                                : QStringLiteral("Unknown error"));
            }
            return body;
        } catch (const GooglePlacesException&) {
            // Must come before the next handler: GooglePlacesException is a std::runtime_error, so
            // it would be caught there and lose its message to "Network error".
            throw;
        } catch (const std::exception& e) {
            // An unreadable body ends here, under the same message as a failed connection; the
            // details tell them apart.
            throw GooglePlacesException(QStringLiteral("Network error"), redact(QString::fromUtf8(e.what())));
        }
    };
    auto exchange = m_service.call(std::move(request), read);
    co_return co_await std::move(exchange);
}

QCoro::Task<QList<GooglePlacePrediction>> PlacesClient::autocomplete(QString input, QString language, int limit,
                                                                     std::optional<PlaceSearchBias> bias)
{
    // An empty search text is answered with an empty list and costs no request.
    if (input.isEmpty())
        co_return {};
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("input"), input});
    query.append({QStringLiteral("language"), language});
    query.append({QStringLiteral("key"), m_key});
    if (bias) {
        query.append({QStringLiteral("location"), latLngText(bias->lat, bias->lng)});
        query.append({QStringLiteral("radius"), QStringLiteral("50000")});
    }
    const QUrl url = endpoint(QStringLiteral("/maps/api/place/autocomplete/json"), std::move(query));
    const QStringList accepted{QStringLiteral("OK"), QStringLiteral("ZERO_RESULTS")};
    const Json body = co_await call(url, QStringLiteral("Autocomplete failed: "), QStringLiteral("Autocomplete API error: "),
                                    accepted);
    GoogleAutocompleteResponse response;
    try {
        response = parseRecord<GoogleAutocompleteResponse>(body);
    } catch (const std::exception& e) {
        // JSON that arrived but does not fit the record is reported like a failed connection as
        // well.
        throw GooglePlacesException(QStringLiteral("Network error"), QString::fromUtf8(e.what()));
    }
    // A negative limit is raised to 0 and gives an empty list; mid would take -1 as "all the
    // rest". With 5 predictions and limit 3, the first 3 are returned.
    co_return response.predictions.mid(0, std::max(limit, 0));
}

QCoro::Task<std::optional<GooglePlaceDetails>> PlacesClient::placeDetails(QString placeId, QString language)
{
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("place_id"), placeId});
    query.append({QStringLiteral("fields"), QStringLiteral("geometry,formatted_address,place_id,address_components,types")});
    query.append({QStringLiteral("language"), language});
    query.append({QStringLiteral("key"), m_key});
    const QUrl url = endpoint(QStringLiteral("/maps/api/place/details/json"), std::move(query));
    // Unlike the searches, this accepts OK alone, so ZERO_RESULTS for a place id is thrown as an
    // API error.
    const QStringList accepted{QStringLiteral("OK")};
    const Json body = co_await call(url, QStringLiteral("Place Details failed: "), QStringLiteral("Place Details API error: "),
                                    accepted);
    GooglePlaceDetailsResponse response;
    try {
        response = parseRecord<GooglePlaceDetailsResponse>(body);
    } catch (const std::exception& e) {
        throw GooglePlacesException(QStringLiteral("Network error"), QString::fromUtf8(e.what()));
    }
    if (!response.result)
        co_return std::nullopt;
    GooglePlaceDetails details = *response.result;
    // Stays empty when the place has no geometry; completePostalCode then sends no request.
    std::optional<GoogleLatLng> location;
    if (details.geometry)
        location = details.geometry->location;
    // Has to run before the address is completed, because the postal code for it is read from
    // these components.
    details.addressComponents = co_await completePostalCode(details.addressComponents, location, language);
    if (details.formattedAddress)
        details.formattedAddress = ensurePostalCodeInAddress(*details.formattedAddress,
                                                             cityOfComponents(details.addressComponents),
                                                             postalCodeOfComponents(details.addressComponents));
    co_return details;
}

QCoro::Task<QList<GoogleGeocodingResult>> PlacesClient::geocode(QString address, QString language)
{
    if (address.isEmpty())
        co_return {};
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("address"), address});
    query.append({QStringLiteral("language"), language});
    query.append({QStringLiteral("key"), m_key});
    const QUrl url = endpoint(QStringLiteral("/maps/api/geocode/json"), std::move(query));
    const QStringList accepted{QStringLiteral("OK"), QStringLiteral("ZERO_RESULTS")};
    const Json body = co_await call(url, QStringLiteral("Geocode failed: "), QStringLiteral("Geocoding API error: "), accepted);
    GoogleGeocodingResponse response;
    try {
        response = parseRecord<GoogleGeocodingResponse>(body);
    } catch (const std::exception& e) {
        throw GooglePlacesException(QStringLiteral("Network error"), QString::fromUtf8(e.what()));
    }
    QList<GoogleGeocodingResult> out;
    // Each result is completed from its own components, with no further request even when they
    // hold no postal code.
    for (GoogleGeocodingResult& r : response.results)
        out.append(withCompletedAddress(std::move(r)));
    co_return out;
}

// Looks up the postal code at the place's position and returns the components with it added.
// Whatever fails on the way, the components come back as given, so a place is never lost for want
// of a code.
QCoro::Task<QList<GoogleAddressComponent>> PlacesClient::completePostalCode(QList<GoogleAddressComponent> components,
                                                                            std::optional<GoogleLatLng> location,
                                                                            QString language)
{
    // A blank code counts as missing, so it is looked up too.
    if (!postalCodeOfComponents(components).value_or(QString()).trimmed().isEmpty())
        co_return components;
    // A missing, non-finite or out-of-range position cannot be looked up, so the request is
    // spared.
    if (!location || !std::isfinite(location->lat) || !std::isfinite(location->lng) || std::abs(location->lat) > 90
        || std::abs(location->lng) > 180)
        co_return components;
    Json body;
    try {
        QList<std::pair<QString, QString>> query;
        query.append({QStringLiteral("latlng"), latLngText(location->lat, location->lng)});
        query.append({QStringLiteral("result_type"), QStringLiteral("postal_code")});
        query.append({QStringLiteral("language"), language});
        query.append({QStringLiteral("key"), m_key});
        const QUrl url = endpoint(QStringLiteral("/maps/api/geocode/json"), std::move(query));
        // This extra step has its own deadline, as placeDetails cannot return before it ends.
        const Reply reply = co_await get(url, kPostalCodeDeadline);
        if (reply.status != 200)
            co_return components;
        body = parseJson(reply.body);
    } catch (...) {
        co_return components;
    }
    GoogleGeocodingResponse response;
    try {
        response = parseRecord<GoogleGeocodingResponse>(body);
    } catch (...) {
        co_return components;
    }
    if (response.status != u"OK" && response.status != u"ZERO_RESULTS")
        co_return components;
    // Near a border the answer may hold a neighbour's code. When the place's country is known,
    // results of another country or of none are skipped; when it is not, any result will do.
    // Trimming and upper case make "bg" equal to "BG".
    const QString country = countryCodeOfComponents(components).value_or(QString()).trimmed().toUpper();
    for (const GoogleGeocodingResult& result : response.results) {
        if (!country.isEmpty()
            && countryCodeOfComponents(result.addressComponents).value_or(QString()).trimmed().toUpper() != country)
            continue;
        for (const GoogleAddressComponent& c : result.addressComponents) {
            if (c.types.contains(QStringLiteral("postal_code")) && !c.longName.trimmed().isEmpty()) {
                QList<GoogleAddressComponent> out;
                for (const GoogleAddressComponent& kept : components) {
                    // Drops the old blank postal code. componentLongName takes the first match, so
                    // a blank one left ahead of the new one would hide it.
                    if (!kept.types.contains(QStringLiteral("postal_code")))
                        out.append(kept);
                }
                out.append(c);
                co_return out;
            }
        }
    }
    co_return components;
}

} // namespace quorvane
