/*
 * Shows dispatchers how many driver actions are open and lets them act on each one. The button and
 * the dialog both listen to driverAttentionProvider in the account's container, and redraw from it
 * a turn after it changes. Row actions run as coroutines that change something on the server or
 * open a work order, then invalidate the provider; the new list comes back through the same
 * subscription. Because the dialog or the account can end during any wait, each coroutine checks
 * what is still alive before going on.
 */
#include "people/ui/DriverAttentionViews.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/DriverAppProviders.h"
#include "people/api/PeopleExtensions.h"
#include "people/ui/DriverAppWidgets.h"
#include "people/ui/DriverReasonDialog.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace driverAttentionViewsTexts {
constexpr TextPair title{"Driver attention", "Внимание за шофьорите"};
constexpr TextPair explanation{
    "Outstanding driver actions across your company. Stale sync means the phone has not checked in recently.",
    "Нерешени действия за шофьорите във фирмата. Остарял синхрон означава, че телефонът не се е свързвал скоро."};
constexpr TextPair empty{"No driver actions need attention.", "Няма действия за шофьорите, изискващи внимание."};
constexpr TextPair openWorkOrder{"Open work order", "Отвори транспортната заявка"};
constexpr TextPair recordResolution{"Record resolution", "Запиши решение"};
constexpr TextPair retryFinance{"Retry finance updates", "Повтори финансовото обновяване"};
// Joined between the age and the date, so the spaces at both ends are part of the text: an age of
// 12 gives "12 min · since " and then the date.
constexpr TextPair minutesSince{" min · since ", " мин · от "};
} // namespace driverAttentionViewsTexts


} // namespace

// --- button -----------------------------------------------------------------------------------

DriverAttentionButton::DriverAttentionButton(PageContext context, QWidget* parent)
    : QToolButton(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("driverAttentionButton"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    m_badge = plainTextLabel(this);
    m_badge->setObjectName(QStringLiteral("driverAttentionBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge lies over the button's corner; without this, a click on the number would not reach
    // the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    connect(this, &QToolButton::clicked, this, [this] { openDriverAttentionDialog(this, m_context); });
    follow();
    refresh();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the complete type to destroy it.
DriverAttentionButton::~DriverAttentionButton() = default;

// Several changes in one turn queue several refreshes. That does no harm, as each one reads the
// state as it is then and carries nothing over from the notification.
void DriverAttentionButton::follow()
{
    QPointer<DriverAttentionButton> self(this);
    m_subscription = m_context.account->listen(driverAttentionProvider, [self] {
        // The provider settles after its listeners are told; read it on the next turn.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->refresh();
        });
    });
}

// Sets icon, tooltip and badge again from the current theme, language and list, so the same method
// serves the first display, a provider change and a change of look.
void DriverAttentionButton::refresh()
{
    const AppTheme& theme = themeOf(this);
    setIcon(materialIconOf(materialIcon::supportAgent, theme.scheme.onSurface, 24));
    setToolTip(AppStrings::of(this)(driverAttentionViewsTexts::title));
    // A failed or running load keeps the count of the last list that loaded.
    if (const auto* rows = m_context.account->read(driverAttentionProvider).valueOrNull())
        m_count = int(rows->size());
    // 99 still shows as "99" and 100 becomes "99+"; m_count keeps the real number, which
    // badgeCount() returns.
    m_badge->setText(m_count > 99 ? QStringLiteral("99+") : QString::number(m_count));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 0 4px; font-size: 10px;")
                               .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
    m_badge->setVisible(m_count > 0);
    placeBadge();
}

// Pins the badge to the top right corner, 16 px high and at least 16 px wide. In a button 40 px
// wide, a text needing 27 px gives x = 13, and one needing 9 px is widened to 16 and gives x = 24.
// The width is measured from the current text, so call this after the text or style changes.
void DriverAttentionButton::placeBadge()
{
    m_badge->adjustSize();
    const QSize size(std::max(16, m_badge->width()), 16);
    m_badge->setGeometry(width() - size.width(), 0, size.width(), size.height());
}

void DriverAttentionButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // No layout manages the badge, so it has to be moved by hand whenever the button's width
    // changes.
    placeBadge();
}

void DriverAttentionButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The icon and the badge's style sheet hold fixed colours, so a new palette needs them made
    // again, just as a new language needs a new tooltip.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

// --- dialog -----------------------------------------------------------------------------------

void openDriverAttentionDialog(QWidget* context, const PageContext& people)
{
    // A null context is allowed: the dialog then has no parent and takes its fixed starting size.
    auto* dialog = new DriverAttentionDialog(people, context ? context->window() : nullptr);
    // open() returns at once and nobody keeps the pointer, so the dialog frees itself when it is
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

DriverAttentionDialog::DriverAttentionDialog(PageContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("driverAttentionDialog"));
    // A parent of 1000 by 900 gives 760 by 720; one 600 wide gives a dialog 600 wide.
    if (parent)
        resize(std::min(760, parent->width()), int(parent->height() * 0.8));
    else
        resize(760, 600);
    setMaximumWidth(760);
    QPointer<DriverAttentionDialog> self(this);
    // Shared by both subscriptions. The rebuild waits a turn so that the provider has settled, and
    // checks the pointer again because the dialog may be gone by then.
    const auto later = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuildBody();
        });
    };
    m_subscription = m_context.account->listen(driverAttentionProvider, later);
    // Another company's list is never shown while the new one loads.
    m_companySubscription = m_context.account->listen(profileCompanyIdProvider, [self, later] {
        // Dropped at once, not in the delayed rebuild, so that a rebuild already queued can't draw
        // the old company's rows from m_shown.
        if (self)
            self->m_shown.reset();
        later();
    });
    build();
}

