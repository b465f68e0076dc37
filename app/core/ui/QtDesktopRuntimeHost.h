#pragma once

#include "core/shell/DesktopRuntimeHost.h"

#include <QPointer>

class QWidget;

namespace quorvane {

class RecoveryLinkHandoff;

// The host for a Qt main window, with the recovery links taken by a local-socket hand-off.
class QtDesktopRuntimeHost final : public DesktopRuntimeHost {
public:
    QtDesktopRuntimeHost(QWidget* window, RecoveryLinkHandoff* handoff);

    void activateWindow() override;
    bool markRecoveryReady() override;
    void setWindowTitle(const QString& title) override;
    void setWindowMinimumSize(double width, double height) override;
    void setWindowMaximumSize(double width, double height) override;

private:
    QPointer<QWidget> m_window;
    RecoveryLinkHandoff* m_handoff;
};

} // namespace quorvane
