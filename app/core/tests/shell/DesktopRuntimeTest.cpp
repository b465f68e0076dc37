/*
 * Drives the window, recovery and notification calls of DesktopRuntime against fakes at the other
 * end of an InProcessMessenger. A test gives the messenger's app side to the runtime and its host
 * side to a channel handler, or to a bare MethodChannel when it scripts the answer itself. It then
 * compares what the fake recorded, the debug lines or the text of the StateError. Messenger, clock
 * and fake are declared before the handler and runtime built from them, so they outlive both. The
 * recovery time-out runs on ManualClock and passes without real waiting.
 */
#include "core/runtime/AppErrors.h"
#include "core/runtime/ChannelErrors.h"
#include "core/runtime/InProcessMessenger.h"
#include "core/runtime/MethodChannel.h"
#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopRuntime.h"
#include "core/shell/DesktopRuntimeHost.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// Keeps counts and the last values received, for comparison once the messages have arrived. The
// sizes start at zero, a pair the window set-up does not send, so a call that never came shows up.
struct FakeHost final : DesktopRuntimeHost {
    int activations = 0;
    int readyCalls = 0;
    bool readyWorks = true;
    QString title;
    std::pair<double, double> minimum{0, 0}, maximum{0, 0};

    void activateWindow() override { ++activations; }
    bool markRecoveryReady() override
    {
        // Counted even when the answer is false: readyCalls tells how often the host was asked,
        // not how often it succeeded.
        ++readyCalls;
        return readyWorks;
    }
    void setWindowTitle(const QString& t) override { title = t; }
    void setWindowMinimumSize(double w, double h) override { minimum = {w, h}; }
    void setWindowMaximumSize(double w, double h) override { maximum = {w, h}; }
};

// Collects the debug lines written while it lives.
class DebugLog {
public:
    // The list is shared by all instances, so each new log empties it. While a log lives, messages
    // go to it instead of the earlier handler, whatever their type; the destructor puts that
    // handler back, so logs have to end in the reverse order of their creation.
    DebugLog() { s_lines.clear(); m_previous = qInstallMessageHandler(&DebugLog::handle); }
    ~DebugLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }
    // Static because a Qt message handler is a plain function pointer and carries no object.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// The failure of registerRecoveryListener as its text.
QString registrationFailure(DesktopRuntime& runtime)
{
    // An empty text stands for success. Only StateError becomes text; any other exception leaves
    // the helper and fails the test.
    try {
        runTask(runtime.registerRecoveryListener());
        return {};
    } catch (const StateError& e) {
        return e.message();
    }
}

} // namespace

TEST(DesktopRuntime, CallsTheHostOnItsChannel)
{
    InProcessMessenger messenger;
    ManualClock clock;
    FakeHost host;
    DesktopRuntimeChannelHandler handler(messenger.hostSide(), host);
    DesktopRuntime runtime(messenger.appSide(), clock);

    runTask(runtime.activateDesktopWindow());
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(registrationFailure(runtime), QString());
    EXPECT_EQ(host.readyCalls, 1);

    runtime.requestWindowSetup();
    // The set-up request is not awaited, so the test polls for the title. The sizes are compared
    // without a further wait and must have reached the host by then.
    ASSERT_TRUE(waitUntil([&] { return host.title == "Quorvane"; }));
    EXPECT_EQ(host.minimum, std::make_pair(1024.0, 768.0));
    EXPECT_EQ(host.maximum, std::make_pair(-1.0, -1.0));

    // Method names compare exactly.
    MethodChannel channel(QString::fromLatin1(DesktopRuntime::runtimeChannel), messenger.appSide());
    EXPECT_THROW(runTask(channel.invokeMethod(QStringLiteral("ActivateWindow"))), MethodNotImplementedError);
}

