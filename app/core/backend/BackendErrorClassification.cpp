/*
 * Sorts failures of backend calls into kinds a caller can act on: worth retrying, passing,
 * aborted, a missing database object, no row, or a conflict. Each test looks at the exception's
 * dynamic type first, then at the backend's code, and in some cases at the message text. The
 * overloads for std::exception_ptr unwrap the stored exception through onStored and hand it to the
 * overload for std::exception, so both forms give the same answer.
 */
#include "core/backend/BackendErrorClassification.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/runtime/AppErrors.h"

#include <stdexcept>

namespace quorvane {

namespace {

// Runs `test` on the stored exception, or answers false for a value that is no std::exception.
template<typename Test>
bool onStored(const std::exception_ptr& error, Test test)
{
    // Rethrowing a null pointer is undefined, so "no error" is answered before the try.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Caught by reference, so the object keeps its dynamic type and the casts inside the tests
        // still work.
        return test(e);
    } catch (...) {
        return false;
    }
}

QString lowerText(const std::exception& error)
{
    return QString::fromUtf8(error.what()).toLower();
}

// The search is case-sensitive: callers pass text already in lower case, and the needles must be
// lower case too.
bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(),
        [&](const char* needle) { return text.contains(QLatin1String(needle)); });
}

} // namespace

// Types are tried in turn, and an error of no listed type is not retryable. An aborted HTTP
// request normally counts as retryable here; isResendableBackendError is the test that leaves it
// out.
bool isRetryableBackendError(const std::exception& error)
{
    // The transport's deadline and the runtime's own time limits are the same kind of failure.
    if (dynamic_cast<const TimeoutException*>(&error) || dynamic_cast<const TimeoutError*>(&error))
        return true;
    if (const auto* http = dynamic_cast<const HttpClientException*>(&error)) {
        // A socket failure is retryable whatever its text says; the other HTTP client kinds are
        // retryable unless the text names a refused certificate.
        if (http->kind() == HttpClientException::Kind::Socket)
            return true;
        return !lowerText(error).contains(QLatin1String("certificate_verify_failed"));
    }
    if (const auto* tls = dynamic_cast<const TlsException*>(&error)) {
        // A refused certificate stays refused.
        return !tls->isCertificateFailure()
            && !lowerText(error).contains(QLatin1String("certificate_verify_failed"));
    }
    if (const auto* backend = dynamic_cast<const BackendException*>(&error)) {
        // The code is a text that may hold an HTTP status or a database code. One like "PGRST003"
        // does not parse as a number, so it can only match the comparisons below.
        bool numeric = false;
        const int status = backend->code().toInt(&numeric);
        if (numeric && isRetryableHttpStatus(status))
            return true;
        return backend->code() == QLatin1String("57014") || backend->code() == QLatin1String("PGRST003");
    }
    return false;
}

// Wider than isRetryableBackendError: it also accepts failures known only by their wording.
bool isTransientBackendError(const std::exception& error)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    // Tested first, so an exhausted resource is not transient even when a later test would accept
    // its code or message.
    if (backend && isResourceExhaustionCode(backend->code()))
        return false;
    if (isRetryableBackendError(error))
        return true;
    if (backend) {
        const QString& code = backend->code();
        if (code == QLatin1String("PGRST003") || code == QLatin1String("500")
            || code == QLatin1String("502") || code == QLatin1String("503")
            || code == QLatin1String("504"))
            return true;
        // A backend error is decided here and does not reach the list below: "Service temporarily
        // unavailable" is transient, but a bare "503" in its message is not enough.
        return containsAny(backend->message().toLower(), {"timeout", "temporarily", "unavailable"});
    }
    // For the other exceptions the text is all that is left, so a status number anywhere in it
    // counts.
    return containsAny(lowerText(error),
        {"failed fetching", "failed to fetch", "connection closed", "connection reset",
            "connection refused", "timed out", "timeout", "503", "502", "504"});
}

bool isMissingProcedureError(const std::exception& error, const QString& procedure)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    if (!backend)
        return false;
    // These codes suffice on their own: the procedure's name is not compared with the error.
    if (backend->code() == QLatin1String("42883") || backend->code() == QLatin1String("PGRST202"))
        return true;
    const QString message = backend->message().toLower();
    // With another code the message must hold both the name and one of the phrases, so a mere
    // mention of the procedure does not count.
    return message.contains(procedure.toLower())
        && (message.contains(QLatin1String("does not exist")) || message.contains(QLatin1String("not found")));
}

