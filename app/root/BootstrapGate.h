#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QStackedLayout;

namespace quorvane {

class AppRoot;
class AppServices;
class StartupStatusScreen;

// The first view: runs the start-up sequence with the status screen, offers Try Again when it
// failed, and shows the application root once it succeeded.
class BootstrapGate : public QWidget {
    Q_OBJECT
public:
    explicit BootstrapGate(AppServices& services, QWidget* parent = nullptr);
    ~BootstrapGate() override;

    AppRoot* root() const { return m_root; }
    StartupStatusScreen* statusScreen() const { return m_status; }
    bool isAttemptRunning() const { return m_running; }
    int attempts() const { return m_attempts; }

    // Starts the first attempt (once).
    void start();
    // Replaces the failed attempt by a new one; ignored while one runs.
    void tryAgain();

signals:
    void rootShown(quorvane::AppRoot* root);

private:
    void runAttempt();

    AppServices& m_services;
    QStackedLayout* m_stack;
    StartupStatusScreen* m_status;
    AppRoot* m_root = nullptr;
    bool m_started = false;
    bool m_running = false;
    bool m_failed = false;
    int m_attempts = 0;
};

} // namespace quorvane
