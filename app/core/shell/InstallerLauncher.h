#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace quorvane {

// Starts a verified installer as a process of its own that the application neither waits for nor
// stops. Behind an interface so that tests never start anything.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Throws when the process cannot be started; an AppUpdateException passes through as it is.
    virtual void startDetached(const QString& program, const QStringList& arguments) = 0;
};

// QProcess::startDetached: the form for platforms whose installers are programs (Windows).
class ProcessInstallerLauncher final : public InstallerLauncher {
public:
    void startDetached(const QString& program, const QStringList& arguments) override;
};

// For platforms the release feed has no installer for: reports the update as unsupported.
class UnavailableInstallerLauncher final : public InstallerLauncher {
public:
    void startDetached(const QString& program, const QStringList& arguments) override;
};

// The launcher of the platform this build runs on.
std::shared_ptr<InstallerLauncher> platformInstallerLauncher();

} // namespace quorvane
