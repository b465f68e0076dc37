#include "root/MainWindow.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/ShellProviders.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "root/AppRoot.h"
#include "root/Bootstrap.h"
#include "root/BootstrapGate.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>

namespace quorvane {

MainWindow::MainWindow(AppServices& services, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(1280, 800);
    UnsavedChangesGuard::leaveWindowCloseToRegistry(this);
    m_gate = new BootstrapGate(services, this);
    setCentralWidget(m_gate);
}

MainWindow::~MainWindow()
{
    // The application ends while the window is still whole: what it does on the way out (loads
    // resuming with the aborted error, pages refilling) must not build widgets inside a window
    // whose own destruction has begun.
    delete m_gate;
    m_gate = nullptr;
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && m_gate && m_gate->root()) {
        m_gate->root()->onLifecycleChange(isMinimized() ? AppResumeTracker::Lifecycle::hidden
                                                        : AppResumeTracker::Lifecycle::resumed);
    }
    QMainWindow::changeEvent(event);
}

NavigationGuardRegistry* MainWindow::navigationGuards() const
{
    AppRoot* root = m_gate ? m_gate->root() : nullptr;
    if (!root || !root->result().container)
        return nullptr;
    return &root->result().container->read(navigationGuardRegistryProvider);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    NavigationGuardRegistry* guards = navigationGuards();
    if (m_closeAgreed || !guards || !guards->anyWouldAsk()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Refused for now; the window closes once every editor agreed (discarded or saved).
    event->ignore();
    if (m_closeAsking)
        return;
    m_closeAsking = true;
    startOwnedTask(this, QStringLiteral("mainWindow.close"), [this, guards] { return closeOnceTheGuardsAgree(*guards); });
}

QCoro::Task<> MainWindow::closeOnceTheGuardsAgree(NavigationGuardRegistry& guards)
{
    const QPointer<MainWindow> self(this);
    const NavigationContinuation closeForReal = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        self->m_closeAgreed = true;
        const bool closed = self->close();
        if (self)
            self->m_closeAgreed = false;
        co_return closed;
    };
    auto asking = runGuardedNavigation(guards, closeForReal);
    try {
        co_await std::move(asking);
    } catch (...) {
        if (self)
            self->m_closeAsking = false;
        throw;
    }
    if (self)
        self->m_closeAsking = false;
}

} // namespace quorvane
