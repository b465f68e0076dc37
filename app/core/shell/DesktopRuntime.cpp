/*
 * Turns the application's desktop requests into method calls on the host's channels and shields
 * callers from most channel failures. Awaited calls other than the notification set-up go through
 * callWithin, which races the answer against a clock; window set-up calls go through
 * sendUnawaited, whose outcome is dropped. Notifications need an order: setUpDesktopNotifications
 * records the host's answer in two flags, and showDesktopNotification sends nothing until both are
 * true. Clicks travel the other way, from the host through the handler set in the constructor to
 * the one stored callback.
 */
#include "core/shell/DesktopRuntime.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/MethodChannel.h"
#include "core/runtime/TimeLimit.h"

#include <QDebug>

#include <memory>

namespace quorvane {

namespace {

// Turns a task with a value into one without, the form callWithin hands to waitWithin. Both
// parameters are taken by value so that the coroutine's frame keeps them alive across the await.
QCoro::Task<void> keepAnswer(QCoro::Task<ChannelValue> call, std::shared_ptr<ChannelValue> answer)
{
    *answer = co_await std::move(call);
}

// Calls `method` on `channel` and waits at most `limit` for the answer; a late answer is dropped.
QCoro::Task<ChannelValue> callWithin(BinaryMessenger& messenger, QString channel, QString method,
                                     ChannelValue arguments, Clock& clock, Clock::Duration limit)
{
    // Shared with keepAnswer, so an answer arriving after the time-out is still written to live
    // memory even though this frame has already thrown and gone.
    auto answer = std::make_shared<ChannelValue>();
    QCoro::Task<bool> waiting;
    {
        // The channel object is needed only to start the call; the inner scope ends it before the
        // wait begins. The messenger and the clock are held by reference and must outlive the
        // wait.
        MethodChannel methodChannel(channel, messenger);
        auto call = methodChannel.invokeMethod(method, arguments);
        auto kept = keepAnswer(std::move(call), answer);
        waiting = waitWithin(std::move(kept), clock, limit);
    }
    // False means the limit passed first. Only after true has the answer been filled in, so it
    // must not be read before this check.
    if (!co_await std::move(waiting))
        throw TimeoutError(QStringLiteral("The host did not answer in time."), limit);
    co_return *answer;
}

QCoro::Task<void> ignoreAnswer(QCoro::Task<ChannelValue> call)
{
    // Failures outside std::exception are not caught here and would leave the task.
    try {
        co_await std::move(call);
    } catch (const std::exception&) {
        // Nobody waits for the answer, nor for a host that has none.
    }
}

void sendUnawaited(const AsyncGuard::Ticket& owner, BinaryMessenger& messenger, const QString& channel,
                   const QString& method, ChannelValue arguments)
{
    MethodChannel methodChannel(channel, messenger);
    // Invoked here and not inside the lambda below, so successive sendUnawaited calls invoke their
    // methods in the order they are written. The lambda moves the call out of its capture and can
    // therefore run only once.
    auto call = methodChannel.invokeMethod(method, std::move(arguments));
    // The request runs to its end on its own.
    startOwnedTask(owner, QStringLiteral("windowSetup"),
                   [call = std::move(call)]() mutable { return ignoreAnswer(std::move(call)); });
}

// A channel failure by kind: the name the diagnostics use, and the reason for a person reading
// the console (what happened, not the class of the failure).
struct ChannelFailure {
    // Both fields point to string literals, which live as long as the program, so the struct can
    // be copied and returned freely.
    const char* kind;
    const char* reason;
};

ChannelFailure describeChannelFailure(std::exception_ptr error)
{
    // Rethrowing lets the catch clauses sort the error by type, tried from top to bottom. The
    // pointer must not be null; callers pass std::current_exception() from within a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const MethodNotImplementedError&) {
        return {"MissingPluginException", "not offered by the desktop host of this build"};
    } catch (const PlatformError&) {
        return {"PlatformException", "refused by the system"};
    } catch (const TimeoutError&) {
        return {"TimeoutException", "no answer from the desktop host in time"};
    } catch (const ChannelCodecError&) {
        return {"FormatException", "the desktop host's answer was not understood"};
    } catch (...) {
        return {"UnknownError", "the desktop host failed"};
    }
}

QString plainChannelFailure(std::exception_ptr error)
{
    return QString::fromUtf8(describeChannelFailure(std::move(error)).reason);
}

} // namespace

DesktopRuntime::DesktopRuntime(BinaryMessenger& messenger, Clock& clock)
    : m_messenger(messenger), m_clock(clock),
      m_notifierEvents(std::make_unique<MethodChannel>(QString::fromLatin1(notifierChannel), messenger))
{
    // The handler captures this, so it relies on the channel being a member that ends with the
    // object.
    m_notifierEvents->setMethodCallHandler([this](const MethodCall& call, MethodResult result) {
        if (call.method != u"activated")
            return result.notImplemented();
        const ChannelValue* id = call.arguments.find(u"id");
        // A missing id and an id that is not text both end as a null pointer here and get the same
        // bad_arguments answer.
        const QString* idText = id ? id->getIf<QString>() : nullptr;
        if (!idText)
            return result.error(QStringLiteral("bad_arguments"), QStringLiteral("An id text is expected."));
        // The host gets its answer before the callback runs, so the answer depends neither on what
        // the callback does nor on whether one is set.
        result.success();
        // Copied: the handler may replace itself.
        if (const auto activated = m_activated)
            activated(*idText);
    });
}

