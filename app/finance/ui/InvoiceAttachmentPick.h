#pragma once

// The files for one or more stored invoices: the documents area's "Attach Files" dialog with a
// free label, then the system's chooser (pdf, doc, docx, txt and the common images, at most 10 MB
// each).

#include "core/shell/AttachmentChooser.h"
#include "finance/documents/BulkInvoiceActions.h"

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// `subject` ends the explanation ("... attach to <subject>, ..."); `labelHint` is the label
// field's hint. None when cancelled, dismissed, nothing chosen or the choice failed (said as
// "Error selecting files: <reason>").
QCoro::Task<std::optional<PickedInvoiceAttachments>> pickInvoiceAttachments(ProviderContainer& account, QWidget* context,
    AttachmentChooser chooser, QString labelHint, QString subject);

} // namespace quorvane
