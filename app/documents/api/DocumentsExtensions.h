#pragma once

// What the work-order documents need of the areas above them. The finance area implements it;
// without it the uploader tells nobody.

#include "core/runtime/MeetingPoint.h"

#include <QDate>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class DocumentsExtensions {
public:
    virtual ~DocumentsExtensions() = default;
    // After a work order's files were registered: its invoices and notes learn that documents
    // arrived and restart their payment terms from the chosen day. Throws when nothing could be
    // changed (the batch is undone); answers a warning when the files stay but not every document
    // was updated.
    virtual QCoro::Task<std::optional<QString>> markDocumentsReceived(ProviderContainer& account, QString tripId,
        std::optional<QDate> paymentTermStart) const = 0;
};

inline const OptionalPoint<DocumentsExtensions> documentsExtensionsPoint{"documentsExtensions"};

} // namespace quorvane
