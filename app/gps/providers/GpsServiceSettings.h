#pragma once

// Where the RangeGPS and AdvanceGPS services answer: deployment settings (QUORVANE_RANGEGPS_HOST,
// QUORVANE_ADVANCEGPS_HOST and their optional trust roots *_ROOT_PEM). Without a host the client
// signs in to nothing.

#include "core/backend/ServiceClient.h"
#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorvane {

class Clock;

struct GpsServiceSettings {
    QUrl rangeGpsHost;
    std::optional<QByteArray> rangeGpsRoots;
    QUrl advanceGpsHost;
    std::optional<QByteArray> advanceGpsRoots;
};

extern const Provider<GpsServiceSettings> gpsServiceSettingsProvider;

// A client of one provider host that never repeats a call on its own (the clients own their
// retries) and whose failures never carry the address: a passed deadline is GpsRequestTimeout, a
// failed connection GpsConnectionFailure.
std::unique_ptr<ServiceClient> makeGpsServiceClient(QUrl host, std::optional<QByteArray> roots, Clock& clock,
    std::shared_ptr<BackendHttpClient> transport = nullptr);

} // namespace quorvane
