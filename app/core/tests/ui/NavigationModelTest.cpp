/*
 * Checks three navigation rules as plain functions, with no widget shown: which bottom tab a
 * location selects, who sees the advances menu, and how the version label is put together. The tab
 * cases run on the entries that appNavigationEntries supplies, so editing those entries can change
 * the outcome here.
 */
#include "core/ui/NavigationModel.h"
#include "domain/workers/AdvancesGate.h"
#include "testing/AppComposition.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(TabIndexForLocation, WholePathSegmentsPickTheTab)
{
    // A prefix counts only up to a slash or the end of the path: "/finance/invoicing" picks
    // Finance, while "/financex" matches nothing and falls back to the dashboard tab, as
    // "/unknown" does.
    const struct {
        const char* path;
        const char* tab;
    } cases[] = {
        {"/dashboard", "navTabDashboard"},
        {"/", "navTabDashboard"},
        {"/onboarding", "navTabDashboard"},
        {"/finance", "navTabFinance"},
        {"/finance/invoicing", "navTabFinance"},
        {"/financex", "navTabDashboard"},
        {"/transport", "navTabTransport"},
        {"/traffic-bans/bg", "navTabTransport"},
        {"/gps/dashboard", "navTabGps"},
        {"/gpsx", "navTabDashboard"},
        {"/profile", "navTabMore"},
        {"/people/advances", "navTabMore"},
        {"/tacho/detail/1", "navTabMore"},
        {"/settings", "navTabMore"},
        {"/unknown", "navTabDashboard"},
    };
    const NavigationEntries& entries = quorvane::testing::appNavigationEntries();
    const std::vector<NavigationDestination> tabs = bottomBarTabs(entries);
    // A negative index turns into a huge std::size_t, and at() throws on it, so a bad index fails
    // the test instead of reading outside the list.
    for (const auto& c : cases)
        EXPECT_STREQ(tabs.at(std::size_t(tabIndexForLocation(entries, QString::fromLatin1(c.path)))).objectName, c.tab) << c.path;
}

TEST(AdvancesGate, OnlyNonDriversOfTheConfiguredCompany)
{
    const QString company = QStringLiteral("7f1c0d2e-0000-4000-8000-000000000001");
    EXPECT_TRUE(advancesMenuVisible(company, QStringLiteral("owner"), company));
    EXPECT_TRUE(advancesMenuVisible(company, QStringLiteral("admin"), company));
    EXPECT_TRUE(advancesMenuVisible(company, QStringLiteral("accountant"), company)); // any other text: member
    EXPECT_FALSE(advancesMenuVisible(company, QStringLiteral("driver"), company));
    EXPECT_FALSE(advancesMenuVisible(QStringLiteral("another"), QStringLiteral("owner"), company));
    EXPECT_FALSE(advancesMenuVisible(std::nullopt, QStringLiteral("owner"), company));
    EXPECT_FALSE(advancesMenuVisible(company, QStringLiteral("owner"), QString())); // unset setting
}

TEST(VersionLabel, BuildNumberOnlyWhenPresent)
{
    EXPECT_EQ(versionLabelText(QStringLiteral("1.2.3"), QStringLiteral("45")), QStringLiteral("v1.2.3+45"));
    // Without a build number the plus sign goes too.
    EXPECT_EQ(versionLabelText(QStringLiteral("1.2.3"), QString()), QStringLiteral("v1.2.3"));
}
