/*
 * Builds the text form of each typed failure once, in its constructor, and keeps the raw arguments
 * beside it for catchers that need more than a sentence. The finished text goes to
 * DomainException, which also stores the UTF-8 copy that what() returns. C++ initialises the base
 * before the members, so the text is put together from the parameters while they are still whole,
 * and only then are they moved into fields. Keep that split: a move inside the base initialiser
 * would leave the fields with emptied values.
 */
#include "domain/catalogue/DomainErrors.h"

#include "core/runtime/FailureText.h"

namespace quorvane {

// The UTF-8 copy is made from m_text, not from the parameter, which has been moved from by then.
// This relies on m_text being declared before m_utf8 in the class. The pointer what() returns
// points into m_utf8, so it lasts only as long as the exception object.
DomainException::DomainException(QString text)
    : m_text(std::move(text))
    , m_utf8(m_text.toUtf8())
{
}

namespace {
// Treats an empty text like a missing one, so the message builders add no label or separator with
// nothing behind it.
bool present(const std::optional<QString>& text)
{
    return text.has_value() && !text->isEmpty();
}
} // namespace

// --- routing --------------------------------------------------------------------------------------

HereRoutingException::HereRoutingException(QString message, QString details)
    : DomainException(QLatin1String("HereRoutingException: ") + message + QLatin1String("\nDetails: ") + details)
    , m_message(std::move(message))
    , m_details(std::move(details))
{
}

// Nothing is compared with the limit here; the code that throws has already decided. The first
// arg() fills %1 with the limit and the second fills %2, so 30 requested points read "at most 25
// route points ... requested 30".
RoutePointLimitException::RoutePointLimitException(qint64 requestedPoints)
    : DomainException(QStringLiteral("PTV allows at most %1 route points, including the start and "
                                     "destination. This route requested %2. Remove some manual "
                                     "points or selected sections.")
                          .arg(kMaxRoutePoints)
                          .arg(requestedPoints))
    , m_requestedPoints(requestedPoints)
{
}

namespace {
// With message "Slow down", code "E7" and trace "t1" the result is "Exception: Slow down | code=E7
// | traceId=t1"; with neither extra it is just "Exception: Slow down".
QString ptvRateLimitText(const QString& message, const std::optional<QString>& traceId,
    const std::optional<QString>& errorCode)
{
    QStringList parts{message};
    if (present(errorCode))
        parts.append(QLatin1String("code=") + *errorCode);
    if (present(traceId))
        parts.append(QLatin1String("traceId=") + *traceId);
    return QLatin1String("Exception: ") + parts.join(QLatin1String(" | "));
}
} // namespace

// errorId is not handed to the text builder, so it can be had only through errorId() and has to be
// logged separately if it is wanted.
PtvRateLimitException::PtvRateLimitException(QString message, std::optional<QString> traceId,
    std::optional<QString> errorId, std::optional<QString> errorCode)
    : DomainException(ptvRateLimitText(message, traceId, errorCode))
    , m_message(std::move(message))
    , m_traceId(std::move(traceId))
    , m_errorId(std::move(errorId))
    , m_errorCode(std::move(errorCode))
{
}

// The sentence is the same whatever the arguments are; a catcher has to read the points and the
// flag to tell the cases apart.
EndpointAccessException::EndpointAccessException(std::optional<LatLng> originPoint,
    std::optional<LatLng> destinationPoint, bool anyViolation)
    : DomainException(QStringLiteral("No suitable truck route to the requested location."))
    , m_originPoint(originPoint)
    , m_destinationPoint(destinationPoint)
    , m_anyViolation(anyViolation)
{
}

RoutingSettingsChangedException::RoutingSettingsChangedException()
    : DomainException(QStringLiteral("Company routing settings changed. Please calculate again."))
{
}

// The type name is put in front in toString() only; message() gives the bare text.
RoutePriceHistoryError::RoutePriceHistoryError(QString message)
    : DomainException(QLatin1String("RoutePriceHistoryError: ") + message)
    , m_message(std::move(message))
{
}

// --- records, documents and outside services ------------------------------------------------------

DuplicateInvoiceNumberException::DuplicateInvoiceNumberException(QString invoiceNumber)
    : DomainException(QLatin1String("Invoice number \"") + invoiceNumber
          + QLatin1String("\" already exists. Please use a different number."))
    , m_invoiceNumber(std::move(invoiceNumber))
{
}

namespace {
// Message "Upload failed", status 503 and body "busy" give "ResumableStorageUploadException (503):
// Upload failed: busy".
QString resumableUploadText(const QString& message, const std::optional<int>& status,
    const std::optional<QString>& body)
{
    QString text = QStringLiteral("ResumableStorageUploadException");
    // Tests presence, not value, so a status of 0 is printed too.
    if (status)
        text += QLatin1String(" (") + QString::number(*status) + u')';
    text += QLatin1String(": ") + message;
    if (present(body))
        text += QLatin1String(": ") + *body;
    return text;
}
} // namespace

// An empty body is left out of the text but kept in the field, so responseBody() still tells an
// empty reply from none.
ResumableStorageUploadException::ResumableStorageUploadException(QString message,
    std::optional<int> status, std::optional<QString> responseBody)
    : DomainException(resumableUploadText(message, status, responseBody))
    , m_message(std::move(message))
    , m_status(status)
    , m_responseBody(std::move(responseBody))
{
}

// The flag is stored as given and is not checked against the status; fromResponse() is where the
// two are matched.
RetryableApiException::RetryableApiException(int status, QString message, bool retryable)
    : DomainException(QLatin1String("RetryableApiException(") + QString::number(status)
          + QLatin1String("): ") + message)
    , m_status(status)
    , m_message(std::move(message))
    , m_retryable(retryable)
{
}

RetryableApiException RetryableApiException::fromResponse(int status, const QString& body)
{
    // The braced returns below use the three-argument constructor implicitly, so marking it
    // explicit would stop them compiling. The fixed messages drop the reply body.
    switch (status) {
    case 429:
        return {status, QStringLiteral("Rate limited. Please try again later."), true};
    case 500:
        return {status, QStringLiteral("Server error. Please try again."), true};
    case 502:
        return {status, QStringLiteral("Bad gateway. Please try again."), true};
    case 503:
        return {status, QStringLiteral("Service unavailable. Please try again."), true};
    case 504:
        return {status, QStringLiteral("Gateway timeout. Please try again."), true};
    // Other server statuses, such as 501, land here too and are not retryable. Status 404 with
    // body "gone" gives message() "HTTP 404: gone" and toString() "RetryableApiException(404):
    // HTTP 404: gone".
    default:
        return {status, QLatin1String("HTTP ") + QString::number(status) + QLatin1String(": ") + body, false};
    }
}

// --- invoices, e-mail and imports -----------------------------------------------------------------

GmailDesktopConfigMissingException::GmailDesktopConfigMissingException(QStringList missingSettings)
    : DomainException(QLatin1String("Missing desktop Gmail OAuth configuration: ")
          + missingSettings.join(QLatin1String(", ")))
    , m_missingSettings(std::move(missingSettings))
{
}

// --- customers ------------------------------------------------------------------------------------

VatCheckException::VatCheckException(QString message, std::exception_ptr cause, bool timedOut, bool retryable)
    : DomainException(cause ? message + QLatin1String(" (") + failureText(cause) + u')' : message)
    , m_message(message)
    , m_bulgarian(std::move(message))
    , m_cause(std::move(cause))
    , m_timedOut(timedOut)
    , m_retryable(retryable)
{
}

// Delegates with the English text, so toString(), with the cause's text in brackets when there is
// one, stays English.
VatCheckException::VatCheckException(const TextPair& message, std::exception_ptr cause, bool timedOut, bool retryable)
    : VatCheckException(message.english(), std::move(cause), timedOut, retryable)
{
    // The delegated constructor has put the English text in both languages. A delegating
    // constructor cannot initialise members itself, so the Bulgarian one is replaced here.
    m_bulgarian = message.bulgarian();
}

const QString& VatServiceBusyException::busyMessage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the initialisation is thread-safe.
    static const QString text = QStringLiteral("The VAT validation service is busy. Please try again later. "
                                               "This does not mean the VAT number is invalid or too long.");
    return text;
}

