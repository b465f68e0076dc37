/*
 * Keeps the signed-in user's single `company_profiles` row: reads it, changes groups of its
 * columns, stores its logo and creates it from a checked VAT number. The small updates go through
 * one shared write helper, while creation encrypts and upserts the row itself. Each path that
 * returns a profile decrypts the server's row first and only then converts it. Because a
 * repository can end while a coroutine waits, code after a wait either uses local references to
 * the client and the encryption, or checks a ticket taken before the first wait.
 */
#include "settings/api/CompanyProfileRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/StorageClient.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/util/TextHelpers.h"
#include "documents/api/AttachmentFiles.h"
#include "settings/data/ProfileImageRepository.h"
#include "settings/data/RepositoryLifetime.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace quorvane {

namespace {

const QString kProfilesTable = QStringLiteral("company_profiles");
// Upload, removal and the conversion of a stored address back to an object path all use this name,
// so they must keep agreeing on it.
const QString kLogoBucket = QStringLiteral("company-logos");

// Takes a ticket drawn before the first wait; called after a wait and before `m_client` or another
// member is touched again.
void throwIfProfileAccountEnded(const AsyncGuard::Ticket& repository)
{
    throwIfSettingsAccountEnded(repository, QStringLiteral("the company profile"));
}

} // namespace

// Both parse hooks throw AccountError with the same prefix, so a caller handles a malformed row
// like the other account failures.
void CompanyProfileRow::jsonFailure(const records::RecordJsonException& failure)
{
    throw AccountError(QStringLiteral("Failed to parse company profile: ") + QString::fromUtf8(failure.what()));
}

void CompanyProfileRow::jsonNotAnObject(const Json&)
{
    throw AccountError(QStringLiteral("Failed to parse company profile: row is not an object"));
}

QCoro::Task<std::optional<CompanyProfile>> CompanyProfileRepository::fetchProfile()
{
    // After a wait only the client and the encryption, which outlive this repository, are used.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const QString userId = requireCurrentUserId(client);
    Json row;
    try {
        row = co_await client.from(kProfilesTable).select(QStringLiteral("*")).eq(QStringLiteral("id"), userId).single().execute();
    } catch (const BackendException& error) {
        // PostgREST gives this code when `single()` does not find exactly one row. With the filter
        // on the user's id that means no profile yet, which is an ordinary answer here; other
        // backend errors go on to the caller.
        if (error.code() == QLatin1String("PGRST116"))
            co_return std::nullopt;
        throw;
    }
    // Decryption comes before conversion: the bank and tax identifiers are ciphertext in the raw
    // row and would otherwise land in the profile as such.
    row = co_await encryption.decryptRecordFields(std::move(row), companyProfileEncryptedFieldSchema());
    co_return records::fromJsonAs<CompanyProfile, CompanyProfileRow>(std::move(row), {client.clock().now()});
}

// Sends `values` as they are, without encrypting. Callers may therefore pass only columns outside
// `companyProfileEncryptedFieldSchema()`, as the present ones do; a bank or tax identifier has to
// be encrypted before it gets here.
QCoro::Task<CompanyProfile> CompanyProfileRepository::updateOwnRow(Json values)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const QString userId = requireCurrentUserId(client);
    // Stamped here for every caller, replacing an `updated_at` that `values` might already hold.
    values["updated_at"] = client.clock().now().toIsoUtc().toStdString();
    // The `select` makes the update return the changed row. An update whose filter matches nothing
    // is no error for the server, just an empty array, so the check below is what notices that
    // nothing was written.
    Json rows = co_await client.from(kProfilesTable).update(std::move(values)).eq(QStringLiteral("id"), userId).select(QStringLiteral("*")).execute();
    if (!rows.is_array() || rows.empty())
        throw AccountError(QStringLiteral("Company profile not found"));
    Json row = co_await encryption.decryptRecordFields(std::move(rows[0]), companyProfileEncryptedFieldSchema());
    co_return records::fromJsonAs<CompanyProfile, CompanyProfileRow>(std::move(row), {client.clock().now()});
}

