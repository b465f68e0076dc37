// The team section's member list without a window: who is "You", whom the signed-in user may
// manage, a change of the signed-in member reaching every row, the delegate's heights, more
// button and dividers, and the role badges' colours.

#include "core/tests/ui/DelegateBench.h"
#include "core/tests/ui/UiTestSupport.h"
#include "team/ui/RoleBadge.h"
#include "team/ui/TeamMemberDelegate.h"
#include "team/ui/TeamMemberListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

CompanyMember member(const char* id, const char* user, const char* role, std::optional<QString> name = {})
{
    CompanyMember m;
    m.id = QString::fromLatin1(id);
    m.userId = QString::fromLatin1(user);
    m.role = QString::fromLatin1(role);
    m.name = std::move(name);
    return m;
}

const QList<CompanyMember> team{member("m1", "u1", "owner", u"Olga"_qs), member("m2", "u2", "admin", u"Asen"_qs),
                                member("m3", "u3", "member")};

TEST(TeamMemberListModel, WhoIsYouAndWhomYouMayManage)
{
    TeamMemberListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        const char* signedIn;
        QList<bool> self;
        QList<bool> manageable;
    };
    const Case cases[] = {
        {"owner", {true, false, false}, {false, true, true}},
        {"admin", {false, true, false}, {false, false, true}},
        {"member", {false, false, true}, {false, false, false}},
    };
    for (const Case& c : cases) {
        const int own = QString::fromLatin1(c.signedIn) == u"owner" ? 0 : QString::fromLatin1(c.signedIn) == u"admin" ? 1 : 2;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setMembers(team, team[own]);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(model.index(row).data(TeamMemberListModel::isSelfRole).toBool(), c.self[row]) << c.signedIn << row;
            EXPECT_EQ(model.index(row).data(TeamMemberListModel::manageableRole).toBool(), c.manageable[row]) << c.signedIn << row;
        }
        EXPECT_EQ(changed.size(), 3) << "another signed-in member changes every row";
    }
    EXPECT_EQ(model.index(2).data().toString(), QString()) << "no name is no name; the delegate says Unknown";
    EXPECT_EQ(model.index(1).data(TeamMemberListModel::roleRole).toString(), u"admin"_qs);
    EXPECT_EQ(model.rowOfMember(u"m3"_qs), 2);
}

TEST(TeamMemberDelegate, TheMoreButtonOnlyForAManageableMemberAndDividersBetweenRows)
{
    TeamMemberListModel model;
    testing::DelegateBench bench(&model);
    bench.view().setItemGap(15);
    TeamMemberDelegate rows(TeamMemberDelegate::Form::row);
    TeamMemberDelegate cards(TeamMemberDelegate::Form::card);
    model.setMembers(team, team[0]);
    EXPECT_EQ(bench.height(rows, model.index(0)), 40 + 18 + 15);
    EXPECT_EQ(bench.height(rows, model.index(1)), 56 + 18 + 15) << "as tall as the more button";
    EXPECT_EQ(bench.height(rows, model.index(2)), 56 + 18) << "no gap below the last";
    EXPECT_TRUE(bench.areas(cards, model.index(0)).isEmpty()) << "nobody manages the owner";
    EXPECT_EQ(bench.areas(cards, model.index(1)).keys(), QList<int>{TeamMemberDelegate::more});

    // A line of the text colour across the gap's middle, below each row but the last.
    const QColor ink = buildLightTheme().scheme.onSurface;
    const auto dividers = [&](const QImage& image, int from) {
        int lines = 0;
        for (int y = from; y < image.height(); ++y)
            lines += image.pixelColor(image.width() / 2, y) == ink ? 1 : 0;
        return lines;
    };
    EXPECT_EQ(dividers(bench.painted(rows, model.index(0)), 58), 1);
    EXPECT_EQ(dividers(bench.painted(rows, model.index(2)), 0), 0);
}

// A role's badge in the dark theme is a dark chip under light text: the light theme's pale chips
// lit up the dark page.
TEST(RoleBadgeColours, TheDarkThemesChipsAreDarkUnderLightText)
{
    const ColorScheme dark = buildDarkTheme().scheme;
    for (RoleBadgeKind kind : {RoleBadgeKind::owner, RoleBadgeKind::admin, RoleBadgeKind::driver, RoleBadgeKind::member}) {
        const RoleBadgeColors colours = roleBadgeColors(kind, dark);
        EXPECT_LT(colours.back.lightnessF(), colours.fore.lightnessF()) << static_cast<int>(kind);
        EXPECT_GE(testing::contrastRatio(colours.fore, colours.back), 4.5) << static_cast<int>(kind);
    }
}

} // namespace
} // namespace quorvane
