#pragma once

// The screen's part of "Save & PDF": the account's PDF service, the blocking progress note, and
// opening the stored PDF with the system's viewer through the document cache.

#include "work_orders/pdf/WorkOrderSaveWithPdf.h"

#include <memory>

class QWidget;

namespace quorvane {

class ProviderContainer;
class SystemOpener;

std::shared_ptr<WorkOrderPdfSaveScreen> workOrderPdfSaveScreen(QWidget* screen, ProviderContainer& account, SystemOpener& opener,
    Language language);

} // namespace quorvane
