#include "settings/data/CompanyProfileRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"

namespace quorvane {

namespace {

const QString kTable = QStringLiteral("company_profiles");

} // namespace

CompanyProfile companyProfileFromRow(Json row, const Instant& now)
{
    try {
        if (!row.is_object())
            throw std::runtime_error("row is not an object");
        if (!row.contains("is_valid") || row["is_valid"].is_null())
            row["is_valid"] = false;
        if (!row.contains("updated_at") || row["updated_at"].is_null())
            row["updated_at"] = now.toIsoUtc().toStdString();
        return records::fromJson<CompanyProfile>(row);
    } catch (const std::exception& error) {
        throw AccountError(QStringLiteral("Failed to parse company profile: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<CompanyProfile>> CompanyProfileRepository::fetchProfile()
{
    const QString userId = requireCurrentUserId(m_client);
    Json row;
    try {
        row = co_await m_client.from(kTable).select(QStringLiteral("*")).eq(QStringLiteral("id"), userId).single().execute();
    } catch (const BackendException& error) {
        if (error.code() == QLatin1String("PGRST116"))
            co_return std::nullopt;
        throw;
    }
    row = co_await FieldEncryption::decryptRecordFields(std::move(row), companyProfileEncryptedFieldSchema());
    co_return companyProfileFromRow(std::move(row), m_client.clock().now());
}

QCoro::Task<CompanyProfile> CompanyProfileRepository::updateOwnRow(Json values)
{
    const QString userId = requireCurrentUserId(m_client);
    values["updated_at"] = m_client.clock().now().toIsoUtc().toStdString();
    Json rows = co_await m_client.from(kTable).update(std::move(values)).eq(QStringLiteral("id"), userId).select(QStringLiteral("*")).execute();
    if (!rows.is_array() || rows.empty())
        throw AccountError(QStringLiteral("Company profile not found"));
    Json row = co_await FieldEncryption::decryptRecordFields(std::move(rows[0]), companyProfileEncryptedFieldSchema());
    co_return companyProfileFromRow(std::move(row), m_client.clock().now());
}

QCoro::Task<CompanyProfile> CompanyProfileRepository::updateDetails(QString address, QString city, QString companyName,
    QString countryCode, QString phoneNumber, QString postalCode, QString website)
{
    Json values = Json::object();
    values["company_name"] = companyName.toStdString();
    values["address"] = address.toStdString();
    values["city"] = city.toStdString();
    values["postal_code"] = postalCode.toStdString();
    values["country_code"] = countryCode.toStdString();
    values["phone_number"] = phoneNumber.toStdString();
    values["website"] = website.toStdString();
    const CompanyProfile saved = co_await updateOwnRow(std::move(values));
    // The company record shows the same name to the team; a failed copy is reported, not hidden,
    // so that the two never drift apart unnoticed.
    std::exception_ptr failure;
    try {
        const Json profile = co_await m_client.from(QStringLiteral("profiles"))
                                 .select(QStringLiteral("company_id"))
                                 .eq(QStringLiteral("id"), saved.id)
                                 .maybeSingle()
                                 .execute();
        if (profile.is_object() && profile.value("company_id", Json()).is_string())
            co_await syncCompanyRecord(QString::fromStdString(profile["company_id"].get<std::string>()), companyName,
                address, phoneNumber);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CompanySyncError(saved, failureText(failure));
    co_return saved;
}

QCoro::Task<CompanyProfile> CompanyProfileRepository::updateMol(QString molName)
{
    Json values = Json::object();
    values["mol_name"] = molName.toStdString();
    co_return co_await updateOwnRow(std::move(values));
}

QCoro::Task<CompanyProfile> CompanyProfileRepository::updateEmail(QString email)
{
    Json values = Json::object();
    values["email"] = email.toStdString();
    co_return co_await updateOwnRow(std::move(values));
}

QCoro::Task<void> CompanyProfileRepository::syncCompanyRecord(QString companyId, QString name, QString address,
    QString phoneNumber)
{
    Json values = Json::object();
    values["name"] = name.toStdString();
    values["address"] = address.toStdString();
    values["phone_number"] = phoneNumber.toStdString();
    const Json rows = co_await m_client.from(QStringLiteral("companies"))
                          .update(std::move(values))
                          .eq(QStringLiteral("id"), companyId)
                          .select(QStringLiteral("id"))
                          .execute();
    if (!rows.is_array() || rows.empty())
        throw AccountError(QStringLiteral("Only the company owner can change the company record"));
}

CompanySyncError::CompanySyncError(CompanyProfile saved, QString cause)
    : m_saved(std::move(saved)),
      m_text(("Exception: Company details were saved, but the company record was not updated: " + cause).toUtf8())
{
}

} // namespace quorvane
