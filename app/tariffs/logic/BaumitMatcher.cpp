/*
 * Finds the tariff destination an unloading address means and quotes its price for a day. The
 * matcher is built once from the catalogue, with the accepted spellings of each destination worked
 * out in advance, and is only read when quoting. A quote first looks for whole-word hits, falls
 * back to edit distance when there are none, and uses qualifiers to decide between several. A
 * doubtful match ends in a status without a price rather than a guess.
 */
#include "tariffs/logic/BaumitMatcher.h"

#include "core/enums/EnumSupport.h"
#include "core/util/EcmaRegex.h"
#include "tariffs/logic/PlaceNames.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// Both sides must be written in folded form, because they are compared with folded text as they
// stand. Unused places hold nullptr.
struct ExtraSpellings {
    const char* folded;
    std::array<const char*, 3> extra;
};

const std::array<ExtraSpellings, 8> kExtraSpellings{{
    {"st zagora", {"stara zagora", nullptr, nullptr}},
    {"veliko tarnovo", {"v tarnovo", "veliko turnovo", "v turnovo"}},
    {"gorna oryahovitsa", {"g oryahovitsa", "gorna oriahovitsa", nullptr}},
    {"sv konstantin i elena", {"sveti konstantin i elena", "st konstantin and elena", "saints constantine and helena"}},
    {"kazanlak", {"kazanluk", nullptr, nullptr}},
    {"shumen", {"shoumen", nullptr, nullptr}},
    {"nesebar", {"nessebar", "nesebur", nullptr}},
    {"opak", {"opaka", nullptr, nullptr}},
}};

BaumitMatchEntry entryOf(const BaumitDestination& destination)
{
    BaumitMatchEntry entry;
    entry.destination = destination;
    const QString stripped = stripPlaceName(destination.name);
    const QString folded = foldPlaceName(stripped);
    entry.keys.insert(folded);
    entry.keys.insert(canonicalPlaceName(stripped));
    for (const ExtraSpellings& row : kExtraSpellings) {
        if (folded != QLatin1String(row.folded))
            continue;
        for (const char* spelling : row.extra) {
            if (spelling)
                entry.keys.insert(QString::fromLatin1(spelling));
        }
    }
    // An empty key would make two unrelated destinations count as sharing a name in sharesKey.
    entry.keys.remove(QString());
    // The blanks make a plain substring search match whole words only: " varna " is not found in "
    // varnentsi ".
    for (const QString& key : entry.keys)
        entry.paddedKeys.append(QLatin1Char(' ') + key + QLatin1Char(' '));
    entry.qualifier = placeQualifier(destination.name);
    return entry;
}

// `candidates` padded with a blank on each side.
bool isExact(const BaumitMatchEntry& entry, const QStringList& candidates)
{
    for (const QString& key : entry.paddedKeys) {
        for (const QString& candidate : candidates) {
            if (candidate.contains(key))
                return true;
        }
    }
    return false;
}

bool sharesKey(const BaumitMatchEntry& a, const BaumitMatchEntry& b)
{
    return a.keys.intersects(b.keys);
}

} // namespace

BaumitDestinationMatcher buildBaumitMatcher(const BaumitTariffCatalogue& catalogue)
{
    BaumitDestinationMatcher matcher;
    for (const BaumitPlant plant : enumValues<BaumitPlant>()) {
        QList<BaumitMatchEntry>& list = matcher.entries[plant];
        for (const BaumitDestination& destination : catalogue.destinations) {
            if (destination.plant == plant)
                list.append(entryOf(destination));
        }
    }
    return matcher;
}

