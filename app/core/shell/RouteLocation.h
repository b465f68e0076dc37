#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorvane {

// A location inside the application: a path and its query values (text by key, decoded).
struct RouteLocation {
    QString path = QStringLiteral("/");
    QHash<QString, QString> query;

    // "/login?inviteCode=X". The path is decoded and loses a trailing "/" (except the root); a
    // repeated query key keeps its last value.
    static RouteLocation parse(QStringView location);
    // The location as text, the query percent-encoded with its keys in sorted order.
    QString toString() const;

    std::optional<QString> queryValue(const QString& key) const;

    friend bool operator==(const RouteLocation&, const RouteLocation&) = default;
};

// The path parameters of `path` when it matches `pattern` ("/tacho/detail/:importId"); segments
// are compared exactly and a parameter takes one non-empty segment.
std::optional<QHash<QString, QString>> matchRoutePattern(QStringView pattern, QStringView path);

// The parameter names of a pattern, in order.
QStringList routePatternParameters(QStringView pattern);

} // namespace quorvane
