#include "core/ui/NavigationModel.h"

#include "core/ui/MaterialIcons.h"

#include <array>
#include <utility>

namespace quorvane {

namespace {
bool underPrefix(const QString& path, QLatin1StringView prefix)
{
    return path == prefix || (path.startsWith(prefix) && path.size() > prefix.size() && path.at(prefix.size()) == u'/');
}
} // namespace

MainNavigationTab tabIndexForLocation(const QString& path)
{
    static const std::array<std::pair<QLatin1StringView, MainNavigationTab>, 9> prefixes{{
        {QLatin1StringView("/dashboard"), MainNavigationTab::dashboard},
        {QLatin1StringView("/finance"), MainNavigationTab::finance},
        {QLatin1StringView("/transport"), MainNavigationTab::transport},
        {QLatin1StringView("/traffic-bans"), MainNavigationTab::transport},
        {QLatin1StringView("/gps"), MainNavigationTab::gps},
        {QLatin1StringView("/profile"), MainNavigationTab::more},
        {QLatin1StringView("/people"), MainNavigationTab::more},
        {QLatin1StringView("/tacho"), MainNavigationTab::more},
        {QLatin1StringView("/settings"), MainNavigationTab::more},
    }};
    for (const auto& [prefix, tab] : prefixes) {
        if (underPrefix(path, prefix))
            return tab;
    }
    return MainNavigationTab::dashboard;
}

const std::vector<NavigationDestination>& bottomBarTabs()
{
    using namespace materialIcon;
    // The icon font carries one form per glyph; the selected form differs by colour and weight.
    static const std::vector<NavigationDestination> tabs{
        {"navTabDashboard", {"Dashboard", "Табло"}, dashboard, dashboard, QStringLiteral("/dashboard")},
        {"navTabFinance", {"Finance", "Финанси"}, receiptLong, receiptLong, QStringLiteral("/finance")},
        {"navTabTransport", {"Transport", "Транспорт"}, localShipping, localShipping, QStringLiteral("/transport")},
        {"navTabGps", {"GPS", "GPS"}, locationOn, locationOn, QStringLiteral("/gps/dashboard")},
        {"navTabMore", {"More", "Още"}, apps, apps, QString()},
    };
    return tabs;
}

const std::vector<NavigationDestination>& sideNavigationItems()
{
    using namespace materialIcon;
    static const std::vector<NavigationDestination> items{
        {"sideNavDashboard", {"Dashboard", "Табло"}, dashboard, dashboard, QStringLiteral("/dashboard")},
        {"sideNavFinance", {"Finance", "Финанси"}, money, money, QStringLiteral("/finance")},
        {"sideNavTransport", {"Transport", "Транспорт"}, localShipping, localShipping, QStringLiteral("/transport")},
        {"sideNavTrafficBans", {"Traffic bans", "Забрани за движение"}, warning, warning,
         QStringLiteral("/traffic-bans")},
        {"sideNavGps", {"GPS", "GPS"}, gpsFixed, gpsFixed, QStringLiteral("/gps/dashboard")},
        {"sideNavPeople", {"People", "Персонал"}, people, people, QStringLiteral("/people")},
        {"sideNavAdvances", {"Advances", "Аванси"}, payments, payments, QStringLiteral("/people/advances"), true},
        {"sideNavTacho", {"Tachograph Data", "Тахограф"}, timer, timer, QStringLiteral("/tacho")},
    };
    return items;
}

const NavigationDestination& sideNavigationSettingsItem()
{
    static const NavigationDestination item{"sideNavSettings", {"Settings", "Настройки"}, materialIcon::settings,
                                            materialIcon::settings, QStringLiteral("/settings")};
    return item;
}

const std::vector<NavigationDestination>& moreMenuEntries()
{
    using namespace materialIcon;
    static const std::vector<NavigationDestination> entries{
        {"moreMenuProfile", {"Profile", "Профил"}, personOutline, personOutline, QStringLiteral("/settings/personal"),
         false, true},
        {"moreMenuPeople", {"People", "Персонал"}, peopleOutline, peopleOutline, QStringLiteral("/people")},
        {"moreMenuAdvances", {"Advances", "Аванси"}, payments, payments, QStringLiteral("/people/advances"), true},
        {"moreMenuTacho", {"Tacho", "Тахо"}, timer, timer, QStringLiteral("/tacho")},
        {"moreMenuSettings", {"Settings", "Настройки"}, settings, settings, QStringLiteral("/settings")},
    };
    return entries;
}

QString versionLabelText(const QString& version, const QString& buildNumber)
{
    if (buildNumber.isEmpty())
        return QStringLiteral("v") + version;
    return QStringLiteral("v") + version + QLatin1Char('+') + buildNumber;
}

} // namespace quorvane
