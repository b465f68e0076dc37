#pragma once

#include <QString>

#include <memory>

namespace quorvane {

class BinaryMessenger;
class MethodChannel;

// What the host does for the desktop runtime channel; the Windows host and the Qt host each
// implement it for their main window.
class DesktopRuntimeHost {
public:
    virtual ~DesktopRuntimeHost() = default;
    // Restores the main window when it is minimised (else shows it) and brings it to the front.
    virtual void activateWindow() = 0;
    // Marks the main window as able to receive forwarded recovery links; false when it cannot.
    virtual bool markRecoveryReady() = 0;
    // Window set-up requests of the application.
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void setWindowMinimumSize(double width, double height) = 0;
    // Negative values: no maximum.
    virtual void setWindowMaximumSize(double width, double height) = 0;
};

// Answers the desktop runtime channel and the window-size channel on the host's messenger until
// it is destroyed. Method names compare exactly; any other method is not implemented.
class DesktopRuntimeChannelHandler {
public:
    DesktopRuntimeChannelHandler(BinaryMessenger& hostSide, DesktopRuntimeHost& host);
    ~DesktopRuntimeChannelHandler();

private:
    std::unique_ptr<MethodChannel> m_runtime;
    std::unique_ptr<MethodChannel> m_window;
};

} // namespace quorvane
