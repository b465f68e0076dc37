// The advances screen itself: its bar, search and totals over the loaded workspace, the error and
// loading views, a new reading at the Sofia day's change, and the dialogs and confirmed writes
// it opens.
#include "people/advances/ui/AdvancesScreen.h"
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/AdvanceLedger.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/advances/ui/AdvanceEditorDialog.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace quorvane {
namespace {

// The workspace was refused because the company's advances are off on the server (the gate of this
// application is open): the screen names that setting rather than a failure to load.
bool advancesTurnedOff(const std::exception_ptr& error)
{
    // An empty pointer has to be answered here, because `std::rethrow_exception` on a null
    // `exception_ptr` is undefined.
    if (!error)
        return false;
    // An `exception_ptr` can't be inspected directly, so the error is thrown again and sorted by
    // type. Only a BackendException with this exact hint counts; other exceptions fall to the
    // catch-all, and nothing leaves the function.
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& refused) {
        return refused.hint() == QStringLiteral("driver-advances-off");
    } catch (...) {
        return false;
    }
}

} // namespace

// The router and the clock are read from `m_context`, not from the parameter, which has already
// been moved from.
AdvancesScreen::AdvancesScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_router(m_context.router), m_clock(m_context.account->clock())
{
    setObjectName(QStringLiteral("advancesScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Set before the day watch starts, so that its first tick compares with a real day and doesn't
    // read the workspace again for nothing.
    m_today = sofiaCalendarDay(m_clock.now());
    ProviderContainer& account = *m_context.account;
    // Both providers share this callback. It only schedules a build, so two changes in the same
    // turn can end in one rebuild, while the direct `build()` below gives the screen its content
    // at once.
    const auto rebuild = [this] { scheduleBuild(); };
    m_workspace = account.listen(advanceWorkspaceProvider, rebuild);
    m_workers = account.listen(workersListProvider, rebuild);
    watchTheDay();
    build();
}

AdvancesScreen::~AdvancesScreen() = default;

// Compares the Sofia day once a minute, so a new day is noticed up to about a minute after
// midnight. Invalidating the provider is enough to refresh the screen, since the listener from the
// constructor schedules the build.
void AdvancesScreen::watchTheDay()
{
    m_dayTimer = m_clock.startTimer(std::chrono::seconds(60), [this] {
        const QDate today = sofiaCalendarDay(m_clock.now());
        if (today != m_today) {
            m_today = today;
            m_context.account->invalidate(advanceWorkspaceProvider);
        }
        // Each tick arms the next one. Without this call the watch would end after the first
        // minute.
        watchTheDay();
    });
}

void AdvancesScreen::scheduleBuild()
{
    // `m_buildPending` marks a build that is already waiting, so repeated requests before the next
    // turn don't pile up.
    runOnceNextTurn(this, m_buildPending, [this] { build(); });
}

void AdvancesScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

void AdvancesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons, title font and texts of the bar are set only when `m_body` is created, so a new
    // language or palette needs the whole body replaced, not just its content.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // The search field is built again with its texts; what was typed stays.
        if (m_body) {
            // Saved here because `m_tabs` is cleared next, and `build()` can then no longer ask it
            // for the open tab.
            if (m_tabs)
                m_tab = m_tabs->currentIndex();
            // These three widgets live under `m_body` and are deleted with it. Left set, the
            // pointers would lead the next `build()` to hide and delete them a second time.
            m_tabs = nullptr;
            m_content = nullptr;
            m_summary = nullptr;
            m_body->hide();
            m_body->deleteLater();
            m_body = nullptr;
        }
        scheduleBuild();
    }
}

void AdvancesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout switches at 600 pixels: 599 is narrow, 600 is wide. A rebuild is scheduled only
    // when that limit is crossed, so dragging the window within one layout costs nothing here.
    const bool narrow = width() < 600;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        scheduleBuild();
    }
}

QString AdvancesScreen::driverLabel(const DriverAdvance& advance) const
{
    // Falls back to the advance's reference when its worker is not in the loaded list, so a row
    // still has a label.
    return m_names.value(advance.workerId, advanceReference(advance));
}

