/*
 * Picks the texts and colours a document row is drawn with, from the entry's kind and its file
 * type. The functions are plain lookups without shared state. In the switches over the kind,
 * custom breaks out to the return after the switch, which therefore also serves as the fallback.
 */
#include "work_orders/documents/WorkOrderDocumentLook.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// Compares exactly, so the type must already be in lower case: "JPG" fails here. Both callers
// lower it first.
bool isImageType(const QString& type)
{
    return type == u"jpg"_s || type == u"jpeg"_s || type == u"png"_s || type == u"gif"_s || type == u"bmp"_s || type == u"webp"_s;
}

} // namespace

QString documentBadgeText(WorkOrderAttachmentKind kind)
{
    switch (kind) {
    case WorkOrderAttachmentKind::workOrder:
        return u"WO"_s;
    case WorkOrderAttachmentKind::driverBriefBg:
        return u"BG"_s;
    case WorkOrderAttachmentKind::driverBriefEn:
        return u"EN"_s;
    case WorkOrderAttachmentKind::custom:
        break;
    }
    return u"CUSTOM"_s;
}

QColor documentBadgeColor(WorkOrderAttachmentKind kind)
{
    switch (kind) {
    case WorkOrderAttachmentKind::workOrder:
        return QColor(0x21, 0x96, 0xF3);
    case WorkOrderAttachmentKind::driverBriefBg:
        return QColor(0x00, 0x96, 0x88);
    case WorkOrderAttachmentKind::driverBriefEn:
        return QColor(0x3F, 0x51, 0xB5);
    case WorkOrderAttachmentKind::custom:
        break;
    }
    return QColor(0x9C, 0x27, 0xB0);
}

// On light rows the indigo and the purple are taken from documentBadgeColor, so a change there
// changes this text too. The blue and the teal have tones of their own here and must be adjusted
// separately.
QColor documentBadgeTextColor(WorkOrderAttachmentKind kind, bool dark)
{
    // On the dark rows the 200 tones of the badge colours; on the light rows the badge colour, but
    // the 800 tones of the blue and the teal, which fell below 3:1 on their tint.
    switch (kind) {
    case WorkOrderAttachmentKind::workOrder:
        return dark ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
    case WorkOrderAttachmentKind::driverBriefBg:
        return dark ? QColor(0x80, 0xCB, 0xC4) : QColor(0x00, 0x69, 0x5C);
    case WorkOrderAttachmentKind::driverBriefEn:
        return dark ? QColor(0x9F, 0xA8, 0xDA) : documentBadgeColor(kind);
    case WorkOrderAttachmentKind::custom:
        break;
    }
    return dark ? QColor(0xCE, 0x93, 0xD8) : documentBadgeColor(kind);
}

QString documentRowSubtitle(const WorkOrderAttachmentEntry& entry, Language language)
{
    using namespace documentRowTexts;
    switch (entry.kind) {
    case WorkOrderAttachmentKind::workOrder:
        return commonTexts::workOrderPdf.pick(language);
    case WorkOrderAttachmentKind::driverBriefBg:
    case WorkOrderAttachmentKind::driverBriefEn: {
        // Both briefs share this branch and differ only in the language name that begins the line.
        const TextPair& name = entry.kind == WorkOrderAttachmentKind::driverBriefBg ? commonTexts::bulgarian : commonTexts::english;
        QString line = name.pick(language) + u' ' + workOrderSharedTexts::driverInstructions.pick(language);
        // The shared text is lower-cased because it continues a line here. Only driver briefs look
        // at `outdated`; the other kinds ignore it.
        return entry.outdated ? line + u" PDF - "_s + commonTexts::updateAvailable.pick(language).toLower() : line + u" PDF"_s;
    }
    case WorkOrderAttachmentKind::custom:
        break;
    }
    // Custom documents show their type alone, "pdf" as "PDF"; an empty type gives an empty line.
    return entry.fileType.toUpper();
}

bool isImageFileType(const QString& fileType)
{
    return isImageType(fileType.toLower());
}

QColor fileTypeColor(const QString& fileType)
{
    // Lowered once for all the comparisons below, so "PDF" and "pdf" get the same colour.
    const QString type = fileType.toLower();
    if (type == u"pdf"_s)
        return QColor(0xD3, 0x2F, 0x2F);
    if (isImageType(type))
        return QColor(0x19, 0x76, 0xD2);
    if (type == u"doc"_s || type == u"docx"_s)
        return QColor(0x15, 0x65, 0xC0);
    // An empty or unknown type ends here as well.
    return QColor(0x61, 0x61, 0x61);
}

} // namespace quorvane
