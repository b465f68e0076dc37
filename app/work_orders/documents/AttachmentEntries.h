#pragma once

// The lines of a work order's attachments panel: the documents the system generated and linked
// in the work order (its PDF, the driver instructions in both languages) and the files attached
// to it, with the names they are shown by.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

enum class WorkOrderAttachmentKind { workOrder, driverBriefBg, driverBriefEn, custom };

struct WorkOrderAttachmentEntry {
    WorkOrderAttachmentKind kind = WorkOrderAttachmentKind::custom;
    QString url;
    QString displayName;
    std::optional<QString> attachmentId;
    QString fileType;
    // Driver instructions only: they may no longer match the work order.
    bool outdated = false;
    std::optional<QString> storageBucket;
    std::optional<QString> storagePath;
};

// Outdated unless both languages are there with the revision they were made from, and the work
// order has not changed since.
bool isDriverBriefOutdated(const Trip& trip);
// The generated documents first, then the attachments in the order given (newest first).
QList<WorkOrderAttachmentEntry> buildAttachmentEntries(const Trip& trip, const QList<TripCustomAttachment>& attachments,
    Language language);

} // namespace quorvane
