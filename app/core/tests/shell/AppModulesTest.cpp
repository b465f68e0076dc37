// What modules add to the application: meeting points, pages installed on the route table with the
// context of each navigation, and the feeds and reset hooks of the accounts.
#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/shell/PageRegistry.h"
#include "testing/AppComposition.h"
#include "testing/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Meeting points as two areas would declare them: a planner the page cannot work without, and a
// badge it leaves out while no area offers one.
class Planner {
public:
    virtual ~Planner() = default;
    virtual QString plan() const = 0;
};
class Badge {
public:
    virtual ~Badge() = default;
    virtual QString text() const = 0;
};
const RequiredPoint<Planner> plannerPoint{"testPlanner"};
const OptionalPoint<Badge> badgePoint{"testBadge"};

class FixedPlanner : public Planner {
public:
    QString plan() const override { return QStringLiteral("planned"); }
};
class FixedBadge : public Badge {
public:
    QString text() const override { return QStringLiteral("badge"); }
};

const RouterState& someState()
{
    static const RouterState state;
    return state;
}

} // namespace

TEST(AppModules, PagesAreBuiltWithTheContextOfEachNavigationAndFramedAsAsked)
{
    AppModules modules;
    QList<std::pair<QString, ProviderContainer*>> built;
    // These tests draw nothing: a page is a token the registry and the frame only hand on.
    int token = 0;
    QWidget* const page = reinterpret_cast<QWidget*>(&token);
    modules.addPage(QStringLiteral("/login"), [&](const PageContext& context, const RouterState&) -> QWidget* {
        built.append({QStringLiteral("/login"), context.account});
        return context.account ? page : nullptr;
    });
    modules.addPage(QStringLiteral("/settings"), [&](const PageContext& context, const RouterState&) -> QWidget* {
        built.append({QStringLiteral("/settings"), context.account});
        return page;
    }, AppModules::PageFrame::navigation);
    ASSERT_NE(modules.page(QStringLiteral("/settings")), nullptr);
    EXPECT_EQ(modules.page(QStringLiteral("/people")), nullptr);

    ProviderContainer app({}, quorvane::testing::systemClock());
    ProviderContainer first(app, ProviderScope::account);
    ProviderContainer second(app, ProviderScope::account);
    ProviderContainer* current = nullptr;
    int contexts = 0;
    QList<AppModules::PageFrame> frames;
    PageRegistry registry(quorvane::testing::appRouteTable());
    modules.installPages(registry, [&] {
        ++contexts;
        PageContext context;
        context.account = current;
        return context;
    }, [&](QWidget* framed, AppModules::PageFrame frame) {
        frames.append(frame);
        return framed;
    });
    EXPECT_EQ(contexts, 0) << "no context is made before a page is built";

    const auto build = [&](const char* path) -> QWidget* {
        const PageRegistry::Builder* builder = registry.builderFor(*quorvane::testing::appRouteTable().byPath(QString::fromLatin1(path)));
        EXPECT_NE(builder, nullptr) << path;
        return builder ? (*builder)(someState()) : nullptr;
    };
    // A page that cannot be built without an account gives none, and none is not framed.
    EXPECT_EQ(build("/login"), nullptr);
    EXPECT_TRUE(frames.isEmpty());
    current = &first;
    EXPECT_EQ(build("/settings"), page);
    current = &second;
    EXPECT_EQ(build("/settings"), page);
    EXPECT_EQ(build("/login"), page);
    EXPECT_EQ(built, (QList<std::pair<QString, ProviderContainer*>>{{QStringLiteral("/login"), nullptr},
        {QStringLiteral("/settings"), &first}, {QStringLiteral("/settings"), &second}, {QStringLiteral("/login"), &second}}));
    EXPECT_EQ(contexts, 4);
    EXPECT_EQ(frames, (QList<AppModules::PageFrame>{AppModules::PageFrame::navigation, AppModules::PageFrame::navigation,
        AppModules::PageFrame::own}));

    // A module's page must name a route of the table.
    AppModules stray;
    stray.addPage(QStringLiteral("/nowhere"), [](const PageContext&, const RouterState&) -> QWidget* { return nullptr; });
    PageRegistry strict(quorvane::testing::appRouteTable());
    EXPECT_THROW(stray.installPages(strict, [] { return PageContext{}; }), ArgumentError);
}

