#pragma once

// The one client of the hosted place-search and geocoding services: place predictions for a
// typed text, the details of one place, forward geocoding, and the completion of a place's
// missing postal code by reverse geocoding.

#include "core/backend/ServiceClient.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/PlaceSearchRecords.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;
class Clock;

// The one error the client raises; `details` never carries the service key.
class GooglePlacesException : public std::runtime_error {
public:
    GooglePlacesException(QString message, QString details);
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    // "GooglePlacesException: <message>\nDetails: <details>"
    QString toString() const;

private:
    QString m_message;
    QString m_details;
};

// "bg" when the text holds a Cyrillic letter (U+0400 to U+04FF), else "en".
QString placeSearchLanguage(const QString& text);
bool containsCyrillic(const QString& text);

struct PlaceSearchBias {
    double lat;
    double lng;
};
// The fixed bias of the stop suggestions and the address editor's search.
inline constexpr PlaceSearchBias kDefaultPlaceBias{50.8503, 4.3517};

class PlacesClient {
public:
    // Every request ends by this deadline with "Network error"; a stalled answer must not hang
    // the editors or the stop validation.
    static constexpr std::chrono::milliseconds kRequestDeadline{10000};
    // The reverse lookup for a missing postal code is given up after this long.
    static constexpr std::chrono::milliseconds kPostalCodeDeadline{5000};

    // `host` is the web-service host (scheme, host and port; a setting), `key` the service key
    // (a setting; never logged, never put into an error). `http` carries the requests; none: the
    // thread's shared network manager.
    PlacesClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString key);

    // At most `limit` predictions in the service's order; no request for an empty input.
    QCoro::Task<QList<GooglePlacePrediction>> autocomplete(QString input, QString language, int limit,
                                                           std::optional<PlaceSearchBias> bias = std::nullopt);
    // The place with its postal code completed and worked into its formatted address; none when
    // the service answers OK without a result.
    QCoro::Task<std::optional<GooglePlaceDetails>> placeDetails(QString placeId, QString language = QStringLiteral("en"));
    // Every result, each with its postal code worked into the formatted address; no request for
    // an empty text.
    QCoro::Task<QList<GoogleGeocodingResult>> geocode(QString address, QString language);
    // The components with a postal code found by reverse geocoding at `location` when they lack
    // one (results of another country skipped); unchanged on any failure. Never throws.
    QCoro::Task<QList<GoogleAddressComponent>> completePostalCode(QList<GoogleAddressComponent> components,
                                                                  std::optional<GoogleLatLng> location, QString language);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    QUrl endpoint(const QString& path, QList<std::pair<QString, QString>> query) const;
    QCoro::Task<Reply> get(QUrl url, std::chrono::milliseconds deadline);
    // Sends, checks the HTTP status and the service status, and maps every other failure to
    // "Network error".
    QCoro::Task<Json> call(QUrl url, QString failedPrefix, QString apiErrorPrefix, QStringList acceptedStatuses);
    QString redact(QString text) const;

    QUrl m_host;
    QString m_key;
    // Last, so that it ends first: the calls it ends in flight still find the key to redact.
    ServiceClient m_service;
};

} // namespace quorvane
