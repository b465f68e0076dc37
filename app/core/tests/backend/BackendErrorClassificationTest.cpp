/*
 * Checks how the error classification functions judge an error, given mostly as a
 * std::exception_ptr that rest or thrown builds without a real throw. One table pairs each error
 * with two separate verdicts, retryable and transient. The second test checks the predicates for
 * missing procedures, columns and tables, absent rows and unique conflicts, where either the code
 * decides alone or the message must also name the object.
 */
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"

#include "core/tests/backend/TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace quorvane {
namespace {

// With the defaults, the message "failed" names no object and gives no reason, so a verdict on
// such an error rests on the code alone.
std::exception_ptr rest(const QString& code, const QString& message = QStringLiteral("failed"),
    Json details = nullptr, std::optional<QString> hint = std::nullopt)
{
    return std::make_exception_ptr(BackendException(code, message, std::move(details), std::move(hint)));
}

// Taking the error by value keeps its concrete type as E, so the stored exception can still be
// caught as TlsException or AuthException; passing it through a base type would slice it.
template<typename E>
std::exception_ptr thrown(E error)
{
    return std::make_exception_ptr(std::move(error));
}

TEST(BackendErrorClassification, RetryableAndTransientTable)
{
    using Kind = HttpClientException::Kind;
    struct Case {
        const char* name;
        std::exception_ptr error;
        // Neither flag implies the other: code 57014 is retryable but not transient, while
        // PGRST002 with "Service Unavailable" is transient but not retryable.
        bool retryable;
        bool transient;
    };
    // Certificate trouble outweighs the error's type: a plain TlsException is retryable, but the
    // same type with CERTIFICATE_VERIFY_FAILED in its text or with its flag set is neither
    // retryable nor transient. The last row holds an int, so the functions must also cope with
    // exceptions not derived from std::exception.
    const std::vector<Case> cases = {
        {"time-out", thrown(TimeoutException("Supabase request exceeded its deadline", std::chrono::seconds(10))), true, true},
        {"time limit of the runtime", thrown(TimeoutError("The host did not answer in time.", std::chrono::seconds(3))), true, true},
        {"socket form", thrown(HttpClientException(Kind::Socket, "Connection refused")), true, true},
        {"aborted form", thrown(HttpClientException(Kind::Aborted, "Request aborted by `abortTrigger`")), true, true},
        {"client error with a refused certificate",
            thrown(HttpClientException(Kind::General, "HandshakeException: CERTIFICATE_VERIFY_FAILED")), false, false},
        {"TLS error", thrown(TlsException("handshake interrupted")), true, true},
        {"TLS certificate text in capitals", thrown(TlsException("TLS: CERTIFICATE_VERIFY_FAILED: expired")), false, false},
        {"TLS certificate flag", thrown(TlsException("The certificate has expired", true)), false, false},
        {"status text 503", rest("503"), true, true},
        {"status text 501", rest("501"), false, false},
        {"status text 520", rest("520"), true, true},
        {"status text 409", rest("409"), false, false},
        {"statement time-out", rest("57014"), true, false},
        {"too many connections", rest("53300", "too many connections"), false, false},
        {"pool time-out", rest("PGRST003"), true, true},
        {"schema cache not ready, message says unavailable", rest("PGRST002", "Service Unavailable"), false, true},
        {"business refusal", rest("P0001", "saved_route_save_first"), false, false},
        {"unique violation", rest("23505"), false, false},
        {"other error: connection refused in any case", thrown(std::runtime_error("Connection REFUSED by peer")), false, true},
        {"other error: nothing known", thrown(std::runtime_error("bad state")), false, false},
        {"auth error mentioning a time-out", thrown(AuthException("Gateway timeout", 504)), false, true},
        {"not a std::exception", std::make_exception_ptr(42), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRetryableBackendError(c.error), c.retryable);
        EXPECT_EQ(isTransientBackendError(c.error), c.transient);
    }
}

TEST(BackendErrorClassification, MissingObjectsByCodeAndText)
{
    // These two codes are enough by themselves: "anything" does not occur in the default message.
    EXPECT_TRUE(isMissingProcedureError(rest("PGRST202"), "anything"));
    EXPECT_TRUE(isMissingProcedureError(rest("42883"), "anything"));
    // P0001 is also the code of a business refusal in the table above, so here the message must
    // name the procedure asked about; the comparison ignores case.
    const auto named = rest("P0001", "function public.get_work_order_list_page_v3(p_company_id) does not exist");
    EXPECT_TRUE(isMissingProcedureError(named, "GET_WORK_ORDER_LIST_PAGE_V3"));
    EXPECT_FALSE(isMissingProcedureError(named, "dashboard_fleet_overview"));
    // The text alone would match, but the error is no BackendException, so the answer is false.
    EXPECT_FALSE(isMissingProcedureError(thrown(std::runtime_error("get_x does not exist")), "get_x"));

    const auto column = rest("PGRST204", "Could not find the 'actual_distance' column of 'trips' in the schema cache");
    const BackendException columnError("PGRST204", "Could not find the 'actual_distance' column of 'trips' in the schema cache");
    EXPECT_TRUE(isMissingActualDistanceColumnError(columnError));
    // One listed column named in the error is enough: the message mentions actual_distance and not
    // dispatcher_route_polyline. The table must match too, as the next check with "invoices"
    // shows.
    EXPECT_TRUE(isMissingColumnError(column, "trips", {"dispatcher_route_polyline", "actual_distance"}));
    EXPECT_FALSE(isMissingColumnError(column, "invoices", {"actual_distance"}));
    // Both names are present, yet 42P01 is not accepted as a missing-column code.
    EXPECT_FALSE(isMissingColumnError(rest("42P01", "'trips' 'actual_distance'"), "trips", {"actual_distance"}));
    // The column may be named in the details or the hint only.
    EXPECT_TRUE(isMissingColumnError(rest("42703", "column does not exist", "trips.dispatcher_route_version_id"),
        "trips", {"dispatcher_route_version_id"}));
    EXPECT_TRUE(isMissingColumnError(rest("42703", "column does not exist", nullptr, QString("trips.predictive_eta_settings")),
        "trips", {"predictive_eta_settings"}));

    EXPECT_TRUE(isMissingTableError(rest("PGRST205", "Could not find the table 'public.trips_dashboard' in the schema cache")));
    // The table name is optional; when given, it narrows the match, so the same code for another
    // relation gives false.
    EXPECT_TRUE(isMissingTableError(rest("42P01", "relation \"public.trips_dashboard\" does not exist"), QString("trips_dashboard")));
    EXPECT_FALSE(isMissingTableError(rest("42P01", "relation \"public.vehicle_identities\" does not exist"), QString("trips_dashboard")));

    EXPECT_TRUE(isMissingBackendObjectError(rest("PGRST204"), "x"));
    // With the general code 400, the name must come with wording such as "not found"; naming the
    // object beside "refused" is not enough.
    EXPECT_TRUE(isMissingBackendObjectError(rest("400", "Vehicle_Identities not found"), "vehicle_identities"));
    EXPECT_FALSE(isMissingBackendObjectError(rest("400", "vehicle_identities refused"), "vehicle_identities"));

    EXPECT_TRUE(isNoRowError(rest("PGRST116")));
    EXPECT_FALSE(isNoRowError(rest("406")));
    EXPECT_TRUE(isUniqueConflictError(rest("23505")));
    // The status text 409 counts as a unique conflict just as 23505 does, whereas the neighbouring
    // code 23503 does not.
    EXPECT_TRUE(isUniqueConflictError(rest("409")));
    EXPECT_FALSE(isUniqueConflictError(rest("23503")));
}

} // namespace
} // namespace quorvane