DriverAttentionDialog::~DriverAttentionDialog() = default;

// Makes the whole content anew, at the start and after a change of language or theme. m_shown is
// left alone, so the cards come back without waiting for a load.
void DriverAttentionDialog::build()
{
    // A widget holds one layout at a time, so the old one must go before the new one is created.
    // Deleting a layout leaves its widgets alive, which is why the children are deleted
    // separately. Only direct children are listed: deeper ones die with their parents, and a full
    // list would hold pointers already freed.
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setWindowTitle(strings(driverAttentionViewsTexts::title));
    auto* layout = new QVBoxLayout(this);
    addDialogTitleRow(this, layout, QStringLiteral("driverAttention"), strings(driverAttentionViewsTexts::title), strings(commonTexts::refresh),
        strings(commonTexts::close), [this] { reload(); });
    auto* explanation = plainWrappedLabel(strings(driverAttentionViewsTexts::explanation), "driverAttentionExplanation", this);
    explanation->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(explanation);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("driverAttentionBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    rebuildBody();
}

// Draws one of four bodies, and the order of the tests matters. An error wins even when an older
// list is known; the progress bar appears only while nothing has been loaded for this company;
// then come the empty text and the cards. During a reload without an error the last list in
// m_shown stays visible.
void DriverAttentionDialog::rebuildBody()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const AsyncValue<QList<DriverAttentionRow>>& state = m_context.account->read(driverAttentionProvider);
    if (const auto* rows = state.valueOrNull())
        m_shown = *rows;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setAlignment(Qt::AlignTop);
    if (state.hasError()) {
        layout->addStretch();
        auto* retry = iconTextButton("driverAttentionRetry", materialIcon::refresh, strings(kDriverStatusUnavailable), theme, body);
        connect(retry, &QPushButton::clicked, this, &DriverAttentionDialog::reload);
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch();
    } else if (!m_shown) {
        auto* progress = new QProgressBar(body);
        progress->setObjectName(QStringLiteral("driverAttentionProgress"));
        // A range from 0 to 0 makes Qt show a moving busy bar with no percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(4);
        layout->addWidget(progress);
    } else if (m_shown->isEmpty()) {
        layout->addStretch();
        auto* empty = plainWrappedLabel(strings(driverAttentionViewsTexts::empty), "driverAttentionEmpty", body);
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
        layout->addStretch();
    } else {
        for (const DriverAttentionRow& row : *m_shown)
            layout->addWidget(card(row, body));
    }
    // The scroll area takes ownership of the new body and deletes the previous one with all its
    // cards, so no pointer to a card may be kept across a rebuild.
    m_scroll->setWidget(body);
}

