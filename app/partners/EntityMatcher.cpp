/*
 * Finds the driver, truck, trailer or customer that best fits a name, plate or set of company
 * identifiers. The list matchers normalise their input, score candidates through bestCandidate()
 * and give nothing when the best stays under a threshold. Customers have a second path,
 * findBestCustomerMatch(), which drops contradicting tax identifiers and ranks the rest by what
 * agrees; matchCustomer() tries it with the name alone before falling back to similarity. The
 * functions share no mutable state and work only on their arguments, so they can be called in any
 * order.
 */
#include "partners/api/EntityMatcher.h"

#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace quorvane {

namespace {

constexpr double driverThreshold = 0.5;
constexpr double trailerThreshold = 0.5;
// Equal to the score platePartsSimilarity() gives a near plate, which passes because the threshold
// is inclusive. Raising this or lowering that score would leave exact plates as the only truck
// matches.
constexpr double truckThreshold = 0.85;
constexpr double customerNameThreshold = 0.5;
// Stricter than customerNameThreshold: a score of 0.55 is returned by fuzzyMatchCustomer() but
// refused by matchCustomer().
constexpr double customerFuzzyAcceptance = 0.6;

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// The highest-scoring candidate when it reaches the threshold. Among equal scores the first of
// the list wins unless `before` orders them.
template <typename T, typename Score, typename Before>
std::optional<std::pair<T, double>> bestCandidate(const QList<T>& candidates, Score score,
    double threshold, Before before)
{
    std::optional<std::pair<T, double>> best;
    for (const T& candidate : candidates) {
        const double s = score(candidate);
        // Exact equality of scores is meaningful here, since nameSimilarity() and
        // platePartsSimilarity() often return fixed steps such as 0.9 or 0.85, and ties are
        // therefore common.
        if (!best || s > best->second || (s == best->second && before(candidate, best->first)))
            best = std::pair{candidate, s};
    }
    if (!best || best->second < threshold)
        return std::nullopt;
    return best;
}

constexpr auto keepListOrder = [](const auto&, const auto&) { return false; };

CompanyMatchResult customerMatch(const Customer& customer, double similarity)
{
    CompanyMatchResult result;
    result.customer = customer;
    result.similarity = similarity;
    result.source = CompanyMatchSource::customer;
    return result;
}

// A customer without either date counts as changed at the epoch and so loses a tie against one
// changed later.
Instant lastChange(const Customer& customer)
{
    if (customer.updatedAt)
        return *customer.updatedAt;
    if (customer.createdAt)
        return *customer.createdAt;
    return Instant::fromUtcMicros(0);
}

} // namespace

// True only when one text has Cyrillic and no Latin letters and the other the reverse. Text that
// mixes both, or has digits alone, is never counted as different.
bool inDifferentScripts(QStringView a, QStringView b)
{
    const auto scripts = [](QStringView text) {
        bool cyrillic = false;
        bool latin = false;
        for (QChar c : text) {
            const QChar::Script script = c.script();
            cyrillic = cyrillic || script == QChar::Script_Cyrillic;
            latin = latin || (script == QChar::Script_Latin && c.isLetter());
        }
        return std::pair{cyrillic && !latin, latin && !cyrillic};
    };
    const auto [aCyrillicOnly, aLatinOnly] = scripts(a);
    const auto [bCyrillicOnly, bLatinOnly] = scripts(b);
    return (aCyrillicOnly && bLatinOnly) || (aLatinOnly && bCyrillicOnly);
}