TEST(AppModules, EachAccountStartsItsFeedsAndResetHooksRunInOrder)
{
    AppModules modules;
    QStringList seen;
    modules.addAccountFeed([&](ProviderContainer& account) -> std::unique_ptr<QObject> {
        seen << QStringLiteral("feed for ") + QString::number(account.scope() == ProviderScope::account);
        auto feed = std::make_unique<QObject>();
        QObject::connect(feed.get(), &QObject::destroyed, [&seen] { seen << QStringLiteral("feed ended"); });
        return feed;
    });
    // A feed with nothing to follow for this account gives none.
    modules.addAccountFeed([](ProviderContainer&) -> std::unique_ptr<QObject> { return nullptr; });
    modules.addAccountResetHook([&] { seen << QStringLiteral("reset 1"); });
    modules.addAccountResetHook([&] { seen << QStringLiteral("reset 2"); });

    ProviderContainer app({}, quorvane::testing::systemClock());
    ProviderContainer account(app, ProviderScope::account);
    {
        std::vector<std::unique_ptr<QObject>> running = modules.startAccountFeeds(account);
        EXPECT_EQ(running.size(), 1u);
        EXPECT_EQ(seen, QStringList{QStringLiteral("feed for 1")});
    }
    EXPECT_EQ(seen.last(), QStringLiteral("feed ended"));
    modules.runAccountResetHooks();
    EXPECT_EQ(seen.mid(2), (QStringList{QStringLiteral("reset 1"), QStringLiteral("reset 2")}));
}

TEST(AppModules, APageWhoseRequiredCollaboratorNoModuleImplementsStopsTheStartNamingIt)
{
    // The needing area's module: a page that takes the planner and, when there is one, the badge.
    const auto registerNeedingArea = [](AppModules& modules) {
        modules.require(plannerPoint);
        modules.addPage(QStringLiteral("/settings"), [](const PageContext& context, const RouterState&) -> QWidget* {
            const QString plan = context.account->read(plannerPoint).plan();
            const std::shared_ptr<Badge>& badge = context.account->read(badgePoint);
            static QString shown;
            shown = plan + (badge ? QStringLiteral(" + ") + badge->text() : QString());
            return reinterpret_cast<QWidget*>(&shown);
        });
    };
    const auto start = [](const AppModules& modules) {
        return std::make_unique<ProviderContainer>(modules.appOverrides(), quorvane::testing::systemClock(),
                                                   modules.requiredPoints());
    };
    const auto shownPage = [](const AppModules& modules, ProviderContainer& app) {
        ProviderContainer account(app, ProviderScope::account);
        PageRegistry registry(quorvane::testing::appRouteTable());
        modules.installPages(registry, [&] {
            PageContext context;
            context.account = &account;
            return context;
        });
        QWidget* page = (*registry.builderFor(*quorvane::testing::appRouteTable().byPath(QStringLiteral("/settings"))))(someState());
        return *reinterpret_cast<QString*>(page);
    };

    // Nobody implements the planner: the application's container is not built, and the one line
    // names the missing point.
    AppModules alone;
    registerNeedingArea(alone);
    try {
        start(alone);
        ADD_FAILURE() << "a start without the required planner went on";
    } catch (const MissingOverrideError& error) {
        EXPECT_EQ(error.names(), QStringList{QStringLiteral("testPlanner")});
        EXPECT_FALSE(error.message().contains(u'\n'));
    }

    // The offering area implements the planner; the optional badge reads as none until an area
    // implements it too.
    AppModules withPlanner;
    registerNeedingArea(withPlanner);
    withPlanner.implement(plannerPoint, [](Ref&) { return std::make_unique<FixedPlanner>(); });
    const std::unique_ptr<ProviderContainer> planned = start(withPlanner);
    EXPECT_EQ(shownPage(withPlanner, *planned), QStringLiteral("planned"));

    AppModules complete;
    registerNeedingArea(complete);
    complete.implement(plannerPoint, [](Ref&) { return std::make_unique<FixedPlanner>(); });
    complete.implement(badgePoint, [](Ref&) { return std::make_shared<FixedBadge>(); });
    const std::unique_ptr<ProviderContainer> badged = start(complete);
    EXPECT_EQ(shownPage(complete, *badged), QStringLiteral("planned + badge"));

    // A point has one implementation: a second module implementing it is refused at registration.
    EXPECT_THROW(complete.implement(badgePoint, [](Ref&) { return std::make_shared<FixedBadge>(); }), std::logic_error);
}
