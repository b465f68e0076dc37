/*
 * Switches a stacked layout between a progress page during the first update check, an embedded
 * dialog when that check finds a required release, and the application with an optional banner
 * above it. The controller holds the update state; its stateChanged signal, language and palette
 * changes and the end of the first check lead to rebuild(), which picks the page from that state
 * and two flags. Pages other than the application's are created on first need and then kept. The
 * startup coroutine can outlast the host, so it tests m_alive after its wait.
 */
#include "core/ui/UpdateBannerHost.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppUpdateController.h"
#include "core/shell/UpdateDialogModel.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UpdateDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {
QWidget* progressPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("updateCheckProgress"));
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // An empty range turns the bar into a busy indicator, as the check reports no progress here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return page;
}
} // namespace

UpdateBannerHost::UpdateBannerHost(AppUpdateController* controller, bool selfUpdateSupported, QWidget* page,
                                   Clock& clock, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_clock(clock), m_page(page)
{
    setObjectName(QStringLiteral("updateBannerHost"));
    m_stack = new QStackedLayout(this);
    // The progress page, the required update's page and the banner are made when first shown:
    // without self-update, or until a release is on offer, the page is all there is.
    m_appPage = new QWidget(this);
    m_column = new QVBoxLayout(m_appPage);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(page, 1);
    m_stack->addWidget(m_appPage);

    if (controller && selfUpdateSupported) {
        connect(controller, &AppUpdateController::stateChanged, this, &UpdateBannerHost::rebuild);
        // Must be set before the rebuild() that ends the constructor, so that the progress page is
        // chosen at once and the application does not show through first.
        m_startupCheckRunning = true;
        schedulePeriodic();
        // After the first frame, as the page itself shows first.
        QTimer::singleShot(0, this, [this] {
            startOwnedTask(this, QStringLiteral("updateStartupCheck"), [this] { return runStartupCheck(); });
        });
    }
    rebuild();
}

void UpdateBannerHost::ensureBanner()
{
    if (m_banner)
        return;
    m_banner = new QFrame(m_appPage);
    m_banner->setObjectName(QStringLiteral("updateBanner"));
    auto* row = new QHBoxLayout(m_banner);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(12);
    row->addStretch(1);
    // The label and buttons start without text; rebuild() fills them whenever it shows the banner,
    // which also covers a change of language.
    m_bannerText = plainTextLabel(QString(), m_banner);
    m_bannerText->setObjectName(QStringLiteral("updateBannerText"));
    m_review = new QPushButton(m_banner);
    m_review->setObjectName(QStringLiteral("updateBannerReview"));
    m_review->setProperty("variant", "text");
    m_later = new QPushButton(m_banner);
    m_later->setObjectName(QStringLiteral("updateBannerLater"));
    m_later->setProperty("variant", "text");
    row->addWidget(m_bannerText);
    row->addWidget(m_review);
    row->addWidget(m_later);
    row->addStretch(1);
    m_column->insertWidget(0, m_banner);
    connect(m_review, &QPushButton::clicked, this, &UpdateBannerHost::openUpdateDialog);
    connect(m_later, &QPushButton::clicked, this, &UpdateBannerHost::dismissBanner);
}

// runStartupCheck() holds its own copy of the shared pointer, so the bool outlives the host and
// the coroutine can still read false from it.
UpdateBannerHost::~UpdateBannerHost()
{
    *m_alive = false;
}

void UpdateBannerHost::schedulePeriodic()
{
    // Each firing arms the next, so checks start about 6, 12 and 18 hours after construction. The
    // next interval begins without waiting for the check to finish.
    m_periodic = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(periodicCheck), [this] {
        if (AppUpdateController* controller = m_controller)
            startOwnedTask(controller, QStringLiteral("updateCheck"), [controller] { return controller->checkForUpdates(); });
        schedulePeriodic();
    });
}

