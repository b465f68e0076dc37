// The freedesktop sink against a fake notification service on the test's private session bus:
// the actions and hints it sends with and without the service's "actions", the escaped body where
// the service reads markup, a click followed only for its own notifications, and a closed one
// forgotten.

#include "FreedesktopNotificationSink.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/DesktopNotificationsFake.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::DesktopNotificationsFake;
using quorvane::testing::waitUntil;

// The sink under test and the fake service it talks to, with the id of each followed click. The
// service is declared first, so it is made before the sink and destroyed after it.
struct SinkOnBus {
    // Uses EXPECT because the fatal ASSERT forms return from the function, which a constructor
    // cannot do.
    explicit SinkOnBus(QStringList capabilities) : service(std::move(capabilities))
    {
        EXPECT_TRUE(service.registered()) << "the fake service is on the session bus";
        // Empty until the answer comes, which tells no answer apart from a negative one.
        std::optional<bool> available;
        sink.checkAvailable([&available](bool answer) { available = answer; });
        EXPECT_TRUE(waitUntil([&] { return available.has_value(); }));
        EXPECT_TRUE(available.value_or(false));
    }

    // Shows one notification and returns the service's record of it, or null when none arrives in
    // time. The pointer leads into the service's own list.
    const DesktopNotificationsFake::Shown* show(const QString& id, const QString& body = u"Body"_qs)
    {
        const int before = int(service.shown().size());
        sink.show({id, u"Title "_qs + id, body, u"Open"_qs}, [this, id] { clicks << id; });
        if (!waitUntil([&] { return service.shown().size() > before; }))
            return nullptr;
        // The sink learns the service's id from the answer to Notify.
        QCoreApplication::processEvents();
        // A condition that never holds makes this a plain wait, giving the answer time to arrive.
        waitUntil([] { return false; }, 100);
        return &service.shown().back();
    }

    DesktopNotificationsFake service;
    FreedesktopNotificationSink sink{u"Quorvane"_qs};
    QStringList clicks;
};

TEST(FreedesktopNotificationSink, withActionsAClickOnItsOwnNotificationOpensItUntilItCloses)
{
    SinkOnBus bus({u"actions"_qs, u"body"_qs, u"body-markup"_qs});
    const DesktopNotificationsFake::Shown* shown = bus.show(u"tacho:1"_qs, u"A & <b>B</b>"_qs);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->appName, u"Quorvane"_qs);
    EXPECT_EQ(shown->summary, u"Title tacho:1"_qs);
    EXPECT_EQ(shown->body, u"A &amp; &lt;b&gt;B&lt;/b&gt;"_qs) << "plain text where the service reads markup";
    // The list is flat, in pairs of key and label: "default" is the click on the notification
    // itself, "open" the button.
    EXPECT_EQ(shown->actions, (QStringList{u"default"_qs, u"Open"_qs, u"open"_qs, u"Open"_qs}));
    EXPECT_EQ(shown->hints.value(u"desktop-entry"_qs).toString(), u"quorvane"_qs);
    const uint id = shown->id;

    // Sent first and not waited for: had it been followed, a third click would show up in the
    // counts below.
    bus.service.invokeAction(id + 1000, u"default"_qs);
    bus.service.invokeAction(id, u"open"_qs);
    ASSERT_TRUE(waitUntil([&] { return bus.clicks.size() == 1; }));
    bus.service.invokeAction(id, u"default"_qs);
    ASSERT_TRUE(waitUntil([&] { return bus.clicks.size() == 2; }));
    EXPECT_EQ(bus.clicks, (QStringList{u"tacho:1"_qs, u"tacho:1"_qs})) << "another application's id is ignored";

    bus.service.closeNotification(id);
    // The closing has to reach the sink before the next action is sent, and no click marks that
    // moment.
    waitUntil([] { return false; }, 150);
    bus.service.invokeAction(id, u"default"_qs);
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(bus.clicks.size(), 2) << "a closed notification is forgotten";
}

// The service lists neither "actions" nor "body-markup", so the same sink must send no action
// pairs and leave "&" unescaped.
TEST(FreedesktopNotificationSink, withoutActionsItShowsNoButtonAndFollowsNoClick)
{
    SinkOnBus bus({u"body"_qs});
    const DesktopNotificationsFake::Shown* shown = bus.show(u"geo:1"_qs, u"A & B"_qs);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->actions.isEmpty());
    EXPECT_EQ(shown->body, u"A & B"_qs) << "no markup: the text as it is";
    // Invoked although no action was offered; the wait gives a wrongly followed click time to
    // appear.
    bus.service.invokeAction(shown->id, u"default"_qs);
    waitUntil([] { return false; }, 150);
    EXPECT_TRUE(bus.clicks.isEmpty());
}

} // namespace
} // namespace quorvane