// Defined here because the header only forward-declares MethodChannel, and destroying the
// unique_ptr needs the complete type. Members end in reverse order: m_lifetime first, then the
// notifier channel, then the callback it uses.
DesktopRuntime::~DesktopRuntime() = default;

QCoro::Task<void> DesktopRuntime::activateDesktopWindow()
{
    // The catch-all also covers the time-out thrown by callWithin, so awaiting this task ends
    // normally whether or not the window came forward.
    try {
        auto call = callWithin(m_messenger, QString::fromLatin1(runtimeChannel), QStringLiteral("activateWindow"), {},
                               m_clock, callLimit);
        co_await std::move(call);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("The window could not be brought to the front: %1.")
                                  .arg(plainChannelFailure(std::current_exception()));
    }
}

QCoro::Task<void> DesktopRuntime::registerRecoveryListener()
{
    try {
        auto call = callWithin(m_messenger, QString::fromLatin1(runtimeChannel), QStringLiteral("recoveryListenerReady"),
                               {}, m_clock, callLimit);
        // Any answer within the limit counts as success; its value is not looked at.
        co_await std::move(call);
        co_return;
    } catch (const MethodNotImplementedError&) {
        throw StateError(QStringLiteral("Windows account recovery is unavailable in this application build. "
                                        "Reinstall the current Quorvane release."));
    } catch (const PlatformError&) {
        // This is where a host that reports recovery_registration_failed ends up, as opposed to
        // one that does not know the method at all.
        throw StateError(
            QStringLiteral("Windows account recovery could not be initialized. Restart Quorvane and try again."));
    } catch (const TimeoutError&) {
        throw StateError(
            QStringLiteral("Windows account recovery initialization timed out. Restart Quorvane and try again."));
    }
}

void DesktopRuntime::requestWindowSetup()
{
    const QString channel = QString::fromLatin1(windowChannel);
    // One ticket ties all three requests to this object's lifetime guard.
    const auto owner = m_lifetime.ticket();
    sendUnawaited(owner, m_messenger, channel, QStringLiteral("setWindowTitle"), QStringLiteral("Quorvane"));
    sendUnawaited(owner, m_messenger, channel, QStringLiteral("setWindowMinimumSize"), ChannelValue::List{1024.0, 768.0});
    // Negative sizes are the host interface's sign for no maximum.
    sendUnawaited(owner, m_messenger, channel, QStringLiteral("setWindowMaximumSize"), ChannelValue::List{-1.0, -1.0});
}

void DesktopRuntime::setNotificationActivation(const void* owner, std::function<void(const QString& id)> activated)
{
    // The owner pointer serves only as an identity to compare and is never dereferenced.
    m_activationOwner = owner;
    m_activated = std::move(activated);
}

void DesktopRuntime::clearNotificationActivation(const void* owner)
{
    // Keeps a late clean-up from removing a newer handler: if A sets, B sets and A then clears,
    // the stored owner is B, so A's call changes nothing.
    if (owner != m_activationOwner)
        return;
    m_activationOwner = nullptr;
    m_activated = nullptr;
}

QCoro::Task<void> DesktopRuntime::showDesktopNotification(QString id, QString title, QString body, QString actionLabel)
{
    // The first flag says the host answered the set-up, the second that it answered yes. Without
    // both, the request is dropped silently.
    if (!m_notificationsSetUp || !m_notificationsAnswer)
        co_return;
    try {
        const ChannelValue arguments =
            ChannelValue::Map{{"id", id}, {"title", title}, {"body", body}, {"actionLabel", actionLabel}};
        auto call = callWithin(m_messenger, QString::fromLatin1(notifierChannel), QStringLiteral("notify"), arguments,
                               m_clock, callLimit);
        co_await std::move(call);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Desktop notification failed (%1)")
                                  .arg(QString::fromLatin1(describeChannelFailure(std::current_exception()).kind));
    }
}

QCoro::Task<void> DesktopRuntime::setUpDesktopNotifications()
{
    // An earlier answer of false also stops here, since the flag records that an answer came and
    // not what it was.
    if (m_notificationsSetUp)
        co_return;
    try {
        const ChannelValue arguments =
            ChannelValue::Map{{"appName", "Quorvane"}, {"shortcutPolicy", "requireCreate"}};
        MethodChannel channel(QString::fromLatin1(notifierChannel), m_messenger);
        auto call = channel.invokeMethod(QStringLiteral("setup"), arguments);
        const ChannelValue answer = co_await std::move(call);
        const auto* ready = answer.getIf<bool>();
        // An answer that is not a boolean counts as no support.
        m_notificationsAnswer = ready && *ready;
        // Set only after the await has returned. If the call throws, the flag stays false and a
        // later call tries the set-up again.
        m_notificationsSetUp = true;
        // Said once: the set-up is not asked again in this process.
        if (!m_notificationsAnswer)
            qDebug().noquote() << QStringLiteral("Desktop notifications are not supported on this system");
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Desktop notifications are off: %1.")
                                  .arg(plainChannelFailure(std::current_exception()));
    }
}

} // namespace quorvane
