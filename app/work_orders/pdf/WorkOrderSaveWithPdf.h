#pragma once

// "Save & PDF" and the save before an e-mail: the editor's checks in their fixed order, the
// unassigned-goods question, the save, then the transport-order PDF rendered, stored, linked and
// (on request) opened. The editor and the lists receive the record the link answered, so the
// next save passes its revision check.

#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/pdf/WorkOrderPdfService.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct SaveWithPdfHooks {
    // The PDF service, requested before the save and awaited after it.
    std::function<QCoro::Task<WorkOrderPdfService>()> pdfService;
    // Downloads and opens the stored PDF; true when the viewer took it (it reports its own errors).
    std::function<QCoro::Task<bool>(QString reference)> openPdf = [](QString) -> QCoro::Task<bool> { co_return false; };
    // The modal "Saving work order and generating PDF..." note and its closing.
    std::function<void(const QString& text)> showProgress = [](const QString&) {};
    std::function<void()> closeProgress = [] {};
    // The lists and views of work orders are refreshed.
    std::function<void()> refreshWorkOrderViews = [] {};
};

struct SaveWithPdfOptions {
    bool openPdf = true;
    bool regeneratePdf = true;
};

// The saved work order (with its new PDF address), or none when a check stopped the flow or a
// step failed (it said why).
QCoro::Task<std::optional<Trip>> saveWorkOrderWithPdf(TripEditorActionContext& context, SaveWithPdfHooks hooks,
    SaveWithPdfOptions options = {});

inline constexpr TextPair kSavingWithPdf{"Saving work order and generating PDF...", "Запазване на заявката и генериране на PDF..."};
inline constexpr TextPair kSavedButPdfFailed{"Work order saved but PDF generation failed.",
    "Заявката е запазена, но генерирането на PDF не бе успешно."};

} // namespace quorvane
