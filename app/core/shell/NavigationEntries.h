#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quorvane {

template<typename T>
class Provider;
struct PageContext;

// A widget a module places at the foot of the side navigation, below its footer entry, made for
// each side navigation the shell builds with the context of the page it frames; none: nothing.
using SideNavigationWidget = std::function<QWidget*(const PageContext& context, QWidget* parent)>;

// One destination of a navigation menu.
struct NavigationDestination {
    const char* objectName;
    TextPair label;
    char16_t icon;
    char16_t selectedIcon; // the filled form where the bar shows one
    QString path;          // empty: not a navigation (the More tab)
    // The module's rule over the signed-in account: shown only while it answers true (none: always).
    const Provider<bool>* shownWhile = nullptr;
    bool push = false;     // opened above the current screen instead of replacing it
};

// Where a destination shows: a tab of the bottom bar, an item of the side navigation, or an
// entry of the bottom bar's More menu.
enum class NavigationPlace { bottomBar, side, more };

// The navigation's entries as the areas' modules add them. Each place lists its destinations by
// rank (lower first; equal ranks in the order they were added); the bottom bar's More tab and the
// widgets themselves are the shell's.
class NavigationEntries {
public:
    void add(NavigationPlace place, int rank, NavigationDestination destination);
    // The side navigation's entry below its list.
    void setSideFooter(NavigationDestination destination);
    // Where the side navigation's profile (the signed-in person's name and avatar) leads; empty:
    // nowhere.
    void setProfilePath(QString path) { m_profilePath = std::move(path); }
    const QString& profilePath() const { return m_profilePath; }
    // Where a signed-in person goes on to from the shell's own pages (the welcome, a finished
    // password reset); empty: the shell's start, "/".
    void setHomePath(QString path) { m_homePath = std::move(path); }
    QString homeLocation() const { return m_homePath.isEmpty() ? QStringLiteral("/") : m_homePath; }
    // A widget after the footer entry; several stand in the order added.
    void addSideWidget(SideNavigationWidget make) { m_sideWidgets.push_back(std::move(make)); }
    const std::vector<SideNavigationWidget>& sideWidgets() const { return m_sideWidgets; }
    // Locations at or under `prefix` (whole path segments count) select the bottom-bar tab named
    // `tabObjectName`; the More tab is "navTabMore".
    void selectTabFor(const QString& prefix, const char* tabObjectName);
    // A name the More sheet's subtitle lists among what lives there, by rank like the entries.
    void addMoreSummary(int rank, TextPair name);
    std::vector<TextPair> moreSummary() const;
    // The distinct rules the destinations are shown by, in the order first added.
    std::vector<const Provider<bool>*> visibilityRules() const;

    std::vector<NavigationDestination> destinations(NavigationPlace place) const;
    const NavigationDestination* sideFooter() const { return m_hasFooter ? &m_footer : nullptr; }
    // The object name of the tab that `path` (without query) selects; empty when no tab claims
    // it.
    QString tabForLocation(const QString& path) const;

private:
    struct Ranked {
        NavigationPlace place;
        int rank;
        NavigationDestination destination;
    };
    std::vector<Ranked> m_entries;
    NavigationDestination m_footer{};
    bool m_hasFooter = false;
    QString m_profilePath;
    QString m_homePath;
    std::vector<std::pair<QString, QString>> m_tabPrefixes;
    std::vector<std::pair<int, TextPair>> m_moreSummary;
    std::vector<SideNavigationWidget> m_sideWidgets;
};

} // namespace quorvane
