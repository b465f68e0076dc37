/*
 * Splits the header at commas and compares each trimmed, lowercased token as a whole, so "
 * Count=Exact" sets exactCount. A later token of the same kind replaces an earlier one, and an
 * empty header leaves the defaults.
 */
#include "rest/Preferences.h"

#include <QList>

namespace quorvane::backend::rest {

Preferences Preferences::parse(const QByteArray &header)
{
    Preferences preferences;
    QByteArrayView rest(header);
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(',');
        const QByteArray token = (comma < 0 ? rest : rest.first(comma)).trimmed().toByteArray().toLower();
        // Without a further comma the view becomes empty, which ends the loop.
        rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
        if (token == "return=representation")
            preferences.returning = Return::Representation;
        else if (token == "return=minimal")
            preferences.returning = Return::Minimal;
        else if (token == "resolution=merge-duplicates")
            preferences.resolution = Resolution::MergeDuplicates;
        else if (token == "resolution=ignore-duplicates")
            preferences.resolution = Resolution::IgnoreDuplicates;
        else if (token == "count=exact")
            preferences.exactCount = true;
    }
    return preferences;
}

} // namespace quorvane::backend::rest
