#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/NavigationEntries.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvane {

// Shown widths of the side navigation and the breakpoint between the compact and wide forms.
namespace navigationMetrics {
inline constexpr int compactBreakpoint = 600;
// Below this width of its frame the side navigation is its collapsed rail, whatever the user chose
// for wider windows: expanded it would leave the page too little room.
inline constexpr int railBreakpoint = 840;
inline constexpr int sideExpandedWidth = 250;
inline constexpr int sideCollapsedWidth = 80;
inline constexpr int sideHeaderMinWidth = 160;
inline constexpr int sideAvatarSize = 32;
inline constexpr int bottomBarHeight = 64;
} // namespace navigationMetrics

// The bottom bar's tabs: the modules' own, then the More tab.
std::vector<NavigationDestination> bottomBarTabs(const NavigationEntries& entries);
// The index in bottomBarTabs of the tab to highlight for a route path (without query): whole path
// segments count, so "/finance/invoicing" is finance's and "/financex" no tab's; a path that no
// tab claims highlights the first.
int tabIndexForLocation(const NavigationEntries& entries, const QString& path);

// The More sheet's subtitle from the modules' names: "A, B and C live here."; empty without any.
QString moreSheetSubtitle(const NavigationEntries& entries, Language language);

// "v1.2.3+45", or "v1.2.3" without a build number.
QString versionLabelText(const QString& version, const QString& buildNumber);

namespace navigationTexts {
// The More sheet's subtitle around the names the modules give.
inline constexpr TextPair moreSubtitleLastJoin{" and ", " и "};
inline constexpr TextPair moreSubtitleEnd{" live here.", " са тук."};
inline constexpr TextPair versionLoading{"…", "…"};
inline constexpr TextPair versionUnavailable{"Version unavailable", "Версията не е достъпна"};
// The tooltip of an entry whose screen is not built yet.
inline constexpr TextPair notAvailable{"Not available yet", "Все още не е налично"};
} // namespace navigationTexts

} // namespace quorvane