// All seven parameters are strings in alphabetical order, so swapped arguments still compile. An
// empty string is written as an empty string, not as null, and so replaces the earlier value.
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
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const CompanyProfile saved = co_await updateOwnRow(std::move(values));
    // Stands outside the `try`, so an account that ended during the save is reported as that and
    // not as a failed copy.
    throwIfProfileAccountEnded(alive);
    // The company record shows the same name to the team; a failed copy is reported, not hidden,
    // so that the two never drift apart unnoticed.
    std::exception_ptr failure;
    try {
        // `maybeSingle()` gives null instead of an error when there is no row. A user without a
        // row, or with a null `company_id`, has no company record to update, and the copy is
        // skipped without a failure.
        const Json profile = co_await m_client.from(QStringLiteral("profiles"))
                                 .select(QStringLiteral("company_id"))
                                 .eq(QStringLiteral("id"), saved.id)
                                 .maybeSingle()
                                 .execute();
        throwIfProfileAccountEnded(alive);
        if (profile.is_object() && profile.value("company_id", Json()).is_string())
            co_await syncCompanyRecord(QString::fromStdString(profile["company_id"].get<std::string>()), companyName,
                address, phoneNumber);
    } catch (...) {
        failure = std::current_exception();
    }
    // The error carries `saved`, so the caller can show the stored details and need not repeat the
    // first write.
    if (failure)
        throw CompanySyncError(saved, failureText(failure));
    co_return saved;
}

// Only this column and the time stamp are sent, so the row's other details stay as they are.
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

// The order protects the stored logo: upload the new object, point the row at it, then remove the
// old object. If the row cannot be changed, the new object is removed instead and the old logo
// stays in use.
QCoro::Task<CompanyProfile> CompanyProfileRepository::uploadLogo(QString filePath)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString userId = requireCurrentUserId(m_client);
    // Read before the upload for two reasons: a user without a row is refused before anything is
    // stored, and the old logo's address is needed at the end, after the row has been overwritten.
    const std::optional<CompanyProfile> current = co_await fetchProfile();
    throwIfProfileAccountEnded(alive);
    if (!current)
        throw AccountError(QStringLiteral("Company profile not found"));
    // A file of exactly the limit passes. A missing file has size 0 in Qt, so it passes too and is
    // reported when opening fails below.
    if (QFileInfo(filePath).size() > kMaxPictureBytes)
        throw StorageException(QStringLiteral("File size exceeds 2MB limit"), 413);
    const QString extension = pictureFileExtension(filePath);
    if (!isAcceptedPictureExtension(extension))
        throw StorageException(QStringLiteral("Unsupported file type"), 415);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AccountError(QStringLiteral("Could not read the image file: ") + file.errorString());
    QByteArray bytes = file.readAll();
    file.close();
    // Microseconds become milliseconds: 1700000000123456 / 1000 gives 1700000000123, so a png is
    // stored as `<userId>/logo_1700000000123.png`. The time in the name gives a later upload a new
    // address, which lets old and new logo exist side by side until the row has changed.
    const QString path = userId + QStringLiteral("/logo_") + QString::number(m_client.clock().now().microsSinceEpoch() / 1000) +
        u'.' + extension;
    StorageBucket bucket = m_client.storage().from(kLogoBucket);
    const QString contentType = mimeTypeForFileName(extension);
    auto upload = bucket.upload(path, std::move(bytes), contentType, StorageUpsert::keep, 31536000);
    co_await std::move(upload);
    throwIfProfileAccountEnded(alive);
    const QString address = bucket.publicUrl(path).toString();
    Json values = Json::object();
    values["logo_url"] = address.toStdString();
    std::optional<CompanyProfile> saved;
    // `co_await` is not allowed inside a catch handler, so the exception is kept and the clean-up
    // runs after the block.
    std::exception_ptr failure;
    try {
        saved = co_await updateOwnRow(std::move(values));
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before either outcome is handled, because removing an object goes through
    // `m_client`.
    throwIfProfileAccountEnded(alive);
    if (failure) {
        // No row names the new object, so it is taken away again. The removal swallows its own
        // failures, which lets the original error reach the caller.
        co_await removeStoredLogo(address);
        std::rethrow_exception(failure);
    }
    // Only now: until the row names the new logo, the earlier one is what documents print.
    if (current->logoUrl && !current->logoUrl->isEmpty() && *current->logoUrl != address)
        co_await removeStoredLogo(*current->logoUrl);
    // Without a failure the `try` block has filled `saved`, so it holds a value here.
    co_return *saved;
}

