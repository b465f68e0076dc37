#pragma once
#include "work_orders/pdf/DriverInstructionsActions.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Shares the two driver PDFs: asks for a folder (none: the chooser was cancelled), writes both
// files there under their own names only and opens the folder. Without a chooser sharing is
// unavailable.
using ShareFolderChooser = std::function<std::optional<QString>(QWidget* context)>;
QCoro::Task<DriverShareOutcome> shareDriverPdfsToFolder(QPointer<QWidget> context, ShareFolderChooser chooser,
    DriverShareRequest request);

} // namespace quorvane
