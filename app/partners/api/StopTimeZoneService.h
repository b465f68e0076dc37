#pragma once

// The time zones of stop positions, from the backend function "resolve-stop-timezones": the
// editor asks for the rows that got a new position and reads their appointments in the answered
// zones.

#include "core/models/Record.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// One stop sent to the lookup: the row's index in the editor and its position.
struct StopTimeZoneRequest {
    QUORVANE_RECORD(StopTimeZoneRequest,
        (qint64) activityIndex,
        (double) lat,
        (double) lng)
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
};

// One entry of the answer. "activityIndex" may be any JSON number (2.0 is row 2, 2.7 too);
// "timeZone" is kept as the text it is, unchecked; a "resolutionSource" is read and dropped.
struct StopTimeZoneResult {
    QUORVANE_RECORD(StopTimeZoneResult,
        (qint64) activityIndex,
        (QString) timeZone)
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    // An entry that is not an object, an index that is not a number or a missing or null zone
    // fails the answer with a RecordJsonException.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    template <typename Self = StopTimeZoneResult>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(timeZone, records::JsonTextForm)};
    }
};

class StopTimeZoneService {
public:
    static constexpr const char* kFunctionName = "resolve-stop-timezones";

    explicit StopTimeZoneService(BackendClient& backend) : m_backend(backend) {}

    // The zones the backend knows for these stops (it leaves out the ones it does not), in its
    // order; no call for an empty list. A failing call throws the functions client's error.
    QCoro::Task<QList<StopTimeZoneResult>> resolve(QList<StopTimeZoneRequest> stops);

    // The answer's "stops" list read into results; a missing list (or an answer that is not an
    // object) is an empty answer.
    static QList<StopTimeZoneResult> readReply(const Json& reply);

private:
    BackendClient& m_backend;
};

std::unique_ptr<StopTimeZoneService> makeStopTimeZoneService(Ref& ref);
extern const Provider<StopTimeZoneService> stopTimeZoneServiceProvider;

} // namespace quorvane
