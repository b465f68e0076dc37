#pragma once

#include "core/shell/NavigationGuardRegistry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppRouter;

// Wraps an editor page so that it is not left while it holds unsaved changes, whichever way the
// user tries: closing the window, a route change through the router, the page's own back and
// cancel buttons (handleBack), or an app-wide navigation through the NavigationGuardRegistry.
// It asks "Unsaved Changes" (keep editing, discard, save) and leaves through the editor's own
// leave action. It knows nothing of the editor's data: only the three callbacks.
class UnsavedChangesGuard : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<bool()> hasUnsavedChanges;
        std::function<QCoro::Task<bool>()> onSave;   // true: saved
        std::function<QCoro::Task<>()> onLeave;      // closes the page or navigates on
    };

    // `registry` and `router` may be null (no app-wide navigation, no routed page).
    UnsavedChangesGuard(QWidget* child, Callbacks callbacks, NavigationGuardRegistry* registry,
                        AppRouter* router = nullptr, QWidget* parent = nullptr);
    ~UnsavedChangesGuard() override;

    // While the editor saves or loads: back does nothing, navigation is refused, a refused close
    // asks nothing.
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    bool leaveAllowed() const { return m_leaveAllowed; }
    bool isDeciding() const { return m_deciding; }

    // The editor's back, close and cancel buttons.
    QCoro::Task<> handleBack();
    // After a successful save, before the page is closed: leaving passes without a question.
    QCoro::Task<> markBusyAndAwaitFrame();
    // When handing over the saved document failed: the page is guarded again.
    void clearBusy();
    // Asked by the registry; true when the navigation went ahead.
    QCoro::Task<bool> confirmNavigation(NavigationContinuation next);

    // Whether the page may close now without a question.
    bool mayClose() const;

    // For a window that asks the NavigationGuardRegistry before it closes, and closes once the
    // guards agreed: the guards registered there no longer refuse its close events themselves.
    static void leaveWindowCloseToRegistry(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> leave();
    // A close or route change was refused: ask, unless busy or already allowed.
    void onRefusedClose(std::function<QCoro::Task<bool>()> retry);
    // Nothing modal covers the page.
    bool isRouteCurrent() const;
    bool hasUnsavedChanges() const { return m_callbacks.hasUnsavedChanges && m_callbacks.hasUnsavedChanges(); }

    Callbacks m_callbacks;
    QPointer<AppRouter> m_router;
    QPointer<QWidget> m_watchedWindow;
    std::unique_ptr<NavigationGuardRegistry::Registration> m_registration;
    std::shared_ptr<void> m_leaveCheck;
    // Lives as long as the guard: coroutines check it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_leaveAllowed = false;
    bool m_deciding = false;
    bool m_busy = false;
};

} // namespace quorvane
