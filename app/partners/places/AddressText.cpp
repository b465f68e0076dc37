/*
 * Reads typed address text and reduces its pieces to keys that can be compared with a found
 * address. parseTypedAddressParts turns line breaks into commas, finds the postal code, uses it to
 * locate the city and then takes street and house number from a segment that has a number. The
 * normalize functions fold spelling variants, including Cyrillic ones, into Latin keys, and
 * resultConflictsWithTyped compares those keys with a formatted address and its components.
 * Coordinate text is recognized separately, by its own patterns.
 */
#include "partners/api/AddressText.h"

#include "partners/api/PlaceComponents.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace quorvane {

namespace {

using RE = QRegularExpression;
constexpr auto kCaseless = RE::CaseInsensitiveOption | RE::UseUnicodePropertiesOption;

std::optional<double> parseDecimalOrNull(QString text)
{
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

const RE& latitudeLabel()
{
    static const RE re(QStringLiteral("(?:lat(?:itude)?)\\s*[:=]?\\s*([+-]?\\d+(?:[.,]\\d+)?)"), kCaseless);
    return re;
}

const RE& longitudeLabel()
{
    static const RE re(QStringLiteral("(?:lng|lon|long|longitude)\\s*[:=]?\\s*([+-]?\\d+(?:[.,]\\d+)?)"), kCaseless);
    return re;
}

// Must match the whole text, with optional brackets. The comma separates the two numbers here, so
// decimals need a point: "42.6977, 23.3219" fits, "42,69 23,32" does not.
const RE& coordinatePair()
{
    static const RE re(QStringLiteral("^\\s*\\(?\\s*([+-]?\\d+(?:\\.\\d+)?)\\s*(?:,|\\s+)\\s*([+-]?\\d+(?:\\.\\d+)?)\\s*\\)?\\s*$"),
                       kCaseless);
    return re;
}

std::optional<TypedPoint> checkedPoint(const QString& lat, const QString& lng)
{
    const std::optional<double> a = parseDecimalOrNull(lat);
    const std::optional<double> b = parseDecimalOrNull(lng);
    if (!a || !b || *a < -90 || *a > 90 || *b < -180 || *b > 180)
        return std::nullopt;
    return TypedPoint{*a, *b};
}

// The two arrays are paired by position and must stay equally long and in the same order. Only
// capitals are listed, so callers upper-case first. The soft sign maps to an empty string and so
// disappears.
const QHash<QChar, QString>& cyrillicToLatin()
{
    static const QHash<QChar, QString> table = [] {
        const char16_t* letters = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ";
        const char* latin[] = {"A", "B", "V", "G", "D", "E", "ZH", "Z", "I", "Y", "K", "L", "M", "N", "O", "P",
                               "R", "S", "T", "U", "F", "H", "TS", "CH", "SH", "SHT", "A", "", "YU", "YA"};
        QHash<QChar, QString> t;
        for (int i = 0; letters[i]; ++i)
            t.insert(QChar(letters[i]), QString::fromLatin1(latin[i]));
        return t;
    }();
    return table;
}

// Holds normalizeCityKey results, so lookups have to use the same key. БЪЛГАРИЯ and BULGARIA end
// up as one entry.
const QSet<QString>& countryWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> keys;
        for (const char* w : {"BG", "BGR", "DE", "DEU", "RO", "ROU", "IT", "ITA", "ES", "ESP", "FR", "FRA", "PL", "POL",
                              "AT", "AUT", "HU", "HUN", "NL", "NLD", "BE", "BEL", "BULGARIA", "БЪЛГАРИЯ", "GERMANY",
                              "DEUTSCHLAND", "ROMANIA", "ROMÂNIA", "ITALY", "ITALIA", "FRANCE", "SPAIN", "ESPAÑA",
                              "POLAND", "AUSTRIA", "HUNGARY", "NETHERLANDS", "BELGIUM"}) {
            if (auto key = normalizeCityKey(QString::fromUtf8(w)))
                keys.insert(*key);
        }
        return keys;
    }();
    return words;
}