// Brings the widgets in line with the two providers and can run any number of times. The bar and
// the search field are made once and kept, while the content below them is replaced on each run by
// one of three views: error, workspace or loading.
void AdvancesScreen::build()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    m_narrow = width() < 600;
    const AsyncValue<AdvanceWorkspace>& workspace = account.read(advanceWorkspaceProvider);
    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    // Filled before any view is built, because the rows and dialogs take their driver names from
    // this map.
    m_names.clear();
    if (workers.hasValue())
        for (const Worker& worker : workers.value())
            m_names.insert(worker.id, worker.name);

    if (!m_body) {
        m_body = new QWidget(this);
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(16, 8, 8, 8);
        if (QToolButton* back = leadingBackButton(m_router, m_body))
            bar->addWidget(back);
        QLabel* title = plainTextLabel(s(advancesScreenTexts::title), QStringLiteral("advancesTitle"), m_body);
        title->setFont(theme.font(TextStyleRole::titleLarge));
        bar->addWidget(title, 1);
        auto* refresh = new QToolButton(m_body);
        refresh->setObjectName(QStringLiteral("advancesRefresh"));
        refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 22));
        refresh->setToolTip(s(commonTexts::refresh));
        refresh->setAutoRaise(true);
        connect(refresh, &QToolButton::clicked, this, [this] {
            m_context.account->invalidate(advanceWorkspaceProvider);
            m_context.account->invalidate(workersListProvider);
        });
        bar->addWidget(refresh);
        auto* add = new QToolButton(m_body);
        add->setObjectName(QStringLiteral("advancesNew"));
        add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onSurface, 22));
        add->setToolTip(s(peopleSharedTexts::newAdvance));
        add->setAutoRaise(true);
        connect(add, &QToolButton::clicked, this, [this] { openNewAdvance(); });
        bar->addWidget(add);
        column->addLayout(bar);
        // Takes the remembered search before `textChanged` is connected, so filling the field
        // again after a language change doesn't start a nested build.
        m_searchField = new QLineEdit(m_search, m_body);
        m_searchField->setObjectName(QStringLiteral("advancesSearch"));
        m_searchField->setPlaceholderText(s(peopleSharedTexts::searchDrivers));
        m_searchField->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
        connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_search = text;
            // Builds at once on each keystroke. This field is outside `m_content`, so it survives
            // the rebuild and keeps its focus and cursor.
            build();
        });
        m_layout->addWidget(m_body);
        // In the page's side margins, as the summary over it and the tabs under it stand.
        auto* searchRow = new QHBoxLayout;
        searchRow->setContentsMargins(16, 0, 16, 0);
        searchRow->addWidget(m_searchField);
        column->addLayout(searchRow);
    }
    auto* column = static_cast<QVBoxLayout*>(m_body->layout());
    // The same condition that `openNewAdvance()` checks, so the button is disabled while a click
    // would do nothing.
    m_body->findChild<QToolButton*>(QStringLiteral("advancesNew"))->setEnabled(workspace.hasValue() && workers.hasValue());
    if (m_tabs)
        m_tab = m_tabs->currentIndex();
    // Hidden right away because `deleteLater()` waits for the event loop; until then the old and
    // the new content would both take up room in the column.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_tabs = nullptr;
    // `buildWorkspace()` replaces the summary itself, but the loading view never gets there, so
    // totals of data that is gone are removed here.
    if (m_summary && !(workspace.hasValue() && workers.hasValue())) {
        m_summary->hide();
        m_summary->deleteLater();
        m_summary = nullptr;
    }
    // Tested before the values, so an error on either provider shows this view even if the other
    // one has loaded.
    if (workspace.hasError() || workers.hasError()) {
        m_content = new QWidget(m_body);
        m_content->setObjectName(QStringLiteral("advancesError"));
        auto* e = new QVBoxLayout(m_content);
        e->addStretch(1);
        // Only the workspace's own error can mean that advances are off; a failed worker list
        // always gets the general text.
        const bool off = workspace.hasError() && advancesTurnedOff(workspace.error());
        QLabel* text = plainTextLabel(s(off ? advancesScreenTexts::turnedOff : advancesScreenTexts::loadFailed),
                                      off ? QStringLiteral("advancesTurnedOff") : QStringLiteral("advancesLoadFailed"), m_content);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        e->addWidget(text);
        auto* retry = new QPushButton(s(commonTexts::retry), m_content);
        retry->setObjectName(QStringLiteral("advancesRetry"));
        retry->setProperty("variant", "outlined");
        connect(retry, &QPushButton::clicked, this, [this] {
            m_context.account->invalidate(advanceWorkspaceProvider);
            m_context.account->invalidate(workersListProvider);
        });
        e->addWidget(retry, 0, Qt::AlignHCenter);
        e->addStretch(1);
    } else if (workspace.hasValue() && workers.hasValue()) {
        m_content = buildWorkspace(workspace.value(), workers.value(), m_body);
    } else {
        m_content = new QWidget(m_body);
        m_content->setObjectName(QStringLiteral("advancesLoading"));
        auto* l = new QVBoxLayout(m_content);
        auto* progress = new QProgressBar(m_content);
        // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(160);
        l->addWidget(progress, 0, Qt::AlignCenter);
    }
    column->addWidget(m_content, 1);
}

