#pragma once

// The documents area's "Attach Files" dialog and chooser, as offered to the other areas.

#include "documents/api/AttachFilesDialog.h"

#include <memory>

namespace quorvane {

class AppModules;

QCoro::Task<std::optional<AttachFilesResult>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
    AttachFilesOptions options);
QCoro::Task<QList<PickedAttachmentFile>> pickFilesOrShowError(QWidget* context, AttachmentChooser chooser,
    AttachmentPickOptions options);

// The two above behind the documents area's meeting point.
std::shared_ptr<AttachFilesDialogs> makeAttachFilesDialogs();

// Offers the dialogs to the other areas.
void registerDocumentsUiModule(AppModules& modules);

} // namespace quorvane
