/*
 * Encrypts data to a public key the backend publishes, so the sealing side cannot open the result
 * again. fetchBackendSealingKey reads that key as Base64 text, which both sealing functions take;
 * sealBoundForBackend writes the ids into the JSON and then goes through sealForBackend.
 */
#include "core/encryption/BackendSeal.h"

#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"

#include <sodium.h>

namespace quorvane {

QByteArray sealForBackend(const QByteArray& publicKeyBase64, const QByteArray& plain)
{
    // Runs once per process; sodium_init() returns 1 when the library is already initialised, so
    // only a negative result counts as failure.
    static const bool ready = sodium_init() >= 0;
    const QByteArray publicKey = QByteArray::fromBase64(publicKeyBase64);
    if (!ready || publicKey.size() != crypto_box_PUBLICKEYBYTES)
        throw StateError(QStringLiteral("The server cannot receive sealed data"));
    // A sealed box is 48 bytes longer than its input: 100 plain bytes give 148 sealed ones, 200
    // characters in Base64.
    QByteArray sealed(plain.size() + static_cast<qsizetype>(crypto_box_SEALBYTES), Qt::Uninitialized);
    crypto_box_seal(reinterpret_cast<unsigned char*>(sealed.data()), reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return sealed.toBase64();
}

QByteArray sealBoundForBackend(const QByteArray& publicKeyBase64, Json plain, const QString& companyId, const QString& userId)
{
    // Replaces ids the JSON may already carry; the caller's own object is untouched, as plain is a
    // copy.
    plain["company_id"] = companyId.toStdString();
    plain["user_id"] = userId.toStdString();
    return sealForBackend(publicKeyBase64, QByteArray::fromStdString(plain.dump()));
}

QCoro::Task<QByteArray> fetchBackendSealingKey(BackendClient& client)
{
    const Json row = co_await client.from(QStringLiteral("backend_sealing_keys"))
                         .select(QStringLiteral("public_key"))
                         .eq(QStringLiteral("name"), QStringLiteral("jobs"))
                         .maybeSingle()
                         .execute();
    if (!row.is_object() || !row.value("public_key", Json()).is_string())
        throw StateError(QStringLiteral("The server cannot receive sealed data"));
    co_return QByteArray::fromStdString(row["public_key"].get<std::string>());
}

} // namespace quorvane