// Filters the advances by driver name, totals them, puts a new summary into `m_body` and returns
// the tabs as the content, which the caller adds to the column. The summary and the tabs get the
// same filtered list, so the totals follow the search.
QWidget* AdvancesScreen::buildWorkspace(const AdvanceWorkspace& workspace, const QList<Worker>& workers, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    QSet<QString> matching;
    // Both sides are lowered, so "AN" finds "Ivan".
    const QString query = m_search.toLower();
    for (const Worker& worker : workers)
        if (worker.name.toLower().contains(query))
            matching.insert(worker.id);
    QList<DriverAdvance> visible;
    for (const DriverAdvance& advance : workspace.advances)
        if (m_search.isEmpty() || matching.contains(advance.workerId))
            visible << advance;

    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("advancesWorkspace"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 8);
    const QHash<QString, qint64> balances = advanceBalancesCents(workspace);
    qint64 paid = 0;
    qint64 deducted = 0;
    qint64 left = 0;
    for (const DriverAdvance& advance : visible) {
        // Voided advances stay in `visible` for the tabs but not in the sums: with 50000 cents
        // paid and another 30000 voided, the paid total is 50000, shown as 500 euro.
        if (advance.voidedAt)
            continue;
        paid += advance.amountCents;
        deducted += advanceDeductedCents(workspace, advance.id);
        left += balances.value(advance.id);
    }
    // The totals stand above the search field, which keeps its place while the data changes.
    auto* header = new QWidget(m_body);
    header->setObjectName(QStringLiteral("advancesSummary"));
    auto* summary = new QHBoxLayout(header);
    summary->setContentsMargins(16, 0, 16, 0);
    if (m_narrow) {
        auto* block = new QVBoxLayout;
        auto* tile = new QHBoxLayout;
        advancesScreenParts::amountTile(peopleSharedTexts::remaining, left, "advancesRemaining", header, tile);
        block->addLayout(tile);
        block->addWidget(plainTextLabel(s(peopleSharedTexts::advancePaidOut) + QStringLiteral(": ") + formatEuroCents(paid) + QStringLiteral(" · ")
                + s(advancesScreenTexts::deducted) + QStringLiteral(": ") + formatEuroCents(deducted),
            QStringLiteral("advancesSummaryLine"), header));
        summary->addLayout(block);
    } else {
        advancesScreenParts::amountTile(peopleSharedTexts::advancePaidOut, paid, "advancesPaidOut", header, summary);
        advancesScreenParts::amountTile(advancesScreenTexts::deducted, deducted, "advancesDeducted", header, summary);
        advancesScreenParts::amountTile(peopleSharedTexts::remaining, left, "advancesRemaining", header, summary);
    }
    if (m_summary) {
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = header;
    // Index 0 is the bar, so 1 places the totals between it and the search row. The previous
    // summary may still be in the layout awaiting deletion, but being hidden it takes no space.
    static_cast<QVBoxLayout*>(m_body->layout())->insertWidget(1, header);
    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("advancesTabs"));
    m_tabs->addTab(advancesTab(workspace, visible, m_tabs), s(advancesScreenTexts::title));
    m_tabs->addTab(monthlyTab(workspace, visible, m_tabs), s(m_narrow ? advancesScreenTexts::monthlyShort : advancesScreenTexts::monthly));
    m_tabs->addTab(historyTab(workspace, visible, m_tabs), s(commonTexts::history));
    // The tabs are new on each build, so the remembered index is what keeps the user on the same
    // tab through a search or a reload.
    m_tabs->setCurrentIndex(m_tab);
    column->addWidget(m_tabs, 1);
    return content;
}

