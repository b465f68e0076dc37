#pragma once

// What the work-order documents need of the areas above them. The finance area fills
// `markDocumentsReceived` (AppModules::extend); without it the uploader tells nobody.

#include "core/runtime/ProviderContainer.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct DocumentsExtensions {
    // After a work order's files were registered: its invoices and notes learn that documents
    // arrived and restart their payment terms from the chosen day. Throws when nothing could be
    // changed (the batch is undone); answers a warning when the files stay but not every document
    // was updated.
    std::function<QCoro::Task<std::optional<QString>>(ProviderContainer& account, QString tripId,
        std::optional<QDate> paymentTermStart)>
        markDocumentsReceived;
};

extern const Provider<DocumentsExtensions> documentsExtensionsProvider;

} // namespace quorvane
