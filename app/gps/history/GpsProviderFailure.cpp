#include "gps/history/GpsProviderFailure.h"

#include "core/runtime/FailureText.h"

namespace quorvane {

namespace {
QString gpsProviderFailureText(const QString& provider, const QString& operation, const QString& error,
    std::optional<int> status)
{
    QString text = QLatin1String("GPS provider=") + provider + QLatin1String(" operation=") + operation;
    if (status)
        text += QLatin1String(" status=") + QString::number(*status);
    return text + QLatin1String(" error=") + error;
}
} // namespace

GpsProviderException::GpsProviderException(QString provider, QString operation, QString error, std::optional<int> status)
    : DomainException(gpsProviderFailureText(provider, operation, error, status))
    , m_provider(std::move(provider))
    , m_operation(std::move(operation))
    , m_error(std::move(error))
    , m_status(status)
{
}

GpsProviderException wrapProviderError(const std::exception_ptr& failure, const QString& operation,
    const QString& provider, std::optional<int> status)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GpsProviderException& known) {
        return known;
    } catch (...) {
    }
    return GpsProviderException(provider, operation, failureTypeName(failure), status);
}

GpsClientError::GpsClientError(QString text)
    : DomainException(std::move(text))
{
}

GpsClientError notAuthenticated()
{
    return GpsClientError(QStringLiteral("Not authenticated"));
}

} // namespace quorvane
