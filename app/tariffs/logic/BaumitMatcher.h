#pragma once

// Pricing a Baumit load: the unloading address matched to one destination of the loading plant's
// tariff (whole words first, then approximately), the version in force on the loading day, and a
// fixed surcharge for every unloading stop beyond the first.

#include "tariffs/logic/BaumitTariffs.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct BaumitMatchEntry {
    BaumitDestination destination;
    // Folded and canonical spellings of the stripped name.
    QSet<QString> keys;
    // The keys with a blank on each side, for the whole-word test.
    QStringList paddedKeys;
    std::optional<QString> qualifier;
};

struct BaumitDestinationMatcher {
    static constexpr qint64 kExtraStopCents = 1790;
    QHash<BaumitPlant, QList<BaumitMatchEntry>> entries;
};

struct BaumitDestinationQuote {
    BaumitQuoteStatus status = BaumitQuoteStatus::unmatched;
    // Only for matched and missingRate.
    std::optional<BaumitDestinationPrice> price;
    // (unloading stops - 1) x 1790; none without an unloading stop.
    std::optional<qint64> extraStopsCents;
};

BaumitDestinationMatcher buildBaumitMatcher(const BaumitTariffCatalogue& catalogue);
BaumitDestinationQuote quoteBaumitDestination(const BaumitDestinationMatcher& matcher, const QString& unloadingAddress,
    const std::optional<QDate>& day, std::optional<BaumitPlant> plant, int unloadingStops);
// The best similarity (0 to 1) of a key of at least 5 letters to a run of words of a candidate.
double fuzzyNameScore(const BaumitMatchEntry& entry, const QStringList& candidates);
// Unrestricted Damerau-Levenshtein distance over UTF-16 code units.
int damerauLevenshtein(const QString& a, const QString& b);

} // namespace quorvane
