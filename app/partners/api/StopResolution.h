#pragma once

// The address subsystem's steps in the resolution of the editor's stop rows: the first state of
// imported rows, the position comparison that tells a moved row from a still one, and the tests
// that keep late lookups from overwriting newer input. They work on any row type with the stop
// row's fields (location, address, addressRevision, addressResolutionState,
// addressResolutionIssue), so the editor's rows use them without this library knowing the editor.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/util/GeoMath.h"
#include "core/util/TextHelpers.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace quorvane {

inline constexpr char kAddressNotResolvedIssue[] = "address-not-resolved";

// Same when both are missing, or both present with latitudes and longitudes each less than
// 0.0001 degrees apart. A difference of exactly 0.0001 counts as a move even where the binary
// difference of the two numbers comes out a hair below it (42.0001 - 42.0).
inline bool samePosition(const std::optional<LatLng>& a, const std::optional<LatLng>& b)
{
    if (!a || !b)
        return !a && !b;
    constexpr double kLimit = 0.0001 - 1e-9;
    return std::abs(a->latitude - b->latitude) < kLimit && std::abs(a->longitude - b->longitude) < kLimit;
}

// The first resolution state of a row from a document import: placed rows are resolved (their
// issue kept); rows with address text but no valid position need review ("address-not-resolved"
// unless they name an issue); rows with neither are left as they are.
template<typename Row>
Row markImportedRowResolution(Row row)
{
    if (isValidLatLng(row.location)) {
        row.addressResolutionState = ActivityAddressResolutionState::resolved;
        return row;
    }
    if (row.address.trimmed().isEmpty())
        return row;
    row.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
    if (!row.addressResolutionIssue)
        row.addressResolutionIssue = QString::fromLatin1(kAddressNotResolvedIssue);
    return row;
}

// Whether an answer for the row at `index`, asked with this address text, revision and
// validation generation, may still be written: the generation is the current one, the row
// exists, its revision is unchanged and its text differs at most in blanks and letter case.
template<typename Row>
bool isStopLookupStillCurrent(qint64 currentGeneration, const QList<Row>& rows, qint64 addressRevision,
                              qint64 generation, const QString& address, qint64 index)
{
    if (generation != currentGeneration || index < 0 || index >= rows.size())
        return false;
    const Row& row = rows[index];
    return row.addressRevision == addressRevision && collapseWhitespaceLower(row.address) == collapseWhitespaceLower(address);
}

// One address validation job of the import's batch, as the import made it.
struct PendingStopValidation {
    QUORVANE_RECORD(PendingStopValidation,
        (QString) address,
        (qint64) addressRevision,
        (qint64) generation,
        (qint64) index,
        (bool) resolvedByCandidate)
};

// The job belongs to the editor's current validation generation.
inline bool isCurrentGeneration(const PendingStopValidation& job, qint64 currentGeneration)
{
    return job.generation == currentGeneration;
}

// The row has a position that passes isValidLatLng.
template<typename Row>
bool hasValidPosition(const Row& row)
{
    return isValidLatLng(row.location);
}

} // namespace quorvane
