#pragma once

// The rows of the invoice editor's attachments section: the invoice's own PDF, each linked work
// order's PDF followed by the files attached to that work order, and the files added to the
// invoice, in that order.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct InvoiceAttachmentEntry {
    AttachmentType kind = AttachmentType::custom;
    QString fileUrl;
    QString title;
    std::optional<QString> attachmentId;
    QString fileType;
    QString subtitle;
    std::optional<QString> storageBucket;
    std::optional<QString> storagePath;
    qint64 fileSize = 0;
    friend bool operator==(const InvoiceAttachmentEntry&, const InvoiceAttachmentEntry&) = default;
};

QList<InvoiceAttachmentEntry> invoiceAttachmentEntries(const std::optional<Invoice>& savedInvoice,
    const QList<Trip>& workOrders, const QList<InvoiceCustomAttachment>& added, Language language,
    const QHash<QString, QList<TripCustomAttachment>>& workOrderFiles = {});

// "INV", "WO" or "CUSTOM".
QString attachmentBadge(AttachmentType kind);

} // namespace quorvane
