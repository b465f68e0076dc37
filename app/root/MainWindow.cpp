#include "root/MainWindow.h"

namespace quorvane {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setMinimumSize(1024, 768);
    resize(1280, 720);
}

} // namespace quorvane
