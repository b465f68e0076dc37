#pragma once

// Choosing the documents to attach to work orders: the naming (a document type, a name the
// company saved before, the file's own name or a new one), whether the recipients of the tracking
// link see them, and the files themselves, checked for type and size before anything is read.
// The bulk action takes documents only (10 MB each); one work order also takes photos and scans
// that are cropped into a PDF (50 MB each).

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"
#include "documents/api/AttachFilesDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

inline constexpr qint64 kUnchangedDocumentMaxBytes = 10'485'760;
inline constexpr qint64 kCropReadyImageMaxBytes = 52'428'800;

// One chosen file; its content is read only when it is uploaded (a deferred picked file).
struct PickedWorkOrderFile {
    QString path;
    QString name;
    qint64 size = 0;
};

struct PickedAttachments {
    QList<PickedWorkOrderFile> files;
    std::optional<QString> label;
    std::optional<QString> labelKey;
    bool sharedExternally = false;

    QStringList paths() const;
};

struct WorkOrderPickMode {
    QStringList extensions;
    qint64 maxBytes = kUnchangedDocumentMaxBytes;
};
WorkOrderPickMode workOrderPickMode(bool allowCropReadyImages);

// The four document types in their fixed order, then one choice per saved name.
QList<AttachmentLabelChoice> attachmentLabelOptions(Language language, const QStringList& savedNames);

// The "Attach Files" dialog (document names, a custom name, the share switch), then the system
// chooser in the mode's types and limit. None when cancelled, when nothing was chosen or when
// `context` went away; a refused file is said as "Error selecting files: <reason>" and gives none.
QCoro::Task<std::optional<PickedAttachments>> pickWorkOrderDocuments(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, QString nameHint, QString targetLabel, QString title, bool allowCropReadyImages = false);

} // namespace quorvane