// Best effort, used for the new logo after a failed row write and for the old one after a
// successful write. An address that yields no path in the logo bucket is left alone.
QCoro::Task<void> CompanyProfileRepository::removeStoredLogo(QString logoUrl)
{
    const std::optional<QString> path = publicObjectPath(logoUrl, kLogoBucket);
    if (!path)
        co_return;
    try {
        const QStringList paths{*path};
        auto task = m_client.storage().from(kLogoBucket).remove(paths);
        co_await std::move(task);
    } catch (...) {
        // A left-over object costs storage only; the profile names the new logo.
    }
}

// Name, address and phone are written together, so a caller has to pass all three even when only
// one changed.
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
    // An empty answer means that no row was changed, whether the id is unknown or the server
    // withheld the row; both are reported as missing ownership.
    if (!rows.is_array() || rows.empty())
        throw AccountError(QStringLiteral("Only the company owner can change the company record"));
}

// The text is stored as UTF-8 bytes in the exception because `what()` returns a pointer into it,
// valid as long as the exception lives.
CompanySyncError::CompanySyncError(CompanyProfile saved, QString cause)
    : m_saved(std::move(saved)),
      m_text(("Exception: Company details were saved, but the company record was not updated: " + cause).toUtf8())
{
}

// The lookup is case-sensitive: "DK" gives DKK, while "dk" or an empty code falls through to EUR.
QString countryDefaultCurrency(const QString& countryCode)
{
    static const QHash<QString, QString> table{{QStringLiteral("CZ"), QStringLiteral("CZK")},
        {QStringLiteral("DK"), QStringLiteral("DKK")}, {QStringLiteral("HU"), QStringLiteral("HUF")},
        {QStringLiteral("PL"), QStringLiteral("PLN")}, {QStringLiteral("RO"), QStringLiteral("RON")},
        {QStringLiteral("SE"), QStringLiteral("SEK")}, {QStringLiteral("GB"), QStringLiteral("GBP")},
        {QStringLiteral("CH"), QStringLiteral("CHF")}, {QStringLiteral("NO"), QStringLiteral("NOK")}};
    // The euro countries (Bulgaria among them) and every country not listed.
    return table.value(countryCode, QStringLiteral("EUR"));
}

