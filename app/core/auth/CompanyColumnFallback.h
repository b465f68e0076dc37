#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The company the signed-in user is assigned to: the profile's, else the membership's;
// StateError "User is not assigned to a company" without either.
QCoro::Task<QString> requireAssignedCompanyId(BackendClient& client, QString userId);

// Runs queries of a table filtered by the user's company on backends whose table may not have
// the company column yet: the first query that fails because the column is missing is repeated
// without the company, and every later query leaves it out. One per repository.
class CompanyColumnFallback {
public:
    // The query gets the signed-in user's id and the company id (none without the column).
    using ScopedQuery = std::function<QCoro::Task<Json>(QString userId, std::optional<QString> companyId)>;
    using IsMissingColumn = std::function<bool(const std::exception_ptr&)>;

    explicit CompanyColumnFallback(IsMissingColumn isMissingColumn)
        : m_state(std::make_shared<State>(State{std::move(isMissingColumn), std::nullopt}))
    {
    }

    // "User not authenticated" without a signed-in user; other failures are raised unchanged.
    QCoro::Task<Json> run(BackendClient& client, ScopedQuery query);

    // None while unknown; false once the backend has shown it has no company column.
    std::optional<bool> companyColumnSupported() const { return m_state->supported; }

private:
    // Shared with the running queries, so that one abandoned by its caller (a time limit) and
    // ending after the repository is gone writes into state that still exists.
    struct State {
        IsMissingColumn isMissingColumn;
        std::optional<bool> supported;
    };
    std::shared_ptr<State> m_state;
};

} // namespace quorvane
