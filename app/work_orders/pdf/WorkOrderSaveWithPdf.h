#pragma once

// "Save & PDF" and the save before an e-mail: the editor's checks in their fixed order, the
// unassigned-goods question, the save, then the transport-order PDF rendered, stored, linked and
// (on request) opened. The editor and the lists receive the record the link answered, so the
// next save passes its revision check.

#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/pdf/WorkOrderPdfService.h"

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The screen's part of the save with the PDF.
class WorkOrderPdfSaveScreen {
public:
    virtual ~WorkOrderPdfSaveScreen() = default;

    // The PDF service, requested before the save and awaited after it.
    virtual QCoro::Task<WorkOrderPdfService> pdfService() = 0;
    // Downloads and opens the stored PDF; true when the viewer took it (it reports its own errors).
    virtual QCoro::Task<bool> openPdf(QString reference) = 0;
    // The modal note of the save with the PDF, which the user cannot close, and its closing.
    virtual void showProgress() = 0;
    virtual void closeProgress() = 0;
    // The lists and views of work orders refreshed once the save is through.
    virtual void refreshWorkOrderViews() = 0;
};

struct SaveWithPdfOptions {
    bool openPdf = true;
    bool regeneratePdf = true;
};

// The saved work order (with its new PDF address), or none when a check stopped the flow or a
// step failed (it said why).
QCoro::Task<std::optional<Trip>> saveWorkOrderWithPdf(TripEditorActionContext& context, std::shared_ptr<WorkOrderPdfSaveScreen> screen,
    SaveWithPdfOptions options = {});


} // namespace quorvane
