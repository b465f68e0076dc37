/*
 * Turns the modules' navigation entries into the bottom bar's tabs, the highlighted index and the
 * More sheet's subtitle, without keeping state. The index is counted in a freshly built tab list,
 * so it fits the bar only while both use the same entries.
 */
#include "core/ui/NavigationModel.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"

namespace quorvane {

std::vector<NavigationDestination> bottomBarTabs(const NavigationEntries& entries)
{
    // The icon font carries one form per glyph; the selected form differs by colour and weight.
    std::vector<NavigationDestination> tabs = entries.destinations(NavigationPlace::bottomBar);
    tabs.push_back({"navTabMore", commonTexts::more, materialIcon::apps, materialIcon::apps, QString()});
    return tabs;
}

int tabIndexForLocation(const NavigationEntries& entries, const QString& path)
{
    const QString tab = entries.tabForLocation(path);
    const std::vector<NavigationDestination> tabs = bottomBarTabs(entries);
    // An empty tab name skips the loop, and a name without a match runs through it; both end at 0.
    for (std::size_t i = 0; i < tabs.size() && !tab.isEmpty(); ++i) {
        if (tab == QLatin1StringView(tabs[i].objectName))
            return int(i);
    }
    return 0;
}

QString moreSheetSubtitle(const NavigationEntries& entries, Language language)
{
    const std::vector<TextPair> names = entries.moreSummary();
    if (names.empty())
        return {};
    QString text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Two names use only the last join, "A and B"; with three, the second gets ", " and the
        // third " and ", giving "A, B and C".
        if (i > 0)
            text += i + 1 == names.size() ? navigationTexts::moreSubtitleLastJoin.pick(language) : QStringLiteral(", ");
        text += names[i].pick(language);
    }
    return text + navigationTexts::moreSubtitleEnd.pick(language);
}

QString versionLabelText(const QString& version, const QString& buildNumber)
{
    if (buildNumber.isEmpty())
        return QStringLiteral("v") + version;
    return QStringLiteral("v") + version + QLatin1Char('+') + buildNumber;
}

} // namespace quorvane
