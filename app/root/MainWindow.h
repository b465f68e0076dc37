#pragma once

#include <QMainWindow>

namespace quorvane {

// The application's one main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace quorvane
