// The countries to avoid: another order of the same countries changes nothing, a new choice is
// stored in the truck profile and recalculates a route of two stops or more, a single stop is
// stored without a recalculation, and a cancelled choice or a closed editor changes nothing.

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/ui/ExcludedCountriesAction.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

QCoro::Task<std::optional<QList<QString>>> answer(std::optional<QList<QString>> codes)
{
    co_return codes;
}

// A stop with its place found, so that a route can be calculated over it.
ActivityFormRow stopRow(int i)
{
    ActivityFormRow row;
    row.stopId = newStopId();
    row.activity = i == 0 ? ActivityType::loading : ActivityType::unloading;
    row.address = u"Stop %1"_qs.arg(i);
    row.location = LatLng{42.0 + i, 23.0};
    row.addressResolutionState = ActivityAddressResolutionState::resolved;
    return row;
}

TEST(ExcludedCountriesActionTest, StoresANewChoiceAndRecalculatesOnlyARoute)
{
    ManualClock clock;
    ProviderContainer app{{}, clock};
    ProviderContainer account{app, ProviderScope::account, {accountUserIdProvider.overrideWithValue(u"user-1"_qs)}};
    auto keep = account.listen(routeDraftProvider);
    RouteDraftController& route = account.read(routeDraftProvider);
    auto window = makeWindow(QSize(400, 300));
    window->show();
    TruckVehicleProfile start = account.read(editorVehicleProfileProvider);
    start.excludeCountries = {u"AT"_qs, u"CH"_qs};
    account.set(editorVehicleProfileProvider, start);

    struct Case {
        const char* name;
        int stops;
        std::optional<QList<QString>> chosen;
        QList<QString> stored;
        bool recalculates;
    };
    const QList<Case> cases{
        {"same countries in another order", 2, QList<QString>{u"CH"_qs, u"AT"_qs}, {u"AT"_qs, u"CH"_qs}, false},
        {"cancelled", 2, std::nullopt, {u"AT"_qs, u"CH"_qs}, false},
        {"a new choice with a route", 2, QList<QString>{u"HU"_qs}, {u"HU"_qs}, true},
        {"cleared with a route", 3, QList<QString>{}, {}, true},
        {"a single stop: stored only", 1, QList<QString>{u"RS"_qs, u"AT"_qs}, {u"RS"_qs, u"AT"_qs}, false},
    };
    for (const Case& c : cases) {
        QList<ActivityFormRow> rows;
        for (int i = 0; i < c.stops; ++i)
            rows.append(stopRow(i));
        route.replaceRows(rows, {});
        route.cancelPendingRecalculation();
        runTask(pickExcludedCountries(window.get(), account,
            [chosen = c.chosen](QWidget*, QList<QString>) { return answer(chosen); }));
        EXPECT_EQ(account.read(editorVehicleProfileProvider).excludeCountries, c.stored) << c.name;
        EXPECT_EQ(route.hasPendingRecalculation(), c.recalculates) << c.name;
    }

    // The editor closed while the choice was open: nothing is stored.
    window->hide();
    runTask(pickExcludedCountries(window.get(), account, [](QWidget*, QList<QString>) { return answer(QList<QString>{u"DE"_qs}); }));
    EXPECT_EQ(account.read(editorVehicleProfileProvider).excludeCountries, (QList<QString>{u"RS"_qs, u"AT"_qs}));
}

} // namespace
} // namespace quorvane::testing
