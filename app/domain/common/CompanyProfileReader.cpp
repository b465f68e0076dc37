/*
 * Defines an account-scoped provider whose default is an empty std::function; calling it unfilled
 * throws std::bad_function_call, so test it first.
 */
#include "domain/common/CompanyProfileReader.h"

namespace quorvane {

const Provider<std::function<QCoro::Task<std::optional<CompanyProfile>>()>> financeCompanyProfileProvider{
    "financeCompanyProfile", ProviderScope::account, [](Ref&) {
        return std::function<QCoro::Task<std::optional<CompanyProfile>>()>();
    }};

} // namespace quorvane
