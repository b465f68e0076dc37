#pragma once

// The history of one vehicle over one period as the GPS history screen shows it: every load
// replaces the one before (events of an older load change nothing), the points grow with each
// event of the provider's stream, and a refused or failed load says why.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsHistoryInterval.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsProviderClient;

struct GpsHistoryState {
    QList<GpsHistoryPoint> points;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<GpsHistoryErrorType> errorType;
    std::optional<QString> providerLabel;
    std::optional<QString> vehicleKey;
    std::optional<Instant> from;
    std::optional<Instant> to;
    int loadedIntervals = 0;
    int totalIntervals = 0;
    QList<GpsHistoryInterval> missingIntervals;
    bool isComplete = true;
};

class GpsHistoryController {
public:
    // The signed-in client of the vehicle's account, else of its provider's first account, or none.
    using ClientLookup = std::function<GpsProviderClient*(const GpsVehicle&)>;

    explicit GpsHistoryController(ClientLookup clients);
    ~GpsHistoryController();
    GpsHistoryController(const GpsHistoryController&) = delete;
    GpsHistoryController& operator=(const GpsHistoryController&) = delete;

    const GpsHistoryState& state() const { return m_state; }
    // Starts a new load; the running one is dropped.
    void load(const GpsVehicle& vehicle, Instant from, Instant to);

    // Called after every change of the state.
    std::function<void()> onChanged;

private:
    QCoro::Task<void> stream(GpsProviderClient* client, QString vehicleId, Instant from, Instant to,
        AsyncGuard::Ticket ticket, std::shared_ptr<bool> cancelled);
    void changed() const
    {
        if (onChanged)
            onChanged();
    }
    void refuse(GpsHistoryErrorType type, QString message, std::optional<QString> label);

    ClientLookup m_clients;
    GpsHistoryState m_state;
    std::shared_ptr<bool> m_cancelled;
    AsyncGuard m_guard;
};

} // namespace quorvane