// Builds one card. Opening the work order is offered on every card, while the note and the other
// two buttons follow attentionRowActions. The button handlers hold their own copy of the row,
// because a reload may replace the list and delete the card while an action is still running.
QWidget* DriverAttentionDialog::card(const DriverAttentionRow& row, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    card->setFrameShape(QFrame::StyledPanel);
    QVBoxLayout* layout = listCardColumn(card, "driverAttentionCard", theme.scheme.outlineVariant);
    layout->addWidget(boldWrappedLabel(row.tripNumber() + QStringLiteral(" · ") + row.workerName(), "attentionCardTitle", card));
    layout->addWidget(plainWrappedLabel(strings(attentionRowDescription(row.kind(), row.state())), "attentionCardDescription", card));
    const AttentionRowActions actions = attentionRowActions(row);
    if (row.kind() == u"problem")
        layout->addWidget(plainWrappedLabel(strings(problemKindLabel(row.state())), "attentionCardProblem", card));
    if (actions.showsNote && !row.note().isEmpty())
        layout->addWidget(plainWrappedLabel(row.note(), "attentionCardNote", card));
    if (const auto occurred = row.occurredAt()) {
        // Age is measured with the account's clock, not the system time directly, so it follows
        // whatever clock the container was given.
        const Instant now = m_context.account->clock().now();
        auto* age = plainWrappedLabel(QString::number(attentionAgeMinutes(*occurred, now)) + strings(driverAttentionViewsTexts::minutesSince)
                + driverAppDateTime(*occurred, strings.language()),
            "attentionCardAge", card);
        age->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        layout->addWidget(age);
    }
    auto* buttons = new QHBoxLayout;
    QPointer<DriverAttentionDialog> self(this);
    auto* open = iconTextButton("attentionOpenWorkOrder", materialIcon::openInNew, strings(driverAttentionViewsTexts::openWorkOrder), theme, card);
    connect(open, &QPushButton::clicked, this, [self, row] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("openAttentionWorkOrder"), [self, row] { return self->openAttentionWorkOrder(row); });
    });
    buttons->addWidget(open);
    if (actions.recordResolution) {
        auto* resolve = iconTextButton("attentionRecordResolution", materialIcon::checkCircle, strings(driverAttentionViewsTexts::recordResolution),
            theme, card);
        connect(resolve, &QPushButton::clicked, this, [self, row] {
            if (self)
                startOwnedTask(self.data(), QStringLiteral("resolveDriverProblem"), [self, row] { return self->resolveDriverProblem(row); });
        });
        buttons->addWidget(resolve);
    }
    if (actions.retryFinance) {
        auto* retry = iconTextButton("attentionRetryFinance", materialIcon::refresh, strings(driverAttentionViewsTexts::retryFinance), theme, card);
        connect(retry, &QPushButton::clicked, this, [self, row] {
            if (self)
                startOwnedTask(self.data(), QStringLiteral("retryDriverFinanceFollowup"),
                    [self, row] { return self->retryDriverFinanceFollowup(row); });
        });
        buttons->addWidget(retry);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return card;
}

// Draws nothing itself: the subscription made in the constructor leads the result to
// rebuildBody().
void DriverAttentionDialog::reload()
{
    m_context.account->invalidate(driverAttentionProvider);
}

void DriverAttentionDialog::reportFailure()
{
    showErrorSnackMessage(this, AppStrings::of(this)(kDriverStatusUnavailable));
}