// Compares case-sensitively, so callers normalise both sides first. Equal texts score 0.9, not
// 1.0, because they fall under containment; callers that need to tell an exact match must test for
// it themselves.
double nameSimilarity(QStringView a, QStringView b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    double base = 0;
    if (a.contains(b) || b.contains(a)) {
        base = 0.9;
    } else {
        const QList<QStringView> tokensA = a.split(u' ');
        const QList<QStringView> tokensB = b.split(u' ');
        // A token counts when it contains or is contained in one of the other side, in any
        // position. "petar ivanov" against "ivanov petar georgiev" has 2 overlapping tokens of 3,
        // about 0.67, and so scores 0.8.
        const auto overlapping = std::count_if(tokensA.begin(), tokensA.end(), [&](QStringView ta) {
            return std::any_of(tokensB.begin(), tokensB.end(),
                [&](QStringView tb) { return tb.contains(ta) || ta.contains(tb); });
        });
        // Dividing by the longer list keeps one shared word from being enough: 1 of 4 tokens is
        // 0.25 and goes on to the edit distance.
        const auto divisor = std::max(tokensA.size(), tokensB.size());
        if (overlapping > 0 && double(overlapping) / double(divisor) >= 0.5) {
            base = 0.8;
        } else {
            // Share of characters left unchanged, relative to the longer text: "ivanof" and
            // "ivanov" differ in one of six, giving about 0.83. The check for empty input above
            // keeps the divisor from being zero.
            base = 1.0 - double(levenshteinDistance(a, b)) / double(std::max(a.size(), b.size()));
        }
    }
    // Halving keeps such pairs below the 0.5 thresholds. "иван 12" and "ivan 12" share one token
    // of two, which gives 0.8 and then 0.4.
    return inDifferentScripts(a, b) ? base / 2 : base;
}

// All or nothing: the digits must be identical, while letters, prefix and suffix may each differ
// by one edit. Identical plates get 0.85 as well, so matchTruck() looks for equality before
// calling this.
double platePartsSimilarity(const PlateParts& a, const PlateParts& b)
{
    const bool near = a.digits == b.digits
        && std::abs(a.normalized.size() - b.normalized.size()) <= 1
        && std::abs(a.letters.size() - b.letters.size()) <= 1
        && levenshteinDistance(a.letters, b.letters) <= 1
        && levenshteinDistance(a.prefix, b.prefix) <= 1
        && levenshteinDistance(a.suffix, b.suffix) <= 1;
    return near ? 0.85 : 0;
}

namespace EntityMatcher {

std::optional<DriverMatch> matchDriver(QStringView name, const QList<Worker>& drivers)
{
    if (name.isEmpty() || drivers.isEmpty())
        return std::nullopt;
    // Should normalising leave nothing, nameSimilarity() gives 0 for each driver and the threshold
    // turns that into no match.
    const QString query = normalizeMatchName(name);
    const auto best = bestCandidate(drivers,
        [&](const Worker& w) { return nameSimilarity(query, normalizeMatchName(w.name)); },
        driverThreshold, keepListOrder);
    if (!best)
        return std::nullopt;
    return DriverMatch{best->first, best->second};
}

std::optional<TruckMatch> matchTruck(QStringView plate, const QList<Truck>& trucks)
{
    if (plate.isEmpty() || trucks.isEmpty())
        return std::nullopt;
    const std::optional<PlateParts> query = parsePlateParts(plate);
    if (!query)
        return std::nullopt;
    const auto best = bestCandidate(trucks,
        [&](const Truck& truck) {
            // A stored plate that cannot be parsed scores 0 and is passed over, whereas an
            // unparsable query ends the whole search above.
            const std::optional<PlateParts> parts = parsePlateParts(truck.plateNumber);
            if (!parts)
                return 0.0;
            if (parts->normalized == query->normalized)
                return 1.0;
            return platePartsSimilarity(*query, *parts);
        },
        truckThreshold, keepListOrder);
    if (!best)
        return std::nullopt;
    return TruckMatch{best->first, best->second};
}

std::optional<TrailerMatch> matchTrailer(QStringView plate, const QList<VehicleRef>& trailers)
{
    if (plate.isEmpty() || trailers.isEmpty())
        return std::nullopt;
    const QString query = normalizePlateNumber(plate);
    const auto best = bestCandidate(trailers,
        [&](const VehicleRef& ref) {
            const QString normalized = normalizePlateNumber(ref.plateNumber);
            // Trailer plates are compared as plain text, not by parts, so a fragment contained in
            // a stored plate scores 0.9. The separate 1.0 lets the full plate win over such
            // partial hits.
            return normalized == query ? 1.0 : nameSimilarity(query, normalized);
        },
        trailerThreshold, keepListOrder);
    if (!best)
        return std::nullopt;
    return TrailerMatch{best->first, best->second};
}

std::optional<CustomerNameMatch> fuzzyMatchCustomer(QStringView name,
    const QList<Customer>& customers)
{
    if (name.isEmpty() || customers.isEmpty())
        return std::nullopt;
    const QString query = normalizeMatchName(name);
    // Settles equal scores by the more complete record, then by lower-case name; if those are
    // equal too, the earlier in the list stays.
    const auto before = [](const Customer& a, const Customer& b) {
        const int ca = customerCompletenessScore(a);
        const int cb = customerCompletenessScore(b);
        if (ca != cb)
            return ca > cb;
        return a.name.toLower() < b.name.toLower();
    };
    const auto best = bestCandidate(customers,
        [&](const Customer& c) { return nameSimilarity(query, normalizeMatchName(c.name)); },
        customerNameThreshold, before);
    if (!best)
        return std::nullopt;
    return CustomerNameMatch{best->first, best->second};
}

std::optional<CompanyMatchResult> matchCustomer(QStringView name, const QList<Customer>& customers)
{
    if (name.isEmpty() || customers.isEmpty())
        return std::nullopt;
    // With the name as the sole key, a customer qualifies here only through sameCompanyName(), and
    // is reported as a full 1.0 whatever its rank was.
    if (std::optional<Customer> exact = findBestCustomerMatch({name.toString(), {}, {}, {}}, customers))
        return customerMatch(*exact, 1.0);
    if (const auto fuzzy = fuzzyMatchCustomer(name, customers);
        fuzzy && fuzzy->score >= customerFuzzyAcceptance)
        return customerMatch(fuzzy->customer, fuzzy->score);
    return std::nullopt;
}

} // namespace EntityMatcher

