#include "core/ui/NavigationModel.h"
#include "domain/workers/AdvancesGate.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(TabIndexForLocation, WholePathSegmentsPickTheTab)
{
    const struct {
        const char* path;
        MainNavigationTab tab;
    } cases[] = {
        {"/dashboard", MainNavigationTab::dashboard},
        {"/", MainNavigationTab::dashboard},
        {"/onboarding", MainNavigationTab::dashboard},
        {"/finance", MainNavigationTab::finance},
        {"/finance/invoicing", MainNavigationTab::finance},
        {"/financex", MainNavigationTab::dashboard},
        {"/transport", MainNavigationTab::transport},
        {"/traffic-bans/bg", MainNavigationTab::transport},
        {"/gps/dashboard", MainNavigationTab::gps},
        {"/gpsx", MainNavigationTab::dashboard},
        {"/profile", MainNavigationTab::more},
        {"/people/advances", MainNavigationTab::more},
        {"/tacho/detail/1", MainNavigationTab::more},
        {"/settings", MainNavigationTab::more},
        {"/unknown", MainNavigationTab::dashboard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tabIndexForLocation(QString::fromLatin1(c.path)), c.tab) << c.path;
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
    EXPECT_EQ(versionLabelText(QStringLiteral("1.2.3"), QString()), QStringLiteral("v1.2.3"));
}