// Counts insertions, deletions, substitutions and swaps of neighbouring characters as one edit
// each: "varna" and "vrana" are 1 apart, not 2. Cell (i + 1, j + 1) holds the distance between the
// first i characters of `a` and the first j of `b`, hence the result at (n + 1, m + 1).
int damerauLevenshtein(const QString& a, const QString& b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    // No real distance exceeds the longer length, so a swap that starts from the border never
    // wins. That is what makes row or column 0 usable as "no earlier match".
    const int infinity = n + m;
    // Lowrance-Wagner: d has a border row and column holding `infinity`; the table is reused by
    // the calls of one thread, the matcher's inputs being short folded texts.
    static thread_local std::vector<int> d;
    d.assign(std::size_t(n + 2) * std::size_t(m + 2), 0);
    const auto at = [m](int i, int j) -> int& { return d[std::size_t(i) * std::size_t(m + 2) + std::size_t(j)]; };
    at(0, 0) = infinity;
    for (int i = 0; i <= n; ++i) {
        at(i + 1, 0) = infinity;
        at(i + 1, 1) = i;
    }
    for (int j = 0; j <= m; ++j) {
        at(0, j + 1) = infinity;
        at(1, j + 1) = j;
    }
    // The last row of each character of `a`: a table for ASCII, a map for the rest.
    std::array<int, 128> lastAscii{};
    QHash<QChar, int> lastOther;
    const auto lastRow = [&](QChar c) { return c.unicode() < 128 ? lastAscii[c.unicode()] : lastOther.value(c, 0); };
    for (int i = 1; i <= n; ++i) {
        int lastMatchColumn = 0;
        for (int j = 1; j <= m; ++j) {
            const int i1 = lastRow(b[j - 1]);
            // Read before the match below updates it, so that j1 is a column left of j.
            const int j1 = lastMatchColumn;
            int cost = 1;
            if (a[i - 1] == b[j - 1]) {
                cost = 0;
                lastMatchColumn = j;
            }
            at(i + 1, j + 1) = std::min({at(i, j) + cost, at(i + 1, j) + 1, at(i, j + 1) + 1,
                at(i1, j1) + (i - i1 - 1) + 1 + (j - j1 - 1)});
        }
        // Recorded after the row is finished, so that lastRow gives a row above i while the row is
        // being filled.
        if (a[i - 1].unicode() < 128)
            lastAscii[a[i - 1].unicode()] = i;
        else
            lastOther.insert(a[i - 1], i);
    }
    return at(n + 1, m + 1);
}

// The best similarity of any key to any run of as many words in a candidate, from 0 to 1.
// "kazanlak" against "kazanlik" is 1 - 1/8 = 0.875. With the caller's limit of 0.85 one typo
// passes from seven letters on (1 - 1/7 = 0.857), while six give 0.833.
double fuzzyNameScore(const BaumitMatchEntry& entry, const QStringList& candidates)
{
    double best = 0;
    for (const QString& key : entry.keys) {
        // Keys of fewer than five letters can be matched exactly only.
        if (QString(key).remove(QLatin1Char(' ')).size() < 5)
            continue;
        const qsizetype width = key.split(QLatin1Char(' ')).size();
        for (const QString& candidate : candidates) {
            const QStringList words = candidate.split(QLatin1Char(' '));
            for (qsizetype start = 0; start + width <= words.size(); ++start) {
                const QString run = words.mid(start, width).join(QLatin1Char(' '));
                const double longest = double(std::max(key.size(), run.size()));
                const double similarity = 1.0 - double(damerauLevenshtein(key, run)) / longest;
                best = std::max(best, similarity);
            }
        }
    }
    return best;
}

