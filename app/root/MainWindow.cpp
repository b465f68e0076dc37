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

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && m_gate->root()) {
        m_gate->root()->onLifecycleChange(isMinimized() ? AppResumeTracker::Lifecycle::hidden
                                                        : AppResumeTracker::Lifecycle::resumed);
    }
    QMainWindow::changeEvent(event);
}

} // namespace quorvane