const RE& houseNumberPattern()
{
    static const RE re(QStringLiteral("(?<!\\d)(\\d+[A-Za-z]?)(?!\\d)"));
    return re;
}

// Line breaks become commas before simplified runs; the other way round they would turn into plain
// spaces and two lines would merge into one segment.
QString prepare(const QString& typed)
{
    QString text = typed;
    text.replace(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")), QStringLiteral(","));
    return text.simplified();
}

QStringList segmentsOf(const QString& prepared)
{
    QStringList out;
    for (const QString& part : prepared.split(u',')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Returns the tidied segment, not its key, or nothing if it holds a street keyword or a digit or
// is a country.
std::optional<QString> cityCandidateOf(const QString& segment)
{
    QString s = segment.trimmed();
    if (s.isEmpty() || streetKeywordPattern().match(s).hasMatch())
        return std::nullopt;
    for (const QChar c : s) {
        if (c.isDigit())
            return std::nullopt;
    }
    // Text cut off behind a postal code may begin with a dash, as in "1000 - Sofia".
    static const RE leading(QStringLiteral("^(?:-|–|—|,)+\\s*"));
    s.remove(leading);
    s = s.simplified();
    if (s.isEmpty())
        return std::nullopt;
    const std::optional<QString> key = normalizeCityKey(s);
    if (!key || key->isEmpty() || countryWords().contains(*key))
        return std::nullopt;
    return s;
}

std::optional<QString> findCityFromEnd(const QString& prepared)
{
    const QStringList segments = segmentsOf(prepared);
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (auto city = cityCandidateOf(segments[i]))
            return city;
    }
    return std::nullopt;
}

// Tries the text nearest to the code first: behind it, before it, the following segments, then the
// preceding ones from near to far. The positions in first refer to prepared, those in m to a
// single segment, so the two must not be mixed.
std::optional<QString> findCityNearPostalCode(const QString& prepared, const QRegularExpressionMatch& first)
{
    const QStringList segments = segmentsOf(prepared);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QRegularExpressionMatch m = postalCodePattern().match(segments[i]);
        if (!m.hasMatch())
            continue;
        if (auto c = cityCandidateOf(segments[i].mid(m.capturedEnd())))
            return c;
        if (auto c = cityCandidateOf(segments[i].left(m.capturedStart())))
            return c;
        for (qsizetype j = i + 1; j < segments.size(); ++j) {
            if (auto c = cityCandidateOf(segments[j]))
                return c;
        }
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (auto c = cityCandidateOf(segments[j]))
                return c;
        }
    }
    return cityCandidateOf(prepared.mid(first.capturedEnd()));
}

// Takes the first segment that has both a number and other text: "Main Street 5" gives 5 and "Main
// Street". The postal code is blanked beforehand so that its digits are not taken for a house
// number. If no segment qualifies, parts is left as it was.
void findStreetAndHouseNumber(const QString& prepared, const std::optional<QString>& postal, TypedAddressParts& parts)
{
    for (QString segment : segmentsOf(prepared)) {
        if (postal && !postal->isEmpty())
            segment.replace(*postal, QStringLiteral(" "), Qt::CaseInsensitive);
        const QRegularExpressionMatch m = houseNumberPattern().match(segment);
        if (!m.hasMatch())
            continue;
        const QString number = m.captured(1);
        if (postal && number == *postal)
            continue;
        QString street = segment;
        street.replace(street.indexOf(number), number.size(), QStringLiteral(" "));
        street = street.simplified();
        if (street.isEmpty())
            continue;
        parts.houseNumber = number;
        parts.streetName = street;
        return;
    }
}

QSet<QString> streetTokens(const QString& key)
{
    static const RE separators(QStringLiteral("[^A-Z0-9]+"));
    QSet<QString> out;
    for (const QString& t : key.split(separators, Qt::SkipEmptyParts))
        out.insert(t);
    return out;
}

} // namespace

