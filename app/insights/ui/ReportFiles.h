#pragma once

// Where a generated report is written before the system's viewer opens it: a folder of the user's
// own under the temporary location (0700 on Unix, refused when it is not the user's, not a folder
// or open to others), the file replaced atomically.

#include "core/runtime/TextPair.h"

#include <QByteArray>
#include <QString>

namespace quorvane {

// The user's report folder under `tempRoot`, made when missing; throws with the reason in
// `language` when there is no temporary location or the folder cannot be trusted.
QString privateReportFolder(const QString& tempRoot, Language language);
// `bytes` written as `fileName` in `folder` through a save file; answers the path, throws when it
// cannot be written.
QString writeReportFile(const QString& folder, const QString& fileName, const QByteArray& bytes, Language language);

} // namespace quorvane
