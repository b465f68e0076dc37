#pragma once

#include "core/encryption/CompanyKeyStore.h"

#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
struct AuthSession;

// Finds the signed-in user's company and puts its content key into the given EncryptionService:
// the member's copy, else the distribution copy, else a new key when the company has none yet.
// Cheap and stateless; repositories that touch encrypted data keep one.
class CompanyKeyLoader {
public:
    CompanyKeyLoader(BackendClient& client, EncryptionService& service) : m_store(client, service) {}

    BackendClient& client() const { return m_store.client(); }
    EncryptionService& service() const { return m_store.service(); }
    CompanyKeyStore& store() { return m_store; }

    // The work behind ensureCompanyKeyLoaded: true when afterwards the key of the user's company
    // is held for `userId`, who is still signed in. Any failure is false.
    QCoro::Task<bool> load(std::int64_t epoch, AuthSession session, QString userId);
    // `profiles.company_id` of the user; none when there is no row, no company or the read fails.
    QCoro::Task<std::optional<QString>> loadProfileCompanyId(QString userId);

private:
    QCoro::Task<bool> loadOrThrow(std::int64_t epoch, AuthSession session, QString userId);

    CompanyKeyStore m_store;
};

// True when, after the call, the loader's EncryptionService holds the signed-in user's company
// key. Never fails. Callers asking the same service for the same user, key epoch and backend
// client while a load runs join that load, so concurrent first reads cost one load.
QCoro::Task<bool> ensureCompanyKeyLoaded(CompanyKeyLoader& loader);

// The key wanted by the screens a start page opens: nothing while a key is held, else the load,
// whose failure changes nothing for the caller (it never throws).
QCoro::Task<void> preloadCompanyKey(CompanyKeyLoader& loader);

} // namespace quorvane
