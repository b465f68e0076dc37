/*
 * Starts installers through QProcess on Windows and refuses with an exception elsewhere, the
 * choice being made at compile time.
 */
#include "core/shell/InstallerLauncher.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppUpdateTypes.h"

#include <QProcess>

namespace quorvane {

void ProcessInstallerLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    // The arguments go as a list, so none needs shell quoting; false means the process did not
    // start.
    if (!QProcess::startDetached(program, arguments))
        throw StateError(QStringLiteral("Could not start the installer."));
}

void UnavailableInstallerLauncher::startDetached(const QString&, const QStringList&)
{
    throw AppUpdateException(AppUpdateFailure::unsupported);
}

std::shared_ptr<InstallerLauncher> platformInstallerLauncher()
{
#ifdef Q_OS_WIN
    return std::make_shared<ProcessInstallerLauncher>();
#else
    // The release feed offers Windows installers only.
    return std::make_shared<UnavailableInstallerLauncher>();
#endif
}

} // namespace quorvane
