#pragma once

// Attaching documents to one work order from its row or its detail: the files chosen with the
// crop-ready photos allowed, documents above 10 MB refused before anything is stored, the photos
// handed to the scanner that makes one PDF of them, and the rest uploaded through the work
// order's TripAttachmentUploader.

#include "core/shell/AttachmentChooser.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/TripAttachmentUploader.h"
#include "work_orders/ui/WorkOrderDocumentPicker.h"

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// The uploader's steps for a screen: the payment-term question of the work orders' extensions,
// the account's document upload, a blocking progress dialog, the attachment lists reloaded and
// the messages shown on `context`.
std::unique_ptr<TripAttachmentScreen> workOrderAttachmentScreen(QWidget* context, ProviderContainer& account);

// Splits the picked files into photos to crop and unchanged documents; the first document above
// 10 MB stops everything with "<name> is larger than the 10 MB limit for unchanged documents.".
// Without photos `upload` gets every file; with them the scanner does (none given: `upload` gets
// every file as it is).
QCoro::Task<bool> attachPickedDocuments(QWidget* context, ProviderContainer& account,
    std::function<QCoro::Task<bool>(QStringList files)> upload, PickedAttachments picked, QString workOrderNumber);

// The row's "Attach Documents": choose, then attach through `uploader` (kept alive by the caller
// until the task ends). False when nothing was attached.
QCoro::Task<bool> attachDocumentsToWorkOrder(TripAttachmentUploader& uploader, QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, Trip trip);

} // namespace quorvane
