/*
 * Sorts the failures of work-order reads and writes by code and, where a code alone does not
 * settle it, by message text, so that a caller can choose between trying again, leaving a column
 * out and giving up. The checks keep no state and change nothing. The retry loop in the header
 * asks isTransientListError after a failed attempt. The last function is separate from the errors
 * and lists the spellings under which a GPS vehicle's plate may be found.
 */
#include "work_orders/repository/TripErrorClassification.h"

#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "domain/catalogue/GpsProviderRecords.h"

namespace quorvane {

namespace {

// Everything is lower-cased here, so the texts searched for in the result have to be lower case
// too.
QString errorText(const BackendException& error)
{
    return (error.message() + u' ' + error.detailsText() + u' ' + error.hint().value_or(QString())).toLower();
}

// PostgREST reports a column missing from its schema cache with the first code, PostgreSQL an
// undefined column with the second.
bool isMissingColumnCode(const QString& code)
{
    return code == u"PGRST204"_qs || code == u"42703"_qs;
}

} // namespace

bool isMissingActualDistanceColumnError(const BackendException& error)
{
    const QString text = errorText(error);
    return isMissingColumnCode(error.code()) && text.contains(u"actual_distance"_qs) && text.contains(u"trips"_qs);
}

bool isMissingPredictiveEtaColumnError(const BackendException& error, const Json& row)
{
    // A row without the column cannot have failed because of it. This also ends the repetition:
    // once the key is taken out, the same error no longer counts.
    if (!row.is_object() || !row.contains("predictive_eta_settings"))
        return false;
    const QString text = errorText(error);
    return (error.code() == u"PGRST204"_qs || text.contains(u"pgrst204"_qs) || text.contains(u"schema cache"_qs)) &&
           text.contains(u"predictive_eta_settings"_qs);
}

bool isMissingProcedureError(const BackendException& error, const QString& procedure)
{
    // These codes decide alone, without a look at the procedure's name. The text below serves
    // errors that arrive with another code.
    if (error.code() == u"42883"_qs || error.code() == u"PGRST202"_qs)
        return true;
    const QString message = error.message().toLower();
    const qsizetype at = message.indexOf(procedure.toLower());
    if (at < 0)
        return false;
    // Only the words after the name count: "function foo(uuid) does not exist" matches for foo,
    // while "not found" in front of the name does not.
    const QString rest = message.mid(at + procedure.size());
    return rest.contains(u"does not exist"_qs) || rest.contains(u"not found"_qs);
}

bool isStatementTimeoutOrResourceCode(const QString& code)
{
    return code == u"57014"_qs || code == u"53200"_qs || code == u"53300"_qs || code == u"53400"_qs;
}

bool isTransientListError(const std::exception_ptr& error)
{
    // An aborted request was stopped on purpose (a sign-out, a closed account): trying it again
    // would run after its owners are gone.
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        if (e.kind() == HttpClientException::Kind::Aborted)
            return false;
    } catch (...) {
    }
    // The first pass only filters out aborted requests. Any other failure is thrown once more here
    // to be judged by its type.
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // Has to come before the text search: PostgreSQL words this failure as "statement
        // timeout", which would match "timeout" below and be tried again.
        if (isStatementTimeoutOrResourceCode(e.code()))
            return false;
        if (isRetryableBackendError(e))
            return true;
        static const QStringList codes{u"PGRST003"_qs, u"500"_qs, u"502"_qs, u"503"_qs, u"504"_qs};
        const QString message = e.message().toLower();
        return codes.contains(e.code()) || message.contains(u"timeout"_qs) || message.contains(u"temporarily"_qs) ||
               message.contains(u"unavailable"_qs);
    } catch (const std::exception& e) {
        if (isRetryableBackendError(e))
            return true;
        const QString text = QString::fromUtf8(e.what()).toLower();
        for (const char* marker : {"failed fetching", "failed to fetch", "connection closed", "connection reset",
                 "connection refused", "timed out", "timeout", "503", "502", "504"}) {
            if (text.contains(QLatin1String(marker)))
                return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool isTripNumberConflict(const BackendException& error)
{
    QString code = error.code();
    QString message = error.message();
    // The real code and message replace the outer ones. A 409 with
    // {"code":"23505","message":"..."} goes on as 23505, while text that is not JSON, or an object
    // without a string code, ends as no conflict.
    if (code == u"409"_qs) {
        Json parsed;
        try {
            parsed = parseJson(message.toUtf8());
        } catch (...) {
            return false;
        }
        if (parsed.is_object()) {
            code = parsed.contains("code") && parsed["code"].is_string() ? QString::fromStdString(parsed["code"].get<std::string>())
                                                                          : QString();
            message = parsed.contains("message") && parsed["message"].is_string()
                          ? QString::fromStdString(parsed["message"].get<std::string>())
                          : QString();
        }
    }
    // The constraint's name tells this clash from other unique violations, which share the code.
    return code == u"23505"_qs && message.contains(u"trips_company_trip_number_unique"_qs);
}

bool isMissingRelationError(const BackendException& error, const QString& relation)
{
    return (error.code() == u"PGRST205"_qs || error.code() == u"42P01"_qs) && error.message().contains(relation);
}

namespace {

QString withoutSeparators(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace() && c != u'-' && c != u'_')
            out.append(c);
    }
    return out;
}

// Cuts at the first " - " with its blanks, so "Truck 7 - AB-12" gives "AB-12" and "AB-12" alone
// gives nothing.
std::optional<QString> partAfterDash(const QString& text)
{
    const qsizetype at = text.indexOf(u" - "_qs);
    return at < 0 ? std::nullopt : std::optional(text.mid(at + 3));
}

} // namespace

QList<QString> plateCandidatesForGpsVehicle(const GpsVehicle& vehicle)
{
    QList<QString> out;
    const auto add = [&](const std::optional<QString>& text, qsizetype minimumLength) {
        if (!text)
            return;
        const QString normal = withoutSeparators(*text);
        // The length is taken after the separators are gone and must exceed the minimum: a name
        // "T-12" becomes "T12", three characters, and is dropped.
        if (normal.size() > minimumLength && !out.contains(normal))
            out.append(normal);
    };
    add(vehicle.plate, 0);
    add(partAfterDash(vehicle.plate), 0);
    add(partAfterDash(vehicle.name), 3);
    add(vehicle.name, 3);
    return out;
}

} // namespace quorvane
