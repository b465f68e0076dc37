/*
 * Checks how preference keys are scoped to a company and a user, and the guards for UUID text and
 * roles. storageScopeKey builds the scope, and scopedPreferenceKey puts the setting's name in
 * front of it, with dots between the parts.
 */
#include "core/util/Guards.h"
#include "core/util/PreferenceKeys.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(PreferenceKeys, ScopeKeyFallsBackAndSanitisesEachPart)
{
    // Each part is trimmed, and a run of characters other than ASCII letters, digits, - and _
    // becomes one underscore, so a..b gives a_b and no dot from an id can look like a separator. A
    // missing or blank part takes its fallback name.
    const struct {
        std::optional<QString> company;
        std::optional<QString> user;
        const char* key;
    } cases[] = {
        {std::nullopt, std::nullopt, "company_no_company.user_guest"},
        {QStringLiteral(" 12 ab/cd "), QStringLiteral("   "), "company_12_ab_cd.user_guest"},
        {QStringLiteral("a..b"), QStringLiteral("u-1_x"), "company_a_b.user_u-1_x"},
        {QStringLiteral(""), QStringLiteral("7f3c"), "company_no_company.user_7f3c"},
        {QStringLiteral("c1"), std::nullopt, "company_c1.user_guest"},
        {QString::fromUtf8("фирма 1"), QStringLiteral("x.y@z"), "company__1.user_x_y_z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storageScopeKey(c.company, c.user), QString::fromUtf8(c.key)) << c.key;
    EXPECT_EQ(scopedPreferenceKey(u"table_filters", storageScopeKey(QStringLiteral("c1"), QStringLiteral("u1"))),
        QStringLiteral("table_filters.company_c1.user_u1"));
}

TEST(Guards, UuidRolesAndPlatform)
{
    // Hex digits may be in either case, but the hyphens are required and blanks around the text
    // are not trimmed.
    const struct {
        std::optional<QString> text;
        bool uuid;
    } cases[] = {
        {QStringLiteral("123e4567-e89b-12d3-a456-426614174000"), true},
        {QStringLiteral("123E4567-E89B-12D3-A456-426614174000"), true},
        {QStringLiteral("123e4567e89b12d3a456426614174000"), false},
        {QStringLiteral("123e4567-e89b-12d3-a456-42661417400"), false},
        {QStringLiteral(" 123e4567-e89b-12d3-a456-426614174000"), false},
        {QStringLiteral("g23e4567-e89b-12d3-a456-426614174000"), false},
        {QStringLiteral(""), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUuid(c.text), c.uuid) << c.text.value_or(QStringLiteral("<none>")).toStdString();

    EXPECT_TRUE(isOwnerOrAdmin(u"owner"));
    EXPECT_TRUE(isOwnerOrAdmin(u"admin"));
    EXPECT_FALSE(isOwnerOrAdmin(u"member"));
    EXPECT_FALSE(isOwnerOrAdmin(u"Admin"));
    // A type local to this test can only be accepted by a generic overload, one that reads the
    // role member.
    struct Member {
        QString role;
    };
    EXPECT_TRUE(isOwnerOrAdmin(Member{QStringLiteral("owner")}));
    EXPECT_FALSE(isOwnerOrAdmin(Member{QStringLiteral("driver")}));
}
