#pragma once

// "Attach Files": the one dialog every screen attaches files through. It collects the naming (a
// free label, or a choice among document names with an optional typed name), whether the
// documents are shared on the work order's tracking link, and takes files dropped onto it; the
// system chooser runs after it closed with "Choose Files". Files are checked for their type and
// the size limit before anything is read.

#include "core/runtime/MeetingPoint.h"
#include "core/shell/AttachmentChooser.h"
#include "documents/api/AttachmentFiles.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

// One of the names a caller offers: `value` is unique in the list ("preset:<key>",
// "saved:<name>"), `displayText` is shown, `label` and `labelKey` are what the documents get.
struct AttachmentLabelChoice {
    QString value;
    QString displayText;
    QString label;
    std::optional<QString> labelKey;
};

struct AttachFilesOptions {
    // Empty: "Attach Files".
    QString title;
    // What the documents are attached to, named in the explanation.
    QString targetName;
    // Set: this explanation instead of the one naming the target.
    std::optional<QString> explanation;
    // False: no label is asked for (without label choices).
    bool offerLabel = true;
    // The hint of the label (or custom name) field.
    QString labelHint;
    // None: a free "Label (Optional)" field.
    std::optional<QList<AttachmentLabelChoice>> labelChoices;
    // With label choices: also offer "Custom name…".
    bool allowCustomName = false;
    bool showShareToggle = false;
    // None: the default list of supported formats.
    std::optional<QString> supportedFormatsText;
    // The types, the limit and whether the content is read at once, for chosen and dropped files.
    AttachmentPickOptions pick;
};

struct AttachFilesResult {
    QList<PickedAttachmentFile> files;
    std::optional<QString> label;
    std::optional<QString> labelKey;
    bool shareOnTracking = false;
};

// The dialog and the chooser of the documents area, for every area's screens.
class AttachFilesDialogs {
public:
    virtual ~AttachFilesDialogs() = default;
    // The dialog, then the chooser. None when cancelled, when nothing was chosen or when
    // `context` went away; a failed choice is said as "Error selecting files: <reason>" (4 s, on
    // red) and gives none. Never throws.
    virtual QCoro::Task<std::optional<AttachFilesResult>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
        AttachFilesOptions options) const = 0;
    // pickAttachmentFiles with a failure said as "Error selecting files: <reason>" (4 s, default
    // colours) and answered with no files. Never throws.
    virtual QCoro::Task<QList<PickedAttachmentFile>> pickFilesOrShowError(QWidget* context, AttachmentChooser chooser,
        AttachmentPickOptions options) const = 0;
};

// Offered by the documents area; without it nothing can be attached.
inline const OptionalPoint<AttachFilesDialogs> attachFilesDialogsPoint{"attachFilesDialogs"};

} // namespace quorvane
