#pragma once

#include <QMainWindow>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppServices;
class BootstrapGate;
class NavigationGuardRegistry;

// The application's one main window, around the bootstrap gate.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    BootstrapGate* gate() const { return m_gate; }

protected:
    void changeEvent(QEvent* event) override;
    // An editor with unsaved changes is asked first, as an app-wide navigation asks it.
    void closeEvent(QCloseEvent* event) override;

private:
    NavigationGuardRegistry* navigationGuards() const;
    QCoro::Task<> closeOnceTheGuardsAgree(NavigationGuardRegistry& guards);

    BootstrapGate* m_gate;
    // The guards agreed: the close that follows passes.
    bool m_closeAgreed = false;
    // The guards are being asked about a close: another close request meanwhile is refused and
    // asks nothing more.
    bool m_closeAsking = false;
};

} // namespace quorvane
