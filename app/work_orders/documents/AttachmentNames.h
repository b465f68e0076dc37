#pragma once

// How attached documents are named: the name choices of the attach dialog, which picked files
// are images to crop, and the file name of the PDF the cropped images become.

#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct DocumentNameOption {
    // "preset:<document type key>" or "saved:<the saved name in lower case>".
    QString id;
    QString label;
    QString defaultLabel;
    std::optional<QString> documentKind;
};

// The preset document types, in the order the dialog offers them.
const QStringList& presetDocumentKinds();
DocumentNameOption presetDocumentNameOption(const QString& kind, Language language);
DocumentNameOption savedDocumentNameOption(const QString& savedName);

struct PickedFileSplit {
    QStringList images;
    QStringList others;
};
// By the file name's extension, in the order picked: jpg, jpeg, png, webp, bmp, tif, tiff, heic and
// heif (any letter case) are images.
PickedFileSplit splitImageFiles(const QStringList& fileNames);

// "<number>_<type>.pdf"; the type from the document kind ("CMR", "Delivery_note", ...) or the
// label, both parts made safe for a file name.
QString mergedDocumentFileName(const std::optional<QString>& label, const std::optional<QString>& kind, const QString& workOrderNumber);
// Safe inside one file name: no path separators, reserved characters, control characters or white
// space, no repeated, leading or trailing underscores and no leading or trailing dots.
QString sanitizeFileNamePart(const QString& text);

} // namespace quorvane
