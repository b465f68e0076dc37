/*
 * Builds the attachment rows of an invoice from three sources and gives each row its badge text.
 * Every source fills the same entry type, but only with the fields it has, so the kind tells a
 * reader which optional fields to expect. Titles and subtitles are put together here in the chosen
 * language, which means the rows have to be built again when the language changes.
 */
#include "finance/editor/InvoiceAttachmentEntries.h"

#include "core/shell/CommonTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
namespace entryTexts {
constexpr TextPair workOrderFile{"Work Order attachment · ", "Прикачен файл към заявка · "};
} // namespace entryTexts
} // namespace

QList<InvoiceAttachmentEntry> invoiceAttachmentEntries(const std::optional<Invoice>& savedInvoice,
    const QList<Trip>& workOrders, const QList<InvoiceCustomAttachment>& added, Language language,
    const QHash<QString, QList<TripCustomAttachment>>& workOrderFiles)
{
    QList<InvoiceAttachmentEntry> entries;
    // An unsaved invoice, a missing address and an empty one all give no row. Passing this test
    // also proves that fileUrl is set, which the dereference below relies on.
    if (savedInvoice && !savedInvoice->fileUrl.value_or(QString()).isEmpty()) {
        InvoiceAttachmentEntry entry;
        entry.kind = AttachmentType::invoice;
        entry.fileUrl = *savedInvoice->fileUrl;
        entry.title = financeSharedTexts::invoice.pick(language) + savedInvoice->invoiceNumber;
        entry.fileType = u"pdf"_s;
        entry.subtitle = financeSharedTexts::invoicePdf.pick(language);
        entries.append(entry);
    }
    for (const Trip& trip : workOrders) {
        if (!trip.pdfUrl.value_or(QString()).isEmpty()) {
            InvoiceAttachmentEntry entry;
            entry.kind = AttachmentType::workOrder;
            entry.fileUrl = *trip.pdfUrl;
            entry.title = commonTexts::workOrderTitleCasePrefix.pick(language) + trip.tripNumber;
            entry.fileType = u"pdf"_s;
            entry.subtitle = commonTexts::workOrderPdf.pick(language);
            entries.append(entry);
        }
        // A work order without an entry in the map yields an empty list, and its files are listed
        // even when it has no PDF.
        for (const TripCustomAttachment& file : workOrderFiles.value(trip.id)) {
            InvoiceAttachmentEntry entry;
            entry.kind = AttachmentType::workOrderCustom;
            entry.fileUrl = file.fileUrl;
            const QString label = file.label.value_or(QString()).trimmed();
            // Example: label " CMR " on trip "T-7" gives "CMR T-7"; a blank label falls back to
            // the file name. The outer trim removes the trailing space when the trip number is
            // empty.
            entry.title = ((label.isEmpty() ? file.fileName.trimmed() : label) + u' ' + trip.tripNumber).trimmed();
            entry.fileType = file.fileType;
            entry.subtitle = entryTexts::workOrderFile.pick(language) + file.fileType.toUpper();
            entry.storageBucket = file.storageBucket;
            entry.storagePath = file.storagePath;
            entry.fileSize = file.fileSize;
            entries.append(entry);
        }
    }
    for (const InvoiceCustomAttachment& file : added) {
        InvoiceAttachmentEntry entry;
        entry.kind = AttachmentType::custom;
        entry.fileUrl = file.fileUrl;
        const QString label = file.label.value_or(QString());
        entry.title = label.isEmpty() ? file.fileName : label;
        // Set only for files added to the invoice itself; rows of the other kinds leave it empty.
        entry.attachmentId = file.id;
        entry.fileType = file.fileType;
        entry.subtitle = file.fileType.toUpper();
        entry.fileSize = file.fileSize;
        entries.append(entry);
    }
    return entries;
}

QString attachmentBadge(AttachmentType kind)
{
    switch (kind) {
    case AttachmentType::invoice:
        return u"INV"_s;
    case AttachmentType::workOrder:
    case AttachmentType::workOrderCustom:
        return u"WO"_s;
    case AttachmentType::custom:
        break;
    }
    // Reached by custom, and by any value outside the listed cases.
    return u"CUSTOM"_s;
}

} // namespace quorvane
