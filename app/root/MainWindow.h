#pragma once

#include <QMainWindow>

namespace quorvane {

class AppServices;
class BootstrapGate;

// The application's one main window, around the bootstrap gate.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    BootstrapGate* gate() const { return m_gate; }

protected:
    void changeEvent(QEvent* event) override;

private:
    BootstrapGate* m_gate;
};

} // namespace quorvane
