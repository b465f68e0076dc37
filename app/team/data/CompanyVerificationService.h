#pragma once

// The platform administrators' review of company VAT claims. Only the server knows who is a
// platform administrator; every reply says whether the call succeeded.

#include "core/models/Record.h"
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
};

// One element of the "claims" list, with the defaults "Unknown company", "" and
// "pending_vat_verification" for missing texts. Throws when the element is not an object.
CompanyVerificationClaim companyVerificationClaimFromJson(const Json& element);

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
