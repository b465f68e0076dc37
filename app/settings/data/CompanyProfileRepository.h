#pragma once

// The signed-in user's company profile: the company details every document prints. One
// `company_profiles` row per user (id = the user), its identifiers stored encrypted.

#include "core/models/catalogue/CompanyRecords.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// Builds the profile from a decrypted row; a null `is_valid` is false and a null `updated_at` is
// `now`. AccountError "Failed to parse company profile: " + the cause otherwise.
CompanyProfile companyProfileFromRow(Json row, const Instant& now);

class CompanyProfileRepository {
public:
    explicit CompanyProfileRepository(BackendClient& client) : m_client(client) {}

    // The user's profile, or none when no row exists yet. AccountError "User not authenticated"
    // without a session; other failures as they come.
    QCoro::Task<std::optional<CompanyProfile>> fetchProfile();

    // Writes the details and reads the row back; then copies name, address and phone to the
    // user's `companies` row. The profile is saved even when that copy fails; the copy's failure
    // is then reported as CompanySyncError, which carries the saved profile.
    QCoro::Task<CompanyProfile> updateDetails(QString address, QString city, QString companyName, QString countryCode,
        QString phoneNumber, QString postalCode, QString website);
    QCoro::Task<CompanyProfile> updateMol(QString molName);
    QCoro::Task<CompanyProfile> updateEmail(QString email);
    // Updates name, address and phone of a `companies` row (owner only on the server).
    QCoro::Task<void> syncCompanyRecord(QString companyId, QString name, QString address, QString phoneNumber);

private:
    // Updates the user's row and reads it back decrypted; "Company profile not found" when no row
    // of the user matched (none exists, or the server refused the change).
    QCoro::Task<CompanyProfile> updateOwnRow(Json values);

    BackendClient& m_client;
};

// The details were saved but the company record could not follow them.
class CompanySyncError : public std::exception {
public:
    CompanySyncError(CompanyProfile saved, QString cause);
    const CompanyProfile& savedProfile() const { return m_saved; }
    const char* what() const noexcept override { return m_text.constData(); }

private:
    CompanyProfile m_saved;
    QByteArray m_text;
};

} // namespace quorvane
