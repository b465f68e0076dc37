/*
 * Turns a truck's links and the known accounts into an ordered list of lookups. Both public
 * functions sort the enabled accounts once and feed a collector that drops repeats, so the first
 * place where a lookup is added decides its rank.
 */
#include "domain/gps/GpsLookupCandidates.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace quorvane {

namespace {

// An account with neither time counts as 1970 and so sorts behind the dated ones.
Instant changedOrEpoch(const std::optional<Instant>& first, const std::optional<Instant>& second)
{
    return first ? *first : second ? *second : Instant::fromUtcMicros(0);
}

// The enabled accounts in the order a link's fallbacks are tried.
QList<GpsAccount> fallbackAccounts(const QList<GpsAccount>& accounts)
{
    QList<GpsAccount> fallbacks;
    for (const GpsAccount& account : accounts) {
        if (account.isEnabled)
            fallbacks.append(account);
    }
    std::stable_sort(fallbacks.begin(), fallbacks.end(), [](const GpsAccount& a, const GpsAccount& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        // The arguments are swapped to put the newest first: with a on day 5 and b on day 3, day 3
        // < day 5 holds and a leads.
        return changedOrEpoch(b.lastLogin, b.createdAt) < changedOrEpoch(a.lastLogin, a.createdAt);
    });
    return fallbacks;
}

// Candidates in the order added, each account and vehicle (and source, when `bySource`) once.
struct Candidates {
    explicit Candidates(bool bySource) : bySource(bySource) {}
    void add(const GpsTruckProviderLink& link, const QString& accountId, const QString& source)
    {
        // Take vehicle V linked under accounts A and B of one provider. Without the source, A with
        // V is listed once; with it, A can appear both as linked account and as B's fallback.
        const QString key = accountId + u'|' + link.vehicleId + (bySource ? u'|' + source : QString());
        if (used.contains(key))
            return;
        used.insert(key);
        list.append(GpsLookupCandidate{link, accountId, link.vehicleId, source});
    }
    // The other accounts of the link's provider, in the order given.
    void addFallbacks(const GpsTruckProviderLink& link, const QList<GpsAccount>& fallbacks)
    {
        if (!link.provider)
            return;
        for (const GpsAccount& account : fallbacks) {
            if (account.provider == *link.provider && account.id != link.accountId)
                add(link, account.id, kProviderAccountFallbackLookup);
        }
    }
    bool bySource;
    QSet<QString> used;
    QList<GpsLookupCandidate> list;
};

} // namespace

QList<GpsLookupCandidate> tripGpsLookupCandidates(const QList<GpsTruckProviderLink>& links, const QList<GpsAccount>& accounts)
{
    const QList<GpsAccount> fallbacks = fallbackAccounts(accounts);
    Candidates candidates(false);
    for (const GpsTruckProviderLink& link : links) {
        candidates.add(link, link.accountId, kLinkedAccountLookup);
        candidates.addFallbacks(link, fallbacks);
    }
    return candidates.list;
}

QList<GpsLookupCandidate> tripRouteLookupCandidates(const QList<GpsTruckProviderLink>& links, const QList<GpsAccount>& accounts)
{
    const QList<GpsAccount> fallbacks = fallbackAccounts(accounts);
    Candidates candidates(true);
    for (const GpsTruckProviderLink& link : links) {
        // A link skipped here still takes part in the next loop, where its empty id rules out no
        // account of its provider.
        if (!link.accountId.isEmpty())
            candidates.add(link, link.accountId, kLinkedAccountLookup);
    }
    for (const GpsTruckProviderLink& link : links)
        candidates.addFallbacks(link, fallbacks);
    return candidates.list;
}

} // namespace quorvane
