#pragma once

// A compliance finding of the tachograph data and the exception evidence documented for one, as
// the review reads them; and the one-finding look-up that a notification's link opens.

#include "core/models/Record.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct TachoComplianceFinding {
    QUORVANE_RECORD(TachoComplianceFinding,
        (QString) id,
        (QString) subjectId,
        (QString) subjectName,
        (QString) ruleCode,
        (QString) severity,
        (QString) assessment,
        (Instant) periodStart,
        (Instant) periodEnd,
        (std::optional<qint64>) measuredMinutes,
        (std::optional<qint64>) limitMinutes,
        (QString) status)
};

struct TachoExceptionEvidence {
    QUORVANE_RECORD(TachoExceptionEvidence,
        (QString) id,
        (QString) subjectName,
        (QString) exceptionType,
        (std::optional<QString>) regulationReference,
        (Instant) validFrom,
        (Instant) validTo,
        (QString) note,
        (QString) status)
};

// The finding of the company with that id and its subject's name (empty when the subject has
// none); nothing when no such finding is visible to the signed-in user. `now` stands in for a
// period the row lacks. Fails with the backend's error.
QCoro::Task<std::optional<TachoComplianceFinding>> loadComplianceFindingById(BackendClient& client, QString companyId,
                                                                             QString findingId, Instant now);

} // namespace quorvane