bool isExactCustomerNameMatch(QStringView name, const CompanyMatchResult& result)
{
    // The score alone does not tell which name the result was found by, so the name is compared
    // again.
    return result.similarity >= 1.0 && sameCompanyName(result.customer.name, name);
}

// Ranges from -3, for nothing but a placeholder e-mail, to 14 with a real e-mail and all the other
// fields filled. A phone number, an EIK and an address give 3 + 2 + 1 = 6.
int customerCompletenessScore(const Customer& customer)
{
    int score = 0;
    if (isRealEmail(customer.email))
        score += 3;
    if (!isBlank(customer.phoneNumber))
        score += 3;
    for (const auto* field : {&customer.responsiblePerson, &customer.vatNumber, &customer.eik}) {
        if (!isBlank(*field))
            score += 2;
    }
    for (const auto* field : {&customer.address, &customer.iban}) {
        if (!isBlank(*field))
            score += 1;
    }
    if (isPlaceholderEmail(customer.email))
        score -= 3;
    return score;
}

// Values of another shape are no proof of a difference, since a VAT field and an EIK field may
// hold different kinds of identifier.
bool differentEikShapedIds(const std::optional<QString>& a, const std::optional<QString>& b)
{
    const std::optional<QString> na = normalizeTaxIdentifier(a);
    const std::optional<QString> nb = normalizeTaxIdentifier(b);
    return isEikShaped(na) && isEikShaped(nb) && *na != *nb;
}

bool customerConflictsWithTaxIds(const Customer& customer, const std::optional<QString>& eik,
    const std::optional<QString>& vatNumber)
{
    const std::optional<QString> v = normalizeTaxIdentifier(vatNumber);
    const std::optional<QString> e = normalizeTaxIdentifier(eik);
    const std::optional<QString> cv = normalizeTaxIdentifier(customer.vatNumber);
    const std::optional<QString> ce = normalizeTaxIdentifier(customer.eik);
    // Like is compared with like first; an identifier missing on either side is not a conflict.
    if (v && cv && *v != *cv)
        return true;
    if (e && ce && *e != *ce)
        return true;
    // Compares across the two fields only when one of them lacks its direct counterpart; with both
    // present, the checks above have already decided. A party with just EIK A conflicts with a
    // customer holding just the EIK-shaped VAT number B.
    if ((!v || !ce) && differentEikShapedIds(e, cv))
        return true;
    if ((!e || !cv) && differentEikShapedIds(v, ce))
        return true;
    return false;
}