// Labels win over the bare pair and may come in either order. A point outside the valid range
// gives no value instead of being clamped.
std::optional<TypedPoint> parseCoordinatesText(const std::optional<QString>& text)
{
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch lat = latitudeLabel().match(t);
    const QRegularExpressionMatch lng = longitudeLabel().match(t);
    if (lat.hasMatch() && lng.hasMatch())
        return checkedPoint(lat.captured(1), lng.captured(1));
    const QRegularExpressionMatch pair = coordinatePair().match(t);
    if (!pair.hasMatch())
        return std::nullopt;
    return checkedPoint(pair.captured(1), pair.captured(2));
}

// Judges the form only: "95, 200" returns true here, while parseCoordinatesText rejects it because
// 95 exceeds the latitude limit of 90.
bool looksLikeCoordinates(const QString& text)
{
    const QString t = text.trimmed();
    return coordinatePair().match(t).hasMatch() || (latitudeLabel().match(t).hasMatch() && longitudeLabel().match(t).hasMatch());
}

bool isValidCoordinatePair(std::optional<double> lat, std::optional<double> lng)
{
    return lat && lng && std::isfinite(*lat) && std::isfinite(*lng) && *lat >= -90 && *lat <= 90 && *lng >= -180
        && *lng <= 180;
}

// Capture 1 leaves out a country prefix, so BG-1000 yields 1000. The form with two letters is
// tried first, otherwise 1012 AB would stop at 1012; in "1000 Sofia" it fails because the word
// goes on after two letters.
const QRegularExpression& postalCodePattern()
{
    static const RE re(QStringLiteral("\\b(?:[A-Z]{2}-?)?(\\d{4}\\s?[A-Z]{2}|\\d{4,5})\\b"), kCaseless);
    return re;
}

// A keyword counts only between separators or text ends, so Hauptstrasse is no hit. Short forms
// such as ST. and RD. need their dot.
const QRegularExpression& streetKeywordPattern()
{
    static const RE re(QStringLiteral("(^|[\\s,.;])(?:УЛ\\.?|УЛИЦА|БУЛ\\.?|БУЛЕВАРД|ПЛ\\.?|ПЛОЩАД|STREET|ST\\.|ROAD|RD\\.|AVENUE|"
                                      "AVE\\.|BOULEVARD|BLVD\\.?|STRASSE|STRAßE|STR\\.|AM\\s|WEG|GASSE|PLATZ)(?=$|[\\s,.;])"),
                       kCaseless);
    return re;
}

// Repeats the street words and adds districts, zones, warehouses and yards, so a new street word
// has to go into both patterns.
const QRegularExpression& siteKeywordPattern()
{
    static const RE re(QStringLiteral("(^|[\\s,.;])(?:УЛ\\.?|УЛИЦА|БУЛ\\.?|БУЛЕВАРД|ПЛ\\.?|ПЛОЩАД|КВ\\.?|КВАРТАЛ|Ж\\.\\s?К\\.?|ЖК\\.?|"
                                      "ИНДУСТРИАЛНА\\s+ЗОНА|ПРОМИШЛЕНА\\s+ЗОНА|СТОПАНСКИ\\s+ДВОР|СКЛАД|БАЗА|STREET|ST\\.|ROAD|"
                                      "RD\\.|AVENUE|AVE\\.|BOULEVARD|BLVD\\.?|STRASSE|STRAßE|STR\\.|AM\\s|WEG|GASSE|PLATZ|"
                                      "WAREHOUSE|INDUSTRIAL|YARD|DEPOT|BASE|ZONE)(?=$|[\\s,.;])"),
                       kCaseless);
    return re;
}

