/*
 * Refuses a window close or route change while the wrapped editor has unsaved changes, asks the
 * user, then leaves or repeats the request. Closes come in through the event filter and route
 * changes through the router's leave check; both need an answer at once, so they are refused first
 * and decided afterwards in a coroutine. m_deciding keeps a second question from opening, and
 * m_leaveAllowed lets the agreed leave pass the same checks. The page may be destroyed during a
 * wait, so m_alive has to be tested before the guard is used again.
 */
#include "core/ui/UnsavedChangesGuard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/ui/ModalDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>

namespace quorvane {

namespace {

// Resumes on the next turn of the event loop, after pending layout and paint: the end of the
// current frame.
class NextTurn {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { QTimer::singleShot(0, [waiting] { waiting.resume(); }); }
    void await_resume() const noexcept {}
};

// Clears a flag on every way out of a decision, exceptions included.
class FlagReset {
public:
    // The flag is a member of the guard, so the reference dangles once the guard is destroyed; the
    // weak pointer tells the destructor when to leave it alone.
    FlagReset(std::weak_ptr<bool> alive, bool& flag) : m_alive(std::move(alive)), m_flag(flag) {}
    ~FlagReset()
    {
        if (!m_alive.expired())
            m_flag = false;
    }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    std::weak_ptr<bool> m_alive;
    bool& m_flag;
};

} // namespace

UnsavedChangesGuard::UnsavedChangesGuard(QWidget* child, Callbacks callbacks, NavigationGuardRegistry* registry,
                                         AppRouter* router, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_router(router)
{
    setObjectName(QStringLiteral("unsavedChangesGuard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    if (registry) {
        // A QPointer clears only in the base class destructors, while m_alive expires at the start
        // of ~UnsavedChangesGuard, so the lambdas turn away from a half-destroyed guard too.
        const std::weak_ptr<bool> alive = m_alive;
        QPointer<UnsavedChangesGuard> self(this);
        m_registration = registry->add(NavigationGuard{
            [alive, self] { return !alive.expired() && self; },
            [alive, self](NavigationContinuation next) -> QCoro::Task<bool> {
                if (alive.expired() || !self)
                    co_return false;
                auto decision = self->confirmNavigation(std::move(next));
                const bool result = co_await std::move(decision);
                co_return result;
            },
            [alive, self] { return !alive.expired() && self && !self->mayClose(); }});
    }
    if (m_router) {
        const std::weak_ptr<bool> alive = m_alive;
        // The router needs a plain yes or no, so the check answers false and starts the question
        // as a task. After consent the retry calls go(location); the check then passes because
        // m_leaveAllowed is set, unless the guard is already gone.
        m_leaveCheck = m_router->addLeaveCheck([this, alive](const QString& location) {
            if (alive.expired() || mayClose())
                return true;
            QPointer<AppRouter> router = m_router;
            onRefusedClose([router, location]() -> QCoro::Task<bool> {
                if (router)
                    router->go(location);
                co_return true;
            });
            return false;
        });
    }
}

// Expiring m_alive comes first: from then on waiting coroutines, the registry's lambdas and the
// route check see a dead guard, whatever the later steps trigger.
UnsavedChangesGuard::~UnsavedChangesGuard()
{
    // Release: the registry entry and the route check go first, so that a late navigation no
    // longer asks this guard.
    m_alive.reset();
    m_registration.reset();
    m_leaveCheck.reset();
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void UnsavedChangesGuard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page can be placed in another window between two showings, so the filter moves with it.
    // Showing it again in the same window changes nothing.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool UnsavedChangesGuard::mayClose() const
{
    return m_leaveAllowed || !hasUnsavedChanges();
}

namespace {

constexpr char kClosesThroughRegistry[] = "quorvaneClosesThroughNavigationGuards";

} // namespace

void UnsavedChangesGuard::leaveWindowCloseToRegistry(QWidget* window)
{
    // This affects guards that hold a registration; one built without a registry goes on filtering
    // the window's close events.
    window->setProperty(kClosesThroughRegistry, true);
}

bool UnsavedChangesGuard::eventFilter(QObject* watched, QEvent* event)
{
    // A window that asks the registry itself has this guard asked there, with the window's own
    // close as what follows; answering here too would only leave the editor and keep the window.
    const bool windowAsks = m_registration && m_watchedWindow && m_watchedWindow->property(kClosesThroughRegistry).toBool();
    if (watched == m_watchedWindow && event->type() == QEvent::Close && !windowAsks && !mayClose()) {
        // Both steps are needed: returning true keeps the event from the window, and ignore()
        // makes QWidget::close() leave it open.
        event->ignore();
        onRefusedClose({});
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UnsavedChangesGuard::onRefusedClose(std::function<QCoro::Task<bool>()> retry)
{
    // A second close while the dialog is open gets past this line, but handleBack() then returns
    // because m_deciding is set.
    if (m_leaveAllowed || m_busy)
        return;
    if (!retry) {
        // A refused window close: decide through handleBack; the editor's leave closes it.
        startOwnedTask(this, QStringLiteral("unsavedChangesGuard.close"), [this] { return handleBack(); });
        return;
    }
    // A refused route change: the same question, then the navigation that was asked for.
    startOwnedTask(this, QStringLiteral("unsavedChangesGuard.routeChange"),
                   [this, next = std::move(retry)] { return confirmNavigation(next); });
}

bool UnsavedChangesGuard::isRouteCurrent() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    // An editor inside a modal dialog finds its own window here, which does not count as being
    // covered.
    if (modal && modal != window())
        return false;
    for (const AppBottomSheet* sheet : window()->findChildren<AppBottomSheet*>()) {
        if (sheet->isVisible() && !sheet->isFinished())
            return false;
    }
    return true;
}

QCoro::Task<> UnsavedChangesGuard::handleBack()
{
    if (m_deciding || m_busy)
        co_return;
    // Raised before the first wait, so a second click on back returns above instead of opening
    // another dialog.
    m_deciding = true;
    const std::weak_ptr<bool> alive = m_alive;
    FlagReset reset(alive, m_deciding);
    if (!hasUnsavedChanges()) {
        co_await leave();
        co_return;
    }
    const auto decision = co_await showUnsavedChangesDialog(this);
    if (alive.expired() || !decision || *decision == UnsavedChangesDecision::keepEditing)
        co_return;
    if (*decision == UnsavedChangesDecision::discard) {
        co_await leave();
        co_return;
    }
    auto save = m_callbacks.onSave();
    const bool saved = co_await std::move(save);
    // Time has passed during the save: the page stays if saving failed, or if something modal has
    // come up over it since.
    if (saved && !alive.expired() && isRouteCurrent())
        co_await leave();
}

QCoro::Task<> UnsavedChangesGuard::leave()
{
    const std::weak_ptr<bool> alive = m_alive;
    if (alive.expired())
        co_return;
    if (!hasUnsavedChanges()) {
        auto leaving = m_callbacks.onLeave();
        co_await std::move(leaving);
        co_return;
    }
    // Discarding does not clear the editor's changes, so this flag is what lets a window close
    // made by onLeave pass the event filter.
    m_leaveAllowed = true;
    co_await NextTurn();
    if (alive.expired())
        co_return;
    try {
        auto leaving = m_callbacks.onLeave();
        co_await std::move(leaving);
    } catch (...) {
        if (!alive.expired())
            m_leaveAllowed = false;
        throw;
    }
}

QCoro::Task<> UnsavedChangesGuard::markBusyAndAwaitFrame()
{
    const std::weak_ptr<bool> alive = m_alive;
    // The permission to leave is raised here, not m_busy, and it outlasts the wait: after a
    // failure clearBusy() has to lower it.
    m_leaveAllowed = true;
    co_await NextTurn();
    (void)alive;
}

void UnsavedChangesGuard::clearBusy()
{
    m_leaveAllowed = false;
}

QCoro::Task<bool> UnsavedChangesGuard::confirmNavigation(NavigationContinuation next)
{
    // A refusal drops the navigation: next is not called and nothing is queued for later.
    if (m_deciding || m_busy || !isRouteCurrent())
        co_return false;
    m_deciding = true;
    const std::weak_ptr<bool> alive = m_alive;
    FlagReset reset(alive, m_deciding);
    try {
        if (hasUnsavedChanges()) {
            const auto decision = co_await showUnsavedChangesDialog(this);
            if (alive.expired() || !decision || *decision == UnsavedChangesDecision::keepEditing)
                co_return false;
            if (*decision == UnsavedChangesDecision::save) {
                auto save = m_callbacks.onSave();
                const bool saved = co_await std::move(save);
                if (!saved)
                    co_return false;
            }
        }
        if (!alive.expired() && isRouteCurrent()) {
            co_await markBusyAndAwaitFrame();
            if (alive.expired())
                co_return false;
            auto leaving = m_callbacks.onLeave();
            co_await std::move(leaving);
            co_await NextTurn();
        }
        // The continuation does not go through the guard, so it runs even when onLeave has
        // destroyed the page. Its result, not the user's choice, is what the caller gets.
        auto continuation = next();
        const bool result = co_await std::move(continuation);
        co_return result;
    } catch (...) {
        // If saving, leaving or the continuation throws while the guard still exists, later
        // attempts to leave must ask again.
        if (!alive.expired())
            clearBusy();
        throw;
    }
}

} // namespace quorvane
