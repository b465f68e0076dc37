#pragma once

// The EU VIES VAT-number check: one HTTPS POST per question to the service's REST endpoint, over a
// trust store of one root certificate, with a time-out per attempt, one retry when the service is
// busy or slow, and every failure turned into a VatCheckException with a plain message.

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/api/VatCheckResult.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct BackendResponse;

struct ViesSettings {
    // The service's origin; the endpoint's path is appended.
    QUrl host;
    // The one root certificate the service's chain must end in (PEM); the system's roots are not
    // used.
    QByteArray trustRootPem;
    std::chrono::milliseconds timeout{20000};
    // The wait before the second attempt (times the number of the failed attempt).
    std::chrono::milliseconds retryDelay{2000};

    // The real service: https://ec.europa.eu, GlobalSign Root R46, 20 s, 2 s.
    static ViesSettings defaults();
};

inline constexpr char kViesCheckPath[] = "/taxation_customs/vies/rest-api/check-vat-number";

// The request body: countryCode and vatNumber, and the requester's pair only when both are given.
// Prefixes are trimmed and upper-cased ("GR" goes as "EL"); numbers keep only Latin letters and
// digits, upper-cased.
Json buildViesRequestBody(const QString& countryPrefix, const QString& vatNumber,
                          const std::optional<QString>& requesterCountryPrefix = std::nullopt,
                          const std::optional<QString>& requesterNumber = std::nullopt);

// Turns one reply into a result (valid or not), or throws VatCheckException /
// VatServiceBusyException. `request` is the body that was sent; `checkedAt` stamps the result.
VatCheckResult parseViesResponse(int status, const QByteArray& contentType, const QByteArray& body,
                                 const Json& request, Instant checkedAt);

class ViesClient : public QObject {
    Q_OBJECT
public:
    // Called with every reply that became a result, valid or not, before the check returns.
    using ResultCallback = std::function<void(const VatCheckResult&)>;

    ViesClient(ViesSettings settings, Clock& clock, ResultCallback onResult = {}, QObject* parent = nullptr);
    ~ViesClient() override;

    // Asks whether the number is valid. Returns only valid results; an invalid number fails with
    // "The provided VAT number is not valid". Equal questions asked while one runs share it.
    QCoro::Task<VatCheckResult> checkVatNumberVies(QString countryPrefix, QString vatNumber,
                                                   std::optional<QString> requesterCountryPrefix = std::nullopt,
                                                   std::optional<QString> requesterNumber = std::nullopt);

    // Aborts every check in flight and fails every later one with "VAT service closed". Only the
    // first call acts.
    void close();
    bool isClosed() const;

signals:
    void closed();

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

} // namespace quorvane
