#pragma once

// One truck route between two points from HERE Routing v8, for the live route line of a vehicle:
// distance, duration, tolls per country and the flexible-polyline geometry. One request per
// route, 30 s, no retry and no cache.

#include "core/backend/ServiceClient.h"
#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;
class Clock;

struct HereRoute {
    QUORVANE_RECORD(HereRoute,
        (QString) id,
        (qint64) distance, // metres
        (qint64) time,     // seconds
        (std::optional<double>) tollCost,
        (std::optional<QMap<QString, double>>) tollsByCountry,
        (QString) polyline)

    // Decoded anew at every call; empty for an empty or malformed polyline.
    QList<LatLng> points() const;

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
};

// The query of one route (keys and values percent-encoded, pairs in the service's documented
// order), the key last.
QString buildHereRouteQuery(const TruckVehicleProfile& profile, LatLng origin, LatLng destination, const QString& apiKey);
// HereRoutingException "No routes found in response" or "No sections found in route" (details:
// the answer), FormatError for members of the wrong kind.
HereRoute parseHereRoute(const Json& response);
// The route of an answer for the editor's legs: the totals and tolls of parseHereRoute, every
// section's line as a segment (a route cut into sections reaches its stop only through all of
// them), provider and toll source "here".
RouteResult routeResultFromHereResponse(const Json& response);

class HereRoutingClient {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{30000};

    // `host` ends in the API version ("https://router.hereapi.com/v8"); `http` none: the shared
    // manager of the calling thread.
    HereRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey);

    // Fails only with HereRoutingException: "Failed to calculate route: <status>" (details: the
    // body), "Request timeout", or "Network error" (details without the key).
    QCoro::Task<HereRoute> calculateRoute(TruckVehicleProfile profile, double startLat, double startLng, double endLat,
        double endLng);

    // One leg of the editor's route, every section kept. Fails as calculateRoute does.
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to);

private:
    template<typename Read>
    auto exchange(TruckVehicleProfile profile, LatLng from, LatLng to, Read read);

    QString m_apiKey;
    ServiceClient m_service;
};

} // namespace quorvane
