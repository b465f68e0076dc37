#pragma once

#include "core/runtime/Clock.h"
#include "core/ui/StartupStatusScreen.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QStackedLayout;

namespace quorvane {

class AppRoot;
class AppServices;

// The first view: runs the start-up sequence with the status screen, offers Try Again when it
// failed, and shows the application root once it succeeded. The status screen is made when the
// attempt fails or is still running after `connectingScreenDelay`; until then the window shows
// its bare background.
class BootstrapGate : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds connectingScreenDelay{200};

    explicit BootstrapGate(AppServices& services, QWidget* parent = nullptr);
    ~BootstrapGate() override;

    AppRoot* root() const { return m_root; }
    int attempts() const { return m_attempts; }

    // Starts the first attempt (once).
    void start();
    // Replaces the failed attempt by a new one; ignored while one runs.
    void tryAgain();

signals:
    void rootShown(quorvane::AppRoot* root);

private:
    void runAttempt();
    void showStatus(StartupStatusScreen::State state);
    void releaseWindowPaint();
    // The root's areas failed to load or register after it was shown: the failed screen again.
    void areasFailed(const QString& reason);

    AppServices& m_services;
    QStackedLayout* m_stack;
    StartupStatusScreen* m_status = nullptr;
    TimerHandle m_statusTimer;
    AppRoot* m_root = nullptr;
    QPointer<QWidget> m_heldWindow;
    bool m_started = false;
    bool m_running = false;
    bool m_failed = false;
    int m_attempts = 0;
};

} // namespace quorvane
