/*
 * Turns exceptions into small JSON events, keeps them newest first in memory and hands them to a
 * delivery sink. Direct callers wait on report(); the hooks for Qt messages, termination and
 * failed background tasks go through reportInBackground(), which starts the same report() as an
 * owned task. configureDiagnostics() connects a reporter to the backend and installs the hooks.
 * The handlers it replaces wait in file-level variables until the hooked reporter is destroyed and
 * puts them back.
 */
#include "core/backend/AppErrorReporter.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/enums/StartupEnums.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <exception>

namespace quorvane {

namespace {

QString occurredAtText(Instant now)
{
    // Milliseconds, and the microseconds only when there are any: "2025-03-01T10:11:12.123Z".
    QString text = now.toUtc().toTextForm();
    // Index 10 is the place right after a date of ten characters, such as 2025-03-01.
    text[10] = QLatin1Char('T');
    return text;
}

QString normalisedSeverity(const QString& severity)
{
    // The match is exact, so "WARNING" is unknown too and becomes "error".
    static const QStringList known = {QStringLiteral("info"), QStringLiteral("warning"),
        QStringLiteral("error"), QStringLiteral("fatal")};
    return known.contains(severity) ? severity : QStringLiteral("error");
}

// The owned-task operation of a report started without waiting.
const QString& backgroundReportOperation()
{
    static const QString operation = QStringLiteral("errorReport");
    return operation;
}

// Qt's and the runtime's handlers are plain functions that carry no object, so the hooks find the
// reporter and the handlers to pass on to here. hookedReporter is set from configureDiagnostics()
// until that reporter's destructor.
QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;
BackgroundErrorSink previousBackgroundSink;
AppErrorReporter* hookedReporter = nullptr;
thread_local bool reportingFromHook = false;

// Starts a report from a hook without waiting for it, only on the reporter's thread and never
// from inside a report the hook itself caused.
void reportFromHook(std::exception_ptr error, const char* operation)
{
    // Without an application object there is no thread to compare with, so a hook that fires
    // outside its lifetime reports nothing. The event list and the deduplication table have no
    // lock, which is why other threads are turned away.
    if (!hookedReporter || reportingFromHook || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    reportingFromHook = true;
    hookedReporter->reportInBackground(std::move(error), QStringLiteral("framework"), QString::fromLatin1(operation),
        QStringLiteral("fatal"));
    reportingFromHook = false;
}

void messageHook(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The message text is left out of the exception on purpose of the event's rule: just a fixed
    // text goes on. All these reports share the key "framework:qt:unexpected", so a burst of
    // critical messages gives one event per deduplication window.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        reportFromHook(std::make_exception_ptr(std::runtime_error("Qt reported a critical error")), "qt");
    // An installed handler replaces Qt's own output, so the message has to be passed on or printed
    // here, or it would be missing from the log.
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void terminateHook()
{
    // Termination can also come without an exception in flight; then there is nothing to report.
    if (std::exception_ptr error = std::current_exception())
        reportFromHook(error, "async");
    if (previousTerminateHandler)
        previousTerminateHandler();
    // A terminate handler must not return; this covers an earlier handler that is null or comes
    // back.
    std::abort();
}

// Version "1.4.0" with build "27" gives "1.4.0+27". If either is missing it throws, and
// configureDiagnostics() then stays with "unknown".
QCoro::Task<QString> defaultReleaseLookup()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString build = QCoreApplication::instance()
        ? QCoreApplication::instance()->property("buildNumber").toString()
        : QString();
    if (version.isEmpty() || build.isEmpty())
        throw std::runtime_error("no version or build number");
    co_return version + QLatin1Char('+') + build;
}

} // namespace

AppErrorReporter::AppErrorReporter(Clock& clock)
    : m_clock(clock)
{
}

AppErrorReporter::~AppErrorReporter()
{
    // Hooks that lead to another reporter, or to none, are left as they are.
    if (hookedReporter != this)
        return;
    // Cleared first, so that a message logged while the handlers are being put back finds no
    // reporter.
    hookedReporter = nullptr;
    qInstallMessageHandler(previousMessageHandler);
    std::set_terminate(previousTerminateHandler);
    setBackgroundErrorSink(std::move(previousBackgroundSink));
    previousMessageHandler = nullptr;
    previousTerminateHandler = nullptr;
}

QString AppErrorReporter::sanitizeIdentifier(const QString& identifier)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_.-]{0,63}$"));
    // A name is replaced as a whole, so "save order", with its blank, is reported as "redacted",
    // and different rejected names share one deduplication key.
    return allowed.match(identifier).hasMatch() ? identifier : QStringLiteral("redacted");
}

