/*
 * Picks single parts out of Google address components and uses them to put a missing postal code
 * into a formatted address. The readers look for the first component that carries a given type;
 * withCompletedAddress feeds the city and postal code they find to ensurePostalCodeInAddress. No
 * state is kept between calls beyond a few constant tables.
 */
#include "partners/api/PlaceComponents.h"

#include <QRegularExpression>
#include <QSet>

namespace quorvane {

// The first match wins, even with an empty name. Callers can thus get an empty string as well as
// nullopt, and have to treat both as missing.
std::optional<QString> componentLongName(const QList<GoogleAddressComponent>& components, const QString& type)
{
    for (const GoogleAddressComponent& c : components) {
        if (c.types.contains(type))
            return c.longName;
    }
    return std::nullopt;
}

// Takes the short name, "BG" rather than "Bulgaria", unlike the readers that go through
// componentLongName.
std::optional<QString> countryCodeOfComponents(const QList<GoogleAddressComponent>& components)
{
    for (const GoogleAddressComponent& c : components) {
        if (c.types.contains(QStringLiteral("country")))
            return c.shortName;
    }
    return std::nullopt;
}

// The region stands in when no component is a locality.
std::optional<QString> cityOfComponents(const QList<GoogleAddressComponent>& components)
{
    if (auto city = componentLongName(components, QStringLiteral("locality")))
        return city;
    return componentLongName(components, QStringLiteral("administrative_area_level_1"));
}

std::optional<QString> postalCodeOfComponents(const QList<GoogleAddressComponent>& components)
{
    return componentLongName(components, QStringLiteral("postal_code"));
}

std::optional<QString> routeOfComponents(const QList<GoogleAddressComponent>& components)
{
    return componentLongName(components, QStringLiteral("route"));
}

std::optional<QString> streetNumberOfComponents(const QList<GoogleAddressComponent>& components)
{
    return componentLongName(components, QStringLiteral("street_number"));
}

// One street-level type settles the answer, wherever it stands: locality with route is false,
// locality with political is true. An empty list or unknown types alone give false.
bool isCityLevelOnlyResult(const QList<QString>& types)
{
    static const QSet<QString> cityLevel{QStringLiteral("locality"), QStringLiteral("postal_town"),
                                         QStringLiteral("administrative_area_level_1"),
                                         QStringLiteral("administrative_area_level_2"), QStringLiteral("postal_code"),
                                         QStringLiteral("sublocality")};
    static const QSet<QString> streetLevel{QStringLiteral("street_address"), QStringLiteral("route"),
                                           QStringLiteral("premise"), QStringLiteral("subpremise"),
                                           QStringLiteral("establishment"), QStringLiteral("point_of_interest")};
    bool city = false;
    for (const QString& t : types) {
        if (streetLevel.contains(t))
            return false;
        city = city || cityLevel.contains(t);
    }
    return city;
}

// Puts the code before the city: "Main St 5, Sofia, Bulgaria" with 1000 becomes "Main St 5, 1000
// Sofia, Bulgaria". The address comes back unchanged when there is no code or it already holds it.
QString ensurePostalCodeInAddress(const QString& formattedAddress, const std::optional<QString>& city,
                                  const std::optional<QString>& postalCode)
{
    const QString postal = postalCode.value_or(QString()).trimmed();
    if (postal.isEmpty())
        return formattedAddress;
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    QString bare = postal;
    bare.remove(separators);
    if (bare.isEmpty())
        return formattedAddress;
    QStringList pieces;
    for (const QChar c : bare)
        pieces << QRegularExpression::escape(QString(c));
    // Allows spaces or hyphens between any two characters, so "SW1A 1AA" is found in "sw1a1aa".
    // The borders keep 1000 from being found inside 21000 or 10005.
    const QRegularExpression present(QStringLiteral("(^|[^a-z0-9])") + pieces.join(QStringLiteral("[\\s-]*"))
                                         + QStringLiteral("(?=$|[^a-z0-9])"),
                                     QRegularExpression::CaseInsensitiveOption);
    if (present.match(formattedAddress).hasMatch())
        return formattedAddress;
    const QString cityText = city.value_or(QString()).trimmed();
    if (!cityText.isEmpty()) {
        // The city must fill a whole piece between commas. In "Sofia Street 5, Sofia" the first
        // word is passed over and the last piece matches.
        const QRegularExpression standalone(QStringLiteral("(^|,\\s*)") + QRegularExpression::escape(cityText)
                                                + QStringLiteral("(?=\\s*(?:,|$))"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = standalone.match(formattedAddress);
        if (m.hasMatch()) {
            QString out = formattedAddress;
            // captured(1) puts back the comma and spaces that the match took in.
            out.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + postal + u' ' + cityText);
            return out;
        }
    }
    // With no city piece to attach to, the code goes at the end, or stands alone if the address is
    // blank.
    const QString trimmed = formattedAddress.trimmed();
    return trimmed.isEmpty() ? postal : trimmed + QStringLiteral(", ") + postal;
}

GoogleGeocodingResult withCompletedAddress(GoogleGeocodingResult result)
{
    result.formattedAddress = ensurePostalCodeInAddress(result.formattedAddress, cityOfComponents(result.addressComponents),
                                                        postalCodeOfComponents(result.addressComponents));
    return result;
}

} // namespace quorvane
