#pragma once

// Copies of secrets that the backend's own jobs must read while no application runs (the
// delivery fields of a recurring invoice, the sender's Gmail tokens): sealed to the backend's
// published public key (libsodium sealed box), so only that server process can open them.

#include "core/backend/BackendClient.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Base64 of the sealed bytes. Throws StateError when the key is not a 32-byte key in Base64.
QByteArray sealForBackend(const QByteArray& publicKeyBase64, const QByteArray& plain);

// A JSON copy sealed with the company and the user it is for ("company_id", "user_id"): the
// backend's job refuses a copy that names another company or user than the row it is read from.
QByteArray sealBoundForBackend(const QByteArray& publicKeyBase64, Json plain, const QString& companyId, const QString& userId);

// The public key the backend publishes for its jobs (table backend_sealing_keys, name "jobs").
// Throws StateError "The server cannot receive sealed data" when there is none.
QCoro::Task<QByteArray> fetchBackendSealingKey(BackendClient& client);

} // namespace quorvane
