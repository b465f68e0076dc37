/*
 * Checks the rules behind the arrival and ETA notification switches as plain functions, with no
 * window or backend. Each test starts from a context in which everything is ready, spoils one
 * condition and looks at the settings or text that come back. The toggles return new settings, so
 * a test that goes on from a result must assign it back first.
 */
#include "work_orders/views/ArrivalNotifications.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

ArrivalPanelContext ready()
{
    ArrivalPanelContext c;
    c.truckChosen = true;
    c.activeLink = true;
    c.gmailConnected = true;
    c.gmailEmail = u"ops@acme.bg"_qs;
    c.userId = u"user-1"_qs;
    return c;
}

// Both switches follow the same table: turning on needs a chosen truck and an active link, turning
// off works without a link, and while links are loading a switch that is on stays on.
TEST(ArrivalNotifications, SwitchesNeedAnActiveLinkToTurnOn)
{
    const struct {
        const char* name;
        std::function<void(ArrivalPanelContext&)> change;
        // The switch position before the request; wantOn is the position asked for and expected
        // the one that results.
        bool startsOn;
        bool wantOn;
        bool expected;
    } cases[] = {
        {"ready", [](ArrivalPanelContext&) {}, false, true, true},
        {"no link", [](ArrivalPanelContext& c) { c.activeLink = false; }, false, true, false},
        {"no link, turning off", [](ArrivalPanelContext& c) { c.activeLink = false; }, true, false, false},
        {"links loading", [](ArrivalPanelContext& c) { c.linksLoading = true; }, true, false, true},
        {"no truck", [](ArrivalPanelContext& c) { c.truckChosen = false; }, false, true, false},
    };
    for (const auto& c : cases) {
        ArrivalPanelContext context = ready();
        c.change(context);
        TripArrivalGeofenceSettings arrival = TripArrivalGeofenceSettings::jsonDefaults();
        arrival.enabled = c.startsOn;
        EXPECT_EQ(withArrivalEnabled(arrival, c.wantOn, context).enabled, c.expected) << c.name;
        TripPredictiveEtaSettings eta = TripPredictiveEtaSettings::jsonDefaults();
        eta.enabled = c.startsOn;
        EXPECT_EQ(withEtaEnabled(eta, c.wantOn, context).enabled, c.expected) << c.name;
    }
}

TEST(ArrivalNotifications, EmailChannelRecordsTheSignedInUserAsSender)
{
    TripArrivalGeofenceSettings arrival = TripArrivalGeofenceSettings::jsonDefaults();
    arrival.notifyEmails = {u"a@b.bg"_qs};
    ArrivalPanelContext context = ready();
    arrival = withArrivalEmailToggled(arrival, context);
    EXPECT_TRUE(arrival.emailNotification);
    EXPECT_EQ(arrival.emailSenderUserId, u"user-1"_qs);
    context.gmailConnected = false;
    // Gmail is already disconnected here, so this covers leaving the channel on a lost connection:
    // the sender is cleared, but the recipients stay for the next time.
    arrival = withArrivalEmailToggled(arrival, context);
    EXPECT_FALSE(arrival.emailNotification) << "switching off is always taken";
    EXPECT_FALSE(arrival.emailSenderUserId);
    EXPECT_EQ(arrival.notifyEmails, QList<QString>{u"a@b.bg"_qs});
    EXPECT_FALSE(withArrivalEmailToggled(arrival, context).emailNotification) << "no Gmail, no switching on";
    context = ready();
    // Gmail is connected again, so the missing user id is the only thing that can keep the channel
    // off.
    context.userId = QString();
    EXPECT_FALSE(withEtaEmailToggled(TripPredictiveEtaSettings::jsonDefaults(), context).emailNotification);
}

TEST(ArrivalNotifications, Texts)
{
    ArrivalPanelContext context = ready();
    // With everything ready there is no GPS message at all, rather than an empty one.
    EXPECT_FALSE(arrivalGpsMessage(context));
    context.linksLoading = true;
    EXPECT_EQ(arrivalGpsMessage(context)->english(), u"Checking GPS link availability..."_qs);
    EXPECT_EQ(gmailStatusLine(ready(), Language::english).text, u"Gmail connected as: ops@acme.bg"_qs);
    context = ready();
    context.gmailConnected = false;
    EXPECT_EQ(gmailStatusLine(context, Language::english).tone, GmailStatusTone::error);

    TripArrivalGeofenceSettings arrival = TripArrivalGeofenceSettings::jsonDefaults();
    TripPredictiveEtaSettings eta = TripPredictiveEtaSettings::jsonDefaults();
    EXPECT_EQ(arrivalNotificationsSummary(arrival, eta, Language::english), u"Notifications off"_qs);
    arrival.enabled = true;
    eta.enabled = true;
    // Each enabled switch counts once, arrival and ETA making 2, although neither has its email
    // channel on.
    EXPECT_EQ(arrivalNotificationsSummary(arrival, eta, Language::english), u"2 notification options enabled"_qs);
    EXPECT_EQ(arrivalNotificationsSummary(arrival, eta, Language::bulgarian),
        QString::fromUtf8("Активни опции за известяване: 2"));
}

} // namespace
} // namespace quorvane
