/*
 * Keeps the navigation destinations that modules add and answers the queries a menu is built from.
 * Entries stay stored in the order added; ranking happens on each query, over a separate list, so
 * the stored order never changes. Tab selection does not look at the entries: it works from its
 * own list of path prefixes.
 */
#include "core/shell/NavigationEntries.h"

#include <algorithm>

namespace quorvane {

void NavigationEntries::add(NavigationPlace place, int rank, NavigationDestination destination)
{
    m_entries.push_back(Ranked{place, rank, std::move(destination)});
}

void NavigationEntries::setSideFooter(NavigationDestination destination)
{
    m_footer = std::move(destination);
    m_hasFooter = true;
}

void NavigationEntries::selectTabFor(const QString& prefix, const char* tabObjectName)
{
    m_tabPrefixes.emplace_back(prefix, QString::fromLatin1(tabObjectName));
}

std::vector<NavigationDestination> NavigationEntries::destinations(NavigationPlace place) const
{
    std::vector<const Ranked*> ranked;
    for (const Ranked& entry : m_entries) {
        if (entry.place == place)
            ranked.push_back(&entry);
    }
    // Stable, so equal ranks keep the order added: entries ranked 20, 10, 10 come out as second,
    // third, first.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked* a, const Ranked* b) { return a->rank < b->rank; });
    std::vector<NavigationDestination> out;
    out.reserve(ranked.size());
    for (const Ranked* entry : ranked)
        out.push_back(entry->destination);
    return out;
}

void NavigationEntries::addMoreSummary(int rank, TextPair name)
{
    m_moreSummary.emplace_back(rank, name);
}

std::vector<TextPair> NavigationEntries::moreSummary() const
{
    std::vector<std::pair<int, TextPair>> ranked = m_moreSummary;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TextPair> out;
    for (const auto& [rank, name] : ranked)
        out.push_back(name);
    return out;
}

std::vector<const Provider<bool>*> NavigationEntries::visibilityRules() const
{
    std::vector<const Provider<bool>*> rules;
    for (const Ranked& entry : m_entries) {
        // Several destinations may share one rule; comparing the pointers lists it once, where it
        // first appears.
        const Provider<bool>* rule = entry.destination.shownWhile;
        if (rule && std::find(rules.begin(), rules.end(), rule) == rules.end())
            rules.push_back(rule);
    }
    return rules;
}

QString NavigationEntries::tabForLocation(const QString& path) const
{
    // The first match wins, so a longer prefix must be added before a shorter one that covers it.
    for (const auto& [prefix, tab] : m_tabPrefixes) {
        // "/team" takes "/team" and "/team/7" but not "/teams", where the next character is no
        // slash.
        if (path == prefix || (path.startsWith(prefix) && path.size() > prefix.size() && path.at(prefix.size()) == u'/'))
            return tab;
    }
    return {};
}

} // namespace quorvane
