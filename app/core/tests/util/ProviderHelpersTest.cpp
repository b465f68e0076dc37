#include "core/util/ProviderHelpers.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::ManualClock;

namespace {

int builds = 0;

const Provider<int> refreshedProvider{"refreshed",
    [](Ref& ref) {
        keepAliveWithPeriodicRefresh(ref);
        return ++builds;
    },
    Retention::keepFor(kKeepAliveAfterLastListener)};

} // namespace

TEST(ProviderHelpers, RebuildsEveryFiveMinutesAndStaysTwoMinutesWithoutListeners)
{
    builds = 0;
    ManualClock clock;
    ProviderContainer container({}, clock);
    int changes = 0;
    auto listener = container.listen(refreshedProvider, [&] { ++changes; });
    EXPECT_EQ(container.read(refreshedProvider), 1);

    clock.advance(299s);
    EXPECT_EQ(container.read(refreshedProvider), 1);
    clock.advance(1s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(container.read(refreshedProvider), 2);

    // Without listeners the instance stays 120 s; a listener that comes back in time keeps it.
    listener.reset();
    clock.advance(119s);
    ASSERT_TRUE(container.exists(refreshedProvider));
    listener = container.listen(refreshedProvider);
    clock.advance(60s);
    EXPECT_EQ(container.read(refreshedProvider), 2);
    listener.reset();
    clock.advance(120s);
    EXPECT_FALSE(container.exists(refreshedProvider));

    // The refresh timer went with the instance: nothing is rebuilt behind the container's back.
    clock.advance(600s);
    EXPECT_FALSE(container.exists(refreshedProvider));
    EXPECT_EQ(builds, 2);
}
