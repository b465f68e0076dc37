#pragma once

// What the work-order documents need of the settings area: the company profile printed as the
// service provider and the language the company writes its work orders in. The settings module
// fills both (AppModules::extend); without it there is no profile and documents are English.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct WorkOrderDocumentsExtensions {
    // The signed-in account's company profile (none when it has none); throws when it cannot be read.
    std::function<QCoro::Task<std::optional<CompanyProfile>>(ProviderContainer& account)> fetchCompanyProfile =
        [](ProviderContainer&) -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; };
    // "en" or "bg", read when a document is made.
    std::function<QString(ProviderContainer& account)> workOrderLanguage = [](ProviderContainer&) { return QStringLiteral("en"); };
};

extern const Provider<WorkOrderDocumentsExtensions> workOrderDocumentsExtensionsProvider;

} // namespace quorvane
