/*
 * Both functions forward to the passed extension, or give a fixed answer when the pointer is null.
 */
#include "work_orders/api/WorkOrderDocumentsExtensions.h"

namespace quorvane {

// By value, so the coroutine frame owns `documents` across the await; `account` must outlive the
// task.
QCoro::Task<std::optional<CompanyProfile>> workOrderCompanyProfile(std::shared_ptr<WorkOrderDocumentsExtensions> documents,
    ProviderContainer& account)
{
    if (!documents)
        co_return std::nullopt;
    co_return co_await documents->fetchCompanyProfile(account);
}

QString workOrderDocumentLanguage(const std::shared_ptr<WorkOrderDocumentsExtensions>& documents, ProviderContainer& account)
{
    return documents ? documents->workOrderLanguage(account) : QStringLiteral("en");
}

} // namespace quorvane
