#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvane {

// The tabs of the bottom navigation bar.
enum class MainNavigationTab { dashboard, finance, transport, gps, more };

// The tab to highlight for a route path (without query): whole path segments count, so
// "/finance/invoicing" is finance and "/financex" is the dashboard.
MainNavigationTab tabIndexForLocation(const QString& path);

// Shown widths of the side navigation and the breakpoint between the compact and wide forms.
namespace navigationMetrics {
inline constexpr int compactBreakpoint = 600;
inline constexpr int sideExpandedWidth = 250;
inline constexpr int sideCollapsedWidth = 80;
inline constexpr int sideHeaderMinWidth = 160;
inline constexpr int sideAvatarSize = 32;
inline constexpr int bottomBarHeight = 64;
} // namespace navigationMetrics

// One destination of a navigation menu.
struct NavigationDestination {
    const char* objectName;
    TextPair label;
    char16_t icon;
    char16_t selectedIcon; // the filled form where the bar shows one
    QString path;          // empty: not a navigation (the More tab)
    bool advancesOnly = false;
    bool push = false;     // opened above the current screen instead of replacing it
};

const std::vector<NavigationDestination>& bottomBarTabs();
const std::vector<NavigationDestination>& sideNavigationItems();
const NavigationDestination& sideNavigationSettingsItem();
const std::vector<NavigationDestination>& moreMenuEntries();

// "v1.2.3+45", or "v1.2.3" without a build number.
QString versionLabelText(const QString& version, const QString& buildNumber);

namespace navigationTexts {
inline constexpr TextPair more{"More", "Още"};
inline constexpr TextPair moreSubtitle{"Profile, People, Tachograph and settings live here.",
                                       "Профил, Хора, Тахо и Настройки са тук."};
inline constexpr TextPair versionLoading{"…", "…"};
inline constexpr TextPair versionUnavailable{"Version unavailable", "Версията не е достъпна"};
inline constexpr TextPair user{"User", "Потребител"};
// The tooltip of an entry whose screen is not built yet.
inline constexpr TextPair notAvailable{"Not available yet", "Все още не е налично"};
} // namespace navigationTexts

} // namespace quorvane
