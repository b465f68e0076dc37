#pragma once

// The countries the company details offer, by English name (in both languages) with their
// ISO 3166-1 alpha-2 codes; Kosovo as XK.

#include <QList>
#include <QString>

namespace quorvane {

struct EuropeanCountry {
    QString code;
    QString name;
    // The name in Bulgarian, for the Bulgarian screens.
    QString bulgarianName;

    const QString& displayName(bool bulgarian) const { return bulgarian ? bulgarianName : name; }
};

const QList<EuropeanCountry>& europeanCountries();

} // namespace quorvane
