/*
 * Checks how the settings of a shared tracking link start out and when its audience list is first
 * requested. The first test opens a state from a link and compares the name and the switches. The
 * second hands the scheduler its three callables and keeps the frame callback, so that the test
 * itself decides when the first frame comes.
 */
#include "routing/gps_planner/SharedTrackingLinkSettings.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(SharedTrackingLinkSettings, StartValues)
{
    // The audience name wins over the recipient's; with neither, the field starts as an empty
    // text.
    const struct {
        std::optional<QString> audience;
        std::optional<QString> recipient;
        QString name;
    } names[] = {{u"Warehouse team"_s, u"Ivan"_s, u"Warehouse team"_s}, {std::nullopt, u"Ivan"_s, u"Ivan"_s}, {std::nullopt, std::nullopt, u""_s}};
    for (const auto& n : names) {
        SharedTrackingSession link;
        link.audienceName = n.audience;
        link.recipientName = n.recipient;
        EXPECT_EQ(SharedTrackingLinkSettingsState::opening(link).audienceName, n.name);
    }
    const struct {
        SharedTrackingPreset preset;
        bool shared;
        // Documents start as shared only when the link shares them and its preset is
        // deliveryDetails. With the location preset a stored true opens as false.
        bool expected;
    } documents[] = {{SharedTrackingPreset::deliveryDetails, true, true}, {SharedTrackingPreset::location, true, false},
        {SharedTrackingPreset::locationEta, true, false}, {SharedTrackingPreset::deliveryDetails, false, false}};
    for (const auto& d : documents) {
        SharedTrackingSession link;
        link.sharingPreset = d.preset;
        link.shareDocuments = d.shared;
        // Set for every row, to show that the preset does not switch these two off as it does
        // document sharing.
        link.notifyOnDocumentUpload = true;
        link.customerArrivalEmail = true;
        const auto state = SharedTrackingLinkSettingsState::opening(link);
        EXPECT_EQ(state.shareDocuments, d.expected);
        EXPECT_EQ(state.sharingPreset, d.preset);
        EXPECT_TRUE(state.notifyOnDocumentUpload);
        EXPECT_TRUE(state.customerArrivalEmail);
        EXPECT_FALSE(state.teamArrivalAlerts);
    }
}

TEST(SharedTrackingLinkSettings, TheAudienceLoadsOnceAfterTheFirstFrame)
{
    std::function<void()> frame;
    bool shown = true;
    int loads = 0;
    // The first callable stores the callback instead of running it, so any load counted before
    // frame() would come from the scheduler itself.
    scheduleFirstAudienceLoad([&](std::function<void()> callback) { frame = std::move(callback); }, [&] { return shown; }, [&] { ++loads; });
    EXPECT_EQ(loads, 0) << "nothing before the first frame";
    frame();
    EXPECT_EQ(loads, 1);

    std::function<void()> closedFrame;
    int closedLoads = 0;
    // The second callable is asked when the frame arrives, and its false suppresses the load.
    scheduleFirstAudienceLoad([&](std::function<void()> callback) { closedFrame = std::move(callback); }, [] { return false; }, [&] { ++closedLoads; });
    closedFrame();
    EXPECT_EQ(closedLoads, 0) << "closed before its first frame: no request";
}

} // namespace
} // namespace quorvane
