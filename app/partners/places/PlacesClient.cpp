#include "partners/places/PlacesClient.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "core/util/GeoMath.h"
#include "partners/places/PlaceComponents.h"

#include <QLocale>
#include <QUrlQuery>

#include <cmath>

namespace quorvane {

namespace {

QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString latLngText(double lat, double lng)
{
    return shortestNumber(lat) + u',' + shortestNumber(lng);
}

template <typename R>
R parseRecord(const Json& body)
{
    if (!body.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    return records::fromJson<R>(body);
}

} // namespace

GooglePlacesException::GooglePlacesException(QString message, QString details)
    : std::runtime_error(("GooglePlacesException: " + message + "\nDetails: " + details).toStdString()),
      m_message(std::move(message)), m_details(std::move(details))
{
}

QString GooglePlacesException::toString() const
{
    return QStringLiteral("GooglePlacesException: ") + m_message + QStringLiteral("\nDetails: ") + m_details;
}

bool containsCyrillic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

QString placeSearchLanguage(const QString& text)
{
    return containsCyrillic(text) ? QStringLiteral("bg") : QStringLiteral("en");
}

PlacesClient::PlacesClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString key)
    : m_http(std::move(http)), m_clock(clock), m_host(std::move(host)), m_key(std::move(key))
{
}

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
    if (!m_key.isEmpty()) {
        text.replace(m_key, QStringLiteral("***"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(m_key)), QStringLiteral("***"));
    }
    return text;
}

QCoro::Task<PlacesClient::Reply> PlacesClient::get(QUrl url, std::chrono::milliseconds deadline)
{
    BackendRequest request;
    request.method = "GET";
    request.url = std::move(url);
    auto trigger = std::make_shared<AbortTrigger>();
    request.abortTrigger = trigger;
    TimerHandle timer = m_clock.startTimer(deadline, [trigger] { trigger->fire(); });
    BackendResponse response = co_await m_http->send(std::move(request));
    co_return Reply{response.statusCode, std::move(response.body)};
}

QCoro::Task<Json> PlacesClient::call(QUrl url, QString failedPrefix, QString apiErrorPrefix, QStringList acceptedStatuses)
{
    std::optional<GooglePlacesException> failure;
    Json body;
    try {
        const Reply reply = co_await get(std::move(url), kRequestDeadline);
        if (reply.status != 200)
            throw GooglePlacesException(failedPrefix + QString::number(reply.status),
                                        redact(QString::fromUtf8(reply.body)));
        body = parseJson(reply.body);
        if (!body.is_object())
            throw std::runtime_error("the answer is not a JSON object");
        const auto status = body.find("status");
        const QString statusText = status != body.end() && status->is_string()
            ? QString::fromStdString(status->get<std::string>()) : QString();
        if (!acceptedStatuses.contains(statusText)) {
            const auto message = body.find("error_message");
            throw GooglePlacesException(apiErrorPrefix + statusText,
                                        message != body.end() && message->is_string()
                                            ? redact(QString::fromStdString(message->get<std::string>()))
                                            : QStringLiteral("Unknown error"));
        }
    } catch (const GooglePlacesException& e) {
        failure = e;
    } catch (const HttpClientException& e) {
        failure = GooglePlacesException(QStringLiteral("Network error"),
                                        e.kind() == HttpClientException::Kind::Aborted
                                            ? QStringLiteral("no answer within %1 s").arg(kRequestDeadline.count() / 1000)
                                            : redact(e.message()));
    } catch (const std::exception& e) {
        failure = GooglePlacesException(QStringLiteral("Network error"), redact(QString::fromUtf8(e.what())));
    }
    if (failure)
        throw *failure;
    co_return body;
}

QCoro::Task<QList<GooglePlacePrediction>> PlacesClient::autocomplete(QString input, QString language, int limit,
                                                                     std::optional<PlaceSearchBias> bias)
{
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
        throw GooglePlacesException(QStringLiteral("Network error"), QString::fromUtf8(e.what()));
    }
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
    std::optional<GoogleLatLng> location;
    if (details.geometry)
        location = details.geometry->location;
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
    for (GoogleGeocodingResult& r : response.results)
        out.append(withCompletedAddress(std::move(r)));
    co_return out;
}

QCoro::Task<QList<GoogleAddressComponent>> PlacesClient::completePostalCode(QList<GoogleAddressComponent> components,
                                                                            std::optional<GoogleLatLng> location,
                                                                            QString language)
{
    if (!postalCodeOfComponents(components).value_or(QString()).trimmed().isEmpty())
        co_return components;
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
    const QString country = countryCodeOfComponents(components).value_or(QString()).trimmed().toUpper();
    for (const GoogleGeocodingResult& result : response.results) {
        if (!country.isEmpty()
            && countryCodeOfComponents(result.addressComponents).value_or(QString()).trimmed().toUpper() != country)
            continue;
        for (const GoogleAddressComponent& c : result.addressComponents) {
            if (c.types.contains(QStringLiteral("postal_code")) && !c.longName.trimmed().isEmpty()) {
                QList<GoogleAddressComponent> out;
                for (const GoogleAddressComponent& kept : components) {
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
