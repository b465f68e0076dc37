#pragma once

// What the people screens show of other areas, one point for each area that offers it.

#include "core/runtime/MeetingPoint.h"
#include "core/shell/PageContext.h"
#include "work_orders/api/DriverDocumentPreview.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <functional>

class QDialog;
class QWidget;

namespace quorvane {

// The work orders' views on the people screens; the work-order module implements it. Without it
// the driver documents cannot be opened for review and a work order opens in its editor.
class PeopleExtensions {
public:
    virtual ~PeopleExtensions() = default;
    // Makes the frame for `document` of `companyId`, its bytes read through `hooks`.
    virtual DriverDocumentFrame* driverDocumentFrame(DriverDocument document, QString companyId, DriverDocumentHooks hooks,
        QWidget* parent) const = 0;
    // A dialog over `parent` showing `trip` read-only, with only its close (closing the dialog)
    // and its edit (closing the dialog, then `onEdit`).
    virtual QDialog* workOrderDetailDialog(const PageContext& context, Trip trip, std::function<void()> onEdit,
        QWidget* parent) const = 0;
};

inline const OptionalPoint<PeopleExtensions> peopleExtensionsPoint{"peopleExtensions"};

// The tachograph's view on a worker's details; the tachograph module implements it. Without it:
// no driver-hours card.
class PeopleTachoExtensions {
public:
    virtual ~PeopleTachoExtensions() = default;
    // The worker's driver-hours card on their details, opening the tachograph screen.
    virtual QWidget* workerDriverHoursCard(const PageContext& context, QString workerId, QWidget* parent) const = 0;
};

inline const OptionalPoint<PeopleTachoExtensions> peopleTachoExtensionsPoint{"peopleTachoExtensions"};

} // namespace quorvane
