/*
 * Reads and writes the rows of `workers`, with encryption kept inside: callers pass and receive
 * plain text. Writes build a JSON row, encrypt the schema's columns, send it and map the row the
 * backend returns; reads decrypt each row before mapping it. Both directions use the same field
 * schema, so a column added there is covered in each. A failed single read gives none, while the
 * other methods let errors through.
 */
#include "domain/workers/WorkersRepository.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"
#include "domain/workers/Worker.h"

namespace quorvane {

namespace {

// An absent value becomes JSON null, so the key is still sent; an empty text stays an empty text.
Json optionalJson(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

} // namespace

QCoro::Task<QList<Worker>> WorkersRepository::fetchWorkers()
{
    // Taken before the wait because the rows are decrypted after it, when the repository itself
    // may already be gone.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    Json rows = co_await client.from(QStringLiteral("workers"))
                    .select(QStringLiteral("*"))
                    .order(QStringLiteral("created_at"), RestOrder::desc())
                    .execute();
    QList<Worker> workers;
    // An answer that is no array counts as no workers, not as an error.
    if (!rows.is_array())
        co_return workers;
    workers.reserve(qsizetype(rows.size()));
    // Each row is moved out of the answer, which is not used again. Nothing is caught here, so one
    // row that throws while being decrypted or mapped fails the whole list.
    for (Json& row : rows)
        workers.append(records::fromJson<Worker>(encryption.decryptRecordFieldsNow(std::move(row), workerEncryptedFieldSchema())));
    co_return workers;
}

QCoro::Task<std::optional<Worker>> WorkersRepository::fetchWorker(QString id)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    try {
        Json row = co_await client.from(QStringLiteral("workers")).select(QStringLiteral("*")).eq(QStringLiteral("id"), id)
                       .maybeSingle().execute();
        // No matching row ends here, as does any other answer that is not a single object.
        if (!row.is_object())
            co_return std::nullopt;
        co_return records::fromJson<Worker>(encryption.decryptRecordFieldsNow(std::move(row), workerEncryptedFieldSchema()));
    } catch (...) {
        // Covers decryption and mapping as well as the request, so a caller cannot tell a missing
        // worker from a failed read.
        co_return std::nullopt;
    }
}

QCoro::Task<qint64> WorkersRepository::countWorkers()
{
    // The member is used directly, as nothing of the repository is touched after this one wait.
    co_return co_await m_client.from(QStringLiteral("workers")).countRows();
}

QCoro::Task<Worker> WorkersRepository::createWorker(QString name, std::optional<QString> jobTitle,
    std::optional<QString> email, std::optional<QString> phone)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    Json row = Json::object();
    row["name"] = name.toStdString();
    row["job_title"] = optionalJson(jobTitle);
    row["email"] = optionalJson(email);
    row["phone"] = optionalJson(phone);
    row["truck_id"] = nullptr;
    row["is_active"] = true;
    // Only the schema's columns are named for encryption; name, truck and active flag are not
    // among them. The client goes along by its address, from the local reference, so it does not
    // depend on the repository during the wait.
    row = co_await encryption.encryptRecordFields(std::move(row), workerEncryptedFieldSchema().topLevelFields(), {},
        &client);
    // Asking for the stored row back gives the caller the values the server filled in, such as the
    // id and the stamps.
    Json stored = co_await client.from(QStringLiteral("workers")).insert(std::move(row)).select(QStringLiteral("*"))
                      .maybeSingle().execute();
    if (!stored.is_object())
        throw StateError(QStringLiteral("Failed to create worker - no response from database"));
    co_return records::fromJson<Worker>(encryption.decryptRecordFieldsNow(std::move(stored), workerEncryptedFieldSchema()));
}

QCoro::Task<Worker> WorkersRepository::updateWorker(QString id, QString name, std::optional<QString> jobTitle,
    std::optional<QString> email, std::optional<QString> phone, std::optional<double> perKmRate,
    std::optional<double> perTripRate, std::optional<double> perDayRate)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    Json row = Json::object();
    // The name is written on every update, even when it is empty, so callers pass the current one
    // to keep it.
    row["name"] = name.toStdString();
    // An absent value leaves its key out of the row, unlike in createWorker, where it is sent as
    // null. With only a phone given, the row holds `name` and `phone`. An absent value therefore
    // cannot clear a column, while an empty text or a rate of 0 is a given value and is written.
    if (jobTitle)
        row["job_title"] = jobTitle->toStdString();
    if (email)
        row["email"] = email->toStdString();
    if (phone)
        row["phone"] = phone->toStdString();
    if (perKmRate)
        row["per_km_rate"] = *perKmRate;
    if (perTripRate)
        row["per_trip_rate"] = *perTripRate;
    if (perDayRate)
        row["per_day_rate"] = *perDayRate;
    row = co_await encryption.encryptRecordFields(std::move(row), workerEncryptedFieldSchema().topLevelFields(), {},
        &client);
    // updated_at is left to the server's trigger, which stamps every update in UTC.
    Json stored = co_await client.from(QStringLiteral("workers")).update(std::move(row)).eq(QStringLiteral("id"), id)
                      .select(QStringLiteral("*")).maybeSingle().execute();
    // The update returns the rows it changed, so an id that matches none is noticed here and not
    // reported as a success.
    if (!stored.is_object())
        throw StateError(QStringLiteral("Failed to update worker - worker not found with ID: ") + id);
    co_return records::fromJson<Worker>(encryption.decryptRecordFieldsNow(std::move(stored), workerEncryptedFieldSchema()));
}

QCoro::Task<void> WorkersRepository::deleteWorker(QString id)
{
    // The answer is not looked at: an id that matches no row ends like a deletion that found one.
    co_await m_client.from(QStringLiteral("workers")).remove().eq(QStringLiteral("id"), id).execute();
}

} // namespace quorvane
