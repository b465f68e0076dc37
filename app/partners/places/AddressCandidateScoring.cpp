/*
 * Ranks stored addresses against one address text and decides whether the best one may be selected
 * automatically. Both sides go through the same parser and are compared part by part: one
 * contradicting part sets the score to zero, otherwise matching parts add up by weight. The scored
 * list is then sorted, stripped of duplicates and measured against a minimum score and a minimum
 * lead. Parsing, matching and duplicate detection all work on normalizeForScoring text, so a
 * change there shifts them together.
 */
#include "partners/api/AddressCandidateScoring.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorvane {

namespace {

using RE = QRegularExpression;

constexpr double kAutoSelectScore = 0.65;
constexpr double kLead = 0.12;
// Weighted sums such as 0.25 + 0.2 + 0.1 + 0.1 can land just under 0.65 in binary, so both limits
// are compared with this slack.
constexpr double kTolerance = 0.000000001;

// Expects text already passed through normalizeForScoring. A name outside the map comes back
// unchanged, which is why sameMapped can also run cities and postal digits through it.
QString countryKey(const QString& normalized)
{
    static const QHash<QString, QString> map{{u"BULGARIA"_qs, u"BG"_qs},  {u"BG"_qs, u"BG"_qs},
                                             {u"NETHERLANDS"_qs, u"NL"_qs}, {u"NEDERLAND"_qs, u"NL"_qs},
                                             {u"HOLLAND"_qs, u"NL"_qs},   {u"NL"_qs, u"NL"_qs},
                                             {u"GERMANY"_qs, u"DE"_qs},   {u"DEUTSCHLAND"_qs, u"DE"_qs},
                                             {u"DE"_qs, u"DE"_qs}};
    return map.value(normalized, normalized);
}

const QSet<QString>& streetWords()
{
    static const QSet<QString> words{u"STREET"_qs, u"ST"_qs,      u"ROAD"_qs,      u"RD"_qs,     u"AVENUE"_qs,  u"AVE"_qs,
                                     u"LANE"_qs,   u"LN"_qs,      u"DRIVE"_qs,     u"DR"_qs,     u"BOULEVARD"_qs, u"BLVD"_qs,
                                     u"ROADWAY"_qs, u"HIGHWAY"_qs, u"HWY"_qs,      u"WAREHOUSE"_qs, u"DEPOT"_qs, u"YARD"_qs};
    return words;
}

QStringList scoringTokens(const QString& text)
{
    return normalizeForScoring(text).split(u' ', Qt::SkipEmptyParts);
}

// Drops street-type words and pure numbers so that only the distinguishing words are compared:
// MAIN STREET 5 becomes MAIN. A token such as 12A stays, because it is not all digits.
QStringList withoutStreetWords(const QStringList& tokens)
{
    static const RE digits(QStringLiteral("^\\d+$"));
    QStringList out;
    for (const QString& t : tokens) {
        if (!digits.match(t).hasMatch() && !streetWords().contains(t))
            out << t;
    }
    return out;
}

// Share of common words relative to the larger set, so extra words on either side lower it: {MAIN,
// OAK} against {MAIN} gives 1/2. Repeated words count once, and an empty side gives 0 before any
// division.
double tokenOverlap(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const QSet<QString> sa(a.begin(), a.end());
    const QSet<QString> sb(b.begin(), b.end());
    const qsizetype shared = QSet<QString>(sa).intersect(sb).size();
    return double(shared) / double(std::max(sa.size(), sb.size()));
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && normalizeForScoring(*a) == normalizeForScoring(*b);
}

bool sameMapped(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && countryKey(normalizeForScoring(*a)) == countryKey(normalizeForScoring(*b));
}

// Not the negation of sameMapped: a part missing on either side is no difference, so incomplete
// addresses do not cause conflicts.
bool differMapped(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && !sameMapped(a, b);
}

struct Target {
    ScoringAddressParts parts;
    std::optional<QString> companyName;
    std::optional<QString> siteName;
    bool cityOrPostcodeOnly = false;
};

// Needs c.parts to be parsed already and appends to the lists in c. The conflict checks run from
// country down to street and stop at the first hit, so one call records at most one conflict.
void scoreCandidate(const Target& target, OcrAddressCandidate& c)
{
    const ScoringAddressParts& t = target.parts;
    const ScoringAddressParts& p = c.parts;
    const QStringList targetStreet = withoutStreetWords(t.streetTokens);
    const QStringList candidateStreet = withoutStreetWords(p.streetTokens);
    if (differMapped(t.country, p.country))
        c.conflicts << u"country"_qs;
    else if (differMapped(t.city, p.city))
        c.conflicts << u"city"_qs;
    else if (differMapped(t.postalDigits, p.postalDigits))
        c.conflicts << u"postCode"_qs;
    else if (t.houseNumber && p.houseNumber && !same(t.houseNumber, p.houseNumber))
        c.conflicts << u"house"_qs;
    else if (t.streetLine && p.streetLine && !targetStreet.isEmpty() && !candidateStreet.isEmpty()
             && tokenOverlap(targetStreet, candidateStreet) == 0)
        c.conflicts << u"street"_qs;

    if (!c.conflicts.isEmpty()) {
        c.score = 0;
        c.autoSelectable = false;
        // A street conflict still reports what did match, although the score remains 0; the other
        // conflicts report no reasons.
        if (c.conflicts.first() == u"street") {
            if (same(t.city, p.city))
                c.matchReasons << u"city overlap"_qs;
            if (same(t.postalDigits, p.postalDigits))
                c.matchReasons << u"postal overlap"_qs;
            if (same(t.houseNumber, p.houseNumber))
                c.matchReasons << u"house number match"_qs;
        }
        return;
    }
    const double city = same(t.city, p.city) ? 1 : 0;
    const double postal = same(t.postalDigits, p.postalDigits) ? 1 : 0;
    const double house = same(t.houseNumber, p.houseNumber) ? 1 : 0;
    const double street = tokenOverlap(targetStreet, candidateStreet);
    const double company = tokenOverlap(scoringTokens(target.companyName.value_or(QString())),
                                        scoringTokens(c.companyName.value_or(QString())));
    const double site = tokenOverlap(withoutStreetWords(scoringTokens(target.siteName.value_or(QString()))), candidateStreet);
    // The weights add up to 1.1, not 1. Matching city, postal digits, street and house number with
    // no company or site gives 0.25 + 0.2 + 0.35 + 0.1 = 0.9.
    c.score = 0.25 * city + 0.2 * postal + 0.35 * street + 0.1 * company + 0.1 * site + 0.1 * house;
    const std::pair<double, const char*> reasons[] = {{city, "city overlap"},       {postal, "postal overlap"},
                                                      {street, "street overlap"},   {company, "company overlap"},
                                                      {site, "site overlap"},       {house, "house number match"}};
    for (const auto& [value, reason] : reasons) {
        if (value > 0)
            c.matchReasons << QString::fromLatin1(reason);
    }
    // Demands more than a high score: the place must match by city or postal digits, and the exact
    // spot by street plus house number or by site name.
    const bool strong = (city > 0 || postal > 0) && ((street >= 0.8 && house > 0) || site > 0.6);
    c.autoSelectable = strong && !target.cityOrPostcodeOnly;
}

} // namespace

