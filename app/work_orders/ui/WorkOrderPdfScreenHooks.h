#pragma once

// The screen's part of "Save & PDF": the account's PDF service, the saving dialog, and opening the
// stored PDF with the system's viewer through the document cache.

#include "work_orders/pdf/WorkOrderSaveWithPdf.h"

#include <memory>

class QDialog;
class QWidget;

namespace quorvane {

class ProviderContainer;
class SystemOpener;

// "Saving work order and generating PDF..." over `context`, which the user cannot close, until the
// caller closes it.
QDialog* showSavingWithPdfDialog(QWidget* context);

std::shared_ptr<WorkOrderPdfSaveScreen> workOrderPdfSaveScreen(QWidget* screen, ProviderContainer& account, SystemOpener& opener,
    Language language);

} // namespace quorvane