// Needs three things together: a missing-column code, the table's name and at least one of the
// columns. An empty column list therefore gives false.
bool isMissingColumnError(const std::exception& error, const QString& table, const QStringList& columns)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    if (!backend
        || (backend->code() != QLatin1String("PGRST204") && backend->code() != QLatin1String("42703")))
        return false;
    // The names may stand in the message, the details or the hint, so all three are searched as
    // one text; the spaces keep the end of one part from joining the start of the next into a
    // false match.
    const QString text = backend->message().toLower() + QLatin1Char(' ')
        + backend->detailsText().toLower() + QLatin1Char(' ') + backend->hint().value_or(QString()).toLower();
    if (!text.contains(table.toLower()))
        return false;
    return std::any_of(columns.begin(), columns.end(),
        [&](const QString& column) { return text.contains(column.toLower()); });
}

bool isMissingActualDistanceColumnError(const std::exception& error)
{
    return isMissingColumnError(error, QStringLiteral("trips"), {QStringLiteral("actual_distance")});
}

bool isMissingTableError(const std::exception& error, const std::optional<QString>& table)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    if (!backend
        || (backend->code() != QLatin1String("42P01") && backend->code() != QLatin1String("PGRST205")))
        return false;
    // Without a table the code alone decides. A given name is compared with its case kept, unlike
    // in the column and procedure tests.
    return !table || backend->message().contains(*table);
}

// Covers tables, procedures and columns at once. As in isMissingProcedureError, a listed code is
// enough, and objectName matters only for the message test.
bool isMissingBackendObjectError(const std::exception& error, const QString& objectName)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    if (!backend)
        return false;
    static const QStringList codes = {QStringLiteral("42P01"), QStringLiteral("42883"),
        QStringLiteral("PGRST202"), QStringLiteral("PGRST204"), QStringLiteral("PGRST205")};
    if (codes.contains(backend->code()))
        return true;
    const QString message = backend->message().toLower();
    return message.contains(objectName.toLower())
        && (message.contains(QLatin1String("not found")) || message.contains(QLatin1String("does not exist")));
}

bool isNoRowError(const std::exception& error)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    return backend && backend->code() == QLatin1String("PGRST116");
}

// Accepts the database's unique-violation code as well as the HTTP conflict status, since either
// can arrive as the code text.
bool isUniqueConflictError(const std::exception& error)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    return backend && (backend->code() == QLatin1String("23505") || backend->code() == QLatin1String("409"));
}

bool isRetryableBackendError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) { return isRetryableBackendError(e); });
}

// For callers that would send the same request again. An abort is a deliberate end, as when
// BackendClient is destroyed, so it is excluded although the retry test alone would let it
// through. A null pointer gives false.
bool isResendableBackendError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) {
        return isRetryableBackendError(e) && !isAbortedRequestError(e);
    });
}

// Tests the kind, not the message, so it also recognises the exception BackendClient throws when a
// reply arrives after its own end.
bool isAbortedRequestError(const std::exception& error)
{
    const auto* http = dynamic_cast<const HttpClientException*>(&error);
    return http && http->kind() == HttpClientException::Kind::Aborted;
}

bool isAbortedRequestError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) { return isAbortedRequestError(e); });
}

bool isTransientBackendError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) { return isTransientBackendError(e); });
}

bool isMissingProcedureError(const std::exception_ptr& error, const QString& procedure)
{
    return onStored(error, [&](const std::exception& e) { return isMissingProcedureError(e, procedure); });
}

bool isMissingColumnError(const std::exception_ptr& error, const QString& table, const QStringList& columns)
{
    return onStored(error, [&](const std::exception& e) { return isMissingColumnError(e, table, columns); });
}

bool isMissingTableError(const std::exception_ptr& error, const std::optional<QString>& table)
{
    return onStored(error, [&](const std::exception& e) { return isMissingTableError(e, table); });
}

bool isMissingBackendObjectError(const std::exception_ptr& error, const QString& objectName)
{
    return onStored(error, [&](const std::exception& e) { return isMissingBackendObjectError(e, objectName); });
}

bool isNoRowError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) { return isNoRowError(e); });
}

bool isUniqueConflictError(const std::exception_ptr& error)
{
    return onStored(error, [](const std::exception& e) { return isUniqueConflictError(e); });
}

} // namespace quorvane