BaumitDestinationQuote quoteBaumitDestination(const BaumitDestinationMatcher& matcher, const QString& unloadingAddress,
    const std::optional<QDate>& day, std::optional<BaumitPlant> plant, int unloadingStops)
{
    BaumitDestinationQuote quote;
    if (unloadingStops < 1) {
        quote.status = BaumitQuoteStatus::missingStops;
        return quote;
    }
    // Set before the plant and the address are looked at, so quotes that fail there still carry
    // the surcharge. The first stop is free: three stops charge two.
    quote.extraStopsCents = qint64(unloadingStops - 1) * BaumitDestinationMatcher::kExtraStopCents;
    if (!plant) {
        quote.status = BaumitQuoteStatus::unknownOrigin;
        return quote;
    }
    const QStringList candidates = placeCandidatesOf(unloadingAddress);
    if (candidates.isEmpty()) {
        quote.status = BaumitQuoteStatus::unmatched;
        return quote;
    }
    // `exact`, `scored` and `chosen` point into this local list, so it must stay unchanged until
    // the price is taken.
    const QList<BaumitMatchEntry> entries = matcher.entries.value(*plant);
    QStringList padded;
    for (const QString& candidate : candidates)
        padded.append(QLatin1Char(' ') + candidate + QLatin1Char(' '));
    QList<const BaumitMatchEntry*> exact;
    for (const BaumitMatchEntry& entry : entries) {
        if (isExact(entry, padded))
            exact.append(&entry);
    }
    const BaumitMatchEntry* chosen = nullptr;
    if (exact.size() == 1) {
        chosen = exact.first();
    } else if (exact.isEmpty()) {
        std::vector<std::pair<double, const BaumitMatchEntry*>> scored;
        for (const BaumitMatchEntry& entry : entries)
            scored.emplace_back(fuzzyNameScore(entry, candidates), &entry);
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (scored.empty() || scored.front().first < 0.85) {
            quote.status = BaumitQuoteStatus::unmatched;
            return quote;
        }
        // The runner-up counts even when it is below the limit itself: 0.90 against 0.82 is
        // ambiguous. A single entry has no rival to beat.
        if (scored.size() >= 2 && scored[0].first - scored[1].first < 0.1) {
            quote.status = BaumitQuoteStatus::ambiguous;
            return quote;
        }
        chosen = scored.front().second;
    } else {
        // Several destinations were named, so their qualifiers are looked for in the address,
        // after two place names are brought to one spelling.
        QString normalised = foldPlaceName(unloadingAddress);
        normalised.replace(ecmaRegex(QStringLiteral("\\bst zagora\\b")), QStringLiteral("stara zagora"));
        normalised.replace(ecmaRegex(QStringLiteral("\\bsofia\\b")), QStringLiteral("sofiya"));
        QList<const BaumitMatchEntry*> qualified;
        for (const BaumitMatchEntry* entry : exact) {
            if (entry->qualifier && containsAsWords(normalised, *entry->qualifier))
                qualified.append(entry);
        }
        // One qualified entry wins only if it accounts for the other hits: each must share a key
        // with it or be named in its qualifier. If a village's qualifier is "plovdiv", an address
        // with the village and Plovdiv also hits the destination Plovdiv, which the qualifier
        // explains. A further hit on Varna would leave the quote ambiguous.
        bool covered = qualified.size() == 1;
        if (covered) {
            const BaumitMatchEntry* q = qualified.first();
            for (const BaumitMatchEntry* entry : exact) {
                bool named = false;
                for (const QString& key : entry->keys)
                    named = named || containsAsWords(*q->qualifier, key);
                covered = covered && (entry == q || sharesKey(*entry, *q) || named);
            }
        }
        if (!covered) {
            quote.status = BaumitQuoteStatus::ambiguous;
            return quote;
        }
        chosen = qualified.first();
    }
    // Applies to exact and fuzzy choices alike: a single region hint that differs from the
    // qualifier is enough to reject the match. Destinations without a qualifier skip this.
    if (chosen->qualifier) {
        for (const QString& region : regionHintsOfAddress(unloadingAddress)) {
            if (region != *chosen->qualifier) {
                quote.status = BaumitQuoteStatus::ambiguous;
                return quote;
            }
        }
    }
    // With missingRate the price is still set, but has no total.
    quote.price = chosen->destination.priceOn(day);
    quote.status = quote.price->totalCents ? BaumitQuoteStatus::matched : BaumitQuoteStatus::missingRate;
    return quote;
}

} // namespace quorvane
