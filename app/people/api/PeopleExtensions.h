#pragma once

// What the people screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageContext.h"
#include "work_orders/api/DriverDocumentPreview.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/DriverDrivingStatus.h"
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <functional>

#include <qcoro/qcorotask.h>

class QDialog;
class QSize;
class QWidget;

namespace quorvane {

// The frame a driver's scan is reviewed in: a dialog that shows the document's pages, with room
// for the review's notice above them and its decision below them; its close is refused while
// the review is busy.
class DriverDocumentFrame {
public:
    virtual ~DriverDocumentFrame() = default;
    virtual QDialog* dialog() = 0;
    // Loads and shows the pages.
    virtual QCoro::Task<void> load() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void addAbovePages(QWidget* widget) = 0;
    virtual void addFooter(QWidget* widget) = 0;
    // Called after each load with the pages shown (0 after a failure).
    virtual void setLoadFinished(std::function<void(int pageCount)> callback) = 0;
    virtual void fitTo(const QSize& window) = 0;
};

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
    // The company's driving-time statuses, one per driver (a later one of the same worker counts);
    // filled by the tachograph area. Empty: no tachograph coverage, every driver reads as
    // "No linked tachograph coverage".
    std::function<QCoro::Task<QList<DriverDrivingStatus>>(ProviderContainer& account)> driverDrivingStatuses;
    // The worker's driver-hours card on their details, opening the tachograph screen; filled by
    // the tachograph area. Empty: no card.
    std::function<QWidget*(const PageContext& context, QString workerId, QWidget* parent)> workerDriverHoursCard;
};

extern const Provider<PeopleExtensions> peopleExtensionsProvider;

} // namespace quorvane
