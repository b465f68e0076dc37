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
    // Starts the start-up and shows the window once the gate has its first view: the root of a
    // start that is through at once, else the status screen. The window is mapped and painted
    // once, with what it shows, instead of empty first.
    void startAndShow();

protected:
    void changeEvent(QEvent* event) override;

private:
    BootstrapGate* m_gate;
};

} // namespace quorvane
