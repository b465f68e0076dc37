#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace quorvane {

// The account whose documents may be handed out, and a generation that grows each time that
// account's session ends (sign-out or company switch). An operation notes the generation when it
// starts and hands out nothing when it changed meanwhile, so a document read for one account never
// reaches the next.
class DocumentSession {
public:
    std::uint64_t generation() const { return m_generation; }
    // Ends the current session first when (user, company) differs from it.
    void begin(const QString& userId, const QString& companyId);
    void end();
    bool isCurrent(const QString& userId, const QString& companyId) const
    {
        return m_current && m_current->first == userId && m_current->second == companyId;
    }

private:
    std::uint64_t m_generation = 1;
    std::optional<std::pair<QString, QString>> m_current;
};

// Thrown when the account or company changed while a document operation ran.
class DocumentStorageSessionChanged : public std::runtime_error {
public:
    DocumentStorageSessionChanged() : std::runtime_error("Document storage session changed") {}
};

} // namespace quorvane
