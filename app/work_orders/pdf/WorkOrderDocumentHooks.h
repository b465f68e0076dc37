#pragma once

// The document steps the work-order editor and lists leave to others, filled from the account's
// document storage: the attach action's upload and the storing of an imported document.

#include "work_orders/editor/ImportedDocumentAttacher.h"
#include "work_orders/editor/TripAttachmentUploader.h"

namespace quorvane {

class ProviderContainer;

// TripAttachmentScreen::upload: the chosen files read and uploaded as one batch (the note is the
// label, the category the label key). `warn` hears why the files stayed attached while not every
// invoice or note of the work order could restart its payment term.
std::function<QCoro::Task<void>(QString, QStringList, bool, QString, QString, std::optional<QDate>)>
workOrderAttachmentUpload(ProviderContainer& account, std::function<void(const QString&)> warn = {});

// ImportedDocumentAttacher::Upload: the document stored as the work order's PDF.
ImportedDocumentAttacher::Upload workOrderPdfUpload(ProviderContainer& account);

} // namespace quorvane
