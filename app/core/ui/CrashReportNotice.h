#pragma once

class QWidget;

namespace quorvane {

class CrashReportFolder;
class SystemOpener;

// The start after a crash: when `folder` holds reports not yet announced, says once, in the message
// host of `context`'s window and in its language, that the application closed unexpectedly and
// where the report is, with a button that opens the folder through `opener` (which must outlive
// the message). The reports then count as announced; nothing is said without a host.
void announceCrashReports(QWidget* context, const CrashReportFolder& folder, SystemOpener& opener);

} // namespace quorvane
