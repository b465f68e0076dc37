#pragma once

// Records unexpected errors and noteworthy failures as small diagnostic events, sends them to the
// backend procedure record_app_diagnostic while a user is signed in, and keeps the last 50 on the
// device for export. An event never carries the error's message, a stack trace or business data:
// only sanitised feature and operation identifiers, a category derived from the error's type, a
// severity and the time, and, when the caller gives one, a small context of named figures (a
// period's bounds, a count) whose values are numbers or identifier-shaped texts.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
enum class ErrorSeverity : int;

class AppErrorReporter {
public:
    using CurrentUserSource = std::function<std::optional<QString>()>;
    using DeliverySink = std::function<QCoro::Task<void>(Json event)>;

    static constexpr int kKeptEvents = 50;
    static constexpr int kMaxDeduplicationKeys = 20;
    static constexpr int kMaxDeliveriesInFlight = 3;
    static constexpr std::chrono::seconds kDeduplicationWindow{60};
    static constexpr std::chrono::seconds kDeliveryLimit{5};

    explicit AppErrorReporter(Clock& clock);
    // Takes the global hooks back if they lead here.
    ~AppErrorReporter();
    AppErrorReporter(const AppErrorReporter&) = delete;
    AppErrorReporter& operator=(const AppErrorReporter&) = delete;

    static constexpr int kMaxContextKeys = 8;

    // Records one event; its id, or none when it was dropped as a repeat (or one key too many)
    // within 60 s. Never fails because of the delivery. A context object is kept as the event's
    // "context" through `sanitizeContext`; repeats are told apart without it.
    QCoro::Task<std::optional<QString>> report(std::exception_ptr error, QString feature,
        QString operation, QString severity = QStringLiteral("error"), Json context = Json());
    // `report` without waiting, for hooks that cannot wait: tied to this reporter, and its own
    // failure goes to the owned tasks' sink as the operation "errorReport".
    void reportInBackground(std::exception_ptr error, QString feature, QString operation, QString severity,
        Json context = Json());

    // {"app", "release", "events" (newest first)}, indented by two blanks, for the settings hub.
    QString exportJson();

    void setAppName(QString name) { m_appName = std::move(name); }
    void setRelease(QString release) { m_release = std::move(release); }
    void setCurrentUserSource(CurrentUserSource source) { m_currentUser = std::move(source); }
    void setDeliverySink(DeliverySink sink) { m_sink = std::move(sink); }
    const QString& release() const { return m_release; }
    const QList<Json>& recentEvents() const { return m_events; }

    // The global hooks are installed once per process.
    bool hooksInstalled() const { return m_hooksInstalled; }
    void markHooksInstalled() { m_hooksInstalled = true; }

    // The coarse category of a failure: timeout, permission, conflict, database, authentication,
    // invalid_data, invalid_state or unexpected.
    static QString categoryOf(const std::exception_ptr& error);
    // Kept when it matches ^[a-zA-Z][a-zA-Z0-9_.-]{0,63}$, else "redacted".
    static QString sanitizeIdentifier(const QString& identifier);
    // The first eight keys shaped like identifiers, in their order; numbers and booleans kept, texts
    // kept when they match ^[a-zA-Z0-9_.:+-]{1,64}$ (an ISO-8601 time fits), anything else
    // "redacted". Null for anything but a non-empty object; record_app_diagnostic keeps the same.
    static Json sanitizeContext(const Json& context);

private:
    void checkUser();
    QCoro::Task<void> deliver(Json event, QString eventId);

    Clock& m_clock;
    QString m_appName = QStringLiteral("erp");
    QString m_release = QStringLiteral("unknown");
    CurrentUserSource m_currentUser;
    DeliverySink m_sink;
    std::optional<QString> m_rememberedUser;
    QList<Json> m_events;
    QHash<QString, Instant> m_lastRecorded;
    bool m_hooksInstalled = false;
    int m_deliveriesInFlight = 0;
    AsyncGuard m_lifetime;
};

// `report` with the severity's name.
QCoro::Task<void> reportAppError(AppErrorReporter& reporter, std::exception_ptr error, QString feature,
    QString operation, ErrorSeverity severity);

// The delivery sink: calls record_app_diagnostic with the event as `p_event`; the answer is
// ignored, failures go to the caller.
QCoro::Task<void> recordAppDiagnostic(BackendClient& client, Json event);

// Where the running build's version and build number come from; the default reads the
// application's version and its "buildNumber" property.
using ReleaseLookup = std::function<QCoro::Task<QString>()>;

// Connects the reporter to the backend client (user source, delivery sink, release looked up
// within 2 s, else "unknown") and installs the global hooks once per reporter: Qt's critical and
// fatal messages ("framework", "qt") and uncaught exceptions ("framework", "async"), each
// reported as "fatal" without waiting before the handler installed earlier runs, and the failures
// of owned background tasks ("background", the task's operation, as "error").
QCoro::Task<void> configureDiagnostics(AppErrorReporter& reporter, BackendClient& client,
    ReleaseLookup releaseLookup = {});

// Where an error goes that no caller handles (Qt cannot carry an exception out of a slot): the
// warning log, and the reporter behind the framework error hook ("framework", "qt", "fatal"),
// without waiting, once diagnostics are set up.
void reportUnhandledError(std::exception_ptr error);

} // namespace quorvane
