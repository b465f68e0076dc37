#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

namespace quorvane {

class BackendClient;
class EncryptionService;

// Raised when the account or the company key changed under a long operation; per-item handlers
// of bulk operations pass it on so that the whole operation stops.
class SessionScopeChangedError : public std::exception {
public:
    const char* what() const noexcept override { return "SessionScopeChangedError"; }
};

// A snapshot of who was signed in and which company key was held when a long operation began
// (an invoice save, bulk document actions, imports); checked between its steps and items.
class CompanySessionScope {
public:
    // Both must outlive the scope.
    static CompanySessionScope capture(BackendClient& client, const EncryptionService& service);

    // Same signed-in user, same company of the held key (none counts as equal to none), same key
    // epoch.
    bool isCurrent() const;
    // SessionScopeChangedError unless current.
    void ensureCurrent() const;

    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& companyId() const { return m_companyId; }
    std::int64_t keyEpoch() const { return m_keyEpoch; }

private:
    QPointer<BackendClient> m_client;
    const EncryptionService* m_service = nullptr;
    std::optional<QString> m_userId;
    std::optional<QString> m_companyId;
    std::int64_t m_keyEpoch = 0;
};

} // namespace quorvane