// Upper-casing comes first because the replacements look for capitals, and simplified comes last
// to collapse the spaces left by punctuation. "ul. Main-Road 5" becomes "UL MAIN ROAD 5".
QString normalizeForScoring(const QString& text)
{
    QString out = text.toUpper();
    out.replace(QStringLiteral("СОФИЯ"), QStringLiteral("SOFIA"));
    out.replace(QStringLiteral("SOFIYA"), QStringLiteral("SOFIA"));
    static const RE other(QStringLiteral("[^\\p{L}\\p{N}\\s]"), RE::UseUnicodePropertiesOption);
    out.replace(other, QStringLiteral(" "));
    return out.simplified();
}

// Fills country, postal code, city, street line and house number in that order, because later
// steps exclude what earlier ones found. "Main Street 5, 1000 Sofia, Bulgaria" gives BG, 1000,
// SOFIA, MAIN STREET 5 and 5. Parts that are not found stay unset.
ScoringAddressParts parseScoringAddressParts(const QString& text)
{
    ScoringAddressParts parts;
    const QString t = text.trimmed();
    QStringList segments;
    for (const QString& s : t.split(u',')) {
        if (!s.trimmed().isEmpty())
            segments << s.trimmed();
    }
    parts.normalizedText = normalizeForScoring(t);

    // Searches from the end, where a country is normally written. Any two-character key is
    // accepted, so Germany gives DE and an unlisted code such as FR passes through as it is.
    for (qsizetype i = segments.size() - 1; i >= 0 && !parts.country; --i) {
        const QString key = countryKey(normalizeForScoring(segments[i]));
        if (key.size() == 2)
            parts.country = key;
    }
    if (!parts.country) {
        static const RE codes(QStringLiteral("\\b(NL|BG|BE|DE|FR|IT|ES|PL|RO|HU|AT|CZ|SK|SI|HR|GR|PT)\\b"));
        const QRegularExpressionMatch m = codes.match(parts.normalizedText.toUpper());
        if (m.hasMatch())
            parts.country = countryKey(m.captured(1));
    }

    static const RE dutch(QStringLiteral("\\b(\\d{4}\\s?[A-Z]{2})\\b"), RE::CaseInsensitiveOption);
    static const RE four(QStringLiteral("\\b(\\d{4})\\b"));
    static const RE digits(QStringLiteral("\\b(\\d{4,5})\\b"));
    // The form with two letters goes first, otherwise 1012 AB would be cut to 1012.
    if (const auto m = dutch.match(t); m.hasMatch())
        parts.postalCode = m.captured(1).toUpper();
    else if (const auto m4 = four.match(t); m4.hasMatch())
        parts.postalCode = m4.captured(1);
    // A five-digit number fits neither pattern above, so it reaches postalDigits from the whole
    // text while postalCode stays unset.
    if (const auto m = digits.match(parts.postalCode ? *parts.postalCode : t); m.hasMatch())
        parts.postalDigits = m.captured(1);
    const QString postalNormal = parts.postalCode ? normalizeForScoring(*parts.postalCode) : QString();

    static const RE cityTail(QStringLiteral("(?:\\b\\d{4}\\s?[A-Z]{2}\\b\\s+)?([\\p{L}][\\p{L}\\s\\-]+)$"),
                             RE::UseUnicodePropertiesOption);
    static const RE number(QStringLiteral("\\b\\d+\\b"));
    static const RE lettersOnly(QStringLiteral("^[\\p{L}\\s\\-]+$"), RE::UseUnicodePropertiesOption);
    for (qsizetype i = segments.size() - 1; i >= 0 && !parts.city; --i) {
        QString s = normalizeForScoring(segments[i]);
        // A country segment is never the city, whether written as a code or a name.
        if (parts.country && countryKey(s) == *parts.country)
            continue;
        // Without this, AMSTERDAM 1012 AB would end in the short tail AB and lose its city.
        if (!postalNormal.isEmpty())
            s.replace(postalNormal, QStringLiteral(" "));
        if (const auto m = cityTail.match(s); m.hasMatch()) {
            const QString city = m.captured(1).trimmed();
            if (city.size() >= 3)
                parts.city = city;
            continue;
        }
        // Handles segments that end in a number, such as BERLIN 10115: blanking the digits leaves
        // BERLIN.
        s.replace(number, QStringLiteral(" "));
        s = s.simplified();
        if (lettersOnly.match(s).hasMatch() && s.size() >= 3)
            parts.city = s;
    }

    static const RE standaloneNumber(QStringLiteral("(?<!\\d)\\d+[A-Z]?(?!\\d)"));
    QString streetSource = segments.isEmpty() ? t : segments.first();
    for (const QString& s : segments) {
        const QString n = normalizeForScoring(s);
        if (standaloneNumber.match(n).hasMatch() && n != postalNormal) {
            streetSource = s;
            break;
        }
    }
    const QString line = normalizeForScoring(streetSource);
    // Leaves the street unset when the line is merely the city or holds the postal code, so "1000
    // Sofia" is not mistaken for a street.
    if (!line.isEmpty() && !(parts.city && line == *parts.city) && (postalNormal.isEmpty() || !line.contains(postalNormal)))
        parts.streetLine = line;

    static const RE house(QStringLiteral("(?<!\\d)(\\d+[A-Z]?)(?!\\d)"));
    const QString houseSource = parts.streetLine ? *parts.streetLine : normalizeForScoring(t);
    if (const auto m = house.match(houseSource); m.hasMatch() && m.captured(1) != postalNormal)
        parts.houseNumber = m.captured(1);
    // Falls back to the whole text, so the tokens may contain city words when streetLine is unset;
    // the street conflict check therefore tests streetLine too.
    parts.streetTokens = (parts.streetLine ? *parts.streetLine : normalizeForScoring(t)).split(u' ', Qt::SkipEmptyParts);
    return parts;
}