// VAT number and EIK go into one list without their kind, VAT first, and appear twice if they
// normalise to the same value. Placeholder e-mails are left out, as they identify nobody.
CustomerMatchKeys customerMatchKeys(const CustomerMatchQuery& party)
{
    CustomerMatchKeys keys;
    if (const std::optional<QString> name = trimToNull(party.name))
        keys.names.append(*name);
    for (const std::optional<QString>* id : {&party.vatNumber, &party.eik}) {
        if (const std::optional<QString> normal = normalizeTaxIdentifier(*id))
            keys.taxIdentifiers.append(*normal);
    }
    if (const std::optional<QString> email = trimToNull(party.email); email && isRealEmail(*email))
        keys.emails.append(*email);
    return keys;
}

std::optional<Customer> findBestCustomerMatch(const CustomerMatchQuery& party,
    const QList<Customer>& customers)
{
    const std::optional<QString> name = trimToNull(party.name);
    const std::optional<QString> email = trimToNull(party.email);
    const std::optional<QString> vat = normalizeTaxIdentifier(party.vatNumber);
    const std::optional<QString> eik = normalizeTaxIdentifier(party.eik);
    if (!name && !email && !vat && !eik)
        return std::nullopt;
    const bool realEmail = email && isRealEmail(*email);

    struct Ranked {
        const Customer* customer;
        int rank;
    };
    QList<Ranked> ranked;
    for (const Customer& customer : customers) {
        // Dropped before any comparison, so an equal name or e-mail cannot bring back a customer
        // whose tax identifiers contradict the party's.
        if (customer.isDeleted || customerConflictsWithTaxIds(customer, eik, vat))
            continue;
        const std::optional<QString> cv = normalizeTaxIdentifier(customer.vatNumber);
        const std::optional<QString> ce = normalizeTaxIdentifier(customer.eik);
        const QString customerEmail = customer.email.trimmed();
        // The test of `vat` itself is needed because two empty optionals compare equal, which
        // would make every customer without a VAT number a match; the same holds for `eik`.
        const bool sameVat = vat && vat == cv;
        const bool sameEik = eik && eik == ce;
        const bool crossed = (isEikShaped(vat) && vat == ce) || (isEikShaped(eik) && eik == cv);
        const bool sameEmail = realEmail && !customerEmail.isEmpty()
            && customerEmail.compare(*email, Qt::CaseInsensitive) == 0;
        const bool sameName = name && sameCompanyName(*name, customer.name);
        if (!sameVat && !sameEik && !crossed && !sameEmail && !sameName)
            continue;

        // Agreement adds to completeness: the same VAT number and name on a record of completeness
        // 6 give 6 + 100 + 40 = 146.
        int rank = customerCompletenessScore(customer);
        if (sameVat)
            rank += 100;
        if (sameEik)
            rank += 90;
        // An identifier found in the other field earns as much as an equal EIK, but once, and not
        // on top of a direct match.
        if (!sameVat && !sameEik
            && ((isEikShaped(cv) && cv == eik) || (isEikShaped(ce) && ce == vat)))
            rank += 90;
        // The stored e-mail is compared trimmed, as for candidacy, so that a customer found
        // through its e-mail is also ranked for it.
        if (sameEmail)
            rank += 80;
        if (sameName)
            rank += 40;
        // Comes on top of the 3 points already taken in customerCompletenessScore(), 23 in all.
        if (isPlaceholderEmail(customer.email))
            rank -= 20;
        // Points into the caller's list, which must stay unchanged until the winner is copied out
        // at the end.
        ranked.append({&customer, rank});
    }
    if (ranked.isEmpty())
        return std::nullopt;
    // Equal ranks go to the latest change, then the lower-case name, then the id, so with distinct
    // ids the result does not depend on the order of the list.
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        const Instant ta = lastChange(*a.customer);
        const Instant tb = lastChange(*b.customer);
        if (ta.microsSinceEpoch() != tb.microsSinceEpoch())
            return ta.microsSinceEpoch() > tb.microsSinceEpoch();
        const QString na = a.customer->name.toLower();
        const QString nb = b.customer->name.toLower();
        if (na != nb)
            return na < nb;
        return a.customer->id < b.customer->id;
    };
    // The comparison puts the better first, so the minimum is the best; the list is known not to
    // be empty here.
    return *std::min_element(ranked.begin(), ranked.end(), better)->customer;
}

} // namespace quorvane
