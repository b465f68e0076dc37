#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvane {

class BackendClient;
class EncryptionService;

// What a customer operation captured when it began: the signed-in user and the company key held
// then. Customer operations check it between their steps, so that an account switch or a key
// change in between stops them instead of mixing two accounts' data.
class CustomerAccessScope {
public:
    // Both must outlive the scope.
    static CustomerAccessScope capture(BackendClient& client, const EncryptionService& service);

    // StateError "Customer access account changed. Please retry." unless the same user is signed
    // in and the key is the one captured; with `requireKey`, a key of the captured user (and
    // company, when one was known) loaded since a capture without key passes too.
    void verifyUnchanged(bool requireKey = false) const;
    // verifyUnchanged(), then StateError "Customer belongs to another company" unless the scope's
    // company or the given one is unknown, or both are equal.
    void ensureSameCompany(const std::optional<QString>& customerCompanyId) const;

    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& companyId() const { return m_companyId; }
    // The repository fills in the company from the user's profile when no key told it.
    void setCompanyId(std::optional<QString> companyId) { m_companyId = std::move(companyId); }

private:
    QPointer<BackendClient> m_client;
    const EncryptionService* m_service = nullptr;
    std::optional<QString> m_userId;
    std::optional<QString> m_keyUserId;
    std::optional<QString> m_keyCompanyId;
    std::int64_t m_keyEpoch = 0;
    bool m_hadKey = false;
    std::optional<QString> m_companyId;
};

} // namespace quorvane
