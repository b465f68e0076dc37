/*
 * Loads a vehicle's history from its provider client and copies each stream event into one state
 * object, calling changed() after each update. load() first drops the running load, then checks
 * client, sign-in and dates, and only then starts stream() as an owned task. Two things keep loads
 * apart: the ticket, tested before a stream writes to the state, and a shared flag that tells the
 * client to stop.
 */
#include "gps/history/screen/GpsHistoryController.h"

#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/gps/GpsProviderClient.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsHistoryController::GpsHistoryController(ClientLookup clients)
    : m_clients(std::move(clients))
{
}

GpsHistoryController::~GpsHistoryController()
{
    // The stream holds its own reference to the flag, so the flag stays readable after the
    // controller is gone.
    if (m_cancelled)
        *m_cancelled = true;
}

// Sets only the loading flag and the error fields; points, vehicle and period of the load before
// stay in the state.
void GpsHistoryController::refuse(GpsHistoryErrorType type, QString message, std::optional<QString> label)
{
    m_state.isLoading = false;
    m_state.errorMessage = std::move(message);
    m_state.errorType = type;
    m_state.providerLabel = std::move(label);
    changed();
}

void GpsHistoryController::load(const GpsVehicle& vehicle, Instant from, Instant to)
{
    // Comes before the checks, so a refused load also ends the running one and its late events
    // cannot overwrite the refusal.
    m_guard.advance();
    if (m_cancelled)
        *m_cancelled = true;
    m_cancelled.reset();
    const QString label = gpsProviderDisplayName(vehicle.provider);
    GpsProviderClient* client = m_clients ? m_clients(vehicle) : nullptr;
    if (!client)
        return refuse(GpsHistoryErrorType::providerUnavailable, label + u" is not available"_s, label);
    if (!client->isSignedIn())
        return refuse(GpsHistoryErrorType::providerUnauthenticated, label + u" is not authenticated"_s, label);
    // Equal ends pass; only an end before the start is refused.
    if (to < from)
        return refuse(GpsHistoryErrorType::endDateBeforeStart, u"End date must be after start date"_s, std::nullopt);

    m_state = GpsHistoryState{};
    m_state.isLoading = true;
    m_state.isComplete = false;
    m_state.vehicleKey = vehicle.key();
    m_state.from = from;
    m_state.to = to;
    // Each load gets a new flag: setting the old one back to false would revive the load just
    // cancelled.
    m_cancelled = std::make_shared<bool>(false);
    changed();
    startOwnedTask(m_guard.ticket(), u"gpsHistoryLoad"_s,
        [this, client, id = vehicle.id, from, to, ticket = m_guard.ticket(), cancelled = m_cancelled] {
            return stream(client, id, from, to, ticket, cancelled);
        });
}

// Id and flag are taken by value because the coroutine outlives the call that starts it.
QCoro::Task<void> GpsHistoryController::stream(GpsProviderClient* client, QString vehicleId, Instant from, Instant to,
    AsyncGuard::Ticket ticket, std::shared_ptr<bool> cancelled)
{
    GpsHistoryListening listening;
    listening.cancelled = cancelled;
    listening.onProgress = [this, ticket](const GpsHistoryProgress& event) {
        if (!ticket)
            return;
        // An event's points replace the list instead of being added to it, so each event has to
        // carry all points so far.
        m_state.points = event.points;
        m_state.loadedIntervals = event.completedChunks;
        m_state.totalIntervals = event.totalChunks;
        m_state.missingIntervals = event.failedRanges;
        m_state.isLoading = !event.isComplete;
        // A last event with failed ranges ends the loading but leaves the history incomplete.
        m_state.isComplete = event.isComplete && event.failedRanges.isEmpty();
        m_state.errorMessage.reset();
        m_state.errorType.reset();
        m_state.providerLabel.reset();
        changed();
    };
    GpsHistoryQuery query;
    query.vehicleId = std::move(vehicleId);
    query.from = from;
    query.to = to;
    std::optional<QString> failure;
    try {
        co_await client->streamHistory(std::move(query), std::move(listening));
    } catch (const std::exception& error) {
        // A load its client cut off (disposed, signed out) ends quietly: no failure of the load.
        if (!isAbortedRequestError(error))
            failure = QString::fromUtf8(error.what());
    }
    // The load may have been replaced during the wait, so nothing below may touch the state
    // without this test.
    if (!ticket)
        co_return;
    // Points that arrived before the failure stay in the state, and the empty error type marks a
    // failed load as opposed to a refused one.
    if (failure) {
        m_state.isLoading = false;
        m_state.isComplete = false;
        m_state.errorMessage = *failure;
        m_state.errorType.reset();
        m_state.providerLabel.reset();
        changed();
        co_return;
    }
    // Still loading here means the stream ended without a final event, for instance after an
    // abort: loading stops without an error and isComplete stays false.
    if (m_state.isLoading) {
        m_state.isLoading = false;
        changed();
    }
}

} // namespace quorvane
