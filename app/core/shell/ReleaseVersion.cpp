/*
 * Reads dotted versions into three numbers and compares them by value. The comparison does not
 * strip a build suffix, so callers pass text through releaseVersionCore first.
 */
#include "core/shell/ReleaseVersion.h"

#include <QCoreApplication>

namespace quorvane {

std::array<qint64, 3> parseReleaseVersion(QStringView text)
{
    std::array<qint64, 3> parts{0, 0, 0};
    const auto pieces = text.split(u'.');
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
        bool ok = false;
        const qint64 value = pieces[i].toLongLong(&ok, 10);
        // Only plain digits count: "+1" or " 1" are not decimal integers of a version.
        bool digits = !pieces[i].isEmpty();
        for (const QChar c : pieces[i])
            digits = digits && c >= u'0' && c <= u'9';
        // A number too large for qint64 also clears ok and counts as 0. "1.2" gives 1, 2, 0, the
        // last from the initial zeros.
        parts[std::size_t(i)] = ok && digits ? value : 0;
    }
    return parts;
}

bool compareReleaseVersions(QStringView a, QStringView b)
{
    const auto left = parseReleaseVersion(a);
    const auto right = parseReleaseVersion(b);
    // The first differing part decides, as a number and not as text: "1.10.0" is newer than
    // "1.9.0".
    for (std::size_t i = 0; i < 3; ++i) {
        if (left[i] != right[i])
            return left[i] > right[i];
    }
    return false;
}

QString releaseVersionCore(QStringView version)
{
    const qsizetype plus = version.indexOf(u'+');
    return (plus < 0 ? version : version.left(plus)).toString();
}

const QString& currentAppVersion()
{
    // Computed on the first call only, so an application version set later has no effect here.
    static const QString version = [] {
        QString text = QCoreApplication::applicationVersion();
        if (text.isEmpty())
            text = QStringLiteral(QUORVANE_APP_VERSION);
        const auto parts = parseReleaseVersion(releaseVersionCore(text));
        return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
    }();
    return version;
}

} // namespace quorvane
