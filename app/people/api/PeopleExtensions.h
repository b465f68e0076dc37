#pragma once

// What the people screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageContext.h"
#include "work_orders/api/DriverDocumentPreview.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <functional>

class QDialog;
class QWidget;

namespace quorvane {

struct PeopleExtensions {
    // Makes the frame for `document` of `companyId`, its bytes read through `hooks`; empty: the
    // driver documents cannot be opened for review.
    std::function<DriverDocumentFrame*(DriverDocument document, QString companyId, DriverDocumentHooks hooks,
        QWidget* parent)>
        driverDocumentFrame;
    // A dialog over `parent` showing `trip` read-only, with only its close (closing the dialog)
    // and its edit (closing the dialog, then `onEdit`); empty: the work order opens in its editor.
    std::function<QDialog*(const PageContext& context, Trip trip, std::function<void()> onEdit, QWidget* parent)>
        workOrderDetailDialog;
    // The worker's driver-hours card on their details, opening the tachograph screen; filled by
    // the tachograph area. Empty: no card.
    std::function<QWidget*(const PageContext& context, QString workerId, QWidget* parent)> workerDriverHoursCard;
};

extern const Provider<PeopleExtensions> peopleExtensionsProvider;

} // namespace quorvane
