/*
 * Fixes the exact wording of the domain's exceptions, since their text form is compared character
 * by character. Most tests are tables of cases run by one loop, so a new case is a new row. The
 * remaining checks cover the UTF-8 text behind the standard what(), the choice of message and
 * retry flag from a response status, and the UTC form of a history interval.
 */
#include "domain/catalogue/DomainErrors.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using quorvane::testing::utc;

// Several rows differ only in an optional part, to show when it is printed. An empty trace id is
// left out, so "Too many" with the code RATE ends after the code, while "t-1" adds a traceId part.
// The argument "E1" appears in neither text.
TEST(DomainErrors, TextForms)
{
    const struct {
        // A function per row lets exceptions of unrelated types share one array, because each row
        // hands over only the finished text.
        std::function<QString()> make;
        const char* text;
    } cases[] = {
        {[] { return HereRoutingException(u"Bad request"_qs, u"no route"_qs).toString(); },
            "HereRoutingException: Bad request\nDetails: no route"},
        {[] { return RoutePointLimitException(27).toString(); },
            "PTV allows at most 25 route points, including the start and destination. This route "
            "requested 27. Remove some manual points or selected sections."},
        {[] { return PtvRateLimitException(u"Too many"_qs).toString(); }, "Exception: Too many"},
        {[] { return PtvRateLimitException(u"Too many"_qs, u""_qs, u"E1"_qs, u"RATE"_qs).toString(); },
            "Exception: Too many | code=RATE"},
        {[] { return PtvRateLimitException(u"Too many"_qs, u"t-1"_qs, u"E1"_qs, u"RATE"_qs).toString(); },
            "Exception: Too many | code=RATE | traceId=t-1"},
        {[] { return EndpointAccessException(LatLng{1, 2}, std::nullopt, true).toString(); },
            "No suitable truck route to the requested location."},
        {[] { return RoutingSettingsChangedException().toString(); },
            "Company routing settings changed. Please calculate again."},
        {[] { return RoutePriceHistoryError(u"x"_qs).toString(); }, "RoutePriceHistoryError: x"},
        {[] { return DuplicateInvoiceNumberException(u"0000000042"_qs).toString(); },
            "Invoice number \"0000000042\" already exists. Please use a different number."},
        {[] { return ResumableStorageUploadException(u"failed"_qs, std::nullopt, u""_qs).toString(); },
            "ResumableStorageUploadException: failed"},
        {[] { return ResumableStorageUploadException(u"failed"_qs, 409, u"{\"e\":1}"_qs).toString(); },
            "ResumableStorageUploadException (409): failed: {\"e\":1}"},
        {[] { return RetryableApiException(418, u"teapot"_qs, false).toString(); },
            "RetryableApiException(418): teapot"},
        {[] {
             // The names are joined with a comma and a space in the order given.
             return GmailDesktopConfigMissingException(
                 {u"GMAIL_DESKTOP_CLIENT_ID"_qs, u"GMAIL_DESKTOP_CLIENT_SECRET"_qs})
                 .toString();
         },
            "Missing desktop Gmail OAuth configuration: GMAIL_DESKTOP_CLIENT_ID, GMAIL_DESKTOP_CLIENT_SECRET"},
        {[] { return VatCheckException(u"Invalid VAT number"_qs).toString(); }, "Invalid VAT number"},
        {[] {
             // The cause travels as an exception pointer and its own text follows in brackets. The
             // row above has no cause and prints the message alone.
             return VatCheckException(u"VIES unavailable"_qs,
                 std::make_exception_ptr(RoutingSettingsChangedException()), false)
                 .toString();
         },
            "VIES unavailable (Company routing settings changed. Please calculate again.)"},
        {[] { return EurowagRequestException(u"TOKEN_EXPIRED"_qs, 401).toString(); },
            "GPS provider=eurowag operation=request status=401 error=TOKEN_EXPIRED"},
        {[] { return EurowagGatewayUnavailableException(u"vehicles"_qs).toString(); },
            "Eurowag gateway vehicles unavailable"},
        {[] { return EurowagGatewayUnavailableException(u"vehicles"_qs, u"503"_qs).toString(); },
            "Eurowag gateway vehicles unavailable: 503"},
        {[] { return GpsCredentialStorageUnavailableException().toString(); },
            "Login works for this session. Secure storage is unavailable; retry remembering the login."},
        {[] {
             // Only the number of intervals enters the text, not their times.
             return GpsHistoryIncompleteException(
                 {GpsHistoryInterval{utc("2024-05-06T07:00:00Z"), utc("2024-05-06T13:00:00Z")}})
                 .toString();
         },
            "History is incomplete for 1 interval(s)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make(), QString::fromUtf8(c.text));
}

TEST(DomainErrors, WhatIsTheTextInUtf8)
{
    // Catching by the standard base class shows that callers unaware of the domain types still get
    // the full message. The Cyrillic letters would be damaged by a conversion to a single-byte
    // Latin encoding.
    try {
        throw DuplicateInvoiceNumberException(u"Фактура 1"_qs);
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
            u"Invoice number \"Фактура 1\" already exists. Please use a different number."_qs);
    }
}

TEST(DomainErrors, RetryableApiExceptionFromStatus)
{
    // Five statuses have a fixed message and may be retried. The 501 row shows that this is not a
    // rule for the whole 5xx range: like 400, it gets the general form with status and body, and
    // no retry.
    const struct {
        int status;
        const char* message;
        bool retryable;
    } cases[] = {
        {429, "Rate limited. Please try again later.", true},
        {500, "Server error. Please try again.", true},
        {502, "Bad gateway. Please try again.", true},
        {503, "Service unavailable. Please try again.", true},
        {504, "Gateway timeout. Please try again.", true},
        {400, "HTTP 400: {\"error\":\"bad\"}", false},
        {501, "HTTP 501: {\"error\":\"bad\"}", false},
    };
    for (const auto& c : cases) {
        // Each row passes the same body, so the fixed messages also prove that the body is not
        // appended to them.
        const auto e = RetryableApiException::fromResponse(c.status, u"{\"error\":\"bad\"}"_qs);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.status;
        // The streamed status names the failing row, which the loop would otherwise hide.
        EXPECT_EQ(e.isRetryable(), c.retryable) << c.status;
        EXPECT_EQ(e.status(), c.status);
    }
}

TEST(GpsHistoryInterval, TextFormIsUtcIso)
{
    const GpsHistoryInterval plain{utc("2024-05-06T07:00:00Z"), utc("2024-05-06T13:00:00Z")};
    // Milliseconds are written even when they are zero, so a whole second ends in .000Z.
    EXPECT_EQ(plain.toString(), u"2024-05-06T07:00:00.000Z - 2024-05-06T13:00:00.000Z"_qs);
    // A local start is converted to UTC; microseconds show only when present.
    const auto localStart = Instant::fromDateTime(utc("2024-05-06T07:00:00Z").toDateTime().toLocalTime());
    // 250 microseconds need all six digits and give .000250Z, while the start of the same interval
    // keeps three. The precision is chosen for each end separately.
    const GpsHistoryInterval mixed{localStart, utc("2024-05-06T13:00:00.000250Z")};
    EXPECT_EQ(mixed.toString(), u"2024-05-06T07:00:00.000Z - 2024-05-06T13:00:00.000250Z"_qs);
}