// Conflicting addresses stay in the result with score 0; only duplicates are dropped. A reason is
// set only when nothing was auto-selected.
AddressCandidateOutcome scoreAddressCandidates(const QList<Address>& addressBook, const QString& address,
                                               const std::optional<QString>& companyName,
                                               const std::optional<QString>& siteName,
                                               const QList<CustomerSavedAddress>& customerSaved)
{
    Target target;
    target.parts = parseScoringAddressParts(address);
    target.companyName = companyName;
    target.siteName = siteName;
    target.cityOrPostcodeOnly = target.parts.postalCode && !target.parts.streetLine && !target.parts.houseNumber;

    QList<OcrAddressCandidate> scored;
    const auto add = [&](const QString& id, OcrAddressCandidateSource source, const QString& text,
                         const std::optional<QString>& company, std::optional<double> lat, std::optional<double> lng,
                         const std::optional<QString>& placeId) {
        OcrAddressCandidate c;
        c.id = id;
        c.source = source;
        c.address = text;
        c.companyName = company;
        c.lat = lat;
        c.lng = lng;
        c.placeId = placeId;
        c.parts = parseScoringAddressParts(text);
        scoreCandidate(target, c);
        scored << c;
    };
    for (const Address& a : addressBook)
        add(a.id, OcrAddressCandidateSource::globalAddress, a.address, a.companyName, a.lat, a.lng, a.placeId);
    for (const CustomerSavedAddress& s : customerSaved)
        add(s.id, OcrAddressCandidateSource::customerSavedAddress, s.address, s.locationCompanyName, s.lat, s.lng,
            s.placeId);
    // Scores are compared exactly, since a tolerance here would break the strict ordering
    // std::stable_sort requires. Full ties keep insertion order, address book before
    // customer-saved.
    std::stable_sort(scored.begin(), scored.end(), [](const OcrAddressCandidate& a, const OcrAddressCandidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address.toLower() < b.address.toLower();
    });
    AddressCandidateOutcome outcome;
    QSet<QString> seenPlaces;
    QSet<QString> seenTexts;
    // Runs after the sort so that the best-scored copy survives, and before the lead is measured:
    // the same place listed twice with equal scores would leave a lead of 0 and block the
    // selection.
    for (const OcrAddressCandidate& c : scored) {
        const QString place = c.placeId.value_or(QString()).trimmed().toLower();
        if ((!place.isEmpty() && seenPlaces.contains(place))
            || (!c.parts.normalizedText.isEmpty() && seenTexts.contains(c.parts.normalizedText)))
            continue;
        if (!place.isEmpty())
            seenPlaces.insert(place);
        if (!c.parts.normalizedText.isEmpty())
            seenTexts.insert(c.parts.normalizedText);
        outcome.candidates << c;
    }
    const OcrAddressCandidate* top = outcome.topCandidate();
    const double second = outcome.candidates.size() > 1 ? outcome.candidates[1].score : 0;
    // Scores of 0.9 and 0.8 are only 0.1 apart, less than 0.12, so the reason becomes
    // ambiguous-close-candidates.
    outcome.autoSelected = top && top->autoSelectable && top->score + kTolerance >= kAutoSelectScore
        && top->score - second >= kLead - kTolerance;
    if (!outcome.autoSelected) {
        if (target.cityOrPostcodeOnly)
            outcome.reason = u"city/postcode-only"_qs;
        else if (!top)
            outcome.reason = u"no-candidates"_qs;
        else if (top->score + kTolerance >= kAutoSelectScore)
            outcome.reason = top->score - second >= kLead - kTolerance ? u"not-auto-selectable"_qs
                                                                       : u"ambiguous-close-candidates"_qs;
        else
            outcome.reason = u"below-threshold"_qs;
    }
    return outcome;
}

} // namespace quorvane
