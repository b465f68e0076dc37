#pragma once

// How a saved address fills a work-order stop: its preferred loading time made concrete for
// tomorrow, the choice between that and the stop's own time, and the place fields. The editor's
// stop row maps its fields to StopPlaceRow and back.

#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QDateTime>
#include <QTime>

#include <optional>
#include <utility>

namespace quorvane {

struct AddressLoadingPreference {
    std::optional<QDateTime> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
    std::optional<std::pair<double, double>> position;
};

struct StopTimeChoice {
    std::optional<QDateTime> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
    bool timeFromSavedAddress = false;
    friend bool operator==(const StopTimeChoice&, const StopTimeChoice&) = default;
};

// The fields of a stop row that a saved address reads and writes.
struct StopPlaceRow {
    QString companyName;
    QString address;
    QString placeId;
    std::optional<std::pair<double, double>> position;
    StopTimeChoice time;
};

// Tomorrow (local time `now` plus 24 hours) at the preferred hour and minute (at 00:00 for the
// kind none); the kind read trimmed and lower-cased (fixed for an unknown name, fixed when only a
// time is stored); the slot end only for a slot; the position when both coordinates exist.
AddressLoadingPreference loadingPreferenceOf(const Address& address, const QDateTime& now);

// The row's own time, or the saved address's preference when the row has no usable time (or only
// an imported midnight placeholder) or its time came from an earlier saved address.
StopTimeChoice chooseStopTime(const StopTimeChoice& row, const AddressLoadingPreference& preference,
                              bool treatMidnightAsUnset);

// The row filled from a saved address: the company name always, address, place id and position
// only where the row has none, and the chosen time.
StopPlaceRow applySavedAddressToActivityRow(const Address& address, StopPlaceRow row, bool treatMidnightAsUnset,
                                            const QDateTime& now);

} // namespace quorvane