QCoro::Task<CompanyProfile> CompanyProfileRepository::createFromVat(QString vatNumber, std::optional<QString> address,
    std::optional<QString> companyName, VatCheck checkVat)
{
    // The account's providers may build a new repository while this one waits (the company's key
    // is made during the write): after the first wait only the client and the encryption, which
    // outlive it, are used.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString userId = requireCurrentUserId(client);
    // Upper case makes the split and the later comparison independent of typing: "bg123456789"
    // becomes country "BG" and number "123456789". Two letters and at least one more character are
    // needed, so "BG" alone is refused before the check is called.
    const QString vat = vatNumber.toUpper();
    if (vat.size() < 3)
        throw AccountError(QStringLiteral("Invalid VAT number format"));
    const QString country = vat.left(2);
    const QString number = vat.mid(2);
    const VatCheckResult result = co_await checkVat(country, number);
    if (!result.valid)
        throw AccountError(QStringLiteral("Invalid VAT number"));
    // An earlier row for the same number fills what VIES and the user left out: read through this
    // repository, which the check's wait may have outlived.
    std::optional<CompanyProfile> existing;
    if (!trimToNull(result.companyName) || !trimToNull(result.street)) {
        throwIfProfileAccountEnded(alive);
        existing = co_await fetchProfile();
        // A stored row for another number describes a different company, so its name and address
        // must not fill the gaps. The stored number is put in upper case because `vat` already is.
        if (existing && existing->vatNumber.toUpper() != vat)
            existing.reset();
    }
    // Plain steps rather than nested temporaries: g++ 12 mishandles those inside coroutines.
    QString name = existing ? existing->companyName : QString();
    // Later assignments win: the earlier row is weakest, then what the user typed, then what the
    // check returned. A blank value counts as absent and overwrites nothing. The street follows
    // the same order; city and postal code have no typed value.
    if (const std::optional<QString> typed = trimToNull(companyName))
        name = *typed;
    if (const std::optional<QString> fromVies = trimToNull(result.companyName))
        name = *fromVies;
    QString street = existing ? existing->address.value_or(QString()) : QString();
    if (const std::optional<QString> typed = trimToNull(address))
        street = *typed;
    if (const std::optional<QString> fromVies = trimToNull(result.street))
        street = *fromVies;
    // The exception carries the check's result. If the check gives a name but no street, and
    // neither the user nor an earlier row has one, this throws; a second call with `address`
    // filled in gets past it.
    if (name.isEmpty() || street.isEmpty())
        throw VatDetailsMissingException(result);
    QString countryCode = result.countryCode.trimmed();
    if (countryCode.isEmpty())
        countryCode = country;
    QString city = existing ? existing->city.value_or(QString()) : QString();
    if (const std::optional<QString> fromVies = trimToNull(result.city))
        city = *fromVies;
    QString postalCode = existing ? existing->postalCode.value_or(QString()) : QString();
    if (const std::optional<QString> fromVies = trimToNull(result.postalCode))
        postalCode = *fromVies;
    Json row = Json::object();
    row["id"] = userId.toStdString();
    row["vat_number"] = vat.toStdString();
    row["company_name"] = name.toStdString();
    row["address"] = street.toStdString();
    row["city"] = city.toStdString();
    row["postal_code"] = postalCode.toStdString();
    row["country_code"] = countryCode.toStdString();
    // The local number without its prefix: "BG123456789" stores "123456789" here and the full text
    // in `vat_number`. Other countries write an explicit null.
    row["eik"] = countryCode == QLatin1String("BG") ? Json(number.toStdString()) : Json();
    row["is_valid"] = true;
    row["updated_at"] = client.clock().now().toIsoUtc().toStdString();
    // The company may be minutes old (onboarding): its key is loaded, or made, before the write.
    row = co_await encryption.encryptRecordFields(std::move(row), companyProfileEncryptedFieldSchema().topLevelFields(), {},
        &client);
    Json rows = Json::array();
    rows.push_back(std::move(row));
    const QString conflictKey = QStringLiteral("id");
    // The user's id is the conflict key, so running this again changes the existing row and does
    // not add a second one.
    Json stored = co_await client.from(kProfilesTable).upsert(std::move(rows), conflictKey).select(QStringLiteral("*")).single().execute();
    stored = co_await encryption.decryptRecordFields(std::move(stored), companyProfileEncryptedFieldSchema());
    co_return records::fromJsonAs<CompanyProfile, CompanyProfileRow>(std::move(stored), {client.clock().now()});
}

// Reading and writing share this one list: whatever `createFromVat` encrypts, the other methods
// decrypt. The static is built on first use and lives until the program ends, so the returned
// reference stays valid.
const EncryptedFieldSchema& companyProfileEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema =
        EncryptedFieldSchema::text({"iban", "bank_account_number", "bank_swift_code", "vat_number", "eik"});
    return schema;
}

} // namespace quorvane