QString AppErrorReporter::categoryOf(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined behaviour, so it has to be answered before the try.
    if (!error)
        return QStringLiteral("unexpected");
    // The type behind an exception_ptr shows itself only when it is rethrown and caught. The first
    // matching handler decides, so a type derived from another one listed here must stand before
    // its base.
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException&) {
        return QStringLiteral("timeout");
    } catch (const TimeoutError&) {
        return QStringLiteral("timeout");
    } catch (const BackendException& backend) {
        const QString& code = backend.code();
        // The four codes compared here get a category of their own; other backend failures, with
        // an empty code too, count as "database".
        if (code == QLatin1String("42501") || code == QLatin1String("PGRST301"))
            return QStringLiteral("permission");
        if (code == QLatin1String("40001") || code == QLatin1String("23505"))
            return QStringLiteral("conflict");
        return QStringLiteral("database");
    } catch (const AuthException&) {
        return QStringLiteral("authentication");
    } catch (const nlohmann::json::exception&) {
        return QStringLiteral("invalid_data");
    } catch (const FormatError&) {
        return QStringLiteral("invalid_data");
    } catch (const StateError&) {
        return QStringLiteral("invalid_state");
    } catch (...) {
        return QStringLiteral("unexpected");
    }
}

// Compares the account with the one the kept events belong to. Signing in counts as a change as
// well: events recorded with no user are dropped once a user is there. The deduplication table
// goes with them, so the new account's first failure is not taken for a repeat.
void AppErrorReporter::checkUser()
{
    const std::optional<QString> current = m_currentUser ? m_currentUser() : std::nullopt;
    if (current == m_rememberedUser)
        return;
    // Another account (or none): nothing of the previous one is kept, exported or sent.
    m_events.clear();
    m_lastRecorded.clear();
    m_rememberedUser = current;
}

QCoro::Task<std::optional<QString>> AppErrorReporter::report(
    std::exception_ptr error, QString feature, QString operation, QString severity, Json context)
{
    // Has to come before the repeat check, which would otherwise compare with the previous
    // account's entries.
    checkUser();
    const QString category = categoryOf(error);
    const QString safeFeature = sanitizeIdentifier(feature);
    const QString safeOperation = sanitizeIdentifier(operation);
    // For example "orders:save:timeout". Severity is not part of it, so a "fatal" that follows a
    // "warning" with the same three parts inside the window is dropped.
    const QString key = safeFeature + QLatin1Char(':') + safeOperation + QLatin1Char(':') + category;
    const Instant now = m_clock.now();

    // At 10:01:30 the window starts at 10:00:30. Older entries go, while one of exactly 10:00:30
    // stays and still blocks its key.
    const Instant windowStart = now.addSecs(-kDeduplicationWindow.count());
    m_lastRecorded.removeIf([&](const auto& entry) { return entry.value() < windowStart; });
    // With 20 keys in the window even a new key is dropped, until an entry ages out. This bounds
    // both the table and the number of events a storm of failures can make.
    if (m_lastRecorded.contains(key) || m_lastRecorded.size() >= kMaxDeduplicationKeys)
        co_return std::nullopt;
    // A dropped repeat never gets here, so it does not extend the window: a failure that goes on
    // is recorded again once its entry has aged out.
    m_lastRecorded.insert(key, now);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json event = Json::object();
    event["id"] = id;
    event["app"] = m_appName;
    event["release"] = m_release;
    event["platform"] = "windows";
    event["feature"] = safeFeature;
    event["operation"] = safeOperation;
    event["category"] = category;
    event["severity"] = normalisedSeverity(severity);
    event["occurred_at"] = occurredAtText(now);
    // sanitizeContext() answers null when nothing is left to keep, and the event then has no
    // "context" field at all.
    if (Json kept = sanitizeContext(context); !kept.is_null())
        event["context"] = std::move(kept);
    // The list gets a copy, since the event itself is moved into the delivery below.
    m_events.prepend(event);
    while (m_events.size() > kKeptEvents)
        m_events.removeLast();

    // With no user, no sink or three deliveries under way, the event stays in the list without a
    // "delivery" mark and its id is still returned.
    if (m_rememberedUser && m_sink && m_deliveriesInFlight < kMaxDeliveriesInFlight)
        co_await deliver(std::move(event), id);
    co_return id;
}

