#pragma once

#include "testing/FakeHttpServer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace quorvane::testing {

// The AdvanceGPS CGI at /advancegps/cgi-bin/s.cgi: "api_get_users" (sign-in check and vehicle
// list, CSV), "api_get_detailed_history" (CSV of Central European wall times, one row every 30 s
// of the asked window, with a header row unless turned off) and "api_statistic_daily" (JSON). The
// seeded account kUser / kPassword has vehicles V-1 (DBID 501, "CA1111AA") and V-2 (DBID 502);
// V-1's first driver, "Georgi Ivanov", has the card kDriverCard with tachograph counters.
// A wrong login answers "Invalid username or password". Tests refuse the first sign-in parameter
// set (an HTML page), answer history by vehicle id with empty 200s (the DBID fallback), or queue
// answers for the next history requests (401, 500, a one-line "Invalid vehicle", a stall, a rate
// limit with its Retry-After). Every request is kept.
class AdvanceGpsFake {
public:
    static constexpr char kPrefix[] = "/advancegps";
    static constexpr char kUser[] = "fleet-advance";
    static constexpr char kPassword[] = "adv pass+2";
    static constexpr char kDriverCard[] = "BG00000501000001";

    explicit AdvanceGpsFake(FakeHttpServer& server);
    ~AdvanceGpsFake();
    AdvanceGpsFake(const AdvanceGpsFake&) = delete;
    AdvanceGpsFake& operator=(const AdvanceGpsFake&) = delete;

    QUrl host() const;
    void setRefuseFirstSignInSet(bool on);
    // The vehicle's list row reports this place and time (seconds since the epoch, UTC).
    void setVehicleReport(const QString& vehicleId, double lat, double lng, qint64 utcSeconds);
    void setHistoryHeader(bool on);
    void setEmptyHistoryById(bool on);
    void queueHistory(QList<HttpAnswer> answers);
    // The next `times` history requests are refused with `status` (429 or 503) and this Retry-After
    // (seconds or an HTTP date).
    void queueRateLimit(int status, const QByteArray& retryAfter, int times = 1);
    // Each request's query, decoded ("action=...&username=...").
    QList<QUrlQuery> requests() const;
    QList<QUrlQuery> requestsOf(const QString& action) const;
    void clearLog();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
