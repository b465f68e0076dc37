#pragma once

// What the work-order lists and attachments reach of this area's upper libraries, which their own
// libraries sit below. Optional: without them a completed work order measures nothing and picked
// photos are attached as they are.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// After a stop change left its work order completed: the GPS actual distance and route of the
// work order, kept for the dashboards; it drops its own failures.
class WorkOrderCompletionCapture {
public:
    virtual ~WorkOrderCompletionCapture() = default;
    virtual QCoro::Task<void> afterCompletion(ProviderContainer& account, Trip completed) const = 0;
};

inline const OptionalPoint<WorkOrderCompletionCapture> workOrderCompletionCapturePoint{"workOrderCompletionCapture"};

// The scanner that crops the picked photos into one PDF named `pdfFileName` and uploads it with
// the unchanged documents through `upload`; answers whether they were attached.
class WorkOrderPhotoScanner {
public:
    virtual ~WorkOrderPhotoScanner() = default;
    virtual QCoro::Task<bool> cropAndAttach(QWidget* context, QStringList images, QStringList documents, QString pdfFileName,
        std::function<QCoro::Task<bool>(QStringList files)> upload) const = 0;
};

inline const OptionalPoint<WorkOrderPhotoScanner> workOrderPhotoScannerPoint{"workOrderPhotoScanner"};

} // namespace quorvane