void AppErrorReporter::reportInBackground(
    std::exception_ptr error, QString feature, QString operation, QString severity, Json context)
{
    // The lambda holds its own copies and report() takes its arguments by value, so the running
    // coroutine does not depend on the caller's variables or on the lambda.
    startOwnedTask(m_lifetime.ticket(), backgroundReportOperation(),
        [this, error = std::move(error), feature = std::move(feature), operation = std::move(operation),
            severity = std::move(severity), context = std::move(context)] {
            return report(error, feature, operation, severity, context);
        });
}

Json AppErrorReporter::sanitizeContext(const Json& context)
{
    if (!context.is_object() || context.empty())
        return Json();
    static const QRegularExpression key(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_.-]{0,63}$"));
    static const QRegularExpression text(QStringLiteral("^[a-zA-Z0-9_.:+-]{1,64}$"));
    QList<QString> keys;
    for (auto it = context.begin(); it != context.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        if (key.match(name).hasMatch())
            keys.append(name);
    }
    // Badly shaped names were left out before this, so they take none of the eight places.
    if (keys.size() > kMaxContextKeys)
        keys.resize(kMaxContextKeys);
    Json kept = Json::object();
    for (const QString& name : keys) {
        // Null, arrays and nested objects end as "redacted" too, with their key kept: {"count": 3,
        // "note": "two words"} becomes {"count": 3, "note": "redacted"}.
        const Json& value = context.at(name.toStdString());
        if (value.is_number() || value.is_boolean())
            kept[name.toStdString()] = value;
        else if (value.is_string() && text.match(QString::fromStdString(value.get<std::string>())).hasMatch())
            kept[name.toStdString()] = value;
        else
            kept[name.toStdString()] = "redacted";
    }
    return kept.empty() ? Json() : kept;
}

QCoro::Task<void> AppErrorReporter::deliver(Json event, QString eventId)
{
    // The account may have changed since the event was recorded: then it is not sent at all.
    if (!m_currentUser || m_currentUser() != m_rememberedUser)
        co_return;
    // Raised before the wait so that reports arriving meanwhile see it. The catch below takes
    // whatever the sink throws, so the count comes down again on failure as well.
    ++m_deliveriesInFlight;
    bool delivered = false;
    try {
        // The sink gets a copy of the event; running out of time leaves `delivered` false, just
        // like an exception.
        delivered = co_await waitWithin(m_sink(event), m_clock, kDeliveryLimit);
    } catch (...) {
        delivered = false;
    }
    --m_deliveriesInFlight;
    if (delivered)
        co_return;
    // Marks the kept copy, if the account did not change meanwhile.
    for (Json& kept : m_events) {
        // Looked up by id and not by position, because newer events may have been put in front, or
        // the list emptied, during the wait.
        if (kept.value("id", std::string()) == eventId.toStdString()) {
            kept["delivery"] = "unavailable";
            break;
        }
    }
}

