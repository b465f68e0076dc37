#pragma once

// What the work-order documents need of the settings area: the company profile printed as the
// service provider and the language the company writes its work orders in. The settings module
// implements both; without it there is no profile and documents are English.

#include "core/models/CompanyRecords.h"
#include "core/runtime/MeetingPoint.h"

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class WorkOrderDocumentsExtensions {
public:
    virtual ~WorkOrderDocumentsExtensions() = default;
    // The signed-in account's company profile (none when it has none); throws when it cannot be read.
    virtual QCoro::Task<std::optional<CompanyProfile>> fetchCompanyProfile(ProviderContainer& account) const = 0;
    // "en" or "bg", read when a document is made.
    virtual QString workOrderLanguage(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<WorkOrderDocumentsExtensions> workOrderDocumentsExtensionsPoint{"workOrderDocumentsExtensions"};

// What the documents read through the point: the profile, none without it.
QCoro::Task<std::optional<CompanyProfile>> workOrderCompanyProfile(std::shared_ptr<WorkOrderDocumentsExtensions> documents,
    ProviderContainer& account);
// The work-order language, "en" without it.
QString workOrderDocumentLanguage(const std::shared_ptr<WorkOrderDocumentsExtensions>& documents, ProviderContainer& account);

} // namespace quorvane
