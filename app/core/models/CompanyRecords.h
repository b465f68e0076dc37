#pragma once

// The tenant, its members and invitations, the signed-in user's profile, the company's own
// profile and its bank accounts.
//
// Roles and invitation statuses stay the texts read from the backend ("owner", "pending"), so
// that a value the client does not know survives a round trip; CompanyRole gives them meaning.

#include "core/models/Record.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

struct Company {
    QUORVANE_RECORD(Company,
        (QString) id,
        (QString) name,
        (std::optional<QString>) vatNumber,
        (std::optional<QString>) address,
        (std::optional<QString>) phoneNumber,
        (std::optional<QString>) email,
        (bool) driverAppEnabled,
        // "verified", or "pending_vat_verification" for a company created from a VAT number
        // that a platform administrator has not reviewed yet.
        (std::optional<QString>) verificationStatus,
        (Instant) createdAt,
        (Instant) updatedAt)

    // Companies from before the driver app read it as off.
    static constexpr std::array jsonDefaultedFields{std::string_view("driverAppEnabled")};
};

// Whether a platform administrator has still to review the company: what every screen that
// names the company's verification reads.
inline bool companyVerificationPending(const Company& company)
{
    return company.verificationStatus && company.verificationStatus->startsWith(QStringLiteral("pending"));
}

struct CompanyMember {
    QUORVANE_RECORD(CompanyMember,
        (QString) id,
        (QString) companyId,
        (QString) userId,
        (QString) role,
        (std::optional<QString>) invitedBy,
        (Instant) joinedAt,
        (Instant) createdAt,
        (Instant) updatedAt,
        (std::optional<QString>) name,
        (std::optional<QString>) avatarUrl)
};

struct UserProfile {
    QUORVANE_RECORD(UserProfile,
        (QString) id,
        (QString) name,
        (std::optional<QString>) avatarUrl,
        (std::optional<QString>) defaultCurrency,
        (std::optional<QString>) phoneNumber,
        (std::optional<QString>) companyId,
        (std::optional<QString>) signatureUrl,
        (std::optional<QString>) stampUrl,
        (Instant) updatedAt)
};

struct CompanyInvitation {
    QUORVANE_RECORD(CompanyInvitation,
        (QString) id,
        (QString) companyId,
        (QString) invitedEmail,
        (QString) inviteCode,
        (QString) role,
        (QString) status,
        (std::optional<QString>) invitedBy,
        (Instant) expiresAt,
        (std::optional<Instant>) acceptedAt,
        (std::optional<QString>) acceptedBy,
        (Instant) createdAt,
        (Instant) updatedAt,
        (std::optional<QString>) inviterName,
        (std::optional<QString>) companyName)
};

struct CompanyProfile {
    QUORVANE_RECORD(CompanyProfile,
        (QString) id,
        (QString) vatNumber,
        (QString) companyName,
        (QString) countryCode,
        (std::optional<QString>) address,
        (std::optional<QString>) city,
        (std::optional<QString>) postalCode,
        (std::optional<QString>) phoneNumber,
        (std::optional<QString>) email,
        (std::optional<QString>) website,
        (std::optional<QString>) logoUrl,
        (std::optional<QString>) bankName,
        (std::optional<QString>) bankAccountNumber,
        (std::optional<QString>) bankSwiftCode,
        (std::optional<QString>) molName,
        (std::optional<QString>) iban,
        (std::optional<QString>) currency,
        (std::optional<QString>) eik,
        (bool) isValid,
        (Instant) updatedAt)
};

struct BankAccount {
    QUORVANE_RECORD(BankAccount,
        (QString) id,
        (QString) bankName,
        (std::optional<QString>) swiftCode,
        (std::optional<QString>) iban,
        (std::optional<QString>) currency,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)
};

} // namespace quorvane

// Instantiated once, in CompanyRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::Company)
QUORVANE_RECORD_EXTERN(quorvane::CompanyMember)
QUORVANE_RECORD_EXTERN(quorvane::UserProfile)
QUORVANE_RECORD_EXTERN(quorvane::CompanyInvitation)
QUORVANE_RECORD_EXTERN(quorvane::CompanyProfile)
QUORVANE_RECORD_EXTERN(quorvane::BankAccount)
