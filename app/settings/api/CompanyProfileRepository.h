#pragma once

// The signed-in user's company profile: the company details every document prints. One
// `company_profiles` row per user (id = the user), its identifiers stored encrypted.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/AsyncGuard.h"
#include "core/models/CompanyRecords.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "partners/api/VatCheckResult.h"

#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The stored form of a decrypted `company_profiles` row, read at a moment
// (records::fromJsonAs<CompanyProfile, CompanyProfileRow>(row, {now})): a null or missing
// `is_valid` is false and a null or missing `updated_at` the moment of the read; any other fault
// an AccountError "Failed to parse company profile: " and the cause.
struct CompanyProfileRow {
    static constexpr std::array jsonDefaultedFields{std::string_view("isValid")};
    template <typename Self = CompanyProfile>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(updatedAt, records::MomentOfReadWhenAbsentForm)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

// The VIES check of a country code and a number.
using VatCheck = std::function<QCoro::Task<VatCheckResult>(QString country, QString number)>;

// The number is valid but VIES gave no name or no address, and none was typed: the result lets
// the form offer what VIES did give.
class VatDetailsMissingException : public std::exception {
public:
    explicit VatDetailsMissingException(VatCheckResult result) : m_result(std::move(result)) {}
    const VatCheckResult& result() const { return m_result; }
    const char* what() const noexcept override { return "VAT number is valid. Enter the missing company name and address."; }

private:
    VatCheckResult m_result;
};

// The default currency of a company's country ("EUR" for any country not listed).
QString countryDefaultCurrency(const QString& countryCode);

class CompanyProfileRepository {
public:
    CompanyProfileRepository(BackendClient& client, FieldEncryption& encryption) : m_client(client), m_encryption(encryption) {}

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
    // Creates (or merges into) the user's row from an EU VAT number confirmed by `checkVat`: VIES's
    // name and street win, then the given ones, then those of an existing row for the same number.
    // AccountError "Invalid VAT number format" (shorter than 3) or "Invalid VAT number" (refused
    // by VIES); VatDetailsMissingException when a name or an address is still missing; StateError
    // "The account ended while the company profile was being saved." when this repository was
    // replaced (a sign-out, another company) during the VAT check.
    QCoro::Task<CompanyProfile> createFromVat(QString vatNumber, std::optional<QString> address,
        std::optional<QString> companyName, VatCheck checkVat);
    // Stores the file as the company logo ("<user>/logo_<ms>.<ext>" in "company-logos", never
    // overwriting) and points the profile at it; the earlier logo is removed once the new one is
    // referenced. StorageException 413 "File size exceeds 2MB limit" or 415 "Unsupported file
    // type" before anything is sent; a failed row update removes the new object.
    QCoro::Task<CompanyProfile> uploadLogo(QString filePath);
    // Removes the object a logo address names (the path after its "company-logos" segment); never
    // fails.
    QCoro::Task<void> removeStoredLogo(QString logoUrl);
    // Updates name, address and phone of a `companies` row (owner only on the server).
    QCoro::Task<void> syncCompanyRecord(QString companyId, QString name, QString address, QString phoneNumber);

private:
    // Updates the user's row and reads it back decrypted; "Company profile not found" when no row
    // of the user matched (none exists, or the server refused the change).
    QCoro::Task<CompanyProfile> updateOwnRow(Json values);

    BackendClient& m_client;
    FieldEncryption& m_encryption;
    // Expires with this repository: a write that waited checks it before touching the repository.
    AsyncGuard m_lifetime;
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

// The encrypted columns of the company profile.
const EncryptedFieldSchema& companyProfileEncryptedFieldSchema();

} // namespace quorvane
