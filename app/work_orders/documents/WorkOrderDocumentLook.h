#pragma once

// How one entry of a work order's documents is drawn: the badge of its kind, the line under its
// name, and the icon and colour of its file type.

#include "core/runtime/TextPair.h"
#include "work_orders/documents/AttachmentEntries.h"

#include <QColor>
#include <QString>

namespace quorvane {

namespace documentRowTexts {
inline constexpr TextPair regeneratePdf{"Regenerate PDF", "Генерирай PDF отново"};
inline constexpr TextPair deleteQuestion{"Are you sure you want to delete \"%1\"?", "Сигурни ли сте, че искате да изтриете \"%1\"?"};
} // namespace documentRowTexts

// "WO", "BG", "EN" or "CUSTOM".
QString documentBadgeText(WorkOrderAttachmentKind kind);
QColor documentBadgeColor(WorkOrderAttachmentKind kind);
// The badge's text on its faint tint of the badge colour, in a tone of the same hue that reads
// there: a light one on a dark ground, a deep one where the badge colour is too light.
QColor documentBadgeTextColor(WorkOrderAttachmentKind kind, bool dark);
// The line under the entry's name; an outdated driver brief ends in " PDF - update available".
QString documentRowSubtitle(const WorkOrderAttachmentEntry& entry, Language language);
// By the lower-cased type: PDF red, images blue, Word documents a darker blue, the rest grey.
QColor fileTypeColor(const QString& fileType);
// jpg, jpeg, png, gif, bmp and webp in any letter case.
bool isImageFileType(const QString& fileType);

} // namespace quorvane