// Loads the trip, then shows its detail over the dialog's parent, or goes to the editor where no
// detail view is registered. The row is taken by value, because a reference could dangle once the
// coroutine is suspended. What is needed after a wait is copied to locals first, since the dialog
// may be deleted meanwhile.
QCoro::Task<void> DriverAttentionDialog::openAttentionWorkOrder(DriverAttentionRow row)
{
    QPointer<DriverAttentionDialog> self(this);
    // The account may end while the work order loads or its detail is open: after a wait, the
    // account is touched (and its work order opened) only while it lives.
    ProviderContainer* account = m_context.account;
    const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
    TripsRepository& trips = account->read(tripsRepositoryProvider);
    std::optional<Trip> trip;
    try {
        auto task = fetchTripFrom(trips, row.tripId(), true);
        trip = co_await std::move(task);
    } catch (...) {
        if (self)
            self->reportFailure();
        co_return;
    }
    // A trip that was not found ends here without a message; only a thrown error is reported.
    if (!self || !accountAlive || !trip)
        co_return;
    // The route ends in a slash, so a trip with id "t1" gives
    // "/transport/work-orders/edit-trip/t1". Both this and the navigate function are copies, so
    // they stay usable after the dialog has closed and deleted itself.
    const QString location = kWorkOrderEditRoute + trip->id;
    const auto navigate = m_context.navigate;
    const std::shared_ptr<PeopleExtensions> workOrders = account->read(peopleExtensionsPoint);
    if (!workOrders) {
        // Without the work orders' detail view the work order opens in its editor.
        accept();
        if (navigate)
            navigate(location, true);
        account->invalidate(driverAttentionProvider);
        co_return;
    }
    // Shared by the callback inside the detail dialog and this coroutine. The shared pointer keeps
    // the flag valid whichever of them ends first.
    auto editing = std::make_shared<bool>(false);
    // Beside this dialog rather than inside it: the detail outlives this dialog when Edit closes both.
    QDialog* detail = workOrders->workOrderDetailDialog(m_context, *trip, [editing] { *editing = true; }, parentWidget() ? parentWidget() : this);
    co_await openAndAwait(detail);
    if (!accountAlive)
        co_return;
    // Done even if the user only looked, because the work order may have been changed while its
    // detail was open.
    account->invalidate(driverAttentionProvider);
    if (!*editing)
        co_return;
    // The dialog may already be gone here. Navigation still goes ahead, as it needs only the live
    // account and the local copies.
    if (self)
        self->accept();
    if (navigate)
        navigate(location, true);
}

// Asks for the resolution first and sends nothing if the answer comes back without a value. The
// joined ticket holds only while both dialog and account live, so the backend client is not read
// from an ended account.
QCoro::Task<void> DriverAttentionDialog::resolveDriverProblem(DriverAttentionRow row)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    auto ask = showRequiredReasonDialog(this, RequiredReasonDialogSetup{QStringLiteral("resolutionDialog"),
        strings(driverAttentionViewsTexts::recordResolution), QString(), commonTexts::save, 2000, 2, 5});
    const std::optional<QString> resolution = co_await std::move(ask);
    if (!alive || !resolution)
        co_return;
    BackendClient& client = m_context.account->read(backendClientProvider);
    // The namespace is spelled out because the member of the same name hides the free function
    // that sends the request.
    auto changing = changeThenReload(quorvane::resolveDriverProblem(client, row.id(), *resolution));
    co_await std::move(changing);
}

// Needs no text from the user, so the request starts at once and changeThenReload() handles its
// outcome.
QCoro::Task<void> DriverAttentionDialog::retryDriverFinanceFollowup(DriverAttentionRow row)
{
    BackendClient& client = m_context.account->read(backendClientProvider);
    auto changing = changeThenReload(quorvane::retryDriverFinanceFollowup(client, row.id()));
    co_await std::move(changing);
}

// Common ending of the row changes. A QCoro task starts running when it is created, so the request
// is already under way when it gets here; an exception stays in the task and is thrown again at
// the co_await, inside the try. Success reloads the list, failure shows a message and leaves the
// list as it was, and neither touches the dialog once the ticket has expired.
QCoro::Task<void> DriverAttentionDialog::changeThenReload(QCoro::Task<void> change)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    try {
        co_await std::move(change);
    } catch (...) {
        if (alive)
            reportFailure();
        co_return;
    }
    if (alive)
        reload();
}

void DriverAttentionDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    rebuildOnLookChange(this, event, m_buildPending, [this] { build(); });
}

} // namespace quorvane