// Builds a comparison key without spaces and common punctuation. СОФИЯ becomes SOFIYA and is then
// folded into SOFIA to equal the Latin spelling. The result is either unset or non-empty.
std::optional<QString> normalizeCityKey(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString upper = text->toUpper();
    QString key;
    for (const QChar c : upper) {
        const auto it = cyrillicToLatin().constFind(c);
        key += it != cyrillicToLatin().constEnd() ? *it : QString(c);
    }
    static const RE dropped(QStringLiteral("[\\s,./\\\\()\\-]"));
    key.remove(dropped);
    if (key.isEmpty())
        return std::nullopt;
    if (key == u"SOFIYA")
        return QStringLiteral("SOFIA");
    if (key == u"BALGARIYA")
        return QStringLiteral("BULGARIA");
    return key;
}

// Works on the joined key, so a leading street type is cut without a space: "бул. Витоша" becomes
// BULVITOSHA and then VITOSHA. A type at the end, as in MAINSTREET, stays.
std::optional<QString> normalizeStreetKey(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString key = normalizeCityKey(text).value_or(QString());
    static const RE prefix(QStringLiteral("^(BOULEVARD|BUL|STREET|ST|ROAD|RD|AVE|AVENUE)"));
    key.remove(prefix);
    key = key.trimmed();
    // normalizeCityKey folds this name only when it is the whole key; a key such as BULBALGARIYA
    // has to be handled here, after its prefix is gone.
    key.replace(QStringLiteral("BALGARIYA"), QStringLiteral("BULGARIA"));
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// "12 a" and "12A" give the same key; text of spaces alone gives none.
std::optional<QString> normalizeHouseNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString key = text->toUpper();
    key.remove(u' ');
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// Compares letters and digits first, ignoring case and separators, then digits alone, so BG-1000
// equals 1000. Codes without digits cannot match in the second step.
bool postalCodesMatch(const QString& a, const QString& b)
{
    static const RE notAlnum(QStringLiteral("[^A-Z0-9]"));
    static const RE notDigit(QStringLiteral("\\D"));
    if (QString(a.toUpper()).remove(notAlnum) == QString(b.toUpper()).remove(notAlnum))
        return true;
    const QString da = QString(a).remove(notDigit);
    return !da.isEmpty() && da == QString(b).remove(notDigit);
}

// Puts the code before the element that equals the city, or appends it if there is none: "Main
// Street 5, Sofia" with 1000 becomes "Main Street 5, 1000 Sofia". An address that already has the
// code is returned unchanged, so a second call adds nothing.
QString mergePostalCodeIntoAddress(const QString& address, const QString& city, const QString& postalCode)
{
    QString code = postalCode.trimmed();
    code.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    if (code.isEmpty())
        return address;
    QStringList pieces;
    for (const QChar c : code)
        pieces.append(QRegularExpression::escape(QString(c)));
    // Allows spaces or hyphens between the characters, so 1012AB is found in "1012 ab". The
    // lookarounds keep 1000 from being found within 11000.
    const RE token(QStringLiteral("(?<![\\p{L}\\p{N}])") + pieces.join(QStringLiteral("[\\s-]*"))
            + QStringLiteral("(?![\\p{L}\\p{N}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (token.match(address).hasMatch())
        return address;
    const QString trimmedCity = city.trimmed();
    const QString trimmedCode = postalCode.trimmed();
    if (!trimmedCity.isEmpty()) {
        QStringList elements = address.split(u',');
        for (QString& element : elements) {
            if (element.trimmed().compare(trimmedCity, Qt::CaseInsensitive) == 0) {
                const qsizetype lead = element.indexOf(element.trimmed());
                element = element.left(lead) + trimmedCode + u' ' + element.trimmed();
                return elements.join(u',');
            }
        }
    }
    if (address.trimmed().isEmpty())
        return trimmedCode;
    return address + QStringLiteral(", ") + trimmedCode;
}

// The smaller word set must be contained in the larger: "MAIN SQUARE" matches "MAIN". Equal
// strings match beforehand, even two empty ones; otherwise an empty set matches nothing.
bool streetsMatch(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QSet<QString> ta = streetTokens(a);
    const QSet<QString> tb = streetTokens(b);
    if (ta.isEmpty() || tb.isEmpty())
        return false;
    return QSet<QString>(ta).intersect(tb).size() >= std::min(ta.size(), tb.size());
}

// The postal code comes first because both the city search and the street search depend on it.
// Parts not found stay unset.
TypedAddressParts parseTypedAddressParts(const QString& typed)
{
    TypedAddressParts parts;
    const QString prepared = prepare(typed);
    const QRegularExpressionMatch postal = postalCodePattern().match(prepared);
    if (postal.hasMatch())
        parts.postalCode = postal.captured(1).trimmed();
    if (postal.hasMatch())
        parts.city = findCityNearPostalCode(prepared, postal);
    if (!parts.city)
        parts.city = findCityFromEnd(prepared);
    findStreetAndHouseNumber(prepared, parts.postalCode, parts);
    return parts;
}

// True when nothing is left besides postal codes, country words and the city, as in "1000 Sofia,
// Bulgaria"; empty text also counts. The parts must come from the same typed text, since their
// city is the one allowed.
bool isCityLevelOnlyInput(const QString& typed, const TypedAddressParts& parts)
{
    QString text = typed;
    text.replace(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")), QStringLiteral(" "));
    text.replace(postalCodePattern(), QStringLiteral(" "));
    static const RE punctuation(QStringLiteral("[,.;()\\-/]+"));
    text.replace(punctuation, QStringLiteral(" "));
    text = text.simplified();
    if (text.isEmpty())
        return true;
    const std::optional<QString> cityKey = normalizeCityKey(parts.city);
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const std::optional<QString> key = normalizeCityKey(word);
        if (!key || countryWords().contains(*key) || (cityKey && *key == *cityKey))
            continue;
        return false;
    }
    return true;
}

// Returns true if the result contradicts what was typed. Parts that were not typed are not tested,
// so empty parts give false. The first contradiction ends the checks.
bool resultConflictsWithTyped(const QString& formattedAddress, const TypedAddressParts& parts,
                              const QList<GoogleAddressComponent>& components)
{
    bool checked = false;
    bool confirmed = false;
    if (parts.postalCode) {
        checked = true;
        if (const std::optional<QString> resultPostal = postalCodeOfComponents(components)) {
            if (!postalCodesMatch(*parts.postalCode, *resultPostal))
                return true;
            confirmed = true;
        }
    }
    if (const std::optional<QString> typedCity = normalizeCityKey(parts.city)) {
        const std::optional<QString> resultCity = normalizeCityKey(cityOfComponents(components));
        // Without a city component, the typed city only has to appear somewhere in the formatted
        // address.
        if (!resultCity) {
            const QString formattedKey = normalizeCityKey(formattedAddress).value_or(QString());
            if (!formattedKey.isEmpty() && !formattedKey.contains(*typedCity))
                return true;
        } else if (*resultCity != *typedCity && !resultCity->contains(*typedCity) && !typedCity->contains(*resultCity)) {
            return true;
        }
        checked = true;
        confirmed = true;
    }
    // Catches a typed postal code that the result lacks when no typed city backs the result up.
    if (checked && !confirmed)
        return true;
    // The formatted address goes through the same parser as the typed text; the components are
    // used only where it finds no street or number.
    const TypedAddressParts result = parseTypedAddressParts(formattedAddress);
    if (const std::optional<QString> typedStreet = normalizeStreetKey(parts.streetName)) {
        const std::optional<QString> resultStreet = normalizeStreetKey(result.streetName ? result.streetName
                                                                                         : routeOfComponents(components));
        if (!resultStreet || !streetsMatch(*typedStreet, *resultStreet))
            return true;
    }
    const std::optional<QString> typedNumber = normalizeHouseNumber(parts.houseNumber);
    if (!typedNumber)
        return false;
    const std::optional<QString> resultNumber = normalizeHouseNumber(result.houseNumber ? result.houseNumber
                                                                                        : streetNumberOfComponents(components));
    // A typed house number must be confirmed: a result without one conflicts just as a different
    // one does.
    return !(resultNumber && *resultNumber == *typedNumber);
}

} // namespace quorvane
