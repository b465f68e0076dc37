/*
 * Shows the account's recurring schedules as cards and, in a second dialog, one schedule's
 * generated documents with their actions. Data runs one way: a provider changes, the listener
 * calls rebuild(), and the rows are made anew from its value. The toggle, retry, confirm and open
 * actions run as owned tasks that put an id in m_busy and rebuild, so that its buttons are
 * disabled, then wait and take the id out at the end. The dialog or the account can go away during
 * a wait, so those tasks hold tickets and check them before going on.
 */
#include "finance/ui/RecurringInvoicesDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/recurring/RecurringRules.h"
#include "finance/recurring/RecurringTexts.h"
#include "finance/ui/RecurringDialogParts.h"
#include "finance/ui/RecurringScheduleFormDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace rt = recurringTexts;
using recurringParts::plainLabel;

namespace {

QToolButton* iconButton(const QString& text, const QString& tooltip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setObjectName(name);
    return button;
}

// Loading, failed (with its message and an optional retry), empty, and the list itself.
QStackedWidget* stateStack(QWidget* parent, const QString& prefix, const QString& failedText, const QString& retryText,
    const QString& emptyText, QVBoxLayout** listLayout, std::function<void()> onRetry)
{
    // The pages are added in the order showListState() counts on: 0 loading, 1 failed, 2 empty, 3
    // the list. The prefix names each part, so "recurringSchedules" gives
    // "recurringSchedulesLoading" and "recurringSchedulesList".
    auto* states = new QStackedWidget(parent);
    auto* loading = new QProgressBar(states);
    loading->setRange(0, 0);
    loading->setObjectName(prefix + QStringLiteral("Loading"));
    states->addWidget(loading);

    auto* error = new QWidget(states);
    error->setObjectName(prefix + QStringLiteral("Error"));
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->addWidget(plainLabel(failedText, prefix + QStringLiteral("ErrorText"), error));
    if (onRetry) {
        auto* retryButton = new QPushButton(retryText, error);
        retryButton->setObjectName(prefix + QStringLiteral("RetryButton"));
        QObject::connect(retryButton, &QPushButton::clicked, error, onRetry);
        errorLayout->addWidget(retryButton, 0, Qt::AlignLeft);
    }
    errorLayout->addStretch();
    states->addWidget(error);

    auto* emptyLabel = plainLabel(emptyText, prefix + QStringLiteral("Empty"), states);
    emptyLabel->setAlignment(Qt::AlignCenter);
    states->addWidget(emptyLabel);

    auto* scroll = new QScrollArea(states);
    scroll->setObjectName(prefix + QStringLiteral("List"));
    scroll->setWidgetResizable(true);
    // The content gets its layout before setWidget(), as a scroll area does not show a widget
    // whose layout is added later.
    auto* content = new QWidget(scroll);
    *listLayout = new QVBoxLayout(content);
    (*listLayout)->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    states->addWidget(scroll);
    return states;
}

} // namespace

// Builds the header, the actions and the state stack, then subscribes to the schedules. The
// account is held by reference, so toggleActive() checks its lifetime ticket after the wait.
RecurringInvoicesDialog::RecurringInvoicesDialog(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("recurringInvoicesDialog"));
    const AppStrings& t = AppStrings::of(parent);
    setWindowTitle(t(financeSharedTexts::recurringInvoices));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    header->addWidget(plainLabel(t(financeSharedTexts::recurringInvoices), QStringLiteral("recurringTitle"), this, false), 1);
    auto* closeButton = iconButton(QStringLiteral("✕"), t(commonTexts::close), QStringLiteral("recurringCloseButton"), this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    layout->addLayout(header);
    layout->addWidget(plainLabel(t(rt::dialogNote), QStringLiteral("recurringNote"), this));

    auto* actions = new QHBoxLayout();
    auto* add = new QPushButton(QStringLiteral("+ ") + t(rt::addSchedule), this);
    add->setObjectName(QStringLiteral("recurringAddButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringAdd"), [this] { return openScheduleForm(std::nullopt); });
    });
    actions->addWidget(add);
    auto* refreshButton = iconButton(QStringLiteral("⟳"), t(commonTexts::refresh), QStringLiteral("recurringRefreshButton"), this);
    connect(refreshButton, &QToolButton::clicked, this, [this] { m_account.invalidate(recurringSchedulesProvider); });
    actions->addWidget(refreshButton);
    actions->addStretch();
    layout->addLayout(actions);

    m_states = stateStack(this, QStringLiteral("recurringSchedules"), t(rt::loadFailed), t(commonTexts::retry), t(rt::emptySchedules), &m_cards,
        [this] { m_account.invalidate(recurringSchedulesProvider); });
    layout->addWidget(m_states, 1);
    layout->addWidget(plainLabel(t(rt::pauseNote), QStringLiteral("recurringPauseNote"), this));
    resize(560, 640);

    // Subscribed once m_states and m_cards exist, as rebuild() writes to both. The direct call
    // shows the present state without counting on the listener being called at once.
    m_subscription = m_account.listen(recurringSchedulesProvider, [this] { rebuild(); });
    rebuild();
}