// Takes "today" from the workspace rather than from `m_today`, so the dialog works with the same
// day as the data it was opened from.
void AdvancesScreen::openNewAdvance()
{
    ProviderContainer& account = *m_context.account;
    const AsyncValue<AdvanceWorkspace>& workspace = account.read(advanceWorkspaceProvider);
    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    if (!workspace.hasValue() || !workers.hasValue())
        return;
    auto* dialog = new AdvanceEditorDialog(account, workers.value(), workspace.value().today, std::nullopt, 0, {}, this);
    // `open()` returns at once and the pointer is not kept, so the dialog has to delete itself
    // when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AdvancesScreen::openDeduction(const QString& workerId)
{
    ProviderContainer& account = *m_context.account;
    const AsyncValue<AdvanceWorkspace>& loaded = account.read(advanceWorkspaceProvider);
    // `m_busy` is set while a confirmed write is running, and a deduction started then would rest
    // on balances about to change.
    if (!loaded.hasValue() || m_busy)
        return;
    const AdvanceWorkspace& workspace = loaded.value();
    // Uses the month held in `m_month` and, if there is none, the workspace's open salary month.
    // If the driver has nothing due for it, no dialog opens.
    const QDate month = m_month.value_or(advancesScreenParts::openSalaryMonth(workspace));
    const QList<DueInstallment> open = dueInstallments(workspace, month, workerId);
    if (open.isEmpty())
        return;
    auto* dialog = new RecordDeductionDialog(account, workerId, m_names.value(workerId, workerId), open, month, workspace.today, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Unlike `openDeduction()`, gathers the unpaid installments of one advance across all its salary
// months, so later ones can be repaid ahead of time.
void AdvancesScreen::openEarlyRepayment(const DriverAdvance& advance)
{
    ProviderContainer& account = *m_context.account;
    const AsyncValue<AdvanceWorkspace>& loaded = account.read(advanceWorkspaceProvider);
    if (!loaded.hasValue() || m_busy)
        return;
    const AdvanceWorkspace& workspace = loaded.value();
    QList<DueInstallment> open;
    for (const AdvanceInstallment& installment : workspace.installments) {
        if (installment.advanceId != advance.id || installment.isRetired)
            continue;
        // An installment of 10000 cents with 4000 deducted is offered with 6000 left; one that is
        // fully covered is left out.
        const qint64 left = installment.amountCents - installmentDeductedCents(workspace, installment.id);
        if (left > 0)
            open.append(DueInstallment{advance, installment, left, installment.salaryMonth});
    }
    if (open.isEmpty())
        return;
    // Puts the earliest salary month first, since the workspace's own order is not relied on.
    std::sort(open.begin(), open.end(),
        [](const DueInstallment& a, const DueInstallment& b) { return a.installment.salaryMonth < b.installment.salaryMonth; });
    // The deduction month never comes before the payout month. An advance issued on 17 March gives
    // 1 March, so with February still open the dialog starts at March.
    const QDate payoutMonth(advance.issuedOn.year(), advance.issuedOn.month(), 1);
    const QDate month = std::max(advancesScreenParts::openSalaryMonth(workspace), payoutMonth);
    auto* dialog = new RecordDeductionDialog(account, advance.workerId, m_names.value(advance.workerId, advanceReference(advance)),
        open, month, workspace.today, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AdvancesScreen::confirmAndRun(const QString& message, std::function<QCoro::Task<void>()> action)
{
    if (m_busy)
        return;
    // Both arguments are captured by value because the task can outlive this call and the caller's
    // variables.
    startOwnedTask(this, QStringLiteral("advanceAction"), [this, message, action = std::move(action)] { return confirmAndRunNow(message, action); });
}

// Asks the question, runs `action` if it is accepted, then reloads the workspace or reports the
// failure. The parameters are taken by value, since references could dangle once the coroutine
// suspends.
QCoro::Task<void> AdvancesScreen::confirmAndRunNow(QString message, std::function<QCoro::Task<void>()> action)
{
    // The action runs on the account's repository: after the question and after the action, it and
    // the account are touched only while both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    // The dialog is a child of the screen and can be destroyed with it during the wait. The
    // QPointer then turns null, so the cleanup below doesn't touch a deleted object.
    QPointer<QDialog> ask = new QDialog(this);
    ask->setObjectName(QStringLiteral("advanceConfirmDialog"));
    auto* layout = new QVBoxLayout(ask);
    QLabel* text = plainTextLabel(message, QStringLiteral("advanceConfirmText"), ask);
    text->setWordWrap(true);
    layout->addWidget(text);
    addDialogFooter(ask, layout, QStringLiteral("advanceConfirmCancel"), s(commonTexts::cancel),
        QStringLiteral("advanceConfirmYes"), s(commonTexts::confirm));
    applyTheme(themeOf(this), ask);
    const int answer = co_await openAndAwait(ask);
    if (ask)
        ask->deleteLater();
    // `alive` comes first because `m_busy` can't be read once the screen is gone. `m_busy` is
    // checked again, as another action may have started while the question was open.
    if (!alive || answer != QDialog::Accepted || m_busy)
        co_return;
    // Set before the action starts and cleared after success and failure alike; if it stayed set,
    // later writes and deductions would be refused.
    m_busy = true;
    scheduleBuild();
    bool done = true;
    try {
        // Both the call and the wait are inside the try, so an exception thrown while creating the
        // task is handled like one thrown while it runs.
        QCoro::Task<void> running = action();
        co_await std::move(running);
    } catch (...) {
        done = false;
    }
    // The action may have outlasted the screen or the account, so this comes before any member is
    // touched again.
    if (!alive)
        co_return;
    m_busy = false;
    if (done) {
        // Only a successful write reads the workspace again. After a failure the loaded data stays
        // on screen, and a message is shown if a host is found.
        m_context.account->invalidate(advanceWorkspaceProvider);
    } else if (MessageHost* host = MessageHost::of(this)) {
        host->showMessage(AppStrings::of(this)(peopleSharedTexts::retained));
    }
    // Needed after a failure too, where no provider changes and nothing else would redraw the
    // screen with `m_busy` cleared.
    scheduleBuild();
}

} // namespace quorvane
