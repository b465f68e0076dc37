#pragma once

// How current each tachograph identity's data is: the timeline's newest day and its source, the
// newest archived download, the last provider sync's error, the latest odometer and, for vehicle
// units, the recent time driven without a card.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/TachographEnums.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Why a subject's status is what it is, in the order of the texts of tachoCoverageMessage.
enum class TachoCoverageNote { syncNeedsAttention, noTimeline, current, notCurrent, unlinked, behind };

struct TachoSubjectHealth {
    QString subjectId;
    QString subjectType;
    QString name;
    QString effectiveSource;
    std::optional<QDate> coverageDate;
    std::optional<Instant> rawArchiveDate;
    std::optional<QString> lastError;
    std::optional<qint64> latestOdometer;
    qint64 cardAbsentMinutes = 0;
    TachoDataHealthStatus status = TachoDataHealthStatus::noData;
    TachoCoverageNote coverageNote = TachoCoverageNote::noTimeline;
    // Whole days from the coverage date to today, for the note "behind".
    qint64 daysBehind = 0;
    // English: why the status is what it is (tachoCoverageMessage in English).
    QString coverageMessage;

    bool isVehicle() const { return subjectType == u"vehicle"; }
};

// Days of effective records read back, and of vehicle activities for the card-absent time.
inline constexpr int kTachoHealthRecordDays = 120;
inline constexpr int kTachoHealthActivityDays = 14;

// The rows read for the health of a company's active subjects.
struct TachoHealthReads {
    Json subjects = Json::array();          // id, subject_type, display_name, worker_id, truck_id, workers{name}
    Json bindings = Json::array();          // subject_id, provider, provider_account_id
    Json accountRuns = Json::array();       // provider_account_id, status, error_message (newest first)
    // One row per identity: subject_id, coverage_end, archived_at (of its downloads), last_day,
    // source_type, end_odometer (of its recent effective days), card_absent_minutes.
    Json subjectMarks = Json::array();
};

// The subject's coverage note in `language`.
QString tachoCoverageMessage(const TachoSubjectHealth& health, Language language);

// One health per subject, in the subjects' order, as of the UTC day `today`. Fails with a
// FormatError for a subject without id, or a binding or effective record without subject.
QList<TachoSubjectHealth> foldTachoDataHealth(const TachoHealthReads& reads, QDate today);

} // namespace quorvane
