#pragma once

// What the searchable picker lists of each item (a truck, a trailer or a driver) and which items
// a search leaves.

#include <QList>
#include <QString>

namespace quorvane {

struct PickerEntry {
    QString label;
    // The second line; none when empty.
    QString sublabel;
};

// The positions, in list order, of the entries whose label or sublabel contains `search` in any
// letter case; every position when the search is empty.
QList<int> searchablePickerMatches(const QList<PickerEntry>& entries, const QString& search);

} // namespace quorvane
