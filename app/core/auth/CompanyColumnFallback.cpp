/*
 * Finds the user's company and runs a caller's query with it, or without it on a backend that
 * lacks the column. What one run learns is kept in the shared state, which steers the later runs:
 * unknown or true tries the company first, false skips both the look-up and the attempt.
 */
#include "core/auth/CompanyColumnFallback.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

QCoro::Task<QString> requireAssignedCompanyId(BackendClient& client, QString userId)
{
    const Json profile =
        co_await client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, userId).maybeSingle().execute();
    if (const std::optional<QString> companyId = JsonReader(profile).nonEmptyText("company_id"))
        co_return *companyId;
    const Json member = co_await client.from(u"company_members"_qs)
                            .select(u"company_id"_qs)
                            .eq(u"user_id"_qs, userId)
                            .maybeSingle()
                            .execute();
    if (const std::optional<QString> companyId = JsonReader(member).nonEmptyText("company_id"))
        co_return *companyId;
    throw StateError(u"User is not assigned to a company"_qs);
}

QCoro::Task<Json> CompanyColumnFallback::run(BackendClient& client, ScopedQuery query)
{
    // Every value awaited below is named first: g++ 12 destroys temporaries inside a co_await
    // expression too early.
    const std::shared_ptr<State> state = m_state;
    const QString userId = requireCurrentUserId(client);
    const std::optional<QString> none;
    // An empty optional does not equal false, so a first run, with support still unknown, goes on
    // to try the column.
    if (state->supported == false) {
        const Json result = co_await query(userId, none);
        co_return result;
    }
    // Outside the try: a failed company look-up goes to the caller and is never taken for a
    // missing column.
    const std::optional<QString> companyId = co_await requireAssignedCompanyId(client, userId);
    std::exception_ptr failure;
    Json result;
    try {
        result = co_await query(userId, companyId);
    } catch (...) {
        // A co_await is not allowed inside a catch handler, so the failure is kept and the repeat
        // happens after it.
        failure = std::current_exception();
    }
    if (!failure) {
        state->supported = true;
        co_return result;
    }
    if (!state->isMissingColumn || !state->isMissingColumn(failure))
        std::rethrow_exception(failure);
    // Set before the repeat, so the finding stands even if the repeated query fails.
    state->supported = false;
    const Json withoutCompany = co_await query(userId, none);
    co_return withoutCompany;
}

} // namespace quorvane
