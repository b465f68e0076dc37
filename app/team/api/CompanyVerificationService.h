#pragma once

// The platform administrators' review of company VAT claims. Only the server knows who is a
// platform administrator; every reply says whether the call succeeded.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct CompanyVerificationClaim {
    QUORVANE_RECORD(CompanyVerificationClaim,
        (QString) companyId,
        (QString) companyName,
        (QString) claimedVatNumber,
        (std::optional<QString>) address,
        (QString) verificationStatus,
        (std::optional<Instant>) createdAt,
        (std::optional<QString>) ownerName,
        (std::optional<QString>) ownerEmail)

    // A claim shows whatever the procedure knows of it: a value that is missing or not a text
    // (an unreadable date) reads as its default, and no claim fails the list.
    static CompanyVerificationClaim jsonDefaults()
    {
        CompanyVerificationClaim claim;
        claim.companyName = QStringLiteral("Unknown company");
        claim.verificationStatus = QStringLiteral("pending_vat_verification");
        return claim;
    }
    template <typename Self = CompanyVerificationClaim>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(companyId), QUORVANE_JSON_LENIENT(companyName),
            QUORVANE_JSON_LENIENT(claimedVatNumber), QUORVANE_JSON_LENIENT(address),
            QUORVANE_JSON_LENIENT(verificationStatus), QUORVANE_JSON_LENIENT(createdAt),
            QUORVANE_JSON_LENIENT(ownerName), QUORVANE_JSON_LENIENT(ownerEmail)};
    }
    // An element of the "claims" list that is not an object fails as "Verification action failed"
    // (AccountError).
    [[noreturn]] static void jsonNotAnObject(const Json& element);
};

// Nothing when the reply's "success" is the boolean true; otherwise throws with its "error" text
// or "Verification action failed".
void ensureVerificationActionSucceeded(const Json& reply);

class CompanyVerificationService {
public:
    explicit CompanyVerificationService(BackendClient& client) : m_client(client) {}

    QCoro::Task<bool> isPlatformAdmin();
    QCoro::Task<QList<CompanyVerificationClaim>> listPendingClaims();
    QCoro::Task<void> approveClaim(QString companyId);
    QCoro::Task<void> rejectClaim(QString companyId, QString reason);

private:
    BackendClient& m_client;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::CompanyVerificationClaim)
