/*
 * Filters the picker's entries by a case-insensitive search and returns positions, so the caller
 * can map a match back to its own item; spaces in the search count.
 */
#include "fleet/logic/SearchablePicker.h"

namespace quorvane {

QList<int> searchablePickerMatches(const QList<PickerEntry>& entries, const QString& search)
{
    const QString needle = search.toLower();
    QList<int> matches;
    for (int i = 0; i < entries.size(); ++i) {
        const PickerEntry& entry = entries[i];
        if (needle.isEmpty() || entry.label.toLower().contains(needle) || entry.sublabel.toLower().contains(needle))
            matches.append(i);
    }
    return matches;
}

} // namespace quorvane
