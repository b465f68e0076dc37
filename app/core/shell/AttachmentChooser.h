#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The seam of the system's file chooser: the chosen paths, empty when nothing was chosen.
using AttachmentChooser = std::function<QCoro::Task<QStringList>(QStringList extensions, bool multiple)>;

} // namespace quorvane
