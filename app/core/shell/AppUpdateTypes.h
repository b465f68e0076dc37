#pragma once

// The values of the desktop self-update: the release on offer, the verified installer and the
// state that the update banner and dialog show.

#include "core/enums/StartupEnums.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

// One offered release, read from the release feed.
struct ReleaseInfo {
    QString version; // without a leading "v"; may carry a build suffix after "+"
    std::optional<QString> notes;
    QString downloadUrl;
    QString sha256; // 64 lower-case hexadecimal digits
    qint64 size = 0;
    QString installerName;
    bool required = false;

    friend bool operator==(const ReleaseInfo&, const ReleaseInfo&) = default;
};

// A verified installer file and the release it belongs to.
struct DownloadedInstaller {
    QString filePath;
    ReleaseInfo release;

    friend bool operator==(const DownloadedInstaller&, const DownloadedInstaller&) = default;
};

struct AppUpdateState {
    std::optional<ReleaseInfo> release;
    AppUpdatePhase phase = AppUpdatePhase::available;
    std::optional<DownloadedInstaller> installer;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<AppUpdateFailure> failure;
    bool dismissed = false;

    friend bool operator==(const AppUpdateState&, const AppUpdateState&) = default;
};

// The failure of a self-update step.
class AppUpdateException : public std::exception {
public:
    explicit AppUpdateException(AppUpdateFailure failure) : m_failure(failure) {}
    AppUpdateFailure failure() const { return m_failure; }
    const char* what() const noexcept override;

private:
    AppUpdateFailure m_failure;
};

} // namespace quorvane
