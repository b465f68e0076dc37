/*
 * Awaits the account's default comment template and passes on its content alone; a template with
 * empty content still differs from none.
 */
#include "tariffs/data/ImportedOrderComments.h"

#include "work_orders/api/DefaultCommentTemplate.h"

namespace quorvane {

QCoro::Task<std::optional<QString>> defaultImportComment(ProviderContainer& account)
{
    auto reading = fetchDefaultCommentTemplate(account);
    const std::optional<CommentTemplate> found = co_await std::move(reading);
    if (!found)
        co_return std::nullopt;
    co_return found->content;
}

} // namespace quorvane
