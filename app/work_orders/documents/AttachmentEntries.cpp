/*
 * Turns one work order and its attachments into a flat list of display lines.
 * buildAttachmentEntries asks isDriverBriefOutdated once and puts the answer on both instruction
 * lines, so the two languages are marked alike. A generated document whose link is missing or
 * empty gets no line.
 */
#include "work_orders/documents/AttachmentEntries.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}
} // namespace

bool isDriverBriefOutdated(const Trip& trip)
{
    // With one language missing, the one that is there counts as outdated too.
    if (!filled(trip.driverBriefBgUrl) || !filled(trip.driverBriefEnUrl) || !trip.driverBriefSourceUpdatedAt)
        return true;
    // The test is strict: instructions made from the 10:00 revision stand while updatedAt is 10:00
    // and are outdated at 10:01.
    return trip.updatedAt.toUtc() > trip.driverBriefSourceUpdatedAt->toUtc();
}

QList<WorkOrderAttachmentEntry> buildAttachmentEntries(const Trip& trip, const QList<TripCustomAttachment>& attachments,
    Language language)
{
    QList<WorkOrderAttachmentEntry> entries;
    const bool outdated = isDriverBriefOutdated(trip);
    if (filled(trip.pdfUrl))
        entries.append({WorkOrderAttachmentKind::workOrder, *trip.pdfUrl, commonTexts::workOrder.pick(language) + u' ' + trip.tripNumber,
            std::nullopt, u"pdf"_s, false, std::nullopt, std::nullopt});
    const QString instructions = workOrderSharedTexts::driverInstructions.pick(language) + u" - "_s;
    if (filled(trip.driverBriefBgUrl))
        entries.append({WorkOrderAttachmentKind::driverBriefBg, *trip.driverBriefBgUrl, instructions + commonTexts::bulgarian.pick(language),
            std::nullopt, u"pdf"_s, outdated, std::nullopt, std::nullopt});
    if (filled(trip.driverBriefEnUrl))
        entries.append({WorkOrderAttachmentKind::driverBriefEn, *trip.driverBriefEnUrl, instructions + commonTexts::english.pick(language),
            std::nullopt, u"pdf"_s, outdated, std::nullopt, std::nullopt});
    for (const TripCustomAttachment& attachment : attachments) {
        QString name;
        // Label and key must both match; a CMR saved under another label takes the other branch. A
        // tripNumber of " 1042 " gives "1042 CMR", a blank one just "CMR".
        if (attachment.label == u"CMR consignment note"_s && attachment.labelKey == u"cmr_consignment_note"_s) {
            const QString number = trip.tripNumber.trimmed();
            name = number.isEmpty() ? u"CMR"_s : number + u" CMR"_s;
        } else {
            // Without a label, the file name is passed in its place.
            name = tripDocumentTypeLabel(language, attachment.label.value_or(attachment.fileName), attachment.labelKey);
        }
        entries.append({WorkOrderAttachmentKind::custom, attachment.fileUrl, name, attachment.id, attachment.fileType, false,
            attachment.storageBucket, attachment.storagePath});
    }
    return entries;
}

} // namespace quorvane
