#include "root/MainWindow.h"

#include "root/AppRoot.h"
#include "root/BootstrapGate.h"

#include <QEvent>

namespace quorvane {

MainWindow::MainWindow(AppServices& services, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(1280, 800);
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

} // namespace quorvane