// Each block uses a messenger of its own and fails in another way: nobody listens, the host
// answers false, or the host stays silent. Each way has its own text for the user.
TEST(DesktopRuntime, RecoveryRegistrationFailures)
{
    const QString unavailable = QStringLiteral(
        "Windows account recovery is unavailable in this application build. Reinstall the current Quorvane release.");
    {
        // A host without the channel.
        InProcessMessenger messenger;
        ManualClock clock;
        DesktopRuntime runtime(messenger.appSide(), clock);
        EXPECT_EQ(registrationFailure(runtime), unavailable);
        DebugLog log;
        // Unlike the registration, bringing the window to the front does not throw without a host;
        // it completes and leaves one debug line. The log starts after the registration, so it
        // holds this call's output alone.
        runTask(runtime.activateDesktopWindow());
        EXPECT_EQ(log.lines(), QStringList{"The window could not be brought to the front: not offered by the desktop host of this build."});
    }
    {
        // The host cannot set the ready mark.
        InProcessMessenger messenger;
        ManualClock clock;
        FakeHost host;
        host.readyWorks = false;
        DesktopRuntimeChannelHandler handler(messenger.hostSide(), host);
        DesktopRuntime runtime(messenger.appSide(), clock);
        EXPECT_EQ(registrationFailure(runtime),
                  "Windows account recovery could not be initialized. Restart Quorvane and try again.");
    }
    {
        // The host answers after 4 s.
        InProcessMessenger messenger;
        ManualClock clock;
        MethodChannel hostChannel(QString::fromLatin1(DesktopRuntime::runtimeChannel), messenger.hostSide());
        std::optional<MethodResult> pending;
        // Storing the result without answering keeps the call open for as long as the test wants.
        hostChannel.setMethodCallHandler([&](const MethodCall&, MethodResult result) { pending = result; });
        DesktopRuntime runtime(messenger.appSide(), clock);
        auto task = runtime.registerRecoveryListener();
        ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }));
        // Pins the limit from both sides: at 2999 ms the task is still open, at 2999 + 1 = 3000 ms
        // it is done. No events are processed in between, so advancing the clock must itself
        // complete the task.
        clock.advance(2999ms);
        EXPECT_FALSE(task.isReady());
        clock.advance(1ms);
        ASSERT_TRUE(task.isReady());
        try {
            runTask(std::move(task));
            FAIL() << "expected a time-out";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), "Windows account recovery initialization timed out. Restart Quorvane and try again.");
        }
        pending->success(); // the late answer is dropped
        // Gives the late answer its chance to arrive while the runtime and the messenger still
        // exist.
        QCoreApplication::processEvents();
    }
}

TEST(DesktopRuntime, NotificationsAreSetUpOncePerProcess)
{
    InProcessMessenger messenger;
    ManualClock clock;
    DesktopRuntime runtime(messenger.appSide(), clock);
    {
        DebugLog log;
        runTask(runtime.setUpDesktopNotifications());
        EXPECT_FALSE(runtime.notificationsReady());
        EXPECT_EQ(log.lines(), QStringList{"Desktop notifications are off: not offered by the desktop host of this build."});
    }
    // Attached to the same messenger only now, so the same runtime first meets no host and then
    // one that answers. The failed first attempt must not count as the one set-up.
    MethodChannel notifier(QString::fromLatin1(DesktopRuntime::notifierChannel), messenger.hostSide());
    int setups = 0;
    notifier.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
        ++setups;
        EXPECT_EQ(call.method, "setup");
        EXPECT_EQ(*call.arguments.find(u"appName"), ChannelValue("Quorvane"));
        EXPECT_EQ(*call.arguments.find(u"shortcutPolicy"), ChannelValue("requireCreate"));
        result.success(true);
    });
    runTask(runtime.setUpDesktopNotifications());
    // Must be settled from the remembered success; a second message would raise setups to 2.
    runTask(runtime.setUpDesktopNotifications());
    EXPECT_TRUE(runtime.notificationsReady());
    EXPECT_EQ(setups, 1);
}

// Stands in for the desktop's notification service.
struct FakeNotificationSink final : DesktopNotificationSink {
    bool available = true;
    QStringList shown;
    void checkAvailable(std::function<void(bool)> done) override { done(available); }
    // One callback for each shown notification, at the same index as in shown. Calling it plays
    // the user's click.
    std::vector<std::function<void()>> activations;
    void show(const DesktopNotification& n, std::function<void()> activated) override
    {
        // An absent field leaves its place empty: without an action label the entry ends in a bar,
        // as in "n1|Trip 42|Arrived|".
        shown << n.id + u'|' + n.title + u'|' + n.body + u'|' + n.actionLabel;
        activations.push_back(std::move(activated));
    }
};

