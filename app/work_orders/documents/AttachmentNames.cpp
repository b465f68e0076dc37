/*
 * Builds the name choices for attached documents, sorts picked files into images and others, and
 * composes the merged PDF's file name. The document type keys tie the parts together:
 * presetDocumentKinds lists them, the preset options carry them as documentKind, and
 * mergedDocumentFileName matches on them.
 */
#include "work_orders/documents/AttachmentNames.h"

#include "work_orders/documents/WorkOrderAttachmentActions.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

const QStringList& presetDocumentKinds()
{
    // A key added here without a branch in mergedDocumentFileName gets its file name from the
    // label instead.
    static const QStringList kinds{u"cmr_consignment_note"_s, u"delivery_note"_s, u"packing_list"_s, u"customs_document"_s};
    return kinds;
}

DocumentNameOption presetDocumentNameOption(const QString& kind, Language language)
{
    const QString english = defaultTripDocumentTypeLabel(kind);
    return {u"preset:"_s + kind, tripDocumentTypeLabel(language, english, kind), english, kind};
}

DocumentNameOption savedDocumentNameOption(const QString& savedName)
{
    // Names that differ only in letter case share one id: "Invoice" and "INVOICE" both give
    // "saved:invoice", while the label keeps its own case.
    return {u"saved:"_s + savedName.toLower(), savedName, savedName, std::nullopt};
}

PickedFileSplit splitImageFiles(const QStringList& fileNames)
{
    static const QStringList images{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"bmp"_s, u"tif"_s, u"tiff"_s, u"heic"_s, u"heif"_s};
    PickedFileSplit split;
    for (const QString& name : fileNames) {
        // The folder is cut off first, so a dot in it is not taken for an extension:
        // "scans.png/readme" has none and goes to the others. The lists receive the name as it was
        // given.
        const QString base = QFileInfo(name).fileName();
        const qsizetype dot = base.lastIndexOf(u'.');
        const QString extension = dot >= 0 ? base.mid(dot + 1).toLower() : QString();
        (images.contains(extension) ? split.images : split.others).append(name);
    }
    return split;
}

QString sanitizeFileNamePart(const QString& text)
{
    static const QRegularExpression reserved(u"[<>:\"/\\\\|?*\\x{0000}-\\x{001F}]+"_s);
    static const QRegularExpression spaces(u"\\s+"_s);
    static const QRegularExpression underscores(u"_+"_s);
    static const QRegularExpression edges(u"^[._]+|[._]+$"_s);
    QString out = text.trimmed();
    out.replace(reserved, u"_"_s);
    out.replace(spaces, u"_"_s);
    // The order matters: the two replacements above can leave underscores side by side. "CMR: 12 /
    // A." becomes "CMR__12___A.", then "CMR_12_A." here, and the edge step drops the final dot.
    // Text such as "..." ends up empty, so callers need a fallback.
    out.replace(underscores, u"_"_s);
    out.replace(edges, QString());
    return out;
}

QString mergedDocumentFileName(const std::optional<QString>& label, const std::optional<QString>& kind, const QString& workOrderNumber)
{
    QString type;
    if (kind == u"cmr_consignment_note"_s)
        type = u"CMR"_s;
    else if (kind == u"delivery_note"_s)
        type = u"Delivery_note"_s;
    else if (kind == u"packing_list"_s)
        type = u"Packing_list"_s;
    else if (kind == u"customs_document"_s)
        type = u"Customs_document"_s;
    else
        type = sanitizeFileNamePart(label.value_or(u"Document"_s));
    QString number = sanitizeFileNamePart(workOrderNumber);
    if (number.isEmpty())
        number = u"Work_order"_s;
    // A label that sanitizes to nothing falls back to "Document". Number "WO/17" with the packing
    // list kind gives "WO_17_Packing_list.pdf".
    return number + u'_' + (type.isEmpty() ? u"Document"_s : type) + u".pdf"_s;
}

} // namespace quorvane
