/*
 * Fills a work-order stop from a chosen address-book entry. The entry's stored texts are first
 * turned into a typed loading preference, which is then weighed against the time already in the
 * row. A time taken over this way is flagged in the row, so that a later choice of another address
 * may replace or clear it, while a time without the flag gives way only when incomplete or a
 * midnight placeholder.
 */
#include "partners/api/SavedAddressStopTime.h"

#include "partners/addresses/AddressBookRules.h"

namespace quorvane {

AddressLoadingPreference loadingPreferenceOf(const Address& address, const QDateTime& now)
{
    AddressLoadingPreference out;
    const QString kind = address.preferredLoadingTimeType.value_or(QString()).trimmed().toLower();
    if (!kind.isEmpty()) {
        // A stored kind that matches none of the four, such as "abc", stays fixed.
        out.timeType = ActivityTimeType::fixed;
        for (ActivityTimeType t : {ActivityTimeType::fixed, ActivityTimeType::slot, ActivityTimeType::none,
                                   ActivityTimeType::deadline}) {
            if (storedValue(t) == kind)
                out.timeType = t;
        }
    } else if (!address.preferredLoadingTime.value_or(QString()).trimmed().isEmpty()) {
        out.timeType = ActivityTimeType::fixed;
    }
    // The date is a fallback: chooseStopTime keeps the row's own date when it has one.
    const QDate tomorrow = now.addSecs(24 * 3600).date();
    // Without a parseable time the other kinds leave dateTime empty, which makes the preference
    // unusable.
    if (out.timeType == ActivityTimeType::none) {
        out.dateTime = QDateTime(tomorrow, QTime(0, 0));
    } else if (const std::optional<QTime> time = parseHourMinute(address.preferredLoadingTime)) {
        out.dateTime = QDateTime(tomorrow, *time);
    }
    if (out.timeType == ActivityTimeType::slot)
        out.slotEnd = parseHourMinute(address.preferredLoadingSlotEndTime);
    if (address.lat && address.lng)
        out.position = std::make_pair(*address.lat, *address.lng);
    return out;
}

StopTimeChoice chooseStopTime(const StopTimeChoice& row, const AddressLoadingPreference& preference,
                              bool treatMidnightAsUnset)
{
    const bool noUsableTime = !row.dateTime || !row.timeType || (row.timeType == ActivityTimeType::slot && !row.slotEnd);
    // Midnight with a slot or deadline type is not taken for a placeholder.
    const bool placeholder = treatMidnightAsUnset && row.dateTime && row.dateTime->time() == QTime(0, 0)
        && (!row.timeType || row.timeType == ActivityTimeType::fixed || row.timeType == ActivityTimeType::none);
    const bool usable = preference.timeType && preference.dateTime;
    const auto applied = [&] {
        StopTimeChoice out;
        const QTime at(preference.dateTime->time().hour(), preference.dateTime->time().minute());
        // A row on 5 May 14:00 with a preference of 08:30 becomes 5 May 08:30.
        out.dateTime = row.dateTime ? QDateTime(row.dateTime->date(), at) : preference.dateTime;
        out.timeType = preference.timeType;
        out.slotEnd = preference.slotEnd;
        out.timeFromSavedAddress = true;
        return out;
    };
    // A time inherited from the previous address must not outlive it: without a usable preference,
    // the date is cleared too.
    if (row.timeFromSavedAddress)
        return usable ? applied() : StopTimeChoice{};
    if (usable && (noUsableTime || placeholder))
        return applied();
    StopTimeChoice kept = row;
    kept.timeFromSavedAddress = false;
    return kept;
}

StopPlaceRow applySavedAddressToActivityRow(const Address& address, StopPlaceRow row, bool treatMidnightAsUnset,
                                            const QDateTime& now)
{
    const AddressLoadingPreference preference = loadingPreferenceOf(address, now);
    // The company name is always overwritten; address, place id and position just fill gaps.
    row.companyName = address.companyName;
    if (row.address.trimmed().isEmpty())
        row.address = address.address;
    if (row.placeId.trimmed().isEmpty())
        row.placeId = address.placeId.value_or(QString());
    if (!row.position)
        row.position = preference.position;
    row.time = chooseStopTime(row.time, preference, treatMidnightAsUnset);
    return row;
}

} // namespace quorvane