// Defined here because the header only declares ProviderSubscription, and the unique_ptr that
// holds it needs the complete type to delete it.
RecurringInvoicesDialog::~RecurringInvoicesDialog() = default;

// Draws the page for the provider's present value; toggleActive() also calls it when m_busy
// changes. Cards are thrown away and made again, so nothing that must last may be kept in one.
void RecurringInvoicesDialog::rebuild()
{
    // Null means loading, failed or empty, and the page for it is already showing. Otherwise the
    // old cards are out of m_cards, together with the stretch added after them last time.
    const QList<RecurringInvoiceSchedule>* schedules =
        recurringParts::showListState(m_states, m_account.read(recurringSchedulesProvider), m_cards);
    if (!schedules)
        return;
    for (const RecurringInvoiceSchedule& schedule : *schedules)
        m_cards->addWidget(card(schedule));
    m_cards->addStretch();
    m_states->setCurrentIndex(3);
}

// Builds one card without a parent; addWidget() in rebuild() gives it one. The handlers capture
// copies of the schedule, since the reference points into the list being walked and a click comes
// later.
QWidget* RecurringInvoicesDialog::card(const RecurringInvoiceSchedule& schedule)
{
    const AppStrings& t = AppStrings::of(this);
    const Language language = t.language();
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("recurringScheduleCard"));
    frame->setProperty("scheduleId", schedule.id);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(plainLabel(schedule.name, QStringLiteral("scheduleName"), frame));
    layout->addWidget(plainLabel(schedule.clientName + QStringLiteral(" · ") + paymentTypeLabel(schedule.paymentType, language)
            + QStringLiteral(" · ") + t(schedule.isProforma ? commonTexts::proforma : commonTexts::invoice),
        QStringLiteral("scheduleParties"), frame));
    layout->addWidget(plainLabel(t(rt::everyMonthOnDay) + QString::number(schedule.billingDay) + QStringLiteral("   ")
            + recurringAmountText(schedule.totalAmount) + u' ' + schedule.currency,
        QStringLiteral("scheduleDayAndTotal"), frame));
    layout->addWidget(plainLabel(scheduleStateLine(schedule, language), QStringLiteral("scheduleState"), frame));
    if (schedule.autoEmail)
        layout->addWidget(plainLabel(schedule.recipientEmail, QStringLiteral("scheduleRecipient"), frame));
    // One code has a text of its own; whatever else is stored gives the general "needs attention"
    // text.
    if (schedule.lastErrorCode) {
        QLabel* error = plainLabel(t(*schedule.lastErrorCode == u"sender_unavailable" ? rt::senderUnavailable : rt::statusNeedsAttention),
            QStringLiteral("scheduleError"), frame);
        recurringParts::useErrorColour(error, this);
        layout->addWidget(error);
    }
    // While toggleActive() waits for this schedule, Edit and the toggle are disabled, which keeps
    // a second change from starting on a stale isActive. The documents button stays usable.
    const bool busy = m_busy.contains(schedule.id);
    auto* buttons = new QHBoxLayout();
    auto* editButton = new QPushButton(t(commonTexts::edit), frame);
    editButton->setObjectName(QStringLiteral("scheduleEditButton"));
    editButton->setFlat(true);
    editButton->setEnabled(!busy);
    // openScheduleForm() takes its argument by value, so the coroutine has its own copy and does
    // not depend on this button, which a rebuild may replace while the form is open.
    connect(editButton, &QPushButton::clicked, this, [this, schedule] {
        startOwnedTask(this, QStringLiteral("recurringEdit"), [this, schedule] { return openScheduleForm(schedule); });
    });
    buttons->addWidget(editButton);
    auto* toggle = new QPushButton(busy ? QStringLiteral("…") : t(schedule.isActive ? rt::pause : rt::resume), frame);
    toggle->setObjectName(QStringLiteral("scheduleToggleButton"));
    toggle->setFlat(true);
    toggle->setEnabled(!busy);
    connect(toggle, &QPushButton::clicked, this, [this, schedule] {
        startOwnedTask(this, QStringLiteral("recurringToggle"), [this, schedule] { return toggleActive(schedule); });
    });
    buttons->addWidget(toggle);
    auto* documents = new QPushButton(t(rt::generatedDocuments), frame);
    documents->setObjectName(QStringLiteral("scheduleDocumentsButton"));
    documents->setFlat(true);
    connect(documents, &QPushButton::clicked, this, [this, schedule] {
        // open() returns at once and the dialog deletes itself when closed, so the pointer is not
        // kept. As a child of this dialog it goes with it at the latest.
        auto* dialog = new GeneratedDocumentsDialog(m_account, schedule, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    buttons->addWidget(documents);
    buttons->addStretch();
    layout->addLayout(buttons);
    return frame;
}

QCoro::Task<void> RecurringInvoicesDialog::openScheduleForm(std::optional<RecurringInvoiceSchedule> schedule)
{
    QPointer<RecurringInvoicesDialog> self(this);
    auto* form = new RecurringScheduleFormDialog(m_account, std::move(schedule), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(form);
    // The pointer is tested first: it is null when this dialog was destroyed during the wait, and
    // then no member may be used.
    if (!self || result != QDialog::Accepted)
        co_return;
    showSnackMessage(QPointer<QWidget>(this), AppStrings::of(this)(rt::scheduleSaved));
}

// Sends the opposite of the isActive in the copy taken when the card was drawn: a running schedule
// has true, so setActive() gets false and pauses it.
QCoro::Task<void> RecurringInvoicesDialog::toggleActive(RecurringInvoiceSchedule schedule)
{
    // The account may end (a sign-out) while the change waits: the dialog then reads and
    // invalidates nothing of it.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // The rebuild disables the card's buttons before the request starts. It also replaces the
    // clicked button, which clearLayout() removes with deleteLater(), so the object lasts until
    // control is back in the event loop.
    m_busy.insert(schedule.id);
    rebuild();
    const std::shared_ptr<RecurringInvoiceRepository> repository = m_account.read(recurringInvoiceRepositoryProvider);
    bool failed = false;
    try {
        QCoro::Task<void> change = repository->setActive(schedule.id, !schedule.isActive);
        co_await std::move(change);
        if (alive)
            m_account.invalidate(recurringSchedulesProvider);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!alive)
        co_return;
    if (failed)
        showSnackMessage(QPointer<QWidget>(this), AppStrings::of(this)(rt::actionFailed));
    // Success and failure both come here, so the card is usable again in either case. The id goes
    // before the rebuild, as card() reads m_busy.
    m_busy.remove(schedule.id);
    rebuild();
}

// Shows the runs of one schedule, kept as a copy. Its id picks the provider that is listened to,
// read and invalidated; the three must name the same one for a refresh to arrive here.
GeneratedDocumentsDialog::GeneratedDocumentsDialog(ProviderContainer& account, RecurringInvoiceSchedule schedule,
    QWidget* parent)
    : QDialog(parent), m_account(account), m_schedule(std::move(schedule))
{
    setObjectName(QStringLiteral("generatedDocumentsDialog"));
    const AppStrings& t = AppStrings::of(parent);
    setWindowTitle(t(rt::generatedDocuments));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    header->addWidget(plainLabel(t(rt::generatedDocuments), QStringLiteral("generatedTitle"), this, false), 1);
    auto* refreshButton = iconButton(QStringLiteral("⟳"), t(commonTexts::refresh), QStringLiteral("generatedRefreshButton"), this);
    connect(refreshButton, &QToolButton::clicked, this, [this] { m_account.invalidate(recurringRunsProvider(m_schedule.id)); });
    header->addWidget(refreshButton);
    auto* closeButton = iconButton(QStringLiteral("✕"), t(commonTexts::close), QStringLiteral("generatedCloseButton"), this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    layout->addLayout(header);
    layout->addWidget(plainLabel(m_schedule.name, QStringLiteral("generatedScheduleName"), this));
    layout->addWidget(plainLabel(t(rt::latestFifty), QStringLiteral("generatedNote"), this));
    m_states = stateStack(this, QStringLiteral("generatedDocuments"), t(rt::loadFailed), {}, t(rt::noDocuments), &m_rows, {});
    layout->addWidget(m_states, 1);
    resize(560, 600);
    m_subscription = m_account.listen(recurringRunsProvider(m_schedule.id), [this] { rebuild(); });
    rebuild();
}

GeneratedDocumentsDialog::~GeneratedDocumentsDialog() = default;

// Works like the schedules' rebuild(), with a rule before each row but the first: three runs give
// two rules.
void GeneratedDocumentsDialog::rebuild()
{
    const QList<RecurringInvoiceRun>* found =
        recurringParts::showListState(m_states, m_account.read(recurringRunsProvider(m_schedule.id)), m_rows);
    if (!found)
        return;
    const QList<RecurringInvoiceRun>& runs = *found;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            m_rows->addWidget(horizontalRule(nullptr));
        }
        m_rows->addWidget(row(runs[i]));
    }
    m_rows->addStretch();
    m_states->setCurrentIndex(3);
}

// Builds one run with its notes and the buttons its state allows. A failed run can be retried; one
// whose delivery is unknown can be retried or confirmed. With the code "invoice_changed" the retry
// is left out, so a run that is both unknown and edited shows both notes, Confirm and, if it has
// an invoice, Open.
QWidget* GeneratedDocumentsDialog::row(const RecurringInvoiceRun& run)
{
    const AppStrings& t = AppStrings::of(this);
    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("generatedDocumentRow"));
    widget->setProperty("runId", run.id);
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(plainLabel(run.invoiceNumber, QStringLiteral("runNumber"), widget));
    layout->addWidget(plainLabel(formatDateOrDash(run.occurrenceDate) + QStringLiteral(" · ")
            + recurringRunStatusLabel(run, t.language()),
        QStringLiteral("runState"), widget));
    const bool uncertain = run.status == RecurringInvoiceRunStatus::deliveryUnknown;
    const bool edited = run.errorCode == u"invoice_changed";
    if (uncertain)
        layout->addWidget(plainLabel(t(rt::deliveryUncertain), QStringLiteral("runUncertainNote"), widget));
    if (edited)
        layout->addWidget(plainLabel(t(rt::invoiceEdited), QStringLiteral("runEditedNote"), widget));
    const bool busy = m_busy.contains(run.id);
    // The actions wrap onto a second line rather than widen the row past the list.
    auto* buttons = new FlowLayout(nullptr, 6);
    if (run.invoiceId) {
        auto* openButton = new QPushButton(t(commonTexts::open), widget);
        openButton->setObjectName(QStringLiteral("runOpenButton"));
        openButton->setEnabled(!busy);
        connect(openButton, &QPushButton::clicked, this, [this, run] {
            startOwnedTask(this, QStringLiteral("recurringOpenInvoice"), [this, run] { return openRunInvoice(run); });
        });
        buttons->addWidget(openButton);
    }
    if (!edited && (run.status == RecurringInvoiceRunStatus::failed || uncertain)) {
        auto* retryButton = new QPushButton(t(rt::retryProcessing), widget);
        retryButton->setObjectName(QStringLiteral("runRetryButton"));
        retryButton->setEnabled(!busy);
        connect(retryButton, &QPushButton::clicked, this, [this, run] {
            startOwnedTask(this, QStringLiteral("recurringRetry"), [this, run] { return resolveRun(run, false); });
        });
        buttons->addWidget(retryButton);
    }
    if (uncertain) {
        auto* confirmButton = new QPushButton(t(rt::confirmDelivered), widget);
        confirmButton->setObjectName(QStringLiteral("runConfirmButton"));
        confirmButton->setFlat(true);
        confirmButton->setEnabled(!busy);
        connect(confirmButton, &QPushButton::clicked, this, [this, run] {
            startOwnedTask(this, QStringLiteral("recurringConfirm"), [this, run] { return resolveRun(run, true); });
        });
        buttons->addWidget(confirmButton);
    }
    layout->addLayout(buttons);
    return widget;
}

void GeneratedDocumentsDialog::showRecurringActionError()
{
    showSnackMessage(QPointer<QWidget>(this), AppStrings::of(this)(rt::actionFailed));
}

// Callers must have checked that the dialog and the account still live, as this uses both. The id
// is taken out before the rebuild, or the buttons would be drawn disabled again.
void GeneratedDocumentsDialog::endRunAction(const QString& runId, bool failed)
{
    if (failed)
        showRecurringActionError();
    m_busy.remove(runId);
    rebuild();
}

// Retries a run or confirms it as delivered. A failed run goes on without a question; for an
// unknown delivery both actions are asked about first. The run is taken by value because the row
// that started the task is replaced during it.
QCoro::Task<void> GeneratedDocumentsDialog::resolveRun(RecurringInvoiceRun run, bool confirmSent)
{
    // After a wait the account is touched only while it lives, and the dialog only while both do;
    // a resolved run still refreshes the account's lists once the dialog was closed.
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & accountAlive;
    if (run.status == RecurringInvoiceRunStatus::deliveryUnknown) {
        const AppStrings& t = AppStrings::of(this);
        QCoro::Task<std::optional<bool>> asking =
            showConfirmDialog(this, t(confirmSent ? rt::confirmDelivered : rt::retryProcessing), t(rt::deliveryUncertain), t(commonTexts::confirm));
        const std::optional<bool> answer = co_await std::move(asking);
        // An answer of true goes on; false and no answer both compare unequal to true and end the
        // task before anything is marked busy or sent.
        if (!alive || answer != true)
            co_return;
    }
    m_busy.insert(run.id);
    rebuild();
    // What is needed after the wait is fetched now into locals, the schedule id and the account
    // reference included. If the dialog is closed meanwhile its members can no longer be read,
    // though the account may still be there.
    const std::shared_ptr<RecurringInvoiceRepository> repository = m_account.read(recurringInvoiceRepositoryProvider);
    const std::function<QCoro::Task<void>()> refreshInvoices = m_account.read(refreshInvoicesActionProvider);
    ProviderContainer& account = m_account;
    const QString scheduleId = m_schedule.id;
    bool failed = false;
    try {
        QCoro::Task<void> resolving = repository->resolveRun(run.id, confirmSent);
        co_await std::move(resolving);
        if (!accountAlive)
            co_return;
        account.invalidate(recurringRunsProvider(scheduleId));
        // A confirmation also refreshes the invoices. An exception from that refresh ends in the
        // same catch as one from the request.
        if (confirmSent) {
            QCoro::Task<void> refreshing = refreshInvoices();
            co_await std::move(refreshing);
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (!alive)
        co_return;
    endRunAction(run.id, failed);
}

// Loads the run's invoice with its lines and hands it to the account's editor. The run stays busy
// until the editor's task has ended, not just until the invoice is loaded.
QCoro::Task<void> GeneratedDocumentsDialog::openRunInvoice(RecurringInvoiceRun run)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    m_busy.insert(run.id);
    rebuild();
    InvoiceRepository& invoices = m_account.read(invoiceRepositoryProvider);
    const std::function<QCoro::Task<void>(Invoice)> openEditor = m_account.read(recurringOpenInvoiceEditorProvider);
    bool failed = false;
    try {
        // A missing id and, below, an invoice that was not found are thrown, so that they end in
        // the same message as a failed request.
        if (!run.invoiceId)
            throw StateError(QStringLiteral("Invoice unavailable"));
        QCoro::Task<std::optional<Invoice>> loading = invoices.fetchInvoiceWithLines(*run.invoiceId);
        const std::optional<Invoice> invoice = co_await std::move(loading);
        if (!invoice)
            throw StateError(QStringLiteral("Invoice unavailable"));
        // No editor opens for an invoice that arrives after the dialog was destroyed or the
        // account ended.
        if (alive) {
            QCoro::Task<void> editing = openEditor(*invoice);
            co_await std::move(editing);
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (!alive)
        co_return;
    endRunAction(run.id, failed);
}

} // namespace quorvane