TEST(DesktopNotifierChannelHandler, AnswersTheSetUpAndShowsNotifications)
{
    InProcessMessenger messenger;
    ManualClock clock;
    FakeNotificationSink sink;
    DesktopNotifierChannelHandler handler(messenger.hostSide(), sink);
    DesktopRuntime runtime(messenger.appSide(), clock);
    {
        DebugLog log;
        runTask(runtime.setUpDesktopNotifications());
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'|').toStdString();
    }
    EXPECT_TRUE(runtime.notificationsReady());
    EXPECT_TRUE(runtime.notificationsSupported());

    // A channel on the app side sends raw calls past the runtime, so the handler also meets
    // incomplete arguments and an unknown method. The first gives PlatformError, the second
    // MethodNotImplementedError.
    MethodChannel channel(QString::fromLatin1(DesktopRuntime::notifierChannel), messenger.appSide());
    runTask(channel.invokeMethod(QStringLiteral("notify"),
                                 ChannelValue::Map{{"id", "n1"}, {"title", "Trip 42"}, {"body", "Arrived"}}));
    EXPECT_EQ(sink.shown, QStringList{"n1|Trip 42|Arrived|"});
    EXPECT_THROW(runTask(channel.invokeMethod(QStringLiteral("notify"), ChannelValue::Map{{"body", "x"}})),
                 PlatformError);
    EXPECT_THROW(runTask(channel.invokeMethod(QStringLiteral("destroy"), {})), MethodNotImplementedError);
}

TEST(DesktopNotifierChannelHandler, WithoutANotificationServiceTheSetUpSaysSoOnce)
{
    InProcessMessenger messenger;
    ManualClock clock;
    FakeNotificationSink sink;
    sink.available = false;
    DesktopNotifierChannelHandler handler(messenger.hostSide(), sink);
    DesktopRuntime runtime(messenger.appSide(), clock);
    DebugLog log;
    runTask(runtime.setUpDesktopNotifications());
    runTask(runtime.setUpDesktopNotifications());
    // Ready means that the set-up got its answer, supported that notifications can be shown.
    // Without a service the first is true and the second false, and the repeated set-up adds no
    // second debug line.
    EXPECT_TRUE(runtime.notificationsReady());
    EXPECT_FALSE(runtime.notificationsSupported());
    EXPECT_EQ(log.lines(), QStringList{"Desktop notifications are not supported on this system"});
}

TEST(DesktopNotifierChannelHandler, ANotificationCarriesItsIdAndAClickComesBackWithIt)
{
    InProcessMessenger messenger;
    ManualClock clock;
    FakeNotificationSink sink;
    DesktopNotifierChannelHandler handler(messenger.hostSide(), sink);
    DesktopRuntime runtime(messenger.appSide(), clock);
    QStringList activated;
    int owner = 0;
    int next = 0;
    // The address of owner is the key under which the handler is registered; the values of owner
    // and next play no part.
    runtime.setNotificationActivation(&owner, [&activated](const QString& id) { activated << id; });

    // Not before the set-up said notifications can be shown.
    runTask(runtime.showDesktopNotification(u"tacho:1"_qs, u"Finding"_qs, u"Body"_qs, u"Open"_qs));
    EXPECT_TRUE(sink.shown.isEmpty());
    runTask(runtime.setUpDesktopNotifications());
    runTask(runtime.showDesktopNotification(u"tacho:1"_qs, u"Finding"_qs, u"Body"_qs, u"Open"_qs));
    ASSERT_EQ(sink.shown, QStringList{u"tacho:1|Finding|Body|Open"_qs});

    sink.activations.front()();
    // The click travels back over the channel, so its id may arrive only after the callback has
    // returned.
    EXPECT_TRUE(waitUntil([&] { return activated.size() == 1; }));
    EXPECT_EQ(activated, QStringList{u"tacho:1"_qs});

    // Clearing by another owner leaves the handler; without one a click does nothing; a host
    // without a notification service shows none.
    runtime.clearNotificationActivation(&next);
    sink.activations.front()();
    EXPECT_TRUE(waitUntil([&] { return activated.size() == 2; }));
    runtime.clearNotificationActivation(&owner);
    sink.activations.front()();
    // There is no change to wait for when a click should do nothing, so waiting events are
    // processed before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.size(), 2);
    FakeNotificationSink none;
    none.available = false;
    InProcessMessenger other;
    DesktopNotifierChannelHandler otherHandler(other.hostSide(), none);
    DesktopRuntime otherRuntime(other.appSide(), clock);
    runTask(otherRuntime.setUpDesktopNotifications());
    runTask(otherRuntime.showDesktopNotification(u"x"_qs, u"T"_qs, {}, u"Open"_qs));
    EXPECT_TRUE(none.shown.isEmpty());
}