QCoro::Task<void> UpdateBannerHost::runStartupCheck()
{
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<AppUpdateController> controller = m_controller;
    if (controller)
        co_await controller->checkForUpdates();
    if (!*alive || !m_startupCheckRunning)
        co_return;
    // Both flags must be settled before rebuild(): with the first still true it would stay on the
    // progress page, and with the second set too late it would show the application despite a
    // required release. A controller that vanished during the check counts as no required release.
    m_startupCheckRunning = false;
    m_updateRequired = controller && controller->state().release && controller->state().release->required;
    rebuild();
}

void UpdateBannerHost::onResumed()
{
    // The startup check is already asking the controller, so a resume during it starts no second
    // one.
    if (m_startupCheckRunning || !m_controller)
        return;
    AppUpdateController* controller = m_controller;
    startOwnedTask(controller, QStringLiteral("updateCheck"),
        [controller] { return controller->checkForUpdates(AppUpdateController::resumeCheckInterval); });
}

void UpdateBannerHost::openUpdateDialog()
{
    if (m_dialogOpen || !m_controller)
        return;
    // A second click on the review button returns above until finished lowers the flag. open()
    // does not block, so the flag has to outlive this call.
    m_dialogOpen = true;
    auto* dialog = new UpdateDialog(*m_controller, false, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this] { m_dialogOpen = false; });
    dialog->open();
}

void UpdateBannerHost::dismissBanner()
{
    // Nothing is hidden here; rebuild() drops the banner once the state reads dismissed.
    if (m_controller)
        m_controller->dismissBanner();
}

void UpdateBannerHost::rebuild()
{
    // The order of the cases matters: state changes that arrive during the startup check end here,
    // so neither the banner nor the required page appears before it is over.
    if (m_startupCheckRunning) {
        if (!m_progressPage) {
            m_progressPage = progressPage(this);
            m_stack->addWidget(m_progressPage);
        }
        m_stack->setCurrentWidget(m_progressPage);
        return;
    }
    if (m_updateRequired && m_controller) {
        if (!m_requiredPage) {
            m_requiredPage = new QWidget(this);
            m_requiredPage->setObjectName(QStringLiteral("updateRequiredPage"));
            new QVBoxLayout(m_requiredPage);
            m_stack->addWidget(m_requiredPage);
        }
        if (!m_requiredDialog) {
            m_requiredDialog = new UpdateDialog(*m_controller, true, m_requiredPage);
            // A QDialog is a window of its own even when it has a parent; Qt::Widget makes it a
            // plain child that the page's layout can place.
            m_requiredDialog->setWindowFlags(Qt::Widget);
            m_requiredPage->layout()->addWidget(m_requiredDialog);
            m_requiredPage->layout()->setAlignment(m_requiredDialog, Qt::AlignCenter);
        }
        m_stack->setCurrentWidget(m_requiredPage);
        return;
    }
    m_stack->setCurrentWidget(m_appPage);
    const AppUpdateState* state = m_controller ? &m_controller->state() : nullptr;
    const bool show = state && state->release && !state->dismissed;
    if (!show) {
        if (m_banner)
            m_banner->hide();
        return;
    }
    ensureBanner();
    m_banner->show();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_banner->setStyleSheet(QStringLiteral("QFrame#updateBanner { background: %1; } QLabel { color: %2; }")
                                .arg(cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer)));
    m_bannerText->setText(updateAvailableText(strings, state->release->version));
    m_review->setText(strings(updateTexts::reviewUpdate));
    m_later->setText(strings(updateTexts::later));
    const bool busy = state->phase == AppUpdatePhase::downloading || state->phase == AppUpdatePhase::installing;
    // During a download or installation the banner cannot be put off, but the review button stays
    // as the way to the dialog.
    m_later->setVisible(!busy);
}

void UpdateBannerHost::changeEvent(QEvent* event)
{
    // rebuild() copies texts and colours into the banner's widgets, so they would keep the old
    // ones without this call.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
