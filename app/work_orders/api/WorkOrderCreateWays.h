#pragma once

// The add chooser's further ways to create work orders, each offered by the area that runs it:
// the bulk import of many documents and the company's tariff-table imports. Optional: a way no
// module offers is not shown (the bulk import falls back to this area's own importer while the
// document extraction is there).

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"

#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// Runs once the chooser closed, with the opening screen's context.
class WorkOrderBulkImport {
public:
    virtual ~WorkOrderBulkImport() = default;
    virtual void run(const PageContext& context) const = 0;
};

inline const OptionalPoint<WorkOrderBulkImport> workOrderBulkImportPoint{"workOrderBulkImport"};

class WorkOrderTariffImports {
public:
    struct Option {
        TextPair title;
        TextPair subtitle;
        // Runs once the chooser closed.
        std::function<void(const PageContext& context)> run;
    };
    virtual ~WorkOrderTariffImports() = default;
    // Reads what decides the options, so that the first chooser after a start already offers
    // them; a failed read offers none and is not said.
    virtual QCoro::Task<void> prepare(ProviderContainer& account) const
    {
        Q_UNUSED(account);
        co_return;
    }
    virtual QList<Option> options(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<WorkOrderTariffImports> workOrderTariffImportsPoint{"workOrderTariffImports"};

} // namespace quorvane