QString AppErrorReporter::exportJson()
{
    // An export right after a change of account therefore has an empty "events" array.
    checkUser();
    Json document = Json::object();
    document["app"] = m_appName;
    document["release"] = m_release;
    document["events"] = Json::array();
    for (const Json& event : m_events)
        document["events"].push_back(event);
    return QString::fromStdString(document.dump(2));
}

QCoro::Task<void> reportAppError(AppErrorReporter& reporter,
    std::exception_ptr error, QString feature, QString operation, ErrorSeverity severity)
{
    co_await reporter.report(
        std::move(error), std::move(feature), std::move(operation), enumName(severity));
}

void reportUnhandledError(std::exception_ptr error)
{
    if (!error)
        return;
    // A warning, because messageHook() starts reports for critical and fatal messages; this line
    // adds no second event.
    qWarning().noquote() << QStringLiteral("Unhandled error: %1").arg(failureText(error, u"an error that is no std::exception"));
    reportFromHook(std::move(error), "qt");
}

QCoro::Task<void> recordAppDiagnostic(BackendClient& client, Json event)
{
    Json arguments = Json::object();
    arguments["p_event"] = std::move(event);
    co_await client.rpc(QStringLiteral("record_app_diagnostic"), std::move(arguments)).execute();
}

QCoro::Task<void> configureDiagnostics(
    AppErrorReporter& reporter, BackendClient& client, ReleaseLookup releaseLookup)
{
    reporter.setAppName(QStringLiteral("erp"));
    // This source and the sink below keep a reference to the client, so it must live as long as
    // the reporter can call them.
    reporter.setCurrentUserSource([&client]() -> std::optional<QString> {
        const auto user = client.auth().currentUser();
        return user ? std::optional<QString>(user->id) : std::nullopt;
    });
    reporter.setDeliverySink([&client](Json event) { return recordAppDiagnostic(client, std::move(event)); });

    QString release = QStringLiteral("unknown");
    auto lookup = releaseLookup ? releaseLookup : defaultReleaseLookup;
    // Shared, because a lookup that overruns its limit may still write its answer after this
    // function has moved on.
    auto found = std::make_shared<QString>();
    try {
        // The lookup and the result are passed as arguments, which the coroutine's frame owns;
        // captures would go with the lambda object at the end of this statement.
        const bool inTime = co_await waitWithin(
            [](ReleaseLookup lookup, std::shared_ptr<QString> found) -> QCoro::Task<void> {
                *found = co_await lookup();
            }(lookup, found),
            client.clock(), std::chrono::seconds(2));
        if (inTime && !found->isEmpty())
            release = *found;
    } catch (...) {
    }
    // Events recorded while the lookup was running carry the release set before, "unknown" by
    // default.
    reporter.setRelease(release);

    // A second installation would save messageHook() as its own predecessor, and it would then
    // call itself without end.
    if (!reporter.hooksInstalled()) {
        reporter.markHooksInstalled();
        // Set before the handlers, so that the first hook to fire finds its reporter.
        hookedReporter = &reporter;
        previousMessageHandler = qInstallMessageHandler(messageHook);
        previousTerminateHandler = std::set_terminate(terminateHook);
        previousBackgroundSink = setBackgroundErrorSink([&reporter](std::exception_ptr error, const QString& operation) {
            // A report that failed is logged, not reported: its report could fail the same way,
            // and each failure would start the next.
            if (operation == backgroundReportOperation()) {
                qWarning().noquote() << operation << "failed:" << failureText(error, u"unknown failure");
                return;
            }
            reporter.reportInBackground(std::move(error), QStringLiteral("background"), operation, QStringLiteral("error"));
        });
    }
}

} // namespace quorvane
