#pragma once

#include "core/models/CompanyRecords.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The signed-in user's company.
class CompanyRepository {
public:
    explicit CompanyRepository(BackendClient& client) : m_client(client) {}
    BackendClient& client() const { return m_client; }

    // The `companies` row named by the user's profile. AccountError "User not authenticated"
    // without a session; any later failure becomes AccountError "Failed to fetch company: " +
    // its text form ("User is not assigned to a company" when the profile names none).
    QCoro::Task<Company> loadCurrentCompany();
    // The company's driver-app switch through `set_driver_app_enabled` (owners and admins only,
    // the server decides); the stored value. Every failure, a reply that is no boolean included,
    // reads "Failed to update driver app access: " + its text.
    QCoro::Task<bool> setDriverAppEnabled(bool enabled);

private:
    BackendClient& m_client;
};

// The company members of the signed-in user's company and the invitation look-up.
class CompanyMembershipRepository {
public:
    explicit CompanyMembershipRepository(BackendClient& client) : m_client(client) {}

    // The signed-in user's own membership row, or none.
    QCoro::Task<std::optional<CompanyMember>> fetchCurrentCompanyMember();
    // A pending, unexpired invitation with this code (trimmed, upper-cased), with the inviting
    // company's name; none when there is no such invitation visible to the caller.
    QCoro::Task<std::optional<CompanyInvitation>> findPendingInvitationByCode(QString code);
    // The company's routing provider ("ptv", "tomtom" or "hybrid"); the owner only (the server
    // decides).
    QCoro::Task<void> setCompanyRoutingProvider(QString companyId, QString provider);

private:
    BackendClient& m_client;
};

} // namespace quorvane
