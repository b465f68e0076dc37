/*
 * Converts between location text and a decoded path with query values, and matches such paths
 * against route patterns. parse and toString are the two directions. Patterns and paths are
 * compared segment by segment, with a leading ":" marking a parameter.
 */
#include "core/shell/RouteLocation.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace quorvane {

RouteLocation RouteLocation::parse(QStringView location)
{
    RouteLocation out;
    const QUrl url(location.toString(), QUrl::TolerantMode);
    QString path = url.path(QUrl::FullyDecoded);
    // Text without a leading slash is taken from the root: "login" becomes "/login", and an empty
    // location becomes "/".
    if (path.isEmpty() || !path.startsWith(u'/'))
        path.prepend(u'/');
    // The size test keeps the root itself: "/login//" is cut to "/login", but "/" stays.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    out.path = path;
    const QUrlQuery query(url);
    // insert replaces an earlier value, which is why the last of several equal keys stays.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        out.query.insert(key, value);
    return out;
}

QString RouteLocation::toString() const
{
    QUrl url;
    url.setPath(path, QUrl::DecodedMode);
    if (!query.isEmpty()) {
        QStringList keys = query.keys();
        // QHash has no fixed order, so without sorting equal locations could give different texts.
        std::sort(keys.begin(), keys.end());
        QUrlQuery q;
        for (const QString& key : keys) {
            // QUrlQuery leaves "&", "=", "+" and "#" to the caller.
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(query.value(key))));
        }
        url.setQuery(q);
    }
    return url.toString(QUrl::FullyEncoded);
}

// An empty value differs from a missing key: "?inviteCode=" gives an empty string, no such key
// gives none.
std::optional<QString> RouteLocation::queryValue(const QString& key) const
{
    const auto it = query.constFind(key);
    if (it == query.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QHash<QString, QString>> matchRoutePattern(QStringView pattern, QStringView path)
{
    const auto patternSegments = pattern.split(u'/', Qt::SkipEmptyParts);
    const auto pathSegments = path.split(u'/', Qt::SkipEmptyParts);
    // Empty parts are skipped, so "/" has no segments and matches only a pattern without any. A
    // match without parameters returns an empty hash, not nullopt.
    if (patternSegments.size() != pathSegments.size())
        return std::nullopt;
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < patternSegments.size(); ++i) {
        const QStringView want = patternSegments[i];
        const QStringView have = pathSegments[i];
        // For "/tacho/detail/:importId" and "/tacho/detail/42" this stores importId = "42".
        if (want.startsWith(u':'))
            parameters.insert(want.mid(1).toString(), have.toString());
        else if (want != have)
            return std::nullopt;
    }
    return parameters;
}

QStringList routePatternParameters(QStringView pattern)
{
    QStringList names;
    for (const QStringView segment : pattern.split(u'/', Qt::SkipEmptyParts)) {
        if (segment.startsWith(u':'))
            names << segment.mid(1).toString();
    }
    return names;
}

} // namespace quorvane
