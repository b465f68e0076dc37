#pragma once

// The one table of the countries routing knows: the countries a truck may be told to avoid, the
// countries of a route's coverage and the company's own country choices. ISO 3166-1 codes; Kosovo,
// which has no ISO code, as XKX and XK.

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct RoutingCountry {
    QString name;  // English
    QString iso3;
    QString iso2;
    QString bulgarianName;

    const QString& displayName(bool bulgarian) const { return bulgarian ? bulgarianName : name; }
};

// 47 rows, ordered by English name.
const QList<RoutingCountry>& routingCountries();

// The alpha-3 code of a country given by either code (trimmed, any case); an unknown code comes
// back trimmed and upper-cased.
QString toIso3CountryCode(const QString& code);
// Any two letters A-Z (after trimming and upper-casing) pass as they are; an alpha-3 code of the
// table gives its alpha-2 code; anything else none.
std::optional<QString> toIso2CountryCode(const QString& code);
// Trimmed and upper-cased; either code of a row of the table gives its alpha-2 code, anything
// else stays as it is ("usa" gives "USA").
QString normalizeCountryCode(const QString& code);

} // namespace quorvane
