#include "root/BootstrapGate.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/SupportedLocales.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/AppFonts.h"
#include "core/ui/StartupStatusScreen.h"
#include "root/AppRoot.h"
#include "root/AppServices.h"
#include "root/Appearance.h"
#include "root/Bootstrap.h"

#include <QDebug>
#include <QStackedLayout>

#include <utility>

namespace quorvane {

BootstrapGate::BootstrapGate(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("bootstrapGate"));
    m_stack = new QStackedLayout(this);
}

BootstrapGate::~BootstrapGate()
{
    // The root goes first, while the gate and the window around it are whole (see ~MainWindow).
    delete m_root;
    m_root = nullptr;
}

void BootstrapGate::start()
{
    if (m_started)
        return;
    m_started = true;
    // The window paints nothing until its first screen is in place: an empty frame painted, shown
    // and painted over milliseconds later would hold up the start-up's answers meanwhile.
    if (QWidget* shown = window(); shown->updatesEnabled()) {
        shown->setUpdatesEnabled(false);
        m_heldWindow = shown;
    }
    // Until the start-up succeeded the shell follows the operating system's theme and language.
    applyAppearance(window(), effectiveBrightness(ThemeMode::system, systemPrefersDark()), systemPreferredLanguage());
    runAttempt();
    // A start that is through within a moment goes straight to the application: the connecting
    // screen is made (its texts measured, its icons drawn) only for one that takes longer.
    m_statusTimer = m_services.clock().startTimer(connectingScreenDelay, [this] {
        if (!m_root && !m_status)
            showStatus(StartupStatusScreen::State::connecting);
    });
}

void BootstrapGate::showStatus(StartupStatusScreen::State state)
{
    if (!m_status) {
        waitForAppFonts();
        m_status = new StartupStatusScreen(this);
        m_stack->addWidget(m_status);
        m_stack->setCurrentWidget(m_status);
        connect(m_status, &StartupStatusScreen::tryAgainRequested, this, &BootstrapGate::tryAgain);
        releaseWindowPaint();
    }
    m_status->setState(state);
    m_status->setRetrying(m_running);
}

void BootstrapGate::tryAgain()
{
    if (m_running || m_root)
        return;
    runAttempt();
}

void BootstrapGate::runAttempt()
{
    m_running = true;
    ++m_attempts;
    if (m_status)
        m_status->setRetrying(true);
    QPointer<BootstrapGate> self(this);
    startOwnedTask(this, QStringLiteral("startUp"), [self, services = &m_services]() -> QCoro::Task<void> {
        std::unique_ptr<BootstrapResult> result;
        try {
            result = co_await bootstrapApp(*services);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Start-up failed:" << error.what();
        } catch (...) {
            qWarning() << "Start-up failed";
        }
        if (!self)
            co_return;
        self->m_running = false;
        self->m_statusTimer.cancel();
        if (!result) {
            // The failed state stays on screen during a retry; the new outcome replaces it.
            self->m_failed = true;
            self->showStatus(StartupStatusScreen::State::failed);
            co_return;
        }
        waitForAppFonts();
        self->m_root = new AppRoot(*services, std::move(result), self);
        connect(self->m_root, &AppRoot::startFailed, self, &BootstrapGate::areasFailed);
        self->m_stack->addWidget(self->m_root);
        self->m_stack->setCurrentWidget(self->m_root);
        self->m_root->applyPreferences();
        self->releaseWindowPaint();
        if (self->m_status)
            self->m_status->deleteLater();
        self->m_status = nullptr;
        emit self->rootShown(self->m_root);
    });
}

void BootstrapGate::areasFailed(const QString& reason)
{
    qWarning().noquote() << "Start-up failed:" << reason;
    // The root's own handler is still on the stack.
    AppRoot* failed = std::exchange(m_root, nullptr);
    failed->hide();
    failed->deleteLater();
    showStatus(StartupStatusScreen::State::failed);
}

void BootstrapGate::releaseWindowPaint()
{
    if (QWidget* held = m_heldWindow.data())
        held->setUpdatesEnabled(true);
    m_heldWindow.clear();
}

} // namespace quorvane
