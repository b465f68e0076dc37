#pragma once

#include "testing/FakeHttpServer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <tuple>

namespace quorvane::testing {

// The RangeGPS JSON interface under /rangegps/atlas/<user>/... with ?password=. Seeded account
// kUser / kPassword with two devices (1001 "CA1234AB", 1002 "CB5678CD"); its positions carry
// telemetry, one driver with tachograph counters, and history answers one position every 30 s
// of the asked window. Tests queue answers for the next device lists too. A wrong password answers an object without "deviceList" and 401 on
// history. Tests queue answers for the next history requests (429 with retry-after, 500, 404, a
// stall) and turn on a mistyped field or a position without "dateTime". Every request is kept.
class RangeGpsFake {
public:
    static constexpr char kPrefix[] = "/rangegps";
    static constexpr char kUser[] = "fleet-range";
    static constexpr char kPassword[] = "range-pass&1";

    explicit RangeGpsFake(FakeHttpServer& server);
    ~RangeGpsFake();
    RangeGpsFake(const RangeGpsFake&) = delete;
    RangeGpsFake& operator=(const RangeGpsFake&) = delete;

    QUrl host() const;
    void queueHistory(QList<HttpAnswer> answers);
    // Answers for the next device-list requests (401, 429 with retry-after, a stall).
    void queueDevices(QList<HttpAnswer> answers);
    // Answers for the next live-position requests (a position list of a test's own, 429, a stall).
    void queuePositions(QList<HttpAnswer> answers);
    // The answer to every live-position request of `user` (whatever the password), before the
    // queue above: a slow login of a test's own, say. Each request's arrival is kept.
    void answerPositionsOf(const QString& user, HttpAnswer answer);
    // When each live-position request of `user` arrived (milliseconds since the epoch).
    QList<qint64> positionRequestsOf(const QString& user) const;
    // A position list: each (device, latitude, longitude, seconds since the epoch).
    static HttpAnswer positionsAnswer(const QList<std::tuple<QString, double, double, qint64>>& positions);
    // One device's position with its speed and ignition (those above drive at 62.5 km/h); its
    // driver's card reads driving while it moves, else working with the ignition on and resting off.
    struct Position {
        QString device;
        double lat = 0;
        double lng = 0;
        qint64 seconds = 0;
        double speed = 62.5;
        bool ignitionOn = true;
    };
    static HttpAnswer positionsAnswerOf(const QList<Position>& positions);
    // "coordinate.latitude" comes as a text.
    void setMistypedPosition(bool on);
    // The first position has no "dateTime".
    void setPositionWithoutDateTime(bool on);
    // Each request as sent: the path with its query.
    QList<QString> requestLog() const;
    // The history windows asked, as "<device>/<from>/<to>".
    QList<QString> historyWindows() const;
    void clearLog();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