// Uses the single-text constructor, so message(language) reads the same in both languages. It is
// marked retryable but not as a timeout, and has no cause.
VatServiceBusyException::VatServiceBusyException()
    : VatCheckException(busyMessage(), nullptr, false, true)
{
}

// --- GPS --------------------------------------------------------------------------------------------

EurowagRequestException::EurowagRequestException(QString errorCode, int status,
    std::optional<std::chrono::milliseconds> retryAfter)
    : DomainException(QLatin1String("GPS provider=eurowag operation=request status=")
          + QString::number(status) + QLatin1String(" error=") + errorCode)
    , m_errorCode(std::move(errorCode))
    , m_status(status)
    , m_retryAfter(retryAfter)
{
}

// Endpoint "login" with status "503" gives "Eurowag gateway login unavailable: 503"; without a
// status the text ends at "unavailable".
EurowagGatewayUnavailableException::EurowagGatewayUnavailableException(QString endpoint,
    std::optional<QString> status)
    : DomainException(QLatin1String("Eurowag gateway ") + endpoint + QLatin1String(" unavailable")
          + (status ? QLatin1String(": ") + *status : QString()))
    , m_endpoint(std::move(endpoint))
    , m_status(std::move(status))
{
}

GpsCredentialStorageUnavailableException::GpsCredentialStorageUnavailableException()
    : DomainException(QStringLiteral("Login works for this session. Secure storage is unavailable; "
                                     "retry remembering the login."))
{
}

// The text gives only the number of intervals; which ones failed comes from failedIntervals(). The
// size is read before the list is moved into the field.
GpsHistoryIncompleteException::GpsHistoryIncompleteException(QList<GpsHistoryInterval> failedIntervals)
    : DomainException(QLatin1String("History is incomplete for ") + QString::number(failedIntervals.size())
          + QLatin1String(" interval(s)"))
    , m_failedIntervals(std::move(failedIntervals))
{
}

} // namespace quorvane
